#include "gameplay/input_handler.h"

#include <gtest/gtest.h>

#include "gameplay/ball.h"
#include "gameplay/play_fixture.h"
#include "platform/input/input.h"

namespace {

using Engine::TouchPhase;
using Observer::EventID;

class AimTest : public PlayTest {
protected:
    bool WithAudio() const override { return false; }

    void SetUp() override {
        PlayTest::SetUp();
        s = OpenPlay(0, false);
        aim = s.inputHandler;
        ball = &s.ball->gameObject();
    }

    // One finger down, then a single frame's drag of dx pixels.
    void Drag(float dx) {
        Engine::Input::InjectTouch(TouchPhase::Began, {540.f, 300.f}, 3);
        Frames(1);
        Engine::Input::InjectTouch(TouchPhase::Moved, {540.f + dx, 300.f}, 3);
        Frames(1);
        Engine::Input::InjectTouch(TouchPhase::Ended, {540.f + dx, 300.f}, 3);
        Frames(1);
    }

    PlaySceneObjects s;
    InputHandler* aim = nullptr;
    Engine::SceneObject* ball = nullptr;
};

TEST_F(AimTest, TakesTheScreenAndSensitivityOfTheRun) {
    // A fresh 1080 x 1920 install stores sensitivity 2.1; the drag uses one and a half times it.
    EXPECT_FLOAT_EQ(aim->width, 1080.f);
    EXPECT_FLOAT_EQ(aim->travelDistance, 0.5f);
    EXPECT_FLOAT_EQ(aim->sensitive, 3.15f);
}

TEST_F(AimTest, ADragMovesTheAimHalfwayToWhereItPoints) {
    struct Case {
        float from, dx, expected;
    } cases[] = {
        {0.f, 108.f, 0.1575f},   // target 0.315
        {0.45f, 108.f, 0.475f},  // target capped at the lane's edge, 0.5
        {0.f, -108.f, -0.1575f},
        {-0.45f, -108.f, -0.475f},
        {0.2f, 0.f, 0.2f},
    };
    Manager().SetStatePlaying();
    for (const Case& c : cases) {
        aim->offsetX = c.from;
        Drag(c.dx);
        EXPECT_NEAR(aim->offsetX, c.expected, 1e-6f) << "from " << c.from << " by " << c.dx;
        EXPECT_NEAR(ball->transform().localPosition.x, c.expected, 1e-6f);
    }
}

TEST_F(AimTest, OnlyAPlayingRoundMovesTheAim) {
    for (GameState state : {GameState::None, GameState::ReadyPlay, GameState::Win, GameState::Lose}) {
        Manager().gameState = state;
        aim->offsetX = 0.f;
        Drag(200.f);
        EXPECT_EQ(aim->offsetX, 0.f) << static_cast<int>(state);
    }
}

TEST_F(AimTest, TapsAndSecondFingersDoNotAim) {
    Manager().SetStatePlaying();
    Engine::Input::InjectTouch(TouchPhase::Began, {300.f, 300.f}, 1);
    Frames(1);
    Engine::Input::InjectTouch(TouchPhase::Began, {700.f, 300.f}, 2);
    Frames(1);
    Engine::Input::InjectTouch(TouchPhase::Moved, {900.f, 300.f}, 2);
    Frames(1);
    EXPECT_EQ(aim->offsetX, 0.f);
}

TEST_F(AimTest, AContinueCentresTheAim) {
    Manager().SetStatePlaying();
    Drag(200.f);
    ASSERT_GT(aim->offsetX, 0.f);
    Post(EventID::OnPlayerContinue);
    Frames(1);
    EXPECT_EQ(aim->offsetX, 0.f);
    EXPECT_EQ(ball->transform().localPosition.x, 0.f);
}

// Frames at 60 fps until the aim reaches the lane's right edge from its left one, with a key held.
TEST_F(AimTest, AHeldKeySpeedsUpAndCrossesTheLaneInAQuarterOfASecond) {
    Manager().SetStatePlaying();
    aim->offsetX = -aim->travelDistance;
    Engine::Input::SetAimAxis(Engine::AimSource::Keyboard, 1.f);
    Frames(1);
    const float firstStep = aim->offsetX + aim->travelDistance;
    // A tap is a fine correction: under a twentieth of the lane.
    EXPECT_GT(firstStep, 0.f);
    EXPECT_LT(firstStep, 0.05f * 2.f * aim->travelDistance);
    int frames = 1;
    while (aim->offsetX < aim->travelDistance && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_LE(frames / 60.0, 0.25) << "frames held: " << frames;
    EXPECT_FLOAT_EQ(aim->offsetX, aim->travelDistance) << "stops at the edge";
    EXPECT_FALSE(Engine::Input::touchCount() > 0) << "no virtual finger drags as well";
    Engine::Input::SetAimAxis(Engine::AimSource::Keyboard, 0.f);
    Frames(1);
    EXPECT_FLOAT_EQ(aim->offsetX, aim->travelDistance) << "the aim stays where the key left it";
}

TEST_F(AimTest, TheStickTiltIsAPlaceOnTheLane) {
    Manager().SetStatePlaying();
    struct Case {
        float tilt, expected;
    } cases[] = {{1.f, 0.5f}, {-0.5f, -0.25f}, {0.f, 0.f}, {0.2f, 0.1f}};
    for (const Case& c : cases) {
        Engine::Input::SetAimAxis(Engine::AimSource::Gamepad, c.tilt);
        Frames(30);
        EXPECT_NEAR(aim->offsetX, c.expected, 1e-5f) << "tilt " << c.tilt;
    }
    // A finger takes over from a centred stick.
    Engine::Input::SetAimAxis(Engine::AimSource::Gamepad, 0.f);
    Drag(108.f);
    EXPECT_NEAR(aim->offsetX, 0.1575f, 1e-5f);
}

}  // namespace

namespace {

// The sensitivity panel can change the value mid-round (it pauses the round); the drag under way
// keeps the old value and the next one takes the new.
TEST_F(AimTest, ASensitivityChangedMidRoundCountsFromTheNextDrag) {
    Manager().SetStatePlaying();
    Engine::Input::InjectTouch(TouchPhase::Began, {540.f, 300.f}, 3);
    Frames(1);
    Manager().sensitive = 4.f;
    Engine::Input::InjectTouch(TouchPhase::Moved, {648.f, 300.f}, 3);
    Frames(1);
    EXPECT_NEAR(aim->offsetX, 0.1575f, 1e-6f);
    Engine::Input::InjectTouch(TouchPhase::Ended, {648.f, 300.f}, 3);
    Frames(1);
    aim->offsetX = 0.f;
    Drag(54.f);
    EXPECT_FLOAT_EQ(aim->sensitive, 6.f);
    EXPECT_NEAR(aim->offsetX, 0.15f, 1e-6f);
}

}  // namespace
