#pragma once

namespace Engine {

// Plugs the UI into the frame: pointer routing in the World's Input stage (after Input has read
// this frame's touches) and the canvas pass in the render pipeline at the UI order. The first
// canvas installs it; the World drops both at shutdown.
class UiSystem {
public:
    static void EnsureInstalled();
    // Places every canvas's objects and copies the layout into their Transforms.
    static void RefreshLayout();
};

}  // namespace Engine
