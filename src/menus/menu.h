#pragma once
#include <vector>

#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

class AudioManager;
class GameManager;
class MenuScreen;
class UIController;

// The menu scene's own component, created with every load of the menu: each time the scene
// opens it puts the round state back to none, shows the menu, makes the persistent managers and
// song entries listen on the new scene's bus, restarts the current song's preview and shows the
// banner; the first opening of a run slides the song list in.
class Menu : public Engine::Component {
public:
    Engine::Ref<UIController> uiController;
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<AudioManager> audioManager;
    // The persistent menu screen; found when the scene leaves it unset.
    Engine::Ref<MenuScreen> menuScreen;

    // The gun showcase: the turntable turns about its vertical axis at `speed` degrees a second
    // and shows the model of the gun in focus (one per gun, in gun id order).
    float speed = 40.f;
    Engine::Ref<Engine::SceneObject> gunContainer;
    std::vector<Engine::Ref<Engine::SceneObject>> gun;

    // The calendar's claim notification: credits the day's coins at once and flushes the store.
    void OnClaimPrizeDailyRewards(int day);
    // Shows the model of gun id and hides the others.
    void OnChooseGun(int id);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnChooseGunEvent(Observer::EventParam);
    int claimSubscription = 0;
};
