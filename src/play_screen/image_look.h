#pragma once
#include "platform/core/math.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

// One look of a HUD image that switches between states (a star earned or not, a life left or
// lost): a picture and a tint. Without a picture the image keeps drawing its own shape in the
// tint, so a state reads by colour alone.
struct ImageLook {
    Engine::Sprite sprite;
    Engine::Color color = Engine::Color::White();

    void ApplyTo(Engine::Image& image) const {
        image.sprite = sprite;
        image.color = color;
    }
    bool operator==(const ImageLook&) const = default;
};
