#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class ParticleSystem;
}

// An effect that flies to its target, bursts there and goes back to the object pool.
class MovingTrail : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::SceneObject> des;
    float time = 1.f;
    Engine::Ref<Engine::ParticleSystem> star;

protected:
    void OnEnable() override;
    void LateUpdate() override;
};
