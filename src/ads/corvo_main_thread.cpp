/*
 * Jobs pass from any thread to the main one through a mutex-guarded deque: AddJob appends, and the
 * live component's Update drains it through TakeJob, which locks for one pop at a time. Awake
 * claims the shared instance reference and OnDestroy gives it up, leaving queued jobs in place.
 */
#include "ads/corvo_main_thread.h"

#include <exception>
#include <mutex>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace {

// The queue lives beside the component rather than in it, so that a network thread never has
// to reach the component (which the main thread may be destroying) to add a job.
std::mutex& JobsLock() {
    static std::mutex lock;
    return lock;
}
std::deque<CorvoMainThread::Job>& Jobs() {
    static std::deque<CorvoMainThread::Job> jobs;
    return jobs;
}

}  // namespace

// Clears the queue along with the instance, so no job queued before a reset runs after it.
const bool CorvoMainThread::s_reset = Engine::ResetList::Add([] {
    instance.Reset();
    std::lock_guard guard(JobsLock());
    Jobs().clear();
});

CorvoMainThread* CorvoMainThread::Instance() {
    return instance.Get();
}

void CorvoMainThread::AddJob(Job newJob) {
    // Calling an empty std::function throws, so one is never queued.
    if (!newJob) return;
    std::lock_guard guard(JobsLock());
    Jobs().push_back(std::move(newJob));
}

std::size_t CorvoMainThread::PendingJobs() {
    std::lock_guard guard(JobsLock());
    return Jobs().size();
}

bool CorvoMainThread::TakeJob(Job& out) {
    std::lock_guard guard(JobsLock());
    if (Jobs().empty()) return false;
    out = std::move(Jobs().front());
    Jobs().pop_front();
    return true;
}

void CorvoMainThread::RunJobs() {
    Job job;
    while (TakeJob(job)) {
        try {
            job();
        } catch (const std::exception& e) {
            Engine::Log::Errorf("CorvoMainThread: a job failed: {}", e.what());
        } catch (...) {
            Engine::Log::Error("CorvoMainThread: a job failed with an unknown exception");
        }
        // Destroys the job's captures while the lock is free; left to the next TakeJob, the move
        // would destroy them under it, and a destructor that adds a job would deadlock.
        job = nullptr;
    }
}

void CorvoMainThread::Awake() {
    CorvoMainThread* current = instance.Get();
    if (current && current != this) {
        Engine::World::Destroy(gameObject());
        return;
    }
    Engine::SceneManager::DontDestroyOnLoad(gameObject());
    instance = Engine::Ref<CorvoMainThread>(*this);
}

void CorvoMainThread::Update() {
    RunJobs();
}

void CorvoMainThread::OnDestroy() {
    // A duplicate going away must leave the first one's reference alone.
    if (instance.Get() == this) instance.Reset();
}
