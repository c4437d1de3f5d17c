#pragma once

namespace Engine {
class Camera;
class LaneRenderer;
class SceneObject;
}  // namespace Engine

class Ball;
class CheckBox;
class GameController;
class Gun;
class InputHandler;

// The play scene's looks and the objects around the lane: camera, background strips and
// decorations, the aim with its cross-hair and effects, the gun, the intro trails.
namespace PlayScenery {

// Behind the gun, looking up the lane.
Engine::Camera& MakeCamera();
// Scrolling light strips behind the lane and gems of the equipped skin drifting beside it.
void MakeBackdrop(GameController& gameController);
void StyleLane(Engine::LaneRenderer& lane);

struct Aim {
    InputHandler* inputHandler = nullptr;
    Engine::SceneObject* ballObject = nullptr;
    Ball* ball = nullptr;
    Engine::SceneObject* crossHair = nullptr;
};
// The aim root at the hit line, the aim object it moves and the cross-hair on it.
Aim MakeAim();
Gun& MakeGun(Engine::SceneObject& target, CheckBox& checkBox);
// Two sparks that race up the lane's rails when the scene opens.
void LaunchTrails();

}  // namespace PlayScenery
