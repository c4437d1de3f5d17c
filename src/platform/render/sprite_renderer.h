#pragma once
#include <memory>

#include "platform/render/renderer.h"

namespace Engine {

class Texture;

// A picture that always faces the camera (glows, cross-hair, sparks), or one laid on the
// reference canvas. The picture is `sprite` when set, else the material's texture; with
// neither, a flat rectangle of the material's colour.
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Texture> sprite;
    Vector2 size{1, 1};  // world units (times the object's scale), or reference pixels
    float angle = 0.f;   // degrees, clockwise on screen
    RenderSpace space = RenderSpace::World;

    void Draw(RenderContext& context) override;
    RenderSpace Space() const override { return space; }
};

}  // namespace Engine
