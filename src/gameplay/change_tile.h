#pragma once
#include <memory>
#include <vector>

#include "data/tile_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Material;
class Renderer;
}  // namespace Engine

class GameController;

// The six materials of a tile skin: the main mesh's and the second mesh's look for each of the
// three tile variants.
struct TileSkinMaterials {
    std::shared_ptr<Engine::Material> tilex1, tilex2, tilex3;
    std::shared_ptr<Engine::Material> tile3x1, tile3x2, tile3x3;

    static TileSkinMaterials Of(const TileInfo& skin);
};

// On every tile template: each time a tile is taken from the pool it shows the equipped skin
// for the current tile variant. Tiles already in flight keep the look they were spawned with.
class ChangeTile : public Engine::Component {
public:
    std::vector<TileInfo>* tileInfos = nullptr;
    Engine::Ref<Engine::Renderer> meshRenderer;
    Engine::Ref<Engine::Renderer> meshRenderer3;

private:
    int currentTile = 0;

public:
    // The chart player; a pooled tile finds the current scene's one when it is spawned.
    Engine::Ref<GameController> gameController;
    std::shared_ptr<Engine::Material> tilex1, tilex2, tilex3;
    std::shared_ptr<Engine::Material> tile3x1, tile3x2, tile3x3;

    void OnStar();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void LoadSkin(int tile);
};
