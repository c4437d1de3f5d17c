/*
 * Checks that animation clips are laid over an object's transform and renderers while a frame is
 * drawn and taken away again afterwards. A render pass in the fixture copies position, scale and
 * flash at drawing time into the drawn fields, which the tests compare with the values seen
 * between frames. Clips are added under a name and started by a trigger or a bool of that name.
 * The timings assume frames of 1/60 s.
 */
#include "platform/render/animator.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/core/time.h"
#include "platform/render/box_renderer.h"
#include "platform/render/render_pipeline.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class AnimatorTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gun = &SceneObject::Create("Gun");
        // A rest position away from zero, so a pose that replaced the position instead of adding
        // to it would show.
        gun->transform().localPosition = {1, 2, 3};
        animator = &gun->AddComponent<Animator>();
        // The renderer sits on a child, so a flash has to reach below the animated object.
        box = &gun->CreateChild("Barrel").AddComponent<BoxRenderer>();
        DrawBackend::SetCurrent(&backend);
        // Records what the drawing sees.
        RenderPipeline::AddPass(0, [this](DrawBackend&) {
            drawnPosition = gun->transform().localPosition;
            drawnScale = gun->transform().localScale;
            drawnFlash = box->FlashAmount();
        });
    }
    void TearDown() override {
        // The backend is a member of this fixture, so the current pointer is cleared before the
        // member is destroyed.
        DrawBackend::SetCurrent(nullptr);
        WorldTest::TearDown();
    }

    SoftwareDrawBackend backend{8, 8};
    SceneObject* gun = nullptr;
    Animator* animator = nullptr;
    BoxRenderer* box = nullptr;
    Vector3 drawnPosition, drawnScale;
    float drawnFlash = 0;
};

