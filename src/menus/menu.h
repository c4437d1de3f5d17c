#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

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

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};
