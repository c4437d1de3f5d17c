#pragma once
#include "data/save_data.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"

class GameController;
class PlayUIController;
class UIController;

// What the autoplay bot is asked to do; the play scene gives every round a bot while enabled.
struct AutoPlaySettings {
    bool enabled = false;
    PlayMode mode = PlayMode::Normal;
    // The fastest the bot's finger slides, in screen pixels per second: a quick flick.
    float fingerSpeed = 3200.f;
    // Seconds between seeing a button and tapping it.
    float reaction = 0.25f;

    static AutoPlaySettings& Current();
};

// A player bot. It plays only through the touch screen a person uses: it taps the HUD's mode,
// start and play buttons (and revive and the hand button on a continue offer) by touching their
// rectangles on screen, and it aims by sliding one finger sideways at a bounded speed. It looks
// at the lane as a player does: the next visible tile or coin coming down (world positions of
// what is drawn, never the chart) and where the cross-hair stands, and it learns from what it
// sees how far the aim moves per pixel of finger.
class AutoPlayer : public Engine::Component {
public:
    PlayMode mode = PlayMode::Normal;
    float fingerSpeed = 3200.f;
    float reaction = 0.25f;
    // What it looks at (scene): the lane container, the cross-hair and the layers it aims at.
    Engine::Ref<Engine::SceneObject> lane;
    Engine::Ref<Engine::SceneObject> crossHair;
    Engine::LayerMask aimLayers = 0;
    // The buttons it taps (scene).
    Engine::Ref<Engine::SceneObject> modeButton;
    Engine::Ref<Engine::SceneObject> startButton;
    Engine::Ref<Engine::SceneObject> playButton;
    // Shown from the start tap to the round's end; with the play button gone, tiles are falling.
    Engine::Ref<Engine::SceneObject> playPanel;
    Engine::Ref<Engine::SceneObject> handButton;
    Engine::Ref<Engine::SceneObject> continuePanel;
    Engine::Ref<Engine::SceneObject> reviveButton;
    // Panels that mean the round is over.
    Engine::Ref<Engine::SceneObject> winPanel;
    Engine::Ref<Engine::SceneObject> losePanel;

    // Observations, for tests and the round runner.
    int Taps() const { return taps; }
    int Revives() const { return revives; }
    float LearnedGain() const { return gain; }

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    enum class Step { Mode, Start, Play, Aim, Done };

    bool Shown(const Engine::Ref<Engine::SceneObject>& obj) const;
    // Taps the middle of the object's rectangle on screen once the reaction time has passed
    // since it was first seen; true when the tap went out.
    bool TapWhenReady(const Engine::Ref<Engine::SceneObject>& button);
    void Aim();
    // The next visible tile or coin at or above the hit line, nearest first; false when none.
    bool NextTarget(float& x) const;
    void FingerDown(Engine::Vector2 at);
    void FingerUp();
    void MoveFinger(float dx);

    Step step = Step::Mode;
    float seenFor = 0.f;
    float cooldown = 0.f;
    int taps = 0;
    int revives = 0;
    bool fingerDown = false;
    Engine::Vector2 finger{};
    float lastDx = 0.f;
    float lastAim = 0.f;
    // Aim units per pixel of finger, as observed; starts cautious (too large) and settles.
    float gain = 0.004f;
};