TEST_F(AnimatorTest, TriggerPlaysItsClipsOnceAndTheyEnd) {
    animator->AddClip("Shoot", AnimationClip::Recoil({0, 0, -0.5f}, 0.2f));
    // A second clip under the same name: one trigger starts both, and they act on position and
    // scale at once.
    animator->AddClip("Shoot", AnimationClip::Punch(0.5f, 0.2f));
    animator->AddClip("Idle", AnimationClip::Shake({1, 1, 1}, 0.2f));
    Frames(1);
    animator->SetTrigger("Shoot");
    EXPECT_TRUE(animator->IsPlaying("Shoot"));
    EXPECT_FALSE(animator->IsPlaying("Idle"));
    Frames(3);  // 0.05 s: near the peak of the kick
    // The rest z is 3 and the kick goes towards negative z, so the drawn z must be below 2.8.
    EXPECT_LT(drawnPosition.z, 3.f - 0.2f);
    EXPECT_GT(drawnScale.x, 1.2f);
    EXPECT_NEAR(drawnPosition.x, 1.f, 1e-5f);
    // With the 3 frames before, that makes 15 frames or 0.25 s, past the end of both clips.
    Frames(12);  // past 0.2 s
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_EQ(drawnPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(drawnScale, Vector3::One());
}

TEST_F(AnimatorTest, ThePoseIsOnlyLaidOverTheTransformWhileDrawing) {
    animator->AddClip("Shoot", AnimationClip::Recoil({0, 0, -1}, 1.f));
    animator->SetTrigger("Shoot");
    Frames(10);
    EXPECT_NE(drawnPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(gun->transform().localPosition, (Vector3{1, 2, 3}));
    // Game code moving the object meanwhile keeps its own value.
    gun->transform().localPosition = {4, 5, 6};
    Frames(1);
    EXPECT_EQ(gun->transform().localPosition, (Vector3{4, 5, 6}));
    // The pose is added to the current position and not to the one at the start of the clip: x
    // follows to 4, and z is kicked back from 6.
    EXPECT_NEAR(drawnPosition.x, 4.f, 1e-5f);
    EXPECT_LT(drawnPosition.z, 6.f);
}

TEST_F(AnimatorTest, ALoopingClipRunsWhileItsBoolIsTrueAndFinishesItsCycle) {
    animator->AddClip("Pulse", AnimationClip::Pulse(0.3f, 0.5f));
    animator->SetBool("Pulse", true);
    EXPECT_TRUE(animator->GetBool("Pulse"));
    // Four full cycles of 0.5 s, so the clip must have looped.
    RunFor(2.0);
    EXPECT_TRUE(animator->IsPlaying("Pulse"));
    Frames(6);  // 0.1 s into a cycle
    EXPECT_GT(drawnScale.x, 1.f);
    animator->SetBool("Pulse", false);
    EXPECT_TRUE(animator->IsPlaying("Pulse"));  // the cycle goes on to its end
    // Together with the 0.1 s already played this is 0.55 s, just past the end of the cycle.
    RunFor(0.45);
    EXPECT_FALSE(animator->IsPlaying("Pulse"));
    EXPECT_NEAR(drawnScale.x, 1.f, 1e-5f);
}

TEST_F(AnimatorTest, AOneShotClipUnderABoolRestartsOnEachSetAndClearsTheBool) {
    animator->AddClip("Shoot", AnimationClip::Recoil({0, 0, -1}, 0.3f));
    animator->SetBool("Shoot", true);
    RunFor(0.2);
    animator->SetBool("Shoot", true);  // the next shot before the first ended: kick again
    // Now 0.4 s after the first shot, longer than the 0.3 s clip, but only 0.2 s into the second.
    // It still plays only if the repeated set restarted it.
    RunFor(0.2);
    EXPECT_TRUE(animator->IsPlaying("Shoot"));
    EXPECT_TRUE(animator->GetBool("Shoot"));
    // Brings the second shot to 0.35 s, past its end, and the bool must then fall back by itself.
    RunFor(0.15);
    EXPECT_FALSE(animator->IsPlaying("Shoot"));
    EXPECT_FALSE(animator->GetBool("Shoot"));
}

TEST_F(AnimatorTest, FlashReachesTheRenderersOfTheObjectDuringTheFrame) {
    animator->AddClip("Hit", AnimationClip::Flash(Color::White(), 0.2f, 1.f));
    animator->SetTrigger("Hit");
    Frames(1);
    EXPECT_GT(drawnFlash, 0.5f);
    // Taken back once the frame is drawn, so it does not stay on the renderer.
    EXPECT_EQ(box->FlashAmount(), 0.f);
    box->SetFlash(Color::White(), 1.f);
    box->tint = Color{0.5f, 0.5f, 0.5f, 1};
    // A full flash covers the tint too: the result is pure white, not white darkened by half.
    EXPECT_EQ(box->Shade(Color{1, 0, 0, 1}), (Color{1, 1, 1, 1}));
    box->SetFlash(Color::White(), 0.f);
    // Without a flash the colour is multiplied by the tint, so red 1 becomes 0.5.
    EXPECT_EQ(box->Shade(Color{1, 0, 0, 1}), (Color{0.5f, 0, 0, 1}));
    RunFor(0.3);
    EXPECT_EQ(drawnFlash, 0.f);
}

TEST_F(AnimatorTest, UnknownNamesAndDisabledAnimatorsDoNothing) {
    animator->AddClip("Shoot", AnimationClip::Recoil({0, 0, -1}, 0.5f));
    animator->SetTrigger("Nothing");
    animator->SetBool("Other", true);
    EXPECT_FALSE(animator->IsPlaying());
    animator->SetTrigger("Shoot");
    // The clip was already started, so disabling must also keep a running pose out of the drawing.
    animator->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(drawnPosition, (Vector3{1, 2, 3}));
}

TEST_F(AnimatorTest, ClipsRunInGameTimeUnlessToldOtherwise) {
    animator->AddClip("Shoot", AnimationClip::Punch(0.2f, 0.2f));
    animator->SetTrigger("Shoot");
    Time::SetTimeScale(0.f);
    RunFor(1.0);
    // Five times the clip's length has passed in real time, but none in game time.
    EXPECT_TRUE(animator->IsPlaying());
    animator->useUnscaledTime = true;
    RunFor(0.25);
    EXPECT_FALSE(animator->IsPlaying());
    // The scale is set through a static call and not on this animator, so it is put back before
    // the test ends.
    Time::SetTimeScale(1.f);
}

}  // namespace
