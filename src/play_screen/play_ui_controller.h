#pragma once
#include <array>
#include <string>
#include <vector>

#include "data/song_info.h"
#include "gameplay/round_model.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "play_screen/image_look.h"

namespace Engine {
class Animator;
class Image;
class Slider;
class SpriteRenderer;
class Text;
}  // namespace Engine

class AudioManager;
class GameController;
class UIController;

// The play scene's heads-up display. Before a round it is the mode panel (normal, hard or
// endless, with that mode's best score and stars); during the round it counts score, combo,
// star marks and coins, shows the judgement effects, the lives and the song's progress with
// its three star marks, and offers pause and, after a continue, the hand button. It counts
// nothing itself: score, combo, stars, coins and lives are the round's (the chart player's
// RoundModel), which the HUD shows.
//
// Mode index throughout: 0 normal, 1 hard, 2 endless. Judgements: 0 perfect, 1 great, 2 good.
class PlayUIController : public Engine::Component, public RoundView {
public:
    // Drawn behind the lane; one picture of bgSprites is chosen per round.
    Engine::Ref<Engine::SpriteRenderer> backGround;
    std::vector<std::string> bgSprites;
    Engine::Ref<Engine::SceneObject> modePanel;
    Engine::Ref<Engine::SceneObject> playPanel;
    Engine::Ref<Engine::SceneObject> startBtn;
    Engine::Ref<Engine::SceneObject> playBtn;
    // [0] not selected, [1] selected.
    std::array<Engine::Ref<Engine::SceneObject>, 2> normalImg, hardImg, endlessImg;
    std::array<Engine::Ref<Engine::Image>, 3> normalStar, hardStar, endlessStar;
    // [0] star not earned, [1] earned.
    std::array<ImageLook, 2> normalStarSprite, hardStarSprite, endlessStarSprite;
    Engine::Ref<Engine::Text> highScore;
    Engine::Ref<Engine::Text> songName;
    std::vector<Engine::Ref<Engine::Image>> lifes;
    // [0] lost, [1] remaining.
    std::array<ImageLook, 2> lifeSprite;
    // Maximum = the song's length in seconds.
    Engine::Ref<Engine::Slider> progressSlider;
    std::array<Engine::Ref<Engine::Image>, 3> stars;
    std::array<Engine::Ref<Engine::SceneObject>, 3> starsPartical;
    // [0] mark empty, [1] reached.
    std::array<ImageLook, 2> starSprite;
    Engine::Ref<Engine::SceneObject> handButton;
    // Has the trigger "Shoot".
    Engine::Ref<Engine::Animator> flashBg;
    Engine::Ref<Engine::Text> currentScoreText;
    Engine::Ref<Engine::SceneObject> perfectPartical, greatPartical, goodPartical, missPartical;
    Engine::Ref<Engine::SceneObject> perfectScore, greatScore, goodScore;
    // The red frame of a miss (an outline along the screen's edge, softened inwards), in canvas
    // units: as the scene draws it, and as "Reduce flashing" draws it, a thin border pulse.
    Engine::Ref<Engine::Image> missFrame;
    float missFrameBand = 150.f, missFrameAlpha = 0.55f;
    float softFrameBand = 26.f, softFrameAlpha = 0.45f;
    Engine::Ref<Engine::Text> comboText;
    // The ghost combo: a copy of the combo that swells and fades on every change.
    Engine::Ref<Engine::Text> behindcurrentComboText;
    Engine::Ref<Engine::SceneObject> behindcurrentCombo;
    // Best scores of the current song: [0] normal, [1] hard, [2] endless.
    std::array<int, 3> score{};
    Engine::Ref<UIController> uiController;
    SongInfo* songInfo = nullptr;
    Engine::Ref<AudioManager> audioManager;
    // Set up by the play scene.
    Engine::Ref<GameController> gameController;

    // Buttons.
    void NormalMode(bool click);
    void HardMode();
    void EndLessMode();
    void StartPlay();
    void PlaySong();
    void Pause();
    void PressHand();
    void BackHome();
    // The sensitivity panel of the settings; a running round pauses under it first.
    void Sensitive();

    // From the chart player: lives of the mode and the song clip's length in seconds.
    void AfterStart(int maxLife, float songTime) override;
    // From the chart player on every counted miss, with the lives left.
    void OnPlayerMiss(int currentLife) override;

    // The round's values as shown (0 without a chart player).
    int currentScore() const;
    int currentCombo() const;
    int currentStar() const;
    int currentCoin() const;
    const RoundModel* Round() const;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void ChangeModeImage(int i);
    void LoadStar(int normal, int hard, int endless);
    void OnPlayerShoot(int type);
    void ChangeScoreText(int type);
    void ShowPartical(Engine::SceneObject* obj);
    void ShowCombo(int combo);
    void ShowMiss();
    void OnPlayerNearDeath();
    void OnPlayerContinue();
    void OnPlayerLose();
    void OnPlayerRealWin();
    void OnStar(int mark);
    void UpdateProgress();
    void ClickSound();
    // The look of a life left or lost in the current palette.
    ImageLook LifeLook(bool left) const;
};
