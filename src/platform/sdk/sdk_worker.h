#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

// The clock of the SDK stand-ins: the engine's real (unscaled) time, which the main thread
// publishes once per frame. Waiting on it rather than on the wall clock keeps a headless run,
// which goes faster than real time, seeing adverts load at the same game moments as a window.
class SdkClock {
public:
    // Main thread: hooks the publishing into the frame loop of the current world (once per world).
    static void Attach();
    static double Now();
    // Main thread (the frame hook, and tests that drive time themselves).
    static void Publish(double now);
    // Any thread: runs fn on the main thread at the end of the next frame (for continuations
    // that SDKs offer "on the main thread").
    static void PostToMain(std::function<void()> fn);
    // Main thread: runs what was posted (the frame hook does).
    static void DrainMain();
};

// One SDK's callback thread: tasks run on it, in due order, once SdkClock reaches their time.
// Real SDKs call their listeners from threads of their own; so do these.
class SdkWorker {
public:
    explicit SdkWorker(std::string name);
    ~SdkWorker();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    // Any thread. delaySeconds 0: as soon as the worker gets to it.
    void Post(double delaySeconds, std::function<void()> task);
    // Drops the tasks not yet run and waits for the one running, if any.
    void Clear();
    // Waits (in real time, at most timeoutSeconds) until no task due by now is left. For tests.
    bool WaitIdle(double timeoutSeconds = 5.0);
    bool OnWorkerThread() const;

    // Wakes every worker that has a task due: the clock moved.
    static void WakeAll();
    // The SdkClock time the first task of any worker falls due (minus infinity while one runs;
    // infinity with none).
    static double NextDue();

private:
    struct Task {
        double due;
        unsigned long long order;
        std::function<void()> fn;
    };
    void Run();
    bool HasDueLocked(double now) const;

    std::string name;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Task> tasks;
    unsigned long long nextOrder = 0;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

}  // namespace Engine
