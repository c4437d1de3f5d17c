#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace Engine {

// The name by which scripts, bots, tests and bug reports find a control or a panel on screen
// ("noThanksBtn", "pausePanel", "PanelNotice"). Several objects may carry the same name (the
// pooled copies of one dialog, the entries of a list); the topmost visible one answers first.
class ControlName final : public Component {
public:
    ControlName() = default;
    ControlName(std::string_view name, bool panel) : name(name), panel(panel) {}

    std::string name;
    // A panel or dialog: it is listed among the panels that are open.
    bool panel = false;
};

// Names obj as a control (or as a panel), replacing a name it had. Returns obj.
SceneObject& NameControl(SceneObject& obj, std::string_view name);
SceneObject& NamePanel(SceneObject& obj, std::string_view name);

// A named control that can be seen right now: active, on an enabled canvas, under no canvas
// group faded to nothing, and at least partly on the screen.
struct VisibleControl {
    std::string name;
    bool panel = false;
    // Output pixels, origin at the bottom-left, y up (as touches use them).
    Rect screenRect;
    SceneObject* object = nullptr;
};

class Controls {
public:
    // Every visible named control in drawing order: canvases from the lowest sorting order up,
    // and within a canvas parents before children, earlier siblings first. So the last one of a
    // name is the one on top.
    static std::vector<VisibleControl> Visible();
    // Every visible object (named or not) in the same drawing order, with its screen rectangle.
    static void VisitVisible(const std::function<void(SceneObject&, const Rect&)>& visit);
    // The topmost visible control of that name; false when none is visible.
    static bool Find(std::string_view name, VisibleControl& out);
    // True when a touch at the point lands on obj or on something inside it.
    static bool TakesTouchAt(const SceneObject& obj, Vector2 screenPoint);
    // The object a touch at the point lands on (its graphic's object), or null.
    static SceneObject* HitAt(Vector2 screenPoint);
};

}  // namespace Engine
