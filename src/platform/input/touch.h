#pragma once
#include "platform/core/math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Where a touch comes from. The UI routes every kind except Virtual: the keyboard and gamepad
// finger only aims, it never presses buttons.
enum class TouchSource { Finger, Mouse, Virtual, Script };

// One finger on the screen as game code sees it for this frame. Positions are output pixels with
// the origin at the bottom-left corner and y growing upwards, the same orientation as the UI's
// anchored positions.
struct Touch {
    int fingerId = -1;
    TouchPhase phase = TouchPhase::Canceled;
    Vector2 position{};
    // Movement in pixels since the last frame; zero in the frame the touch began.
    Vector2 deltaPosition{};
    // Seconds since this touch last moved.
    float deltaTime = 0.f;
    TouchSource source = TouchSource::Finger;
    // When this frame's event of the touch happened (its press, move or release), on the clock of
    // Time::unscaledTime(): the device's own timestamp where it gives one, so a tap can be timed
    // finer than the frame that delivered it.
    double time = 0.0;
};

}  // namespace Engine
