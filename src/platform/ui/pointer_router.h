#pragma once
#include "platform/core/math.h"

namespace Engine {

class Component;
class Graphic;

// Hands this frame's touches to the UI controls: presses and clicks to the nearest press handler
// at or above the topmost graphic under the finger, drags to the nearest drag handler, the wheel
// to the nearest scroll handler. Inactive objects, disabled graphics, graphics with
// raycastTarget off, subtrees of canvas groups that block no raycasts or are fully transparent,
// and anything outside an enclosing rect mask are never hit. The keyboard/gamepad finger is not
// routed: it only aims.
class PointerRouter {
public:
    // Runs in the World's Input stage once Input has read the frame's touches.
    static void Process();
    // The topmost graphic that takes touches at a screen point (pixels, y up), or null.
    static Graphic* Raycast(Vector2 screenPoint);
    // Pixels a finger must move before a press turns into a drag.
    static float DragThreshold();
    // True while any finger holds a press or a drag.
    static bool IsPointerBusy();
    // Forgets every press and drag without telling the controls (tests, scene switches).
    static void Reset();
};

}  // namespace Engine
