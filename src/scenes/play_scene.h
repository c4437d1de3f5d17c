#pragma once

namespace Engine {
class Camera;
class SceneObject;
}  // namespace Engine

class AutoPlayer;
class Ball;
class CheckBox;
class GameController;
class Gun;
class InputHandler;
class PlayUIController;

// The objects of the play scene that tests, tools and the bot reach for.
struct PlaySceneObjects {
    GameController* gameController = nullptr;
    Engine::SceneObject* fallingNote = nullptr;
    CheckBox* checkBox = nullptr;
    InputHandler* inputHandler = nullptr;
    Ball* ball = nullptr;
    Gun* gun = nullptr;
    Engine::Camera* camera = nullptr;
    PlayUIController* playUI = nullptr;
    Engine::SceneObject* hudCanvas = nullptr;
    AutoPlayer* autoPlayer = nullptr;
};

// Builds scene 2 in the active scene: the chart player first (its start step runs before the
// HUD's), the camera and scenery, the lane with its container, the check box, the aim with the
// cross-hair and its effects, the gun, the HUD, and the bot when autoplay is on.
PlaySceneObjects BuildPlayScene();
// Everything of the play scene but the HUD and the bot (tools and tests of the lane alone).
PlaySceneObjects BuildPlayField();
// The play scene's objects, looked up in the active scene after it was built.
PlaySceneObjects FindPlaySceneObjects();
// Registers BuildPlayScene as scene 2 with the scene manager.
void RegisterPlayScene();
