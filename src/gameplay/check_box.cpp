/*
 * Sorts what crosses the hit line by layer and reports the outcome as events, which components
 * such as Ball answer. Tiles and coins are measured against the cross-hair's x, while the other
 * markers act on contact alone. Matched objects go back to the pool afterwards, except coins,
 * which are only switched off.
 */
#include "gameplay/check_box.h"

#include <cmath>

#include "data/game_manager.h"
#include "foundation/event_dispatcher_extension.h"
#include "foundation/object_pool_extensions.h"
#include "gameplay/game_controller.h"

using GameCommon::ObjectPoolExtensions;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void CheckBox::Awake() {
    gameController = GameController::Instance();
    gameManager = GameManager::Instance();
}

// Expects d as an absolute distance. Each limit belongs to the better grade: with range 0.9, d =
// 0.2 gives 0, 0.5 gives 1, 0.8 gives 2 and 1.0 gives -1.
int CheckBox::Judge(float d, float range) {
    if (d <= range / 3.f) return 0;
    if (d <= 2.f * range / 3.f) return 1;
    if (d <= range) return 2;
    return -1;
}

// Without a cross-hair the aim counts as world x 0.
float CheckBox::CrossHairX() const { return crossHair ? crossHair->transform().position().x : 0.f; }

void CheckBox::OnTriggerEnter(Engine::Collider& other) {
    Engine::SceneObject& obj = other.gameObject();
    // The object stays referenced across the tests: the events each one posts may recycle it.
    const Engine::Ref<Engine::SceneObject> hit(obj);
    const Engine::LayerMask bit = Engine::LayerBit(obj.layer);
    if (note & bit) {
        if (gameController) gameController->SpawnNote();
        if (hit) CheckShoot(hit->transform());
        if (hit) ObjectPoolExtensions::Recycle(hit.Get());
    }
    if (realEnd & bit) {
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerWin);
        if (gameManager) gameManager->SetStateWin();
        if (hit) ObjectPoolExtensions::Recycle(hit.Get());
    }
    if (end & bit) {
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerTakeCoin);
        // Posted as true with no distance test, so the coin effect plays wherever the aim is.
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerHitCoin, true);
        if (hit) ObjectPoolExtensions::Recycle(hit.Get());
    }
    if (next & bit) {
        if (gameController) gameController->SpeedUp();
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerHitCoin, true);
        if (hit) ObjectPoolExtensions::Recycle(hit.Get());
    }
    if (coin & bit) {
        if (hit) CheckCoin(hit->transform());
        if (hit) hit->SetActive(false);
    }
}

void CheckBox::CheckShoot(Engine::Transform& tile) {
    const float offset = tile.position().x - CrossHairX();
    const int judgement = Judge(std::fabs(offset), gunRange);
    // Where the tile met the aim, for the outcome panel's picture of the round.
    if (gameController) {
        // The offset in units of the range, signed by side: range 0.5 and offset -0.25 give -0.5.
        const float aim = gunRange > 0.f ? offset / gunRange : (offset < 0.f ? -2.f : 2.f);
        // A miss is recorded outside -1 to 1; one whose quotient still falls inside is pushed to
        // -2 or 2, so the record agrees with the judgement.
        gameController->Round().RecordAim(judgement < 0 && std::fabs(aim) <= 1.f ? (aim < 0.f ? -2.f : 2.f) : aim);
    }
    if (judgement < 0)
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerMiss);
    else
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerShoot, judgement);
}

void CheckBox::CheckCoin(Engine::Transform& coinTransform) {
    // A coin exactly at the range still counts, as in Judge.
    const bool inRange = std::fabs(coinTransform.position().x - CrossHairX()) <= gunRange;
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerHitCoin, inRange);
}
