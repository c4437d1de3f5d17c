#pragma once

namespace Engine {

class DrawBackend;

// The render pass at order 0: the main camera's background, then every enabled renderer in
// painter's order. Installed by the first camera or renderer of a world.
class WorldPass {
public:
    static void Install();
    static void Draw(DrawBackend& backend);
    // Backend calls of the last frame (benchmarks).
    static int LastDrawCalls();
};

}  // namespace Engine
