#include "gameplay/falling_note.h"

#include "gameplay/game_controller.h"
#include "platform/core/time.h"

void FallingNote::Awake() { gameController = GameController::Instance(); }

void FallingNote::Update() {
    if (!gameController || !gameController->isPlaying) return;
    Engine::Transform& t = transform();
    // Along the container's own downward axis, in its parent's space.
    const Engine::Vector3 down = t.localRotation * Engine::Vector3{0.f, -1.f, 0.f};
    t.localPosition += down * (gameController->speed * Engine::Time::deltaTime());
}
