#pragma once
#include "platform/core/component.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace Engine {

enum class MovementType {
    Unrestricted,
    // The content may be pulled past its ends with growing resistance and springs back.
    Elastic,
    // The content never leaves its range.
    Clamped,
};

// A scrolling viewport over a content rectangle that is dragged with a finger (or the wheel),
// keeps gliding after a fling and, when elastic, springs back from its ends. The content should
// be a child of the viewport; the viewport should carry a RectMask. onValueChanged runs in the
// frame of every change of the content's position, whatever moved it, with the normalised
// position (0 at the bottom/left end, 1 at the top/right end).
class ScrollView final : public Component, public PointerDragHandler, public PointerScrollHandler {
public:
    Ref<RectTransform> content;
    // The visible area; the scroll view's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the spring back from an end takes, roughly.
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the glide speed left after one second.
    float decelerationRate = 0.135f;
    // Canvas units per wheel notch.
    float scrollSensitivity = 160.f;
    UiEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return vel; }
    void StopMovement() { vel = {}; }
    bool isDragging() const { return dragging; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 n);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float n);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float n);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e, float notches) override;

private:
    struct Bounds {
        Rect view;     // the viewport in its own units
        Rect content;  // the content in the viewport's units, grown to the view when smaller
        float toContent[2] = {1.f, 1.f};  // viewport units to the content's anchored units
    };
    RectTransform& View() const;
    bool ComputeBounds(Bounds& b) const;
    // How far the content must move (viewport units) to be back in range after moving by delta.
    Vector2 CalculateOffset(const Bounds& b, Vector2 delta) const;
    void MoveContentBy(const Bounds& b, Vector2 viewDelta);
    void SetContentAnchored(Vector2 p);
    void NotifyIfMoved();

    Vector2 vel{};
    bool dragging = false;
    Vector2 pointerStart{};  // viewport units
    Vector2 contentStart{};  // anchored units
    Vector2 prevPosition{};
    bool hasPrev = false;
};

}  // namespace Engine
