#pragma once
#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace Engine {

// An on/off switch: a click flips it. The on and off graphics cross-fade and the knob slides
// between two anchored x positions; onValueChanged runs with the new state.
class Toggle final : public Component, public PointerPressHandler {
public:
    bool interactable = true;
    Ref<Graphic> onGraphic;
    Ref<Graphic> offGraphic;
    Ref<RectTransform> knob;
    float knobOffX = 0.f;
    float knobOnX = 0.f;
    // Seconds the look takes to follow (real time).
    float transitionDuration = 0.12f;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return on; }
    // Animates to the new state and notifies.
    void SetIsOn(bool value);
    // Shows the new state at once, silently (setting up a screen).
    void SetIsOnWithoutNotify(bool value);
    bool IsInteractable() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void Apply();

    bool on = false;
    float shown = 0.f;  // 0 = off look, 1 = on look
};

}  // namespace Engine
