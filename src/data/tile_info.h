#pragma once
#include <memory>
#include <string>

#include "data/buy_type.h"

namespace Engine {
class Texture;
}

// One tile skin of the catalog; shared like every catalog record, so copying is disabled.
// Materials are kept by name; the play scene resolves them.
class TileInfo {
public:
    TileInfo() = default;
    TileInfo(const TileInfo&) = delete;
    TileInfo& operator=(const TileInfo&) = delete;
    TileInfo(TileInfo&&) = default;
    TileInfo& operator=(TileInfo&&) = default;

    int id = 0;
    std::string tileName;
    std::string description;
    bool isBought = false;
    int price = 0;
    BuyType buyType = BuyType::Coin;
    float range = 0.f;
    // Resource name of the shop picture ("tiles/<N>").
    std::string sprite;
    // The single tile's look for tile variant 1, 2 and 3 (the variant rises with the stars).
    std::string tileMaterialx1;
    std::string tileMaterialx2;
    std::string tileMaterialx3;
    // The second look of the tile and its hit effect, per variant.
    std::string tileMaterial3x1;
    std::string tileMaterial3x2;
    std::string tileMaterial3x3;
    std::string longMaterial;

    std::shared_ptr<Engine::Texture> LoadSprite() const;
};
