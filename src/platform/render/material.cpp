#include "platform/render/material.h"

#include "platform/render/texture.h"

namespace Engine {

const Texture* Material::Image() const {
    if (texture.empty()) return nullptr;
    const uint64_t gen = Textures::Generation();
    if (!image || imageGeneration != gen || imageName != texture) {
        image = texture == "@glow" ? Textures::Glow() : Textures::Load(texture);
        imageName = texture;
        // Null means no display yet: look again next time rather than caching the absence.
        imageGeneration = image ? gen : 0;
    }
    return image.get();
}

}  // namespace Engine
