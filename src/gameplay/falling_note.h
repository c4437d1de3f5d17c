#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class GameController;

// Moves the lane container towards the player: `speed` lane units per second of game time while
// the chart player plays. Nothing else moves the lane; a speed of 0 (pause, near death) stops it.
class FallingNote : public Engine::Component {
public:
    Engine::Ref<GameController> gameController;

protected:
    void Awake() override;
    void Update() override;
};
