/*
 * Turns judgements that arrive as events into effects on the aim object. Awake loads the equipped
 * skin's three explosion materials, then Start subscribes to the events and shows the first one.
 * From there hits and misses both advance one counter, a star mark sets it back to zero, and the
 * counter decides when the explosion changes material.
 */
#include "gameplay/ball.h"

#include "data/save_data.h"
#include "data/tile_data.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "platform/render/animator.h"
#include "platform/render/materials.h"
#include "platform/render/particle_system.h"

using Observer::EventDispatcherExtension;
using Observer::EventID;

void Ball::Awake() {
    gameController = GameController::Instance();
    TileData& tiles = TileData::Instance();
    currentTile = SaveData::CurrentTileId(tiles);
    tileInfos = &tiles.tileInfos;
    if (const TileInfo* skin = tiles.Find(currentTile)) {
        tileMaterials = {Engine::Materials::Get(skin->tileMaterial3x1), Engine::Materials::Get(skin->tileMaterial3x2),
                         Engine::Materials::Get(skin->tileMaterial3x3)};
    }
    // 6 is the resting value: CheckChangeTile swaps only at exactly 5, so counting on from 6
    // changes nothing until a star resets it.
    countChangeTile = 6;
}

void Ball::Start() {
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerShoot, {this, &Ball::OnPlayerShoot});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerMiss, {this, &Ball::OnPlayerMiss});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerHitCoin, {this, &Ball::OnPlayerHitCoin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnStar, {this, &Ball::OnStar});
    if (tileExplosiveRenderer && tileMaterials[0]) tileExplosiveRenderer->material = tileMaterials[0];
}

void Ball::OnPlayerShoot(Observer::EventParam) {
    if (tileExplosive) tileExplosive->Play();
    if (crossHair) crossHair->SetTrigger("Shoot");
    CheckChangeTile();
}

void Ball::OnPlayerMiss(Observer::EventParam) {
    if (bulletHole) bulletHole->Play();
    if (crossHair) crossHair->SetTrigger("Shoot");
    CheckChangeTile();
}

void Ball::OnPlayerHitCoin(Observer::EventParam param) {
    // False means the coin passed outside the gun's range, so nothing plays.
    if (!param.AsBool()) return;
    if (coin) coin->Play();
    if (crossHair) crossHair->SetTrigger("Shoot");
}

void Ball::OnStar(Observer::EventParam) { countChangeTile = 0; }

// A star leaves the count at 0; five judged tiles raise it to 5 and the sixth swaps the material.
// The variant is read from xStar at that moment, and one outside 1 to 3 keeps the old material.
void Ball::CheckChangeTile() {
    if (countChangeTile != 5) {
        countChangeTile += 1;
        return;
    }
    const int variant = gameController ? gameController->xStar : 1;
    if (variant >= 1 && variant <= 3 && tileExplosiveRenderer && tileMaterials[static_cast<size_t>(variant - 1)])
        tileExplosiveRenderer->material = tileMaterials[static_cast<size_t>(variant - 1)];
    countChangeTile = 6;
}
