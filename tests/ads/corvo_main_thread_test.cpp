/*
 * Tests the queue that carries work from other threads to the main thread. AddJob is static and
 * may be called from any thread, while the jobs run when a live CorvoMainThread component gets its
 * frame. The tests cover order, jobs added during a drain, adds from many threads at once,
 * throwing jobs, and the rule that only one queue component survives.
 */
#include "ads/corvo_main_thread.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/world_fixture.h"

namespace {

class CorvoMainThreadTest : public WorldTest {
protected:
    CorvoMainThread& MakeQueue(const char* name = "CorvoMainThread") {
        auto& obj = Engine::SceneObject::Create(name);
        return obj.AddComponent<CorvoMainThread>();
    }
};

TEST_F(CorvoMainThreadTest, JobsWaitForTheNextFrameAndRunInOrder) {
    MakeQueue();
    std::vector<int> ran;
    CorvoMainThread::AddJob([&] { ran.push_back(1); });
    CorvoMainThread::AddJob([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    // The queue drains on a frame, so AddJob itself must not have run anything yet.
    Frames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    Frames(1);
    EXPECT_EQ(ran.size(), 2u) << "a job runs once";
}

TEST_F(CorvoMainThreadTest, JobAddedDuringTheDrainRunsInTheSameFrameAfterTheOthers) {
    MakeQueue();
    std::vector<std::string> ran;
    CorvoMainThread::AddJob([&] {
        ran.push_back("first");
        // The drain goes on until the queue is empty instead of stopping at the jobs present when
        // it began, so this job runs last but in the same frame.
        CorvoMainThread::AddJob([&] { ran.push_back("added while draining"); });
    });
    CorvoMainThread::AddJob([&] { ran.push_back("second"); });
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "added while draining"}));
    EXPECT_EQ(CorvoMainThread::PendingJobs(), 0u);
}

TEST_F(CorvoMainThreadTest, JobsFromManyThreadsAllRunOnTheMainThreadInEachThreadsOrder) {
    MakeQueue();
    constexpr int kThreads = 8, kPerThread = 500;
    const auto mainThread = std::this_thread::get_id();
    // Needs no lock: its lists are filled by the jobs, which all run on the main thread, and
    // offMain counts any that do not.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // Both t and i are captured by value, because the job runs after the loop has moved
            // on.
            for (int i = 0; i < kPerThread; ++i)
                CorvoMainThread::AddJob([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[t].push_back(i);
                });
        });
    // Drain while the workers are still adding, so adds and takes really interleave.
    while (CorvoMainThread::PendingJobs() == 0) std::this_thread::yield();
    Frames(1);
    // Once the workers have joined, no more adds can come, so the next frame takes whatever is
    // left of the 4000 jobs.
    for (auto& w : workers) w.join();
    Frames(1);
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        // Only the order within one thread is fixed; how the threads' jobs mix is up to the
        // scheduler.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(CorvoMainThreadTest, AThrowingJobIsLoggedAndTheRestStillRun) {
    MakeQueue();
    Engine::LogCapture log;
    int ran = 0;
    // The throwing job goes first, so the second one runs only if the exception is caught per job
    // and not around the whole drain.
    CorvoMainThread::AddJob([] { throw std::runtime_error("reward table gone"); });
    CorvoMainThread::AddJob([&] { ++ran; });
    Frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("reward table gone"));
}

TEST_F(CorvoMainThreadTest, OneQueuePerRunSurvivingSceneLoads) {
    Engine::SceneManager::Register(1, {"Menu", [] {}});
    CorvoMainThread& first = MakeQueue("First");
    Frames(1);
    CorvoMainThread& second = MakeQueue("Second");
    // The reference is taken while the object is alive and turns empty when it is destroyed; the
    // plain reference to second must not be used after the next frame.
    Engine::Ref<Engine::SceneObject> secondObject(second.gameObject());
    Frames(1);
    EXPECT_FALSE(secondObject) << "the second queue destroys its own object";
    EXPECT_EQ(CorvoMainThread::Instance(), &first);

    Engine::SceneManager::LoadScene(1);
    ASSERT_EQ(CorvoMainThread::Instance(), &first);
    int ran = 0;
    CorvoMainThread::AddJob([&] { ++ran; });
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(CorvoMainThreadTest, JobsAddedBeforeAnyQueueExistsRunOnceOneIsCreated) {
    int ran = 0;
    // Jobs are held apart from any component, so they wait through frames without a queue and are
    // not lost.
    CorvoMainThread::AddJob([&] { ++ran; });
    Frames(2);
    EXPECT_EQ(ran, 0);
    MakeQueue();
    Frames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
