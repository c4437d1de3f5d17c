#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template_object.h"
#include "play_screen/tap_assist.h"

namespace Engine {
class Animator;
class AudioClip;
class SceneObject;
class Text;
}  // namespace Engine

class AudioManager;
class GameManager;

// The calibration panel. A short beat clip plays while eight test tiles fall onto a check line;
// the player moves the offset in steps of 0.05 s until the tiles land on the beats, and OK keeps
// it as the game's latency offset (added to every tile of a song, so a larger offset makes the
// tiles arrive later). Beside it, "Tap along" plays the beat and takes the player's taps (touch,
// click or Space) on its beats, and proposes the offset their taps show.
//
// Positions are canvas units of the panel: the tiles are placed at speed × seconds and fall at
// speed units per second, so a tile reaches the line exactly startPos after its beat on a screen
// of any size (the canvas scales both alike; `ratio` is only the screen's scale, kept for views
// that draw in pixels).
class MusicAdjustment : public Engine::Component {
public:
    const Engine::Template* noteTemplate = nullptr;
    // The check line; its anchored position is where the tiles must arrive.
    Engine::Ref<Engine::SceneObject> checkShoot;
    Engine::Ref<Engine::SceneObject> startBtn;
    Engine::Ref<Engine::SceneObject> playBtn;
    // Parent of the test tiles; a child of the check line's parent, at the same anchor.
    Engine::Ref<Engine::SceneObject> fallingContainer;
    // Canvas units per second.
    float speed = 1000.f;
    // Restarted at every hit on the line.
    Engine::Ref<Engine::SceneObject> particle;
    // Trigger "Shoot".
    Engine::Ref<Engine::Animator> animator;
    float startPos = 0.f;
    float ratio = 1.f;
    Engine::Ref<Engine::Text> startPosText;
    // Test tiles' times in 64ths of the beat clip.
    std::array<float, 8> time{};
    std::array<Engine::Ref<Engine::SceneObject>, 8> note;
    bool isStarting = false;
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<AudioManager> audioManager;
    std::shared_ptr<Engine::AudioClip> beatTest;

    // The beat clip's grid (seconds from its start) for the tap assist.
    double beatFirst = 0.0104166;
    double beatPeriod = 0.5;
    int beatsPerClip = 8;
    // The assist plays the clip this many times at most.
    int tapPasses = 3;
    Engine::Ref<Engine::SceneObject> tapBtn;
    // Over the panel while the assist listens: it takes the taps so no button beneath fires.
    Engine::Ref<Engine::SceneObject> tapArea;
    Engine::Ref<Engine::Text> tapCountText;
    Engine::Ref<Engine::Text> tapResultText;

    // Buttons.
    void StartTest();
    void PlayTest();
    void Plus();
    void Minus();
    void OK();
    void TapAlong();

    // Shortest plain decimal form of an offset ("0.05", "-0.05", "0").
    static std::string FormatOffset(float value);
    // (value ± 0.05) × 100 in single precision, rounded half to even, over 100, kept in range.
    static float Step(float value, float delta);

    bool IsTapping() const { return tapping; }
    // The tap assist's clock: when its beat started, on Time::unscaledTime()'s clock.
    double TapStartTime() const { return tapStart; }
    int TapsOnBeat() const { return onBeat; }
    const TapAssist::Result& LastTapResult() const { return tapResult; }
    // Seconds from PlayTest to the first tile crossing the line in the last test; -1 before.
    double FirstCrossing() const { return firstCrossing; }
    float L() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void GenerateTestNote();
    void RecycleNotes();
    void ShowStartPos();
    void ClickSound();
    void UpdateTest();
    void UpdateTapping();
    void FinishTapping();
    void ShowTapping(bool on);
    bool Bounced();

    bool prepared = false;
    bool tapping = false;
    double tapStart = 0.0;
    int onBeat = 0;
    std::vector<double> taps;
    TapAssist::Result tapResult;
    double testStart = 0.0;
    double firstCrossing = -1.0;
    double lastStepAt = -1.0;
};
