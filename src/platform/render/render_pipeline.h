#pragma once
#include <functional>

namespace Engine {

class DrawBackend;

// The ordered draw passes of a frame. Passes run in ascending order inside the World's Render
// stage, with the current backend: the world pass is order 0, the UI canvas pass order 100.
// Passes are dropped at World::Shutdown.
class RenderPipeline {
public:
    static constexpr int WorldPassOrder = 0;
    static constexpr int UiPassOrder = 100;

    // Passes of equal order run in the order they were added.
    static void AddPass(int order, std::function<void(DrawBackend&)> pass);
    // Runs every pass now (the Render stage hook calls this; tools and tests may too).
    // Does nothing when no backend is current.
    static void RenderFrame();
    static int PassCount();
    // A headless run that nobody looks at skips drawing; frames still run everything else.
    static void SetEnabled(bool enabled);
    static bool Enabled();
};

}  // namespace Engine
