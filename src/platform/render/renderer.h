#pragma once
#include <memory>
#include <span>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace Engine {

class RenderContext;

enum class RenderSpace {
    // Drawn through the main camera from the object's world transform.
    World,
    // Laid out on the 1080 x 1920 reference canvas: the object's world x, y are reference pixels
    // from the centre of the screen, y up; scaled to the output.
    Screen,
};

// Base of everything the world pass draws. Enabled renderers are drawn lowest sortingOrder
// first; within one order, farthest from the camera first (painter's order).
class Renderer : public Component {
public:
    // Null draws with the magenta stand-in.
    std::shared_ptr<Material> material;
    // Multiplies the material's colours (fading one object without touching a shared material).
    Color tint = Color::White();
    int sortingOrder = 0;

    const Material& ActiveMaterial() const;
    // Material colour times tint, mixed towards the current flash.
    Color Shade(Color materialColor) const;

    // Set by an Animator for the frame being drawn.
    void SetFlash(Color color, float amount) {
        flashColor = color;
        flashAmount = amount;
    }
    float FlashAmount() const { return flashAmount; }

    virtual void Draw(RenderContext& context) = 0;
    // Where the painter's sort measures the distance from the camera.
    virtual Vector3 SortPoint() const;
    virtual RenderSpace Space() const { return RenderSpace::World; }

    // Every enabled renderer, in the order they were enabled.
    static std::span<Renderer* const> Enabled();

protected:
    // Subclasses that override these call the base.
    void OnEnable() override;
    void OnDisable() override;

private:
    Color flashColor = Color::White();
    float flashAmount = 0.f;
};

}  // namespace Engine
