/*
 * Runs callbacks on worker threads by a clock that moves only when Publish is called. Post stamps
 * a task with its due time; each frame the hook set by Attach publishes the time, WakeAll wakes
 * the workers with something due, and Run executes one task after another. Results return through
 * PostToMain and are run by DrainMain. Where both are needed, WorkersLock is taken before a
 * worker's own lock.
 */
#include "platform/sdk/sdk_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <vector>

#include "platform/backend/platform_events.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace Engine {
namespace {

// Atomic because worker threads read it while the main thread publishes.
std::atomic<double> g_now{0.0};
bool g_attached = false;  // main thread

std::mutex& WorkersLock() {
    static std::mutex m;
    return m;
}
// Holds plain pointers without owning them: the constructor adds a worker and the destructor
// removes it.
std::vector<SdkWorker*>& Workers() {
    static std::vector<SdkWorker*> list;
    return list;
}

std::mutex& MainLock() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& MainQueue() {
    static std::vector<std::function<void()>> q;
    return q;
}

const bool s_reset = ResetList::Add([] {
    // Lets the next Attach install its hooks again.
    g_attached = false;
    g_now.store(0.0);
    std::lock_guard guard(MainLock());
    MainQueue().clear();
});

}  // namespace

void SdkClock::Attach() {
    if (g_attached) return;
    g_attached = true;
    // Published at once, so tasks posted before the first frame count their delay from the current
    // time and not from 0.
    Publish(Time::unscaledTime());
    World::AddHook(World::Stage::Render, [] {
        Publish(Time::unscaledTime());
        DrainMain();
    });
    // The SDKs' time moves only with the frames: the world wakes when a task falls due, and
    // stays awake while one runs or its answer waits for the main thread.
    World::AddWakeSource([] {
        {
            std::lock_guard guard(MainLock());
            if (!MainQueue().empty()) return 0.0;
        }
        // Due at 12.5 with the clock at 12.0 gives 0.5. A running task makes NextDue minus
        // infinity, which becomes 0; with no task the result stays infinite.
        return std::max(0.0, SdkWorker::NextDue() - Now());
    });
}

void SdkClock::PostToMain(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard guard(MainLock());
        MainQueue().push_back(std::move(fn));
    }
    // A window sleeping while nothing moves runs it now, not at the end of its wait.
    PlatformEvents::Wake();
}

void SdkClock::DrainMain() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard guard(MainLock());
        if (MainQueue().empty()) return;
        // The swap lets the functions run without the lock, so they may call PostToMain; what they
        // add waits for the next drain.
        run.swap(MainQueue());
    }
    for (auto& fn : run) {
        // Caught one by one, so a failing continuation does not keep the others from running.
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Errorf("an SDK continuation failed: {}", e.what());
        }
    }
}

double SdkClock::Now() {
    return g_now.load(std::memory_order_acquire);
}

void SdkClock::Publish(double now) {
    // Stored before the wake, because WakeAll and the workers compare their tasks with this value.
    g_now.store(now, std::memory_order_release);
    SdkWorker::WakeAll();
}

SdkWorker::SdkWorker(std::string workerName) : name(std::move(workerName)) {
    {
        std::lock_guard guard(WorkersLock());
        Workers().push_back(this);
    }
    // Started last, when the members that Run uses are ready.
    thread = std::thread([this] { Run(); });
}

// Leaves the list first, so WakeAll and NextDue can no longer reach this worker. Waiting tasks are
// dropped and a running one is waited for, so the destructor must not run on the worker's own
// thread.
SdkWorker::~SdkWorker() {
    {
        std::lock_guard guard(WorkersLock());
        std::erase(Workers(), this);
    }
    {
        std::lock_guard guard(lock);
        stopping = true;
        tasks.clear();
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void SdkWorker::WakeAll() {
    std::lock_guard guard(WorkersLock());
    const double now = SdkClock::Now();
    for (SdkWorker* w : Workers()) {
        // Under the worker's lock, which orders this after its own check of the clock: a worker
        // with nothing due sleeps on (sixty needless wakes a second each, otherwise).
        bool due = false;
        {
            std::lock_guard inner(w->lock);
            due = w->stopping || w->HasDueLocked(now);
        }
        if (due) w->wake.notify_all();
    }
}

double SdkWorker::NextDue() {
    double soonest = std::numeric_limits<double>::infinity();
    std::lock_guard guard(WorkersLock());
    for (SdkWorker* w : Workers()) {
        std::lock_guard inner(w->lock);
        if (w->running) return -std::numeric_limits<double>::infinity();
        for (const Task& t : w->tasks) soonest = std::min(soonest, t.due);
    }
    return soonest;
}

void SdkWorker::Post(double delaySeconds, std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard guard(lock);
        if (stopping) return;
        // At clock 12.0 a delay of 5 falls due at 17.0; a negative delay counts as 0. The order
        // number settles ties in Run.
        tasks.push_back({SdkClock::Now() + std::max(0.0, delaySeconds), nextOrder++, std::move(task)});
    }
    wake.notify_all();
}

// On the worker's own thread it returns without waiting, since the running task would wait for
// itself. Other callers must not hold a lock that the running task needs.
void SdkWorker::Clear() {
    std::unique_lock guard(lock);
    tasks.clear();
    if (OnWorkerThread()) return;
    idle.wait(guard, [this] { return !running; });
}

// The caller holds the lock.
bool SdkWorker::HasDueLocked(double now) const {
    for (const Task& t : tasks)
        if (t.due <= now) return true;
    return false;
}

// Tasks due later do not count: with the clock at 12, one due at 17 does not hold it up. False
// means the time ran out.
bool SdkWorker::WaitIdle(double timeoutSeconds) {
    std::unique_lock guard(lock);
    return idle.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                         [this] { return !running && !HasDueLocked(SdkClock::Now()); });
}

bool SdkWorker::OnWorkerThread() const {
    return std::this_thread::get_id() == thread.get_id();
}

void SdkWorker::Run() {
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || HasDueLocked(SdkClock::Now()); });
        if (stopping) break;
        // The earliest due task; ties keep the order they were posted in.
        const double now = SdkClock::Now();
        auto next = tasks.end();
        for (auto it = tasks.begin(); it != tasks.end(); ++it)
            if (it->due <= now && (next == tasks.end() || it->due < next->due ||
                                   (it->due == next->due && it->order < next->order)))
                next = it;
        // Moved out and erased before unlocking, because a Post during the call can invalidate the
        // iterator.
        std::function<void()> fn = std::move(next->fn);
        tasks.erase(next);
        running = true;
        // Unlocked during the call, so the callback can post to this same worker.
        guard.unlock();
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Errorf("{}: a callback failed: {}", name, e.what());
        } catch (...) {
            Log::Errorf("{}: a callback failed", name);
        }
        // Destroys the captured objects while running is still true, so they are gone when Clear
        // returns to another thread.
        fn = nullptr;
        guard.lock();
        running = false;
        idle.notify_all();
    }
    running = false;
    idle.notify_all();
}

}  // namespace Engine
