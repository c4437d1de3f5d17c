/*
 * Turns touches into clicks and eases a button between its normal, pressed and disabled looks. The
 * pointer handlers change pressed or run the click listeners; LateUpdate reads that flag and the
 * interactable state, moves the current scale and tint towards their targets and writes both out.
 * Snap writes the targets at once instead.
 */
#include "platform/ui/button.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace Engine {
namespace {
float Approach(float current, float target, float step) {
    return Mathf::MoveTowards(current, target, step);
}
}  // namespace

bool Button::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

Graphic* Button::Target() const {
    if (targetGraphic) return targetGraphic.Get();
    return GetComponent<Graphic>();
}

void Button::Awake() {
    RectTransform::Of(gameObject());
}

void Button::OnEnable() {
    Snap();
}

void Button::OnDisable() {
    // Cleared before Snap, which reads it, so a button disabled while held does not come back
    // shrunk.
    pressed = false;
    Snap();
}

// Jumps to the look of the current state (no fade) when the button appears or goes away.
void Button::Snap() {
    currentScale = pressed ? pressedScale : 1.f;
    currentTint = !IsInteractable() ? colors.disabledColor
                  : pressed         ? colors.pressedColor
                                    : colors.normalColor;
    RectTransform::Of(gameObject()).feedbackScale = {currentScale, currentScale};
    if (Graphic* g = Target()) g->tint = currentTint;
}

void Button::LateUpdate() {
    const bool live = IsInteractable();
    // A held button that stops being interactable loses its press, and does not look pressed once
    // it is interactable again.
    if (!live) pressed = false;
    const float targetScale = pressed ? pressedScale : 1.f;
    const Color targetTint = !live     ? colors.disabledColor
                             : pressed ? colors.pressedColor
                                       : colors.normalColor;
    const float dt = Time::unscaledDeltaTime();
    // The share of a full fade this frame covers: 0.016 s of 0.08 s gives 0.2.
    const float k = colors.fadeDuration > 0 ? dt / colors.fadeDuration : 1.f;
    // Scaled by the whole distance, so with pressedScale 0.94 and k = 0.2 it moves about 0.012 a
    // frame and takes as long as a full fade.
    currentScale = Approach(currentScale, targetScale, std::fabs(1.f - pressedScale) * k + 1e-6f);
    currentTint = {Approach(currentTint.r, targetTint.r, k), Approach(currentTint.g, targetTint.g, k),
                   Approach(currentTint.b, targetTint.b, k), Approach(currentTint.a, targetTint.a, k)};
    RectTransform::Of(gameObject()).feedbackScale = {currentScale, currentScale};
    if (Graphic* g = Target()) g->tint = currentTint;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed = true;
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace Engine
