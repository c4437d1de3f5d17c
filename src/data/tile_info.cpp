/*
 * Fetches a tile skin's shop picture through Engine::Textures, or null when the record names none.
 */
#include "data/tile_info.h"

#include "platform/render/texture.h"

std::shared_ptr<Engine::Texture> TileInfo::LoadSprite() const {
    if (sprite.empty()) return nullptr;
    return Engine::Textures::Load(sprite);
}
