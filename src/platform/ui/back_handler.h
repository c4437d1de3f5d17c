#pragma once
#include <functional>

#include "platform/core/component.h"

namespace Engine {

class Button;

// What "back" (Escape, Android's back key, a gamepad's back button) does while this object is
// the topmost visible one with a handler: close the dialog or panel it sits on, pause the round,
// ask whether to quit. Handlers form one stack in drawing order, as touches do: the topmost
// visible one takes the press. A handler that does nothing still takes it, so that what lies
// beneath (a round under its continue offer) is not touched.
class BackHandler final : public Component {
public:
    BackHandler() = default;
    explicit BackHandler(std::function<void()> action) : onBack(std::move(action)) {}

    std::function<void()> onBack;

    // Adds a handler to obj, or replaces the action of the one it has.
    static BackHandler& On(SceneObject& obj, std::function<void()> action);
    // Back presses the button, exactly as a tap would (its sound, its guards; nothing while the
    // button cannot be pressed).
    static BackHandler& Presses(SceneObject& obj, Button& button);
    // Back does nothing here, and nothing beneath.
    static BackHandler& Swallows(SceneObject& obj);
    // The back press of this frame goes to the topmost visible handler. True when one took it.
    // The UI runs it every frame, after the touches.
    static bool Route();
    // The handler that would take a press now, or null.
    static BackHandler* Topmost();
};

}  // namespace Engine
