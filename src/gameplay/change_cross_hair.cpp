/*
 * Awake caches the renderer on the same object and Start swaps its material; without a gun record
 * or a renderer the look stays as it was.
 */
#include "gameplay/change_cross_hair.h"

#include "data/gun_data.h"
#include "data/save_data.h"
#include "platform/render/materials.h"
#include "platform/render/renderer.h"

void ChangeCrossHair::Awake() {
    gunInfos = &GunData::Instance().gunInfos;
    meshRenderer = GetComponent<Engine::Renderer>();
}

void ChangeCrossHair::Start() {
    const GunInfo* gun = GunData::Instance().Find(SaveData::CurrentGunId(GunData::Instance()));
    if (gun && meshRenderer) meshRenderer->material = Engine::Materials::Get(gun->crossHair);
}
