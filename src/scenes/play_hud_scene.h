#pragma once

namespace Engine {
class SceneObject;
}

class PlayUIController;
class UIController;

// What the play scene's other objects need from the HUD.
struct PlayHudRefs {
    PlayUIController* playUI = nullptr;
    // The HUD's canvas (sorting order kHudSortingOrder).
    Engine::SceneObject* canvas = nullptr;
};

// Sorting orders of the play screen's canvases: the HUD, the persistent outcome panels above
// it, the loading cover above everything.
constexpr int kHudSortingOrder = 10;
constexpr int kOutcomeSortingOrder = 50;
constexpr int kLoadingSortingOrder = 100;

// Builds the play HUD in the active scene: the background behind the lane, and a canvas with the
// mode panel, the round's HUD and the hand button, driven by a PlayUIController. The play scene
// creates its GameController first and wires PlayUIController::gameController and
// GameController::playUI afterwards.
void BuildPlayHud(PlayHudRefs& refs);

// The persistent UI controller with the continue, pause, win and lose panels, the notice and the
// loading cover, on a root that survives scene loads. The boot flow calls it once per run, after
// SaveData, GameManager and AudioManager exist; a later call returns the controller already there.
UIController& BuildRoundOutcomeUi();
