#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/draw_backend.h"

namespace Engine {

class Texture;

// How a renderer colours what it draws. Shared between renderers: a change shows on all of them.
class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = Color::White())
        : name(std::move(name)), color(color), color2(color) {}

    std::string name;
    Color color = Color::White();
    // The far end of a gradient: a box's top, the far end of a quad, the end of a particle's life
    // when the particle system has no colour curve of its own.
    Color color2 = Color::White();
    // A picture by resource name; "@glow" is the built-in soft disc. Empty: flat colour.
    std::string texture;
    // 0 is matt; around 1 gives bright edges and a halo of light.
    float glow = 0.f;
    BlendMode blend = BlendMode::Alpha;
    // Stands in for a material that could not be found.
    bool missing = false;

    // The picture to draw with, loaded on first use for the current display; null without one.
    const Texture* Image() const;

private:
    mutable std::shared_ptr<Texture> image;
    mutable std::string imageName;
    mutable uint64_t imageGeneration = 0;
};

}  // namespace Engine
