/*
 * Gives each back press to one handler. On attaches or replaces an action, and Presses and
 * Swallows build on it; Route asks Topmost for the handler and runs its action.
 */
#include "platform/ui/back_handler.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/control_name.h"

namespace Engine {

BackHandler& BackHandler::On(SceneObject& obj, std::function<void()> action) {
    if (auto* existing = obj.GetComponent<BackHandler>()) {
        existing->onBack = std::move(action);
        return *existing;
    }
    return obj.AddComponent<BackHandler>(std::move(action));
}

BackHandler& BackHandler::Presses(SceneObject& obj, Button& button) {
    // A Ref rather than a pointer: once the button is gone, the press is still taken but does
    // nothing.
    Ref<Button> target(button);
    return On(obj, [target] {
        if (Button* b = target.Get(); b && b->gameObject().activeInHierarchy()) b->Press();
    });
}

BackHandler& BackHandler::Swallows(SceneObject& obj) { return On(obj, nullptr); }

BackHandler* BackHandler::Topmost() {
    BackHandler* top = nullptr;
    // The last enabled handler visited wins, which relies on the visit following drawing order.
    Controls::VisitVisible([&top](SceneObject& obj, const Rect&) {
        if (auto* h = obj.GetComponent<BackHandler>(); h && h->enabled()) top = h;
    });
    return top;
}

bool BackHandler::Route() {
    if (!Input::BackPressed()) return false;
    BackHandler* top = Topmost();
    if (!top) return false;
    // A copy: the action may close, recycle or destroy the handler's panel.
    const std::function<void()> action = top->onBack;
    // Copied beforehand because the log line may be needed after the action has destroyed the
    // object.
    const std::string where = top->gameObject().name;
    try {
        if (action) action();
    } catch (const std::exception& e) {
        Log::Errorf("UI: back on {} threw: {}", where, e.what());
    }
    // Taken even when the action is empty or threw.
    return true;
}

}  // namespace Engine
