/*
 * Awake looks up the equipped skin and copies its six materials into fields; Start then hands them
 * to the renderers, so Awake has to run first.
 */
#include "gameplay/spawn_material.h"

#include "data/save_data.h"
#include "data/tile_data.h"
#include "gameplay/change_tile.h"
#include "platform/render/renderer.h"

void SpawnMaterial::Awake() {
    TileData& tiles = TileData::Instance();
    tileInfos = &tiles.tileInfos;
    currentTile = SaveData::CurrentTileId(tiles);
    const TileInfo* skin = tiles.Find(currentTile);
    // With no skin found, the material fields stay as they are.
    if (!skin) return;
    const TileSkinMaterials m = TileSkinMaterials::Of(*skin);
    tilex1 = m.tilex1;
    tilex2 = m.tilex2;
    tilex3 = m.tilex3;
    tile3x1 = m.tile3x1;
    tile3x2 = m.tile3x2;
    tile3x3 = m.tile3x3;
}

void SpawnMaterial::Start() {
    const auto give = [](const Engine::Ref<Engine::Renderer>& r, const std::shared_ptr<Engine::Material>& m) {
        // A pair with an unset renderer or a null material is skipped.
        if (r && m) r->material = m;
    };
    give(meshRendererx1, tilex1);
    give(meshRenderer3x1, tile3x1);
    give(meshRendererx2, tilex2);
    give(meshRenderer3x2, tile3x2);
    give(meshRendererx3, tilex3);
    give(meshRenderer3x3, tile3x3);
}
