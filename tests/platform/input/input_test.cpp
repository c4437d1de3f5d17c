/*
 * Checks how raw input becomes the touches and back presses that game code reads once per frame.
 * The first group injects touches, aim axes and scripted drags directly; the second builds SDL
 * events by hand and passes them to the SDL handler, which must lead to the same kind of touches.
 * Input given between frames becomes visible with the next frame, so each test injects, steps and
 * then reads. Keyboard and stick aiming appears as a virtual finger beside the real ones.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/input/touch_script.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class InputTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Expected values below depend on this size: aim speed is a share of the 1080 width, and
        // SDL's y is flipped over the 1920 height.
        Screen::SetSimulatedSize(1080, 1920);
        Input::EnsureInstalled();
    }
    static Touch First() { return Input::GetTouch(0); }
};

TEST_F(InputTest, AFingerGoesThroughItsPhasesOneFrameAtATime) {
    Input::InjectTouch(TouchPhase::Began, {100, 200});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(First().phase, TouchPhase::Began);
    EXPECT_EQ(First().deltaPosition, (Vector2{0, 0}));
    EXPECT_EQ(First().fingerId, 0);

    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Stationary);

    // Two moves within one frame arrive as one, with the whole movement.
    Input::InjectTouch(TouchPhase::Moved, {130, 200});
    Input::InjectTouch(TouchPhase::Moved, {160, 190});
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Moved);
    // Measured from the last position the game saw: (160, 190) - (100, 200) = (60, -10).
    EXPECT_EQ(First().deltaPosition, (Vector2{60, -10}));
    EXPECT_EQ(First().position, (Vector2{160, 190}));

    Input::InjectTouch(TouchPhase::Ended, {170, 190});
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Ended);
    // The lifting frame still carries its own movement, 170 - 160 = 10, so the end of a drag is
    // not lost.
    EXPECT_EQ(First().deltaPosition, (Vector2{10, 0}));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ATapWithinOneFrameIsStillSeenAsBeganThenEnded) {
    Input::InjectTouch(TouchPhase::Began, {100, 200});
    Input::InjectTouch(TouchPhase::Ended, {100, 200});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(First().phase, TouchPhase::Began);
    // The end is held back for a frame, so game code that polls once per frame sees both phases.
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(First().phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersGetTheSmallestFreeIdAndOutOfRangeReadsAsCanceled) {
    // The last argument is the source's own finger id. Game code sees small ids instead: 7 becomes
    // 0 and 8 becomes 1.
    Input::InjectTouch(TouchPhase::Began, {10, 10}, 7);
    Input::InjectTouch(TouchPhase::Began, {20, 20}, 8);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::InjectTouch(TouchPhase::Ended, {10, 10}, 7);
    // The first frame reports the end and the second drops the touch, which frees id 0.
    Frames(2);
    Input::InjectTouch(TouchPhase::Began, {30, 30}, 9);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // Index and finger id are different things: the new finger comes second in the list but takes
    // the freed id 0.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);

    const Touch none = Input::GetTouch(5);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    EXPECT_EQ(none.fingerId, -1);
}

TEST_F(InputTest, KeyboardAndGamepadAimAsAFingerDragAtAFixedSpeed) {
    Input::SetAimAxis(AimSource::Keyboard, 1.f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(First().phase, TouchPhase::Began);
    EXPECT_EQ(First().source, TouchSource::Virtual);
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Moved);
    // 1.2 screen widths per second over a 1/60 s frame.
    EXPECT_NEAR(First().deltaPosition.x, 1.2f * 1080.f / 60.f, 1e-3f);
    EXPECT_FLOAT_EQ(First().deltaPosition.y, 0);

    // Both held the same way still move at full speed, not double.
    Input::SetAimAxis(AimSource::Gamepad, 1.f);
    Frames(1);
    EXPECT_NEAR(First().deltaPosition.x, 1.2f * 1080.f / 60.f, 1e-3f);
    // A half-pushed stick against the key slows it.
    Input::SetAimAxis(AimSource::Gamepad, -0.5f);
    Frames(1);
    // The two sources add up to 1 - 0.5 = 0.5, which gives 10.8 pixels.
    EXPECT_NEAR(First().deltaPosition.x, 0.5f * 1.2f * 1080.f / 60.f, 1e-3f);

    // Each source keeps its own value, so both must return to zero before the finger lifts.
    Input::SetAimAxis(AimSource::Keyboard, 0.f);
    Input::SetAimAxis(AimSource::Gamepad, 0.f);
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BackIsPressedForExactlyOneFrame) {
    Input::InjectBack();
    // An injected press is not visible until the next frame begins.
    EXPECT_FALSE(Input::BackPressed());
    Frames(1);
    EXPECT_TRUE(Input::BackPressed());
    Frames(1);
    EXPECT_FALSE(Input::BackPressed());
}

TEST_F(InputTest, ScriptedDragsLandOnConsecutiveFrames) {
    TouchScript::Drag({100, 100}, {400, 100}, 3);
    std::vector<TouchPhase> phases;
    std::vector<float> xs;
    // The drag should take five frames; the sixth turn finds no touch and leaves the loop, or
    // records an extra entry if the drag ran too long.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        if (Input::touchCount() == 0) break;
        phases.push_back(First().phase);
        xs.push_back(First().position.x);
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    // Three moves over 300 pixels are 100 each, and the lift repeats the last position.
    EXPECT_EQ(xs, (std::vector<float>{100, 200, 300, 400, 400}));
}

// SDL events as the display's pump hands them over. No window is open, so window coordinates
// are output pixels; the game reads them with y up.
class SdlInputTest : public InputTest {
protected:
    // The default id stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID marks a press that
    // SDL made from a touch.
    static SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        return e;
    }
};

TEST_F(SdlInputTest, TheLeftMouseButtonIsOneFinger) {
    SdlInput::HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 1820));
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(First().source, TouchSource::Mouse);
    // SDL counts y from the top, so 1820 on a screen 1920 high is 1920 - 1820 = 100 from the
    // bottom.
    EXPECT_EQ(First().position, (Vector2{100, 100}));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 150;
    move.motion.y = 1800;
    SdlInput::HandleEvent(move);
    Frames(1);
    // The new y is 1920 - 1800 = 120, so moving up on the screen gives a positive 20.
    EXPECT_EQ(First().deltaPosition, (Vector2{50, 20}));
    SdlInput::HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 150, 1800));
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Ended);

    // Presses SDL makes up from touches are not counted twice.
    Frames(1);
    SdlInput::HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, ArrowsAndADAimAndEscapeIsBack) {
    SdlInput::HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    // Two frames, because the virtual finger only begins in the first and moves from the second
    // on.
    Frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_LT(First().deltaPosition.x, 0);
    // Holding both directions cancels out and lifts the virtual finger.
    SdlInput::HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
    Frames(1);
    EXPECT_EQ(First().phase, TouchPhase::Ended);
    // The right arrow is still held, so releasing A starts a new virtual finger that moves right.
    SdlInput::HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_A));
    Frames(2);
    EXPECT_GT(First().deltaPosition.x, 0);

    SdlInput::HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    Frames(1);
    EXPECT_TRUE(Input::BackPressed());
}

TEST_F(SdlInputTest, TheLeftStickHasADeadZoneAndBackButtonIsBack) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // About 12 percent of the full range of 32767, which must not start a finger.
    axis.caxis.value = 4000;  // a drifting stick
    SdlInput::HandleEvent(axis);
    Frames(2);
    EXPECT_EQ(Input::touchCount(), 0);
    axis.caxis.value = 32767;
    SdlInput::HandleEvent(axis);
    Frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    // A full push reaches the same speed as a key, so the dead zone takes nothing off the top
    // speed.
    EXPECT_NEAR(First().deltaPosition.x, 1.2f * 1080.f / 60.f, 1e-3f);

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    SdlInput::HandleEvent(button);
    Frames(1);
    EXPECT_TRUE(Input::BackPressed());
}

TEST_F(SdlInputTest, LosingFocusLiftsEveryFinger) {
    SdlInput::HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    SdlInput::HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    Frames(2);
    // The mouse finger and the virtual finger of the arrow key.
    ASSERT_EQ(Input::touchCount(), 2);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No release events follow, so the handler itself must let go of the button and the key, or
    // both fingers would stay down.
    SdlInput::HandleEvent(focus);
    Frames(1);
    for (const auto& t : Input::touches())
        EXPECT_TRUE(t.phase == TouchPhase::Canceled || t.phase == TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
