/*
 * Each Playing frame takes the aim from one source: a held key first, then the stick, then the
 * first finger. All of them change one sideways offset, kept within the travel distance on both
 * sides, and the aim object is placed from it at the end of the frame.
 */
#include "gameplay/input_handler.h"

#include <algorithm>

#include "data/game_manager.h"
#include "data/play_settings.h"
#include "data/save_keys.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/storage/prefs.h"

namespace {
float Setting(const char* key, float fallback, float lo, float hi) {
    // A replay plays with the values it was recorded with.
    const float v = PlaySettings::Get(key);
    // Zero or a negative value counts as unset and gives the fallback; others are clamped, so a
    // key crossing time of 2 becomes 1.5. The positive lower limit also keeps the division by
    // keyCrossSeconds valid.
    return v > 0.f ? Engine::Mathf::Clamp(v, lo, hi) : fallback;
}
}  // namespace

void InputHandler::Awake() { gameManager = GameManager::Instance(); }

void InputHandler::Start() {
    Observer::EventDispatcherExtension::RegisterListener(*this, Observer::EventID::OnPlayerContinue,
                                                         {this, &InputHandler::OnPlayerContinue});
    // Keys and the stick aim here, in lane terms; they must not also drag a virtual finger.
    Engine::Input::SetVirtualFingerEnabled(false);
    keyCrossSeconds = Setting(SaveKeys::keyAimCrossSeconds, kDefaultKeyCrossSeconds, 0.1f, 1.5f);
    stickSpeed = Setting(SaveKeys::stickAimSpeed, kDefaultStickSpeed, 1.f, 60.f);
    if (!gameManager) return;
    width = gameManager->width;
    travelDistance = gameManager->travelDistance;
    sensitive = gameManager->sensitive * 1.5f;
}

void InputHandler::OnDestroy() { Engine::Input::SetVirtualFingerEnabled(true); }

bool InputHandler::AimWithAxes(float dt) {
    using Engine::AimSource;
    const float keys = Engine::Input::aimAxis(AimSource::Keyboard);
    const float stick = Engine::Input::aimAxis(AimSource::Gamepad);
    const float lane = 2.f * travelDistance;
    if (keys != 0.f) {
        stickDrives = false;
        keyHeld += dt;
        const float top = 1.f / keyCrossSeconds;
        // With the defaults the top speed is 1 / 0.18, about 5.56 lane widths a second; after 0.04
        // s, half the ramp, the speed is about 3.08.
        const float speed = kKeyStartSpeed + (top - kKeyStartSpeed) * std::min(1.f, keyHeld / kKeyRampSeconds);
        offsetX = std::clamp(offsetX + keys * speed * lane * dt, -travelDistance, travelDistance);
        return true;
    }
    // Releasing the key restarts the ramp, but reversing direction without a frame at zero keeps
    // the speed already reached.
    keyHeld = 0.f;
    if (stick != 0.f) {
        stickDrives = true;
    } else if (stickDrives && Engine::Input::touchCount() > 0 &&
               Engine::Input::GetTouch(0).phase == Engine::TouchPhase::Moved) {
        stickDrives = false;  // a finger takes over from a centred stick
    }
    if (!stickDrives) return false;
    // Back to the middle too when the stick is let go.
    const float target = stick * travelDistance;
    const float step = stickSpeed * lane * dt;
    // The step limit stops the aim from overshooting. With a lane width of 1, speed 12 and 60
    // frames a second the step is 0.2, so full tilt from the middle goes 0.2, 0.4, 0.5.
    offsetX += std::clamp(target - offsetX, -step, step);
    return true;
}

void InputHandler::Update() {
    if (!gameManager || gameManager->gameState != GameState::Playing) return;
    if (!AimWithAxes(Engine::Time::deltaTime()) && Engine::Input::touchCount() > 0) {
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
            // The target is measured from the current offset each frame, so the half left over is
            // not made up later. At width 1080 and sensitive 1.5, a drag of 108 from the middle
            // aims at 0.15 and moves 0.075.
            offsetX = offsetX + 0.5f * (target - offsetX);
        }
    }
    // Written even when no input moved the aim, so an offset reset by OnPlayerContinue shows on
    // the next Playing frame.
    if (ball) ball->transform().localPosition = {offsetX, 0.f, 0.f};
}

// The chart player moves the lane's children to x = 0 on the same event, so aim and tiles meet in
// the middle.
void InputHandler::OnPlayerContinue(Observer::EventParam) { offsetX = 0.f; }
