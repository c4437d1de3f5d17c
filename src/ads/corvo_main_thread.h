#pragma once
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/ref.h"

// The main-thread job queue. Rewarded-video networks may call their completions on any thread;
// those completions only add a job here, and the queue runs the jobs in the order they came at
// its next per-frame step, on the main thread. The queue's lock is the only lock of the game,
// and it is never held while a job runs.
//
// One live queue per run: a second one destroys its own object. The first one survives scene
// loads. Jobs added while no queue exists wait for the next one to be created.
class CorvoMainThread final : public Engine::Component {
public:
    using Job = std::function<void()>;

    // Main thread; null while none exists.
    static CorvoMainThread* Instance();

    // Any thread.
    static void AddJob(Job newJob);
    static std::size_t PendingJobs();

    // Runs every queued job, oldest first; jobs added meanwhile run in the same drain. A job that
    // throws is logged and the drain goes on with the next one.
    void RunJobs();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool TakeJob(Job& out);

    static inline Engine::Ref<CorvoMainThread> instance;
    static const bool s_reset;
};
