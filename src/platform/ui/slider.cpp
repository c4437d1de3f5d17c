/*
 * Turns presses, drags and calls from code into one stored value and mirrors it in the anchors of
 * the fill and the handle. A finger's position becomes a fraction of the sliding area in
 * FollowPointer, then passes through SetNormalizedValue and SetValue to Set, where it is cleaned,
 * stored, shown and, if it changed, announced. The range setters also end in Set. A press has to
 * come before a drag, because it sets the held flag and the grab offset that dragging relies on.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/selectable.h"

namespace Engine {

void Slider::Awake() {
    RectTransform::Of(gameObject());
}

// A NaN or infinity falls back to minV. The limits are sorted first, so a range set up backwards,
// such as 10 to 0, still clamps between 0 and 10.
float Slider::Clean(float v) const {
    if (!std::isfinite(v)) v = minV;
    const float lo = std::min(minV, maxV), hi = std::max(minV, maxV);
    v = Mathf::Clamp(v, lo, hi);
    if (whole) v = std::nearbyint(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clean(v);
    const bool changed = next != val;
    val = next;
    // Runs even when the value stays the same, because the range may have moved: value 5 with the
    // maximum raised from 10 to 20 shifts the handle from 0.5 to 0.25 without a notification.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(val);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    minV = v;
    Set(val, true);
}
void Slider::SetMaxValue(float v) {
    maxV = v;
    Set(val, true);
}
void Slider::SetWholeNumbers(bool on) {
    whole = on;
    Set(val, true);
}

float Slider::normalizedValue() const {
    return minV == maxV ? 0.f : Mathf::InverseLerp(minV, maxV, val);
}
void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::Lerp(minV, maxV, Mathf::Clamp01(n)));
}

bool Slider::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    // For a reversed slider a normalized 0.25 puts the handle at 0.75 and the fill from 0.75 to 1.
    const float along = Reversed() ? 1.f - n : n;
    const int axis = Vertical() ? 1 : 0;
    if (RectTransform* f = fillRect.Get()) {
        float lo = Reversed() ? along : 0.f;
        float hi = Reversed() ? 1.f : along;
        (axis ? f->anchorMin.y : f->anchorMin.x) = lo;
        (axis ? f->anchorMax.y : f->anchorMax.x) = hi;
    }
    if (RectTransform* h = handleRect.Get()) {
        (axis ? h->anchorMin.y : h->anchorMin.x) = along;
        (axis ? h->anchorMax.y : h->anchorMax.x) = along;
    }
}

RectTransform& Slider::SlidingArea() const {
    if (RectTransform* h = handleRect.Get())
        if (RectTransform* p = h->parentRect()) return *p;
    if (RectTransform* f = fillRect.Get())
        if (RectTransform* p = f->parentRect()) return *p;
    return RectTransform::Of(gameObject());
}

void Slider::FollowPointer(Vector2 screen) {
    RectTransform& area = SlidingArea();
    const Rect r = area.rect();
    const Vector2 local = area.ScreenToLocal(screen) - grabOffset;
    float t = Vertical() ? Mathf::InverseLerp(r.yMin(), r.yMax(), local.y)
                         : Mathf::InverseLerp(r.xMin(), r.xMax(), local.x);
    t = Mathf::Clamp01(t);
    // Undoes the flip made in UpdateVisuals, so the handle lands under the finger.
    if (Reversed()) t = 1.f - t;
    SetNormalizedValue(t);
}

void Slider::SetHeld(bool on) {
    held = on;
    if (RectTransform* h = handleRect.Get()) {
        const float s = on ? handlePressedScale : 1.f;
        h->feedbackScale = {s, s};
    }
}

void Slider::OnDisable() {
    // A slider disabled mid-press would otherwise stay held with its handle enlarged.
    SetHeld(false);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (!IsInteractable()) return;
    grabOffset = {};
    // Grabbing the handle itself keeps it under the finger instead of jumping to its centre.
    if (RectTransform* h = handleRect.Get(); h && h->GetScreenRect().Contains(e.position)) {
        RectTransform& area = SlidingArea();
        grabOffset = area.ScreenToLocal(e.position) - area.ScreenToLocal(h->GetScreenRect().center());
        if (Vertical())
            grabOffset.x = 0;
        else
            grabOffset.y = 0;
    }
    SetHeld(true);
    FollowPointer(e.position);
}

void Slider::OnPointerUp(const PointerEventData&) {
    SetHeld(false);
}

void Slider::OnDrag(const PointerEventData& e) {
    // The held test ignores drags whose press was refused.
    if (!IsInteractable() || !held) return;
    FollowPointer(e.position);
}

}  // namespace Engine
