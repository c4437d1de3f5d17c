#pragma once
#include "platform/core/math.h"

namespace Engine {

// A scripted finger for tests and the autoplay bot. Every step goes through Input's queue and
// lands in a later frame's Input stage, exactly like a real finger.
class TouchScript {
public:
    // Down at the next frame, up the frame after.
    static void Tap(Vector2 position, int fingerId = 0);
    // Down at the next frame, then `frames` evenly spaced moves to `to`, then up one frame later.
    static void Drag(Vector2 from, Vector2 to, int frames, int fingerId = 0);
    // Like Drag without the release: the finger stays down at `to`.
    static void Press(Vector2 position, int fingerId = 0);
    static void MoveTo(Vector2 from, Vector2 to, int frames, int fingerId = 0);
    static void Release(Vector2 position, int fingerId = 0);
};

}  // namespace Engine
