/*
 * Checks how long the program may sleep between frames. The world tests put tweens, coroutines,
 * animations and input into a running world and ask World::SecondsToNextChange for the real
 * seconds until something moves by itself: 0 means the next frame is needed at once, infinity
 * means nothing is due. The last test feeds such numbers straight into an IdlePacer, which turns
 * them into a wait.
 */
#include "platform/backend/idle_pacer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class Sleeper : public Component {
public:
    // Waits on the real clock or on game time, to show that Time::SetTimeScale affects only the
    // second kind.
    Routine Wait(double seconds, bool realTime) {
        if (realTime)
            co_await WaitForSecondsRealtime{seconds};
        else
            co_await WaitForSeconds{seconds};
        woke = true;
    }
    bool woke = false;
};

using WorldWakeTest = WorldTest;

TEST_F(WorldWakeTest, TheWorldTellsWhenItNextChangesByItself) {
    Frames(1);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange())) << "an idle world waits for input";

    SceneObject& obj = SceneObject::Create("Timers");
    float value = 0.f;
    TweenManager::Float(obj, 0.f, 1.f, 0.3f, [&](float v) { value = v; }).SetDelay(0.5f);
    Frames(1);
    // One frame of 1/60 s has already used part of the 0.5 s delay, so about 0.483 s are left.
    EXPECT_NEAR(World::SecondsToNextChange(), 0.5 - 1.0 / 60.0, 1e-3);
    // Game time at half speed: the same delay lasts twice as long in real time.
    Time::SetTimeScale(0.5f);
    EXPECT_NEAR(World::SecondsToNextChange(), 2 * (0.5 - 1.0 / 60.0), 1e-3);
    Time::SetTimeScale(1.f);
    // With the earlier frame this makes about 0.517 s, just past the delay and inside the 0.3 s
    // tween; the 0.4 s run below carries it beyond its end at 0.8 s.
    RunFor(0.5);
    EXPECT_GT(value, 0.f);
    EXPECT_EQ(World::SecondsToNextChange(), 0.0) << "a running animation changes every frame";
    RunFor(0.4);
    EXPECT_EQ(value, 1.f);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange()));

    Sleeper& sleeper = obj.AddComponent<Sleeper>();
    sleeper.StartCoroutine(sleeper.Wait(2.0, true));
    Frames(1);
    EXPECT_NEAR(World::SecondsToNextChange(), 2.0 - 1.0 / 60.0, 1e-3);
    Time::SetTimeScale(0.f);
    sleeper.StartCoroutine(sleeper.Wait(0.1, false));
    // At scale 0 the 0.1 s game wait cannot come due, so the real-time wait of about 1.983 s is
    // nearest. Back at scale 1 no frame has run since, so the full 0.1 s is left and wins as the
    // smaller.
    EXPECT_NEAR(World::SecondsToNextChange(), 2.0 - 1.0 / 60.0, 1e-3) << "game time stopped";
    Time::SetTimeScale(1.f);
    EXPECT_NEAR(World::SecondsToNextChange(), 0.1, 1e-3);
}

TEST_F(WorldWakeTest, AnimationsWakeOnlyAWindowSomebodySees) {
    SceneObject& obj = SceneObject::Create("Button");
    Animator& pulse = obj.AddComponent<Animator>();
    pulse.AddClip("Play", AnimationClip::Pulse(0.05f, 1.f));
    Frames(1);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange()));
    pulse.SetBool("Play", true);
    EXPECT_EQ(World::SecondsToNextChange(), 0.0);
    // Passing false leaves out changes that only matter to the eye, so a playing clip is no reason
    // to wake.
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange(false)));
    pulse.StopAll();

    ParticleSystem& sparks = SceneObject::Create("Sparks").AddComponent<ParticleSystem>();
    Frames(1);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange()));
    sparks.Play();
    EXPECT_EQ(World::SecondsToNextChange(), 0.0);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange(false)));
    sparks.Stop(true);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange()));
}

TEST_F(WorldWakeTest, InputKeepsTheWorldAwake) {
    Input::EnsureInstalled();
    Frames(1);
    ASSERT_TRUE(std::isinf(World::SecondsToNextChange()));
    // Queued for the next frame, then held: every frame reads it.
    Input::InjectTouch(TouchPhase::Began, {10, 10});
    EXPECT_EQ(World::SecondsToNextChange(), 0.0);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(World::SecondsToNextChange(), 0.0);
    Input::InjectTouch(TouchPhase::Ended, {10, 10});
    Frames(2);
    EXPECT_TRUE(std::isinf(World::SecondsToNextChange()));
    Input::SetAimAxis(AimSource::Keyboard, 1.f);
    EXPECT_EQ(World::SecondsToNextChange(), 0.0);
    Input::SetAimAxis(AimSource::Keyboard, 0.f);
}

TEST(IdlePacerTest, SleepsOnlyAfterStillFramesAndNeverPastTheNextChange) {
    const double inf = std::numeric_limits<double>::infinity();
    IdlePacer pacer;
    // Still frames must come in a row; anything that moves starts the count again.
    for (int i = 1; i < IdlePacer::kQuietFrames; ++i) EXPECT_EQ(pacer.AfterFrame(true, inf), 0.0);
    // The loop gave kQuietFrames - 1 still frames; this one completes the row, and an endless wait
    // is cut to kMaxWaitSeconds.
    EXPECT_EQ(pacer.AfterFrame(true, inf), IdlePacer::kMaxWaitSeconds);
    EXPECT_EQ(pacer.AfterFrame(true, 0.05), 0.05);
    EXPECT_EQ(pacer.AfterFrame(true, 0.0), 0.0);
    EXPECT_EQ(pacer.AfterFrame(false, inf), 0.0);
    // The moving frame before broke the row, so a single still frame earns no wait yet.
    EXPECT_EQ(pacer.AfterFrame(true, inf), 0.0);

    // Hidden: timers at their time, frames that want every frame at the hidden pace.
    EXPECT_EQ(pacer.WhileHidden(inf), IdlePacer::kMaxWaitSeconds);
    EXPECT_EQ(pacer.WhileHidden(0.02), 0.02);
    EXPECT_EQ(pacer.WhileHidden(0.0), IdlePacer::kHiddenStepSeconds);
    // Shown again: the still frames are counted afresh.
    EXPECT_EQ(pacer.AfterFrame(true, inf), 0.0);
}

}  // namespace
