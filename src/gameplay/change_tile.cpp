#include "gameplay/change_tile.h"

#include "data/save_data.h"
#include "data/tile_data.h"
#include "gameplay/game_controller.h"
#include "platform/render/materials.h"
#include "platform/render/renderer.h"

TileSkinMaterials TileSkinMaterials::Of(const TileInfo& skin) {
    using Engine::Materials;
    return {Materials::Get(skin.tileMaterialx1),  Materials::Get(skin.tileMaterialx2),
            Materials::Get(skin.tileMaterialx3),  Materials::Get(skin.tileMaterial3x1),
            Materials::Get(skin.tileMaterial3x2), Materials::Get(skin.tileMaterial3x3)};
}

void ChangeTile::Awake() {
    TileData& tiles = TileData::Instance();
    tileInfos = &tiles.tileInfos;
    LoadSkin(SaveData::CurrentTileId(tiles));
}

void ChangeTile::LoadSkin(int tile) {
    currentTile = tile;
    const TileInfo* skin = TileData::Instance().Find(tile);
    if (!skin) return;
    const TileSkinMaterials m = TileSkinMaterials::Of(*skin);
    tilex1 = m.tilex1;
    tilex2 = m.tilex2;
    tilex3 = m.tilex3;
    tile3x1 = m.tile3x1;
    tile3x2 = m.tile3x2;
    tile3x3 = m.tile3x3;
}

void ChangeTile::OnEnable() {
    // Pooled tiles outlive the play scene: a skin equipped in the shop since this copy was made
    // is picked up at its next spawn.
    const int equipped = SaveData::CurrentTileId(TileData::Instance());
    if (equipped != currentTile) LoadSkin(equipped);
    if (!gameController) gameController = GameController::Instance();
    OnStar();
}

void ChangeTile::OnStar() {
    if (!gameController) return;
    std::shared_ptr<Engine::Material> main, second;
    switch (gameController->xStar) {
        case 1: main = tilex1, second = tile3x1; break;
        case 2: main = tilex2, second = tile3x2; break;
        case 3: main = tilex3, second = tile3x3; break;
        default: return;
    }
    if (meshRenderer) meshRenderer->material = main;
    if (meshRenderer3) meshRenderer3->material = second;
}
