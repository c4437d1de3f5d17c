#pragma once
#include "platform/core/math.h"
#include "platform/input/touch.h"

namespace Engine {

// One finger (or the mouse) as the UI controls see it. Positions in output pixels, y up.
struct PointerEventData {
    int pointerId = 0;
    TouchSource source = TouchSource::Finger;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
};

// Components that take presses. The router sends a press to the nearest handler at or above the
// topmost graphic under the finger; a click follows a release over the same handler, unless a
// drag took the finger away first.
class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    // Also sent when a drag takes over the finger; no click follows then.
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
};

// Components that follow a moving finger. A drag starts once the finger has moved past the
// drag threshold, or at once for handlers that ask for it (a slider's knob).
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual bool DragsImmediately() const { return false; }
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

// Components that take the mouse wheel while the mouse is over them.
class PointerScrollHandler {
public:
    virtual ~PointerScrollHandler() = default;
    virtual void OnScroll(const PointerEventData&, float notches) = 0;
};

}  // namespace Engine
