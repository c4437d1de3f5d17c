#pragma once
#include "platform/core/component.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace Engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between a minimum and a maximum, shown by a fill rectangle and a handle and set by
// pressing or dragging along the slider. onValueChanged runs whenever the value really changes,
// from a finger or from code; SetValueWithoutNotify changes it silently. With wholeNumbers the
// value snaps to integers (halves to the even neighbour).
class Slider final : public Component, public PointerPressHandler, public PointerDragHandler {
public:
    // The fill's anchors along the slider follow the value; its edges should sit on its anchors.
    Ref<RectTransform> fillRect;
    // The handle's anchors along the slider sit at the value; its parent is the sliding area.
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
    // The handle grows to this while a finger holds the slider.
    float handlePressedScale = 1.15f;
    UiEvent<float> onValueChanged;

    float minValue() const { return minV; }
    float maxValue() const { return maxV; }
    bool wholeNumbers() const { return whole; }
    // Changing the range or the rounding re-clamps the value, notifying when it moves.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    float value() const { return val; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    bool IsInteractable() const;
    bool isHeld() const { return held; }
    // Places the fill and the handle for the current value (after changing either).
    void UpdateVisuals();

protected:
    void Awake() override;
    void OnEnable() override { UpdateVisuals(); }
    void OnDisable() override;

    bool DragsImmediately() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& e) override;

private:
    float Clean(float v) const;
    void Set(float v, bool notify);
    RectTransform& SlidingArea() const;
    bool Vertical() const {
        return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    }
    bool Reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }
    void FollowPointer(Vector2 screen);
    void SetHeld(bool on);

    float minV = 0.f, maxV = 1.f, val = 0.f;
    bool whole = false;
    bool held = false;
    Vector2 grabOffset{};
};

}  // namespace Engine
