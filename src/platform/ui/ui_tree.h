#pragma once
#include "platform/core/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace Engine::UiTree {

// The UI components of one object, found in one pass over its components.
struct Parts {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;    // enabled only
    CanvasGroup* group = nullptr;  // enabled only
    RectMask* mask = nullptr;      // enabled only
};

inline Parts ScanComponents(const SceneObject& obj) {
    Parts p;
    for (const auto& c : obj.components()) {
        Component* comp = c.get();
        if (!comp->IsAlive()) continue;
        if (!p.rect)
            if (auto* r = dynamic_cast<RectTransform*>(comp)) {
                p.rect = r;
                continue;
            }
        if (!comp->enabled()) continue;
        if (!p.graphic)
            if (auto* g = dynamic_cast<Graphic*>(comp)) {
                p.graphic = g;
                continue;
            }
        if (!p.canvas)
            if (auto* cv = dynamic_cast<Canvas*>(comp)) {
                p.canvas = cv;
                continue;
            }
        if (!p.group)
            if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
                p.group = g;
                continue;
            }
        if (!p.mask)
            if (auto* m = dynamic_cast<RectMask*>(comp)) p.mask = m;
    }
    return p;
}

// The same, looked up once and kept with the object until its components change.
inline Parts Scan(const SceneObject& obj) {
    SceneObject::FoundComponents& found = obj.Found();
    auto& c = found.components;
    if (found.stamp == obj.ComponentsStamp())
        return {static_cast<RectTransform*>(c[0]), static_cast<Canvas*>(c[1]), static_cast<Graphic*>(c[2]),
                static_cast<CanvasGroup*>(c[3]), static_cast<RectMask*>(c[4])};
    const Parts p = ScanComponents(obj);
    c = {p.rect, p.canvas, p.graphic, p.group, p.mask};
    found.stamp = obj.ComponentsStamp();
    return p;
}

// The placement of an object given its parent's, or the parent's own for an object without a
// rectangle (it then only groups its children).
inline RectPlacement Place(const Parts& p, const RectPlacement& parent, bool isRoot) {
    if (isRoot && p.canvas) return p.canvas->RootPlacement();
    if (p.rect) return p.rect->ComputePlacement(parent);
    return parent;
}

inline Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace Engine::UiTree
