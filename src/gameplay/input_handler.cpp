#include "gameplay/input_handler.h"

#include <algorithm>

#include "data/game_manager.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/input/input.h"

void InputHandler::Awake() { gameManager = GameManager::Instance(); }

void InputHandler::Start() {
    Observer::EventDispatcherExtension::RegisterListener(*this, Observer::EventID::OnPlayerContinue,
                                                         {this, &InputHandler::OnPlayerContinue});
    if (!gameManager) return;
    width = gameManager->width;
    travelDistance = gameManager->travelDistance;
    sensitive = gameManager->sensitive * 1.5f;
}

void InputHandler::Update() {
    if (!gameManager || gameManager->gameState != GameState::Playing) return;
    if (Engine::Input::touchCount() > 0) {
        touch = Engine::Input::GetTouch(0);
        // A sensitivity changed during the round (its panel pauses it) counts from the next drag.
        if (touch.phase == Engine::TouchPhase::Began) sensitive = gameManager->sensitive * 1.5f;
        if (touch.phase == Engine::TouchPhase::Moved && offsetX >= -travelDistance && offsetX <= travelDistance &&
            width > 0.f) {
            const float dx = touch.deltaPosition.x;
            float target = offsetX;
            if (dx > 0.f)
                target = std::min(travelDistance, offsetX + dx / width * sensitive);
            else if (dx < 0.f)
                target = std::max(-travelDistance, offsetX + dx / width * sensitive);
            offsetX = offsetX + 0.5f * (target - offsetX);
        }
    }
    if (ball) ball->transform().localPosition = {offsetX, 0.f, 0.f};
}

void InputHandler::OnPlayerContinue(Observer::EventParam) { offsetX = 0.f; }
