/*
 * Keeps the switch's state apart from its look. SetIsOn changes the state at once and notifies,
 * then LateUpdate moves the look towards it frame by frame and Apply writes it to the graphics and
 * knob. Enabling, starting and the silent setter jump straight to the final look.
 */
#include "platform/ui/toggle.h"

#include "platform/core/time.h"
#include "platform/ui/selectable.h"

namespace Engine {

void Toggle::Awake() {
    RectTransform::Of(gameObject());
}

void Toggle::OnEnable() {
    shown = on ? 1.f : 0.f;
    Apply();
}

bool Toggle::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

void Toggle::SetIsOn(bool value) {
    if (value == on) return;
    on = value;
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    on = value;
    shown = on ? 1.f : 0.f;
    Apply();
}

// Scene builders wire the graphics after adding the component; show them right once wired.
void Toggle::Start() {
    shown = on ? 1.f : 0.f;
    Apply();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!on);
}

void Toggle::LateUpdate() {
    const float target = on ? 1.f : 0.f;
    if (shown == target) return;
    // With 0.12 s and a 0.03 s frame the step is 0.25, which Apply eases to about 0.16. A duration
    // of 0 finishes in one frame.
    const float step = transitionDuration > 0 ? Time::unscaledDeltaTime() / transitionDuration : 1.f;
    shown = Mathf::MoveTowards(shown, target, step);
    Apply();
}

void Toggle::Apply() {
    // Smoothstep makes the knob settle instead of stopping dead.
    const float t = shown * shown * (3.f - 2.f * shown);
    if (Graphic* g = onGraphic.Get()) g->tint.a = t;
    if (Graphic* g = offGraphic.Get()) g->tint.a = 1.f - t;
    if (RectTransform* k = knob.Get()) k->anchoredPosition.x = Mathf::Lerp(knobOffX, knobOnX, t);
}

}  // namespace Engine
