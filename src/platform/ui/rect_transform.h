#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

class Canvas;

// An axis-aligned rectangle; (x, y) is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Where a rectangle ended up: its pivot on the screen, output pixels per unit along each axis,
// its rectangle in its own units around the pivot, and its canvas's scale factor (pixels per
// unit of the canvas itself, which text and shapes rasterise at).
struct RectPlacement {
    Vector2 pivotScreen{};
    Vector2 scale{1, 1};
    Rect rect{};
    float canvasScale = 1.f;

    Rect ScreenRect() const {
        return {pivotScreen.x + rect.x * scale.x, pivotScreen.y + rect.y * scale.y, rect.width * scale.x,
                rect.height * scale.y};
    }
};

// The placement of a UI object inside its parent's rectangle, which every UI object carries.
// Units are canvas units (the canvas's reference size is 1080 × 1920), y grows upwards. The
// anchors are corners in the parent's rectangle as fractions of its size; the object's edges sit
// at offsets from them. With both anchors equal, sizeDelta is the size and anchoredPosition is
// where the pivot sits relative to the anchor point. Scale comes from the object's Transform.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.f, 100.f};
    // Multiplies the Transform's scale; controls use it for press feedback so that animations of
    // the scale itself are left alone.
    Vector2 feedbackScale{1.f, 1.f};

    enum class Axis { Horizontal, Vertical };

    // The object's UI rectangle, added when missing.
    static RectTransform& Of(SceneObject& obj);

    // Lower-left and upper-right edges relative to their anchor corners.
    Vector2 offsetMin() const {
        return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
    }
    Vector2 offsetMax() const {
        return anchoredPosition + Vector2{sizeDelta.x * (1.f - pivot.x), sizeDelta.y * (1.f - pivot.y)};
    }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Anchors at the parent's corners with the edges inset by the given amounts (0 = fill it).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Anchors and pivot at one point of the parent, then a position and a size.
    void Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // This object's rectangle in its own units around its pivot, from the current layout.
    Rect rect() const { return ComputePlacement().rect; }
    Vector2 size() const { return rect().size(); }
    // The pivot relative to the parent's pivot, in the parent's units.
    Vector2 localPosition() const;
    // Output pixels, origin at the bottom-left, y up.
    Rect GetScreenRect() const { return ComputePlacement().ScreenRect(); }
    Vector2 ScreenPosition() const { return ComputePlacement().pivotScreen; }
    // A screen point in this object's units around its pivot, and back.
    Vector2 ScreenToLocal(Vector2 screenPoint) const;
    Vector2 LocalToScreen(Vector2 localPoint) const;

    RectTransform* parentRect() const;
    // The outermost canvas this object is drawn on, or null.
    Canvas* rootCanvas() const;

    // Layout from the root down; the canvas pass and pointer routing walk the tree with the
    // second form so each object is placed once per walk.
    RectPlacement ComputePlacement() const;
    RectPlacement ComputePlacement(const RectPlacement& parent) const;
    // Copies the layout into the Transform (local position of the pivot, and the canvas's screen
    // position and scale at the root) so transform().position() reads screen pixels.
    // rootCanvas: this object is a root canvas's (the walks from the canvases know it).
    void SyncTransform(const RectPlacement& parent, const RectPlacement& self, bool rootCanvas);
};

}  // namespace Engine
