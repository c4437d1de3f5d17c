/*
 * Computes where UI rectangles land on the screen from anchors, pivot, offsets and scale.
 * ComputePlacement climbs to the root canvas, or to the whole screen when there is none, and
 * applies the layout step on the way back down; the point conversions and size setters build on
 * its result. Nothing is cached, so a changed field shows in the next call, at the price of
 * another climb.
 */
#include "platform/ui/rect_transform.h"

#include "platform/input/screen.h"
#include "platform/ui/canvas.h"

namespace Engine {
namespace {
// A rectangle under no canvas lays out against the whole screen at one pixel per unit.
RectPlacement ScreenPlacement() {
    RectPlacement p;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    p.pivotScreen = {w * 0.5f, h * 0.5f};
    // The pivot is the screen's centre, so a 1080 × 1920 screen spans -540 to 540 and -960 to 960.
    p.rect = {-w * 0.5f, -h * 0.5f, w, h};
    return p;
}
}  // namespace

RectTransform& RectTransform::Of(SceneObject& obj) {
    if (auto* rt = obj.GetComponent<RectTransform>()) return *rt;
    return obj.AddComponent<RectTransform>();
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // Moves the lower-left edges and leaves the upper-right ones in place. With pivot 0.5, size
    // 100 and position 0 the edges are -50 and 50; setting -30 gives offset 20, size 80 and
    // position 10, so the upper edge is still 10 + 40 = 50.
    Vector2 offset = value - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += Vector2{offset.x * (1.f - pivot.x), offset.y * (1.f - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += Vector2{offset.x * pivot.x, offset.y * pivot.y};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsetMin({left, bottom});
    // Insets count inwards, while offsetMax grows outwards, hence the minus signs.
    SetOffsetMax({-right, -top});
}

void RectTransform::Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    anchoredPosition = position;
    sizeDelta = size;
}

// Solves size = parentSize * anchorSpan + sizeDelta for sizeDelta: a width of 1000 under a
// 1080-wide parent with anchors 0 and 1 stores -80. The pivot stays put only if anchoredPosition
// does, which is not touched here.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    RectPlacement parent = parentRect() ? parentRect()->ComputePlacement() : ScreenPlacement();
    const float parentSize = i == 0 ? parent.rect.width : parent.rect.height;
    const float anchorSpan = i == 0 ? anchorMax.x - anchorMin.x : anchorMax.y - anchorMin.y;
    (i == 0 ? sizeDelta.x : sizeDelta.y) = size - parentSize * anchorSpan;
}

RectTransform* RectTransform::parentRect() const {
    // Ancestors without a RectTransform are skipped, so the parent rectangle may be several levels
    // up.
    for (SceneObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // Climbs to the very top without stopping at a match, so the last canvas found is the
    // outermost.
    for (SceneObject* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

RectPlacement RectTransform::ComputePlacement() const {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return canvas->RootPlacement();
    if (RectTransform* parent = parentRect()) return ComputePlacement(parent->ComputePlacement());
    return ComputePlacement(ScreenPlacement());
}

// With a parent spanning -540 to 540, anchors 0 and 1, pivot 0.5 and sizeDelta -80, the size is
// 1080 - 80 = 1000 and the rectangle starts at -500. The pivot's position uses the parent's scale
// alone; the object's own scale only affects its rectangle and its children, which therefore grow
// around the pivot.
RectPlacement RectTransform::ComputePlacement(const RectPlacement& parent) const {
    const Rect& pr = parent.rect;
    const Vector2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    const Vector2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    const Vector2 size = aMax - aMin + sizeDelta;
    const Vector2 anchorRef{Mathf::Lerp(aMin.x, aMax.x, pivot.x), Mathf::Lerp(aMin.y, aMax.y, pivot.y)};
    const Vector2 local = anchorRef + anchoredPosition;
    const Vector3 ls = transform().localScale;

    RectPlacement p;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    p.pivotScreen = parent.pivotScreen + Vector2{local.x * parent.scale.x, local.y * parent.scale.y};
    p.scale = {parent.scale.x * ls.x * feedbackScale.x, parent.scale.y * ls.y * feedbackScale.y};
    p.canvasScale = parent.canvasScale;
    return p;
}

Vector2 RectTransform::localPosition() const {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return canvas->RootPlacement().pivotScreen;
    RectPlacement parent = parentRect() ? parentRect()->ComputePlacement() : ScreenPlacement();
    RectPlacement self = ComputePlacement(parent);
    return {(self.pivotScreen.x - parent.pivotScreen.x) / parent.scale.x,
            (self.pivotScreen.y - parent.pivotScreen.y) / parent.scale.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    RectPlacement p = ComputePlacement();
    // An axis scaled to zero has no inverse; it answers 0 rather than dividing.
    return {p.scale.x != 0 ? (screenPoint.x - p.pivotScreen.x) / p.scale.x : 0.f,
            p.scale.y != 0 ? (screenPoint.y - p.pivotScreen.y) / p.scale.y : 0.f};
}

Vector2 RectTransform::LocalToScreen(Vector2 localPoint) const {
    RectPlacement p = ComputePlacement();
    return p.pivotScreen + Vector2{localPoint.x * p.scale.x, localPoint.y * p.scale.y};
}

void RectTransform::SyncTransform(const RectPlacement& parent, const RectPlacement& self, bool rootCanvas) {
    Transform& t = transform();
    if (rootCanvas) {
        t.localPosition = {self.pivotScreen.x, self.pivotScreen.y, 0.f};
        t.localScale = {self.scale.x, self.scale.y, 1.f};
        return;
    }
    const float sx = parent.scale.x != 0 ? parent.scale.x : 1.f;
    const float sy = parent.scale.y != 0 ? parent.scale.y : 1.f;
    // The scale is not written back here: ComputePlacement reads localScale, so storing a result
    // that includes feedbackScale would multiply it in again on the next pass. z is kept as it
    // was.
    t.localPosition = {(self.pivotScreen.x - parent.pivotScreen.x) / sx,
                       (self.pivotScreen.y - parent.pivotScreen.y) / sy, t.localPosition.z};
}

}  // namespace Engine
