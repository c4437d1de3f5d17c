#pragma once
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/input/touch.h"

class GameManager;

// Turns sideways drags of the first finger into the aim's offset from the middle of the lane.
// Each frame the aim goes halfway from its offset to the target the drag points at, so it follows
// the finger with half of each frame's movement. Only a Playing round moves it.
class InputHandler : public Engine::Component {
public:
    // The aim object; its local position is (offsetX, 0, 0) (scene).
    Engine::Ref<Engine::SceneObject> ball;
    Engine::Touch touch;
    float sensitive = 1.f;
    float offsetX = 0.f;
    float travelDistance = 0.5f;
    float width = 1080.f;

private:
    Engine::Ref<GameManager> gameManager;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnPlayerContinue(Observer::EventParam);
};
