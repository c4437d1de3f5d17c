/*
 * Checks the easing curves as plain functions, then runs tweens on scene objects by advancing
 * simulated time. The tween tests start a tween, let frames pass and read back the value, the
 * callbacks and the handle. Run lengths go slightly past the nominal end so that frame steps
 * cannot leave a tween just short of it.
 */
#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "support/world_fixture.h"

using namespace Engine;

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    // Relies on the enumerators from Linear to InOutBounce having consecutive values.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0.f), 0.f, 1e-5) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1.f), 1.f, 1e-5) << e;
    }
    struct Case {
        Ease ease;
        float t, expected;
    };
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75. InBack at 0.3 mirrors OutBack at 0.7: 1 - 1.0802 is
    // about -0.0803.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},   {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCirc, 0.5f, 0.5f},  {Ease::InOutCirc, 0.25f, 0.0670f},
        {Ease::OutBack, 0.7f, 1.0802f},  {Ease::InBack, 0.3f, -0.0803f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-3) << static_cast<int>(c.ease);
    // OutBack overshoots past 1 before settling; the default curve is OutQuad.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

class TweenTest : public WorldTest {};

TEST_F(TweenTest, ReachesEndValueAndCompletesOnce) {
    auto& obj = SceneObject::Create("t");
    int completed = 0;
    Tweens::Scale(obj.transform(), {2, 2, 2}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    RunFor(0.5);
    EXPECT_NEAR(obj.transform().localScale.x, 1.5f, 0.02f);
    RunFor(0.6);
    EXPECT_EQ(obj.transform().localScale, Vector3(2, 2, 2));
    EXPECT_EQ(completed, 1);
    Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TweenManager::Count(), 0);
}

TEST_F(TweenTest, DelayGameAndRealTime) {
    auto& obj = SceneObject::Create("t");
    float game = 0, real = 0;
    TweenManager::Float(obj, 0, 1, 1.f, [&](float v) { game = v; }).SetEase(Ease::Linear).SetDelay(0.5f);
    // SetUpdate(true) makes this tween follow real time, so it goes on while the time scale is 0.
    TweenManager::Float(obj, 0, 1, 1.f, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
    RunFor(0.45);
    EXPECT_EQ(game, 0.f);
    Time::SetTimeScale(0);
    // Game time stopped at 0.45 s, inside the 0.5 s delay, while real time has reached 1.05 s,
    // past the other tween's end.
    RunFor(0.6);
    EXPECT_EQ(game, 0.f);
    EXPECT_FLOAT_EQ(real, 1.f);
    Time::SetTimeScale(1);
    // The game tween still needs 0.05 s of delay and its full second, 1.05 s in all.
    RunFor(1.1);
    EXPECT_FLOAT_EQ(game, 1.f);
}

TEST_F(TweenTest, TargetDestroyedEndsQuietlyAndDelayedCallFires) {
    auto& obj = SceneObject::Create("t");
    bool completed = false, called = false;
    Tweens::MoveLocal(obj.transform(), {0, 10, 0}, 1.f).OnComplete([&] { completed = true; });
    auto& other = SceneObject::Create("o");
    TweenManager::DelayedCall(other, 0.25f, [&] { called = true; });
    // Only the move is tied to this object; the delayed call belongs to the other one and must
    // still fire.
    World::Destroy(obj);
    RunFor(1.2);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(called);
}

TEST_F(TweenTest, KillWithCompleteJumpsToEnd) {
    auto& obj = SceneObject::Create("t");
    auto tw = Tweens::MoveLocal(obj.transform(), {0, 10, 0}, 1.f);
    Frames(1);
    // One frame into a one-second move, so the end position can only come from the kill.
    tw.Kill(true);
    EXPECT_EQ(obj.transform().localPosition, Vector3(0, 10, 0));
    EXPECT_FALSE(tw.IsActive());
}
