#pragma once
#include <vector>

#include "data/gun_info.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace Engine {
class Animator;
}

class AudioManager;
class CheckBox;

// Builds the equipped gun's model, keeps the gun turned towards its target, and fires its
// animation and sound on every shot and every miss. It also hands the gun's range to the check
// box as its hit window.
class Gun : public Engine::Component {
public:
    // The object to face (scene).
    Engine::Ref<Engine::SceneObject> lookAt;
    Engine::Ref<Engine::Animator> animator;
    // The check box (scene).
    Engine::Ref<CheckBox> movingObj;
    // How the model is held, in degrees about its own axes (scene): turned so that its side,
    // the side the shop pictures show, faces the camera.
    Engine::Vector3 modelPose{};
    // The model built for the equipped gun; null before the first frame.
    Engine::Ref<Engine::SceneObject> model;

private:
    std::vector<GunInfo>* gunInfos = nullptr;
    int gunNumber = 0;
    Engine::Ref<AudioManager> audioManager;

public:
    int GunNumber() const { return gunNumber; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnShoot(Observer::EventParam);
};
