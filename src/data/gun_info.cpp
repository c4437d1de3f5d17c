/*
 * Loads a gun's shop picture by name, or null without one.
 */
#include "data/gun_info.h"

#include "platform/render/texture.h"

std::shared_ptr<Engine::Texture> GunInfo::LoadSprite() const {
    if (sprite.empty()) return nullptr;
    return Engine::Textures::Load(sprite);
}
