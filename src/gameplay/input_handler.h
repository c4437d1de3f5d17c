#pragma once
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/input/touch.h"

class GameManager;

// Turns sideways drags of the first finger into the aim's offset from the middle of the lane.
// Each frame the aim goes halfway from its offset to the target the drag points at, so it follows
// the finger with half of each frame's movement. Only a Playing round moves it.
//
// Keys and a gamepad aim in lane terms, whatever the drag sensitivity: a held key starts slow
// (fine corrections) and speeds up within kKeyRampSeconds to cross the lane in
// keyCrossSeconds; the stick's tilt is a place on the lane (full tilt is the edge), which the aim
// reaches at up to stickSpeed lane widths a second. The stick keeps the aim until a key or a
// finger moves it.
class InputHandler : public Engine::Component {
public:
    // The aim object; its local position is (offsetX, 0, 0) (scene).
    Engine::Ref<Engine::SceneObject> ball;
    Engine::Touch touch;
    float sensitive = 1.f;
    float offsetX = 0.f;
    float travelDistance = 0.5f;
    float width = 1080.f;

    static constexpr float kDefaultKeyCrossSeconds = 0.18f;
    static constexpr float kDefaultStickSpeed = 12.f;
    // A held key's speed: from kKeyStartSpeed lane widths a second to full speed in this time.
    static constexpr float kKeyRampSeconds = 0.08f;
    static constexpr float kKeyStartSpeed = 0.6f;
    float keyCrossSeconds = kDefaultKeyCrossSeconds;
    float stickSpeed = kDefaultStickSpeed;

private:
    Engine::Ref<GameManager> gameManager;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlayerContinue(Observer::EventParam);
    // True when keys or the stick moved the aim this frame.
    bool AimWithAxes(float dt);

    float keyHeld = 0.f;
    bool stickDrives = false;
};
