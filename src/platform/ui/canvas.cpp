/*
 * Keeps a list of the enabled canvases, works out how many pixels one canvas unit takes, and gives
 * a root canvas its placement on screen. OnEnable and OnDisable maintain the shared registry;
 * ActiveCanvases filters it down to active roots and sorts them for drawing. Scale and size are
 * computed from the current screen on every call, so a resized window needs no extra step here.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reset_list.h"
#include "platform/input/screen.h"
#include "platform/ui/ui_system.h"

namespace Engine {
namespace {
struct Registry {
    std::vector<Ref<Canvas>> canvases;
    // Grows with each enable, so a canvas disabled and enabled again goes after the others of its
    // sortingOrder.
    uint64_t serial = 0;
};
Registry& R() {
    static Registry r;
    return r;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { R() = Registry{}; });
}  // namespace

float Canvas::ComputeScaleFactor(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match) {
    // Falling back to 1 keeps a zero screen or reference size out of the divisions, here and in
    // size(), and out of the logarithms below.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
    const float sx = screen.x / reference.x;
    const float sy = screen.y / reference.y;
    switch (mode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float m = Mathf::Clamp01(match);
            // Interpolates exponents: with sx = 2, sy = 0.5 and m = 0.5 the result is 1, where a
            // plain average would give 1.25.
            return std::exp2(Mathf::Lerp(std::log2(sx), std::log2(sy), m));
        }
    }
    return 1.f;
}

float Canvas::scaleFactor() const {
    return ComputeScaleFactor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                              referenceResolution, screenMatchMode, matchWidthOrHeight);
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

RectPlacement Canvas::RootPlacement() const {
    const float s = scaleFactor();
    const Vector2 sz = size();
    const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    RectPlacement p;
    // Measured from the pivot: a 1080 x 1920 canvas with a centred pivot starts at (-540, -960).
    p.rect = {-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
    p.pivotScreen = {pivot.x * static_cast<float>(Screen::width()),
                     pivot.y * static_cast<float>(Screen::height())};
    p.scale = {s, s};
    p.canvasScale = s;
    return p;
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    ActiveCanvases(out);
    return out;
}

void Canvas::ActiveCanvases(std::vector<Canvas*>& out) {
    auto& list = R().canvases;
    // References to canvases that are gone must be dropped first, as the loop below dereferences
    // each one.
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    out.clear();
    for (const auto& c : list)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c.Get());
    // Every enable takes a new serial, so no two canvases compare equal and a plain sort gives
    // the stable order without stable_sort's temporary buffer.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial < b->enableSerial;
    });
}

void Canvas::Awake() {
    rt = &RectTransform::Of(gameObject());
    UiSystem::EnsureInstalled();
}

void Canvas::OnEnable() {
    enableSerial = ++R().serial;
    R().canvases.emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(R().canvases, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

}  // namespace Engine
