/*
 * Checks how coroutines started by a component advance, wait, nest and end. Each routine of the
 * host component appends a distinct number to its marks when it passes a step, so the vector shows
 * how far it got and in which order. The tests start a routine, move time on by frames or seconds,
 * and compare the marks. Routines belong to their component: deactivating or destroying its object
 * ends them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "support/world_fixture.h"

using namespace Engine;

namespace {
class Host : public Component {
public:
    std::vector<int> marks;
    Routine Steps() {
        marks.push_back(1);
        co_await NextFrame{};
        marks.push_back(2);
        co_await WaitForSeconds{1.0};
        marks.push_back(3);
    }
    Routine Child() {
        marks.push_back(10);
        co_await WaitForSeconds{0.5};
        marks.push_back(11);
    }
    Routine Parent() {
        marks.push_back(20);
        co_await Child();
        marks.push_back(21);
    }
    Routine Instant() {
        marks.push_back(30);
        co_return;
    }
    // Covers a child with no wait in it, where the parent must not lose a frame.
    Routine ParentOfInstant() {
        co_await Instant();
        marks.push_back(31);
    }
    Routine RealTime() {
        co_await WaitForSecondsRealtime{1.0};
        marks.push_back(40);
    }
    bool flag = false;
    Routine Until() {
        // The predicate reads the flag through this, so the host must outlive the waiting routine.
        co_await WaitUntil{[this] { return flag; }};
        marks.push_back(50);
    }
    Routine End() {
        co_await EndOfFrame{};
        marks.push_back(60);
    }
};
}  // namespace

class RoutineTest : public WorldTest {};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenWaitsFrameAndGameSeconds) {
    auto& h = SceneObject::Create("h").AddComponent<Host>();
    auto handle = h.StartCoroutine(h.Steps());
    EXPECT_EQ(h.marks, std::vector<int>{1});
    EXPECT_TRUE(handle.IsRunning());
    Frames(1);
    EXPECT_EQ(h.marks, (std::vector<int>{1, 2}));
    // Stops short of the one second wait; the next 0.2 s brings the total to 1.1 s and passes it.
    RunFor(0.9);
    EXPECT_EQ(h.marks.size(), 2u);
    RunFor(0.2);
    EXPECT_EQ(h.marks, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, RoutineWaitsForAnotherRoutine) {
    auto& h = SceneObject::Create("h").AddComponent<Host>();
    (void)h.StartCoroutine(h.Parent());
    // The child's first step runs within the same StartCoroutine call, right after the parent's.
    EXPECT_EQ(h.marks, (std::vector<int>{20, 10}));
    RunFor(0.6);
    EXPECT_EQ(h.marks, (std::vector<int>{20, 10, 11, 21}));
    (void)h.StartCoroutine(h.ParentOfInstant());
    // A child that ends in its first step lets the parent carry on at once.
    EXPECT_EQ(h.marks.back(), 31);
}

TEST_F(RoutineTest, DeactivationAndStopEndRoutines) {
    auto& obj = SceneObject::Create("h");
    auto& h = obj.AddComponent<Host>();
    (void)h.StartCoroutine(h.Parent());
    obj.SetActive(false);
    obj.SetActive(true);
    // Twice the child's 0.5 s wait, so a routine that had survived the deactivation would have
    // added 11 by now.
    RunFor(1.0);
    EXPECT_EQ(h.marks, (std::vector<int>{20, 10}));
    auto handle = h.StartCoroutine(h.Steps());
    h.StopCoroutine(handle);
    Frames(2);
    EXPECT_EQ(h.marks.back(), 1);
    // Ended routines must also leave the scheduler, not just stop adding marks.
    EXPECT_EQ(Scheduler::Count(), 0);
    obj.SetActive(false);
    // An inactive object cannot start a routine; the handle that comes back tests false.
    EXPECT_FALSE(h.StartCoroutine(h.Steps()));
}

TEST_F(RoutineTest, RealTimeIgnoresTimeScaleAndPredicatesAndEndOfFrame) {
    auto& h = SceneObject::Create("h").AddComponent<Host>();
    // Game time stands still from here on, so the routines below can advance only by real time, a
    // predicate or the end of a frame.
    Time::SetTimeScale(0);
    (void)h.StartCoroutine(h.RealTime());
    (void)h.StartCoroutine(h.Until());
    RunFor(1.05);
    EXPECT_EQ(h.marks, std::vector<int>{40});
    h.flag = true;
    Frames(1);
    EXPECT_EQ(h.marks, (std::vector<int>{40, 50}));
    (void)h.StartCoroutine(h.End());
    // The routine is parked at its first wait, so 60 is added only once a frame has run to its
    // end.
    EXPECT_EQ(h.marks.size(), 2u);
    Frames(1);
    EXPECT_EQ(h.marks.back(), 60);
}

TEST_F(RoutineTest, DestroyingOwnerStopsItsRoutines) {
    auto& obj = SceneObject::Create("h");
    auto& h = obj.AddComponent<Host>();
    auto handle = h.StartCoroutine(h.Steps());
    World::Destroy(obj);
    Frames(2);
    // The handle outlives the destroyed owner and must still answer.
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(Scheduler::Count(), 0);
}
