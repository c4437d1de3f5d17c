/*
 * Moves the trail to its target and recycles it from LateUpdate on arrival, judged by height
 * alone: with the target at y 5, from about 4.9 up.
 */
#include "gameplay/moving_trail.h"

#include "foundation/object_pool_extensions.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"

void MovingTrail::OnEnable() {
    if (!des) return;
    Engine::Tweens::Move(transform(), des->transform().position(), time).SetEase(Engine::Ease::InOutCirc);
}

void MovingTrail::LateUpdate() {
    if (!des) return;
    if (transform().position().y < des->transform().position().y - 0.1f) return;
    if (star) star->Play();
    GameCommon::ObjectPoolExtensions::Recycle(this);
}
