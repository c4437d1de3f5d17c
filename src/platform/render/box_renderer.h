#pragma once
#include "platform/render/renderer.h"

namespace Engine {

// A box drawn in perspective with lit faces: tiles, markers, coins, gun parts. Its colour runs
// from the material's color at the bottom to color2 at the top; a glowing material adds bright
// edges and a halo of light.
class BoxRenderer : public Renderer {
public:
    Vector3 size = Vector3::One();  // local units
    Vector3 center{};               // local offset of the box's middle
    // How much of the material's glow shows as edges and halo (0 turns both off).
    float edgeGlow = 1.f;
    float haloGlow = 1.f;

    void Draw(RenderContext& context) override;
    Vector3 SortPoint() const override;
};

}  // namespace Engine
