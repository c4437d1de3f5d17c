#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "menus/frame_base.h"
#include "menus/frame_show.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_name.h"
#include "platform/ui/text.h"

// What the dialogs raised through FrameShow show right now.
namespace DialogProbe {

// The open dialogs, bottom to top, by their panel names ("PanelNotice", "PanelRate", ...).
inline std::vector<GameCommon::UI::PanelConfirm*> Open() {
    std::vector<GameCommon::UI::PanelConfirm*> out;
    Engine::Canvas* canvas = GameCommon::UI::FrameShow::canvasFrame.Get();
    if (!canvas) return out;
    for (const auto& child : canvas->gameObject().children())
        if (child->IsAlive() && child->activeInHierarchy())
            if (auto* p = child->GetComponent<GameCommon::UI::PanelConfirm>(); p && p->IsOpen()) out.push_back(p);
    return out;
}

inline std::string NameOf(const GameCommon::UI::PanelConfirm& p) {
    auto* n = p.gameObject().GetComponent<Engine::ControlName>();
    return n ? n->name : std::string();
}

inline int Count(std::string_view name) {
    int n = 0;
    for (auto* p : Open()) n += NameOf(*p) == name;
    return n;
}

// The topmost open dialog of that name, or null.
inline GameCommon::UI::PanelConfirm* Top(std::string_view name) {
    const auto open = Open();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (NameOf(**it) == name) return *it;
    return nullptr;
}

inline std::string Title(const GameCommon::UI::PanelConfirm* p) {
    return p && p->txtTitle ? p->txtTitle->text : std::string();
}
inline std::string Content(const GameCommon::UI::PanelConfirm* p) {
    return p && p->txtContent ? p->txtContent->text : std::string();
}

}  // namespace DialogProbe
