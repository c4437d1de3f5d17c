#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/buy_type.h"
#include "platform/core/math.h"

namespace Engine {
class Texture;
}

// One solid of a gun model, in the model's own space (degrees for rot).
struct GunModelPart {
    std::string shape;
    Engine::Vector3 size;
    Engine::Vector3 pos;
    Engine::Vector3 rot;
    std::string material;
    // Parts of a higher layer are drawn over those of a lower one: the trim and the energy lines
    // lie on the body, which sorting by distance alone cannot tell.
    int layer = 0;
};

// The recipe of the gun placed in the play scene; the play scene turns it into a template object.
struct GunModel {
    std::string name;
    std::vector<GunModelPart> parts;
};

// One gun of the catalog; shared like every catalog record, so copying is disabled.
class GunInfo {
public:
    GunInfo() = default;
    GunInfo(const GunInfo&) = delete;
    GunInfo& operator=(const GunInfo&) = delete;
    GunInfo(GunInfo&&) = default;
    GunInfo& operator=(GunInfo&&) = default;

    int id = 0;
    std::string gunName;
    std::string description;
    bool isBought = false;
    int price = 0;
    BuyType buyType = BuyType::Coin;
    // Largest sideways distance, in world units, at which a tile still counts as hit.
    float range = 0.f;
    // Resource name of the shop picture ("guns/<N>").
    std::string sprite;
    GunModel gunModel;
    // Resource name of the shot sound; the audio manager plays gun sounds from its own list.
    std::string gunSound;
    // Material name of the cross-hair.
    std::string crossHair;

    std::shared_ptr<Engine::Texture> LoadSprite() const;
};
