#pragma once
#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_event.h"

namespace Engine {

// Tints of a control's graphic by state; they multiply the graphic's own colour.
struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.75f, 0.75f, 0.8f, 1.f};
    Color disabledColor{0.55f, 0.55f, 0.6f, 0.5f};
    // Seconds a tint or scale change takes (real time, so paused games still answer).
    float fadeDuration = 0.08f;
};

// A pressable control. While pressed it shrinks a little and its graphic darkens; a release over
// it runs the onClick listeners. A button that is not interactable shows the disabled tint and
// ignores presses, but still stops them from reaching what lies below.
class Button final : public Component, public PointerPressHandler {
public:
    bool interactable = true;
    // The graphic tinted by state; the button's own graphic when unset.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    // Scale while pressed; 1 turns the feedback off.
    float pressedScale = 0.94f;
    UiEvent<> onClick;

    // The button's own flag and every canvas group above it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed; }
    // Runs the click listeners as a press would, when interactable (keyboard shortcuts, bots).
    void Press();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    Graphic* Target() const;
    void Snap();

    bool pressed = false;
    float currentScale = 1.f;
    Color currentTint = Color::White();
};

}  // namespace Engine
