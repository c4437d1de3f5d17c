#pragma once
#include <array>
#include <memory>
#include <vector>

#include "data/tile_info.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Animator;
class Material;
class ParticleSystem;
class Renderer;
}  // namespace Engine

class GameController;

// On the aim object: the hit, miss and coin effects, the cross-hair's shot animation, and the
// tile-explosion material, which follows the tile variant six judged tiles after a star mark.
class Ball : public Engine::Component {
public:
    // Effects and the cross-hair's animation (scene).
    Engine::Ref<Engine::ParticleSystem> bulletHole;
    Engine::Ref<Engine::ParticleSystem> coin;
    Engine::Ref<Engine::ParticleSystem> tileExplosive;
    Engine::Ref<Engine::Renderer> tileExplosiveRenderer;
    Engine::Ref<Engine::Animator> crossHair;

private:
    int currentTile = 0;
    std::vector<TileInfo>* tileInfos = nullptr;
    int countChangeTile = 6;
    std::array<std::shared_ptr<Engine::Material>, 3> tileMaterials;
    Engine::Ref<GameController> gameController;

public:
    int CountChangeTile() const { return countChangeTile; }

protected:
    void Awake() override;
    void Start() override;

private:
    void OnPlayerShoot(Observer::EventParam);
    void OnPlayerMiss(Observer::EventParam);
    void OnPlayerHitCoin(Observer::EventParam param);
    void OnStar(Observer::EventParam);
    void CheckChangeTile();
};
