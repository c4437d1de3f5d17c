/*
 * Turns gestures into touch events queued all at once by frame offset, keeping no state between
 * calls. Offsets count from the moment of the call, so Press and MoveTo called in the same frame
 * both start at offset 0.
 */
#include "platform/input/touch_script.h"

#include <algorithm>

#include "platform/input/input.h"

namespace Engine {

void TouchScript::Tap(Vector2 position, int fingerId) {
    Input::ScheduleTouch(0, TouchPhase::Began, position, fingerId);
    Input::ScheduleTouch(1, TouchPhase::Ended, position, fingerId);
}

void TouchScript::Press(Vector2 position, int fingerId) {
    Input::ScheduleTouch(0, TouchPhase::Began, position, fingerId);
}

void TouchScript::MoveTo(Vector2 from, Vector2 to, int frames, int fingerId) {
    frames = std::max(1, frames);
    // Starting at 1 skips `from` and ends exactly on `to`: 4 frames give t = 0.25, 0.5, 0.75, 1 at
    // offsets 0 to 3.
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        Input::ScheduleTouch(i - 1, TouchPhase::Moved, from + (to - from) * t, fingerId);
    }
}

void TouchScript::Release(Vector2 position, int fingerId) {
    Input::ScheduleTouch(0, TouchPhase::Ended, position, fingerId);
}

void TouchScript::Drag(Vector2 from, Vector2 to, int frames, int fingerId) {
    frames = std::max(1, frames);
    Input::ScheduleTouch(0, TouchPhase::Began, from, fingerId);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        // Offset 0 holds the press, so 4 moves take offsets 1 to 4 and the release 5.
        Input::ScheduleTouch(i, TouchPhase::Moved, from + (to - from) * t, fingerId);
    }
    Input::ScheduleTouch(frames + 1, TouchPhase::Ended, to, fingerId);
}

}  // namespace Engine
