/*
 * Lists the UI objects that can be seen and finds them by name or by touch point. VisitVisible
 * walks the active root canvases from the lowest up, Visible keeps the named objects of that walk,
 * and Find takes the last match. Touch queries ask PointerRouter instead, so they do not depend on
 * names.
 */
#include "platform/ui/control_name.h"

#include "platform/input/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_tree.h"

namespace Engine {
namespace {

SceneObject& Name(SceneObject& obj, std::string_view name, bool panel) {
    // An object keeps one name component: a second call overwrites it in place and may turn a
    // control into a panel.
    if (auto* existing = obj.GetComponent<ControlName>()) {
        existing->name = std::string(name);
        existing->panel = panel;
    } else {
        obj.AddComponent<ControlName>(name, panel);
    }
    return obj;
}

template <class F>
void Walk(SceneObject& obj, const RectPlacement& parent, float alpha, bool isRoot, const Rect& screen, F& visit) {
    if (!obj.IsAlive() || !obj.activeInHierarchy()) return;
    const UiTree::Parts parts = UiTree::Scan(obj);
    // Alpha multiplies down the tree, 0.5 under 0.5 giving 0.25; at zero the object and all below
    // it are skipped.
    if (parts.group) alpha *= parts.group->alpha;
    if (alpha <= 0.f) return;
    const RectPlacement self = UiTree::Place(parts, parent, isRoot);
    const Rect r = self.ScreenRect();
    const Rect onScreen = UiTree::Intersect(r, screen);
    if (onScreen.width > 0.f && onScreen.height > 0.f) visit(obj, r);
    // Children are walked even when their parent is off screen, since they may lie outside its
    // rectangle.
    for (const auto& child : obj.children()) Walk(*child, self, alpha, false, screen, visit);
}

}  // namespace

SceneObject& NameControl(SceneObject& obj, std::string_view name) { return Name(obj, name, false); }
SceneObject& NamePanel(SceneObject& obj, std::string_view name) { return Name(obj, name, true); }

void Controls::VisitVisible(const std::function<void(SceneObject&, const Rect&)>& visit) {
    const Rect screen{0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* c : Canvas::ActiveCanvases()) Walk(c->gameObject(), c->RootPlacement(), 1.f, true, screen, visit);
}

std::vector<VisibleControl> Controls::Visible() {
    std::vector<VisibleControl> out;
    VisitVisible([&out](SceneObject& obj, const Rect& r) {
        if (auto* named = obj.GetComponent<ControlName>(); named && named->enabled() && !named->name.empty())
            out.push_back({named->name, named->panel, r, &obj});
    });
    return out;
}

bool Controls::Find(std::string_view name, VisibleControl& out) {
    const auto all = Visible();
    // Searched backwards because the topmost one is drawn last.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->name == name) {
            out = *it;
            return true;
        }
    return false;
}

SceneObject* Controls::HitAt(Vector2 screenPoint) {
    Graphic* g = PointerRouter::Raycast(screenPoint);
    return g ? &g->gameObject() : nullptr;
}

bool Controls::TakesTouchAt(const SceneObject& obj, Vector2 screenPoint) {
    // Climbs from the hit object through its ancestors, so a touch on a button's label counts for
    // the button.
    for (const SceneObject* o = HitAt(screenPoint); o; o = o->parent())
        if (o == &obj) return true;
    return false;
}

}  // namespace Engine
