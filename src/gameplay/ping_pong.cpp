#include "gameplay/ping_pong.h"

#include "platform/core/random.h"
#include "platform/tween/tween.h"

void PingPong::Awake() { originPos = transform().position(); }

void PingPong::OnEnable() { NextTarget(); }

void PingPong::Update() {
    if (Engine::Vector3::Distance(transform().position(), newPos) < distant) NextTarget();
}

void PingPong::NextTarget() {
    newPos = {Engine::Random::Range(originPos.x - max, originPos.x + max),
              Engine::Random::Range(originPos.y - max, originPos.y + max), 0.f};
    Engine::Tweens::Move(transform(), newPos, time).SetEase(Engine::Ease::OutCubic);
}
