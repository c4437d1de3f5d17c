#pragma once
#include "platform/render/renderer.h"

namespace Engine {

// A flat rectangle in the object's local x-y plane: lying on the lane in the world (markers,
// cross-hair rings, light pools), or a picture on the reference canvas (background strips).
// Colour runs from the material's color at the bottom edge (-y) to color2 at the top edge.
class QuadRenderer : public Renderer {
public:
    Vector2 size{1, 1};  // world units, or reference pixels on the canvas
    RenderSpace space = RenderSpace::World;
    // The part of the picture shown: u0, v0, u1, v1 (scrolling patterns move these).
    float uvRect[4] = {0, 0, 1, 1};

    void Draw(RenderContext& context) override;
    RenderSpace Space() const override { return space; }
};

}  // namespace Engine
