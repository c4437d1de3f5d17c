/*
 * The catalog and the equipped gun's number are fetched first; Start then uses that number as an
 * index to build the model, pass on its range and find its animator. Shots and misses share one
 * handler, which uses the same number to choose the sound.
 */
#include "gameplay/gun.h"

#include "audio/audio_manager.h"
#include "data/gun_data.h"
#include "data/save_data.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/check_box.h"
#include "gameplay/gun_model.h"
#include "platform/render/animator.h"

using Observer::EventDispatcherExtension;
using Observer::EventID;

void Gun::Awake() {
    GunData& guns = GunData::Instance();
    gunInfos = &guns.gunInfos;
    audioManager = AudioManager::Instance();
    gunNumber = SaveData::CurrentGunId(guns);
}

void Gun::Start() {
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerShoot, {this, &Gun::OnShoot});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerMiss, {this, &Gun::OnShoot});
    // With a number outside the catalog no model is built and the range is not set, but the
    // listeners above are already registered, so shots still play a sound.
    if (!gunInfos || gunNumber < 0 || gunNumber >= static_cast<int>(gunInfos->size())) return;
    const GunInfo& gun = (*gunInfos)[static_cast<size_t>(gunNumber)];
    Engine::SceneObject& built = Engine::Instantiate(GunModelTemplate(gun), &transform());
    // The pose goes on the model's own transform, since Update keeps turning the gun's transform
    // and would overwrite it there.
    built.transform().localRotation = Engine::Quaternion::Euler(modelPose.x, modelPose.y, modelPose.z);
    model = Engine::Ref<Engine::SceneObject>(built);
    if (movingObj) movingObj->gunRange = gun.range;
    animator = built.GetComponentInChildren<Engine::Animator>();
}

void Gun::Update() {
    if (lookAt) transform().LookAt(lookAt->transform().position(), {0.f, 0.f, 1.f});
}

void Gun::OnShoot(Observer::EventParam) {
    if (animator) animator->SetBool("Shoot", true);
    if (audioManager) audioManager->PlayGunSound(gunNumber);
}
