/*
 * Declares a component that ties one particle system to the shoot event, through a listener
 * registered in Start.
 */
#pragma once
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class ParticleSystem;
}

// The muzzle flash, on every shot.
class Muzzle : public Engine::Component {
public:
    Engine::Ref<Engine::ParticleSystem> muzzle;

protected:
    void Start() override;

private:
    void OnPlayerShoot(Observer::EventParam);
};
