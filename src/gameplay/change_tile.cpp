#include "gameplay/change_tile.h"

#include <array>
#include <map>
#include <utility>

#include "data/access.h"
#include "data/save_data.h"
#include "data/tile_data.h"
#include "gameplay/game_controller.h"
#include "platform/render/material.h"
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

namespace {

// A skin's variants differ mostly by hue. Under a colour-blind palette each variant takes that
// palette's colours for its star (and keeps the skin's picture, glow and blending), so the
// three stages read apart; the copies are made once per material and palette.
std::shared_ptr<Engine::Material> InVisionPalette(const std::shared_ptr<Engine::Material>& m, int star) {
    const Access::Vision vision = Access::CurrentVision();
    const Access::Palette& palette = Access::PaletteOf(vision);
    if (!m || !palette.recolourTiles || star < 1 || star > 3) return m;
    struct Copy {
        std::weak_ptr<Engine::Material> source;
        std::shared_ptr<Engine::Material> copy;
    };
    static std::map<std::pair<const Engine::Material*, int>, Copy> copies;
    auto& [source, copy] = copies[{m.get(), static_cast<int>(vision)}];
    if (!copy || source.lock() != m) {
        source = m;
        copy = std::make_shared<Engine::Material>(*m);
        const auto& colours = palette.tileVariant[static_cast<size_t>(star - 1)];
        copy->color = {colours[0].r, colours[0].g, colours[0].b, m->color.a};
        copy->color2 = {colours[1].r, colours[1].g, colours[1].b, m->color2.a};
    }
    return copy;
}

}  // namespace

void ChangeTile::OnStar() {
    if (!gameController) return;
    std::shared_ptr<Engine::Material> main, second;
    const int star = gameController->xStar;
    switch (star) {
        case 1: main = tilex1, second = tile3x1; break;
        case 2: main = tilex2, second = tile3x2; break;
        case 3: main = tilex3, second = tile3x3; break;
        default: return;
    }
    main = InVisionPalette(main, star);
    second = InVisionPalette(second, star);
    if (meshRenderer) meshRenderer->material = main;
    if (meshRenderer3) meshRenderer3->material = second;
}
