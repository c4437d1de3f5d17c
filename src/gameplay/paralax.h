#pragma once
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Animator;
}

class GameController;

// A background strip that scrolls down while a round plays and wraps from below -1920 to 3840,
// so three strips 1920 apart keep the background covered. It flashes on every shot.
class Paralax : public Engine::Component {
public:
    static constexpr float kWrapBelow = -1920.f;
    static constexpr float kWrapTo = 3840.f;

    // Units per second (scene).
    float speed = 0.f;
    Engine::Ref<Engine::Animator> animator;
    // The chart player (scene).
    Engine::Ref<GameController> gameController;

protected:
    void Start() override;
    void Update() override;

private:
    void OnPlayerShoot(Observer::EventParam);
};
