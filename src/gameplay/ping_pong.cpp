/*
 * Drifts an object between random points around the position saved in Awake, which NextTarget
 * needs before OnEnable first calls it.
 */
#include "gameplay/ping_pong.h"

#include <algorithm>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/tween/ease.h"

void PingPong::Awake() { originPos = transform().position(); }

void PingPong::OnEnable() { NextTarget(); }

void PingPong::Update() {
    elapsed += Engine::Time::deltaTime();
    const float t = time > 0.f ? std::min(1.f, elapsed / time) : 1.f;
    transform().SetPosition(Engine::Vector3::Lerp(movedFrom, newPos, Engine::Evaluate(Engine::Ease::OutCubic, t)));
    // The test is strict, so `distant` must be above zero for a further point to be drawn.
    if (Engine::Vector3::Distance(transform().position(), newPos) < distant) NextTarget();
}

void PingPong::NextTarget() {
    newPos = {Engine::Random::Range(originPos.x - max, originPos.x + max),
              Engine::Random::Range(originPos.y - max, originPos.y + max), 0.f};
    movedFrom = transform().position();
    elapsed = 0.f;
}
