/*
 * Connects the play scene's buttons, round events and HUD widgets. Awake finds the shared
 * controllers and the song record; Start dresses the scene, selects normal mode and registers the
 * listeners. A round then goes through StartPlay, which swaps the mode panel for the play panel,
 * and PlaySong, which sets the chart player going. From there AfterStart resets the lives and
 * marks, events and OnPlayerMiss drive the effects, and LateUpdate moves the progress bar.
 * Displayed numbers are read from the round when they are needed, so the chart player must count a
 * shot before it posts the event.
 */
#include "play_screen/play_ui_controller.h"

#include "data/access.h"
#include "play_screen/flash_limiter.h"

#include <cmath>
#include <memory>
#include <string>

#include "ads/corvo_advertisement.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/animator.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "play_screen/score_text.h"
#include "play_screen/ui_controller.h"

using Observer::Callback;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using Observer::EventParam;

namespace {

void SetActive(const Engine::Ref<Engine::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

void ApplyLook(const Engine::Ref<Engine::Image>& image, const ImageLook& look) {
    if (Engine::Image* i = image.Get()) look.ApplyTo(*i);
}

}  // namespace

// Works on a copy of the configured look and replaces only its colour, so the rest of that look
// survives a palette and lifeSprite itself stays unchanged.
ImageLook PlayUIController::LifeLook(bool left) const {
    ImageLook look = lifeSprite[left ? 1 : 0];
    // A colour-blind palette sets lives apart by lightness rather than the scene's tints.
    if (Access::CurrentVision() != Access::Vision::Off)
        look.color = Access::Colour(left ? Access::Meaning::LifeLeft : Access::Meaning::LifeLost);
    return look;
}

// Leaves songInfo null when the catalog is empty or throws, so later uses must check it. The
// record is borrowed from the catalog, not owned here.
void PlayUIController::Awake() {
    uiController = UIController::Instance();
    audioManager = AudioManager::Instance();
    const int current = Engine::Prefs::GetInt(SaveKeys::currentSong);
    try {
        SongData& catalog = SongData::Instance();
        songInfo = catalog.Find(current);
        if (!songInfo && catalog.Count() > 0) {
            Engine::Log::Warningf("PlayUIController: stored song {} is not in the catalog; showing song 0",
                                  current);
            songInfo = catalog.Find(0);
        }
    } catch (const std::exception&) {
        // The catalog logged what is broken; the HUD runs without a song record.
        songInfo = nullptr;
    }
}

void PlayUIController::Start() {
    if (!bgSprites.empty() && backGround) {
        const int r = Engine::Random::Range(0, static_cast<int>(bgSprites.size()));
        // The picture goes by name on a material of its own, so it is loaded for whichever display
        // draws it, including one opened after the round started.
        auto material = std::make_shared<Engine::Material>(
            backGround->material ? *backGround->material : Engine::Material("PlayBackground"));
        // Set on the copy, so another renderer sharing the scene's material keeps its own picture.
        material->texture = bgSprites[static_cast<size_t>(r)];
        backGround->material = std::move(material);
        backGround->sprite = nullptr;
    }
    // Must come before NormalMode, which prints score[0] as the best score. Without a song record
    // the scores stay at zero.
    if (songInfo) score = {songInfo->normalScore, songInfo->hardScore, songInfo->endlessScore};
    if (songName) songName->text = songInfo ? songInfo->songName : std::string();
    // The persistent UI controller lost its registrations with the last scene's bus.
    if (uiController) {
        uiController->gameController = gameController;
        uiController->Register();
    }
    // Gives the chart player a mode even if the player never presses a mode button; false keeps
    // this automatic choice silent.
    NormalMode(false);
    if (songInfo)
        LoadStar(songInfo->normalStar, songInfo->hardStar, songInfo->endlessStar);
    else
        LoadStar(0, 0, 0);

    // The shot event carries the judgement and the star event carries the mark from 1 to 3, both
    // as plain integers. The other events need no value.
    EventDispatcherExtension::RegisterListener(
        *this, EventID::OnPlayerShoot, Callback(*this, [this](EventParam p) { OnPlayerShoot(p.AsInt()); }));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerLose,
                                               Callback(*this, [this](EventParam) { OnPlayerLose(); }));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerWin,
                                               Callback(*this, [this](EventParam) { OnPlayerRealWin(); }));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerNearDeath,
                                               Callback(*this, [this](EventParam) { OnPlayerNearDeath(); }));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerContinue,
                                               Callback(*this, [this](EventParam) { OnPlayerContinue(); }));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnStar,
                                               Callback(*this, [this](EventParam p) { OnStar(p.AsInt()); }));
}

// Progress is polled every frame, while score and combo change only on events.
void PlayUIController::LateUpdate() {
    UpdateProgress();
}

// The pointer refers to the chart player's own round and is null until gameController is set.
// Fetch it at each use rather than storing it.
const RoundModel* PlayUIController::Round() const {
    return gameController ? &gameController->Round() : nullptr;
}
int PlayUIController::currentScore() const { return Round() ? Round()->Score() : 0; }
int PlayUIController::currentCombo() const { return Round() ? Round()->Combo() : 0; }
int PlayUIController::currentStar() const { return Round() ? Round()->Stars() : 0; }
int PlayUIController::currentCoin() const { return Round() ? Round()->Coins() : 0; }

void PlayUIController::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(0);
}

// ---- Mode panel

void PlayUIController::NormalMode(bool click) {
    if (click) ClickSound();
    if (gameController) gameController->EasyMode();
    ChangeModeImage(0);
}

void PlayUIController::HardMode() {
    ClickSound();
    if (gameController) gameController->HardMode();
    ChangeModeImage(1);
}

void PlayUIController::EndLessMode() {
    ClickSound();
    if (gameController) gameController->EndLessMode();
    ChangeModeImage(2);
}

// The index must be 0 to 2, since it also picks the best score. Each mode has two pictures and
// exactly one is on: for 1, hardImg[1] shows with normalImg[0] and endlessImg[0].
void PlayUIController::ChangeModeImage(int i) {
    if (highScore) highScore->text = "Best: " + std::to_string(score[static_cast<size_t>(i)]);
    SetActive(normalImg[0], i != 0);
    SetActive(normalImg[1], i == 0);
    SetActive(hardImg[0], i != 1);
    SetActive(hardImg[1], i == 1);
    SetActive(endlessImg[0], i != 2);
    SetActive(endlessImg[1], i == 2);
}

// Each argument is a count of earned stars: 2 dresses the first two as earned and the third as not
// earned. Counts above 3 light all three, and negative ones light none.
void PlayUIController::LoadStar(int normal, int hard, int endless) {
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<size_t>(k);
        ApplyLook(normalStar[i], normalStarSprite[k < normal ? 1 : 0]);
        ApplyLook(hardStar[i], hardStarSprite[k < hard ? 1 : 0]);
        ApplyLook(endlessStar[i], endlessStarSprite[k < endless ? 1 : 0]);
    }
}

// First of two steps: it prepares the round and trades the start button for the play button. The
// song waits for PlaySong.
void PlayUIController::StartPlay() {
    GameCommon::GameAdvertisment::CorvoAdvertisement::HideBanner();
    if (audioManager) audioManager->PlayGunDrawSound(Engine::Prefs::GetInt(SaveKeys::currentGun));
    if (gameController) gameController->Starting();
    SetActive(modePanel, false);
    SetActive(playPanel, true);
    SetActive(startBtn, false);
    SetActive(playBtn, true);
}

void PlayUIController::PlaySong() {
    if (gameController) gameController->Play();
    SetActive(playBtn, false);
}

// The pause event goes out before the panel opens. With no chart player there is no round to ask,
// so the pause goes through.
void PlayUIController::Pause() {
    // No pause over the continue offer, over an open pause panel, or after the round's end.
    if (const RoundModel* round = Round(); round && !round->CanPause()) return;
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerPause);
    if (uiController) uiController->ShowPanel(uiController->pausePanel.Get());
}

void PlayUIController::Sensitive() {
    if (!uiController) return;
    // Tiles do not wait while the player tunes the aim: a running round pauses under the panel,
    // which closes onto the pause panel.
    const GameManager* game = GameManager::Instance();
    const RoundModel* round = Round();
    // CanPause is tested here as well as in Pause, because Pause returns silently when refused and
    // the sensitivity panel would then open over a running round.
    if (game && game->gameState == GameState::Playing && round && round->CanPause()) {
        Pause();
        // Opened after Pause has shown the pause panel, so that panel is already there when this
        // one closes.
        SetActive(uiController->sensitivePanel, true);
        return;
    }
    uiController->PressSensitive();
}

// Counterpart of OnPlayerContinue, which shows the hand: the press posts the resume event and
// takes the hand away.
void PlayUIController::PressHand() {
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerResume);
    SetActive(handButton, false);
}

void PlayUIController::BackHome() {
    ClickSound();
    if (uiController) uiController->LoadMenu();
}

// ---- Round

void PlayUIController::AfterStart(int maxLife, float songTime) {
    // With maxLife 3 and five pictures, the first three show and the last two are hidden. Every
    // picture gets the remaining look, which clears losses from an earlier round. Lives beyond the
    // number of pictures are not drawn.
    for (size_t k = 0; k < lifes.size(); ++k) {
        Engine::Image* life = lifes[k].Get();
        if (!life) continue;
        life->gameObject().SetActive(static_cast<int>(k) < maxLife);
        LifeLook(true).ApplyTo(*life);
    }
    if (Engine::Slider* bar = progressSlider.Get()) {
        // UpdateProgress hands this maximum to StarBand, so the star marks depend on it as much as
        // the bar does.
        bar->SetMaxValue(songTime);
        bar->SetValue(0.f);
    }
    for (const auto& star : stars) ApplyLook(star, starSprite[0]);
}

void PlayUIController::UpdateProgress() {
    Engine::Slider* bar = progressSlider.Get();
    const RoundModel* round = Round();
    if (!bar || !round) return;
    bar->SetValue(round->ProgressValue());
    // The mark of the band the bar is in shows reached; one the bar jumped past stays empty.
    const int band = StarBand(bar->value(), bar->maxValue());
    // Bands count from 1, so band 2 lights stars[1] and band 0 lights nothing; a band above 3
    // would index past the array. A lit mark stays lit until AfterStart empties it.
    if (band > 0) ApplyLook(stars[static_cast<size_t>(band - 1)], starSprite[1]);
}

// Marks outside 1 to 3 are ignored. The burst belongs here rather than in UpdateProgress, which
// runs every frame and would restart it each time.
void PlayUIController::OnStar(int mark) {
    if (mark < 1 || mark > 3) return;
    const auto i = static_cast<size_t>(mark - 1);
    ApplyLook(stars[i], starSprite[1]);
    ShowPartical(starsPartical[i].Get());
}

void PlayUIController::OnPlayerShoot(int type) {
    // Done before the limiter is asked, so a refused flash costs only the light and never the
    // score or combo update.
    ChangeScoreText(type);
    // The whole play field lights up: a full-screen flash.
    if (flashBg && FlashLimiter::Allow(1.f)) flashBg->SetTrigger("Shoot");
}

// An unknown judgement shows no effect but still refreshes the score and combo.
void PlayUIController::ChangeScoreText(int type) {
    // The chart player has counted the shot already; the HUD shows its effect and the new values.
    switch (type) {
        case 0:
            ShowPartical(perfectPartical.Get());
            ShowPartical(perfectScore.Get());
            break;
        case 1:
            ShowPartical(greatPartical.Get());
            ShowPartical(greatScore.Get());
            break;
        case 2:
            ShowPartical(goodPartical.Get());
            ShowPartical(goodScore.Get());
            break;
        default:
            break;
    }
    if (currentScoreText) currentScoreText->text = FormatScoreText(currentScore());
    ShowCombo(currentCombo());
}

// Switching off first restarts an effect that is still active from the previous hit; activating it
// again alone would change nothing.
void PlayUIController::ShowPartical(Engine::SceneObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    obj->SetActive(true);
}

// The ghost's fade and swell both last 0.5 s, and each completion puts back its starting state for
// the next change. The callbacks hold references and check them, because the ghost may be gone by
// the time they run.
void PlayUIController::ShowCombo(int combo) {
    const std::string shown = std::to_string(combo);
    if (comboText) comboText->text = shown;
    if (Engine::Text* ghost = behindcurrentComboText.Get()) {
        ghost->text = shown;
        // Earlier changes' animations keep running; each change starts its own.
        Engine::UiTweens::Fade(*ghost, 0.f, 0.5f).OnComplete([ref = Engine::Ref<Engine::Text>(*ghost)] {
            // Restores plain white, not the scene's colour, so a tint set on the ghost lasts only
            // until its first fade completes.
            if (Engine::Text* g = ref.Get()) g->color = Engine::Color::White();
        });
    }
    if (Engine::SceneObject* ghostObject = behindcurrentCombo.Get()) {
        Engine::RectTransform& rt = Engine::RectTransform::Of(*ghostObject);
        Engine::UiTweens::Scale(rt, {2.f, 2.f, 2.f}, 0.5f)
            .OnComplete([ref = Engine::Ref<Engine::SceneObject>(*ghostObject)] {
                if (Engine::SceneObject* g = ref.Get()) g->transform().localScale = Engine::Vector3::One();
            });
    }
}

// Lives are lost from the end of the list: with 2 left of 3, pictures 0 and 1 keep the remaining
// look and picture 2 turns lost. The combo is shown as 0 directly, without asking the round.
void PlayUIController::OnPlayerMiss(int currentLife) {
    for (size_t k = 0; k < lifes.size(); ++k)
        ApplyLook(lifes[k], LifeLook(static_cast<int>(k) < currentLife));
    ShowMiss();
    ShowCombo(0);
}

void PlayUIController::ShowMiss() {
    // Without a frame image the miss is judged as a full-screen flash, the strictest case.
    float share = 1.f;
    if (Engine::Image* frame = missFrame.Get()) {
        // "Reduce flashing" turns the red frame into a thin pulse along the border.
        const bool soft = Access::ReduceFlashing();
        frame->outlineWidth = soft ? softFrameBand : missFrameBand;
        frame->softness = soft ? softFrameBand : missFrameBand;
        frame->color.a = soft ? softFrameAlpha : missFrameAlpha;
        // Half the softened edge counts as lit. At the default sizes the band is 150 + 75 = 225
        // canvas units, or 26 + 13 = 39 with reduced flashing. It is measured against a 1080 ×
        // 1920 canvas.
        share = FlashLimiter::FrameShare(1080.f, 1920.f, frame->outlineWidth + 0.5f * frame->softness);
    }
    // A refusal skips only this effect; OnPlayerMiss still updates the lives and the combo.
    if (FlashLimiter::Allow(share)) ShowPartical(missPartical.Get());
}

void PlayUIController::OnPlayerNearDeath() {
    if (uiController) uiController->ShowContinue();
}

void PlayUIController::OnPlayerContinue() {
    SetActive(handButton, true);
    // Only the first life is lit again; the others keep the look that the last miss gave them.
    if (!lifes.empty()) ApplyLook(lifes[0], LifeLook(true));
    // The revived round starts clean: the last miss's red frame and word go at once.
    SetActive(missPartical, false);
}

void PlayUIController::OnPlayerLose() {
    SetActive(playPanel, false);
    if (uiController) {
        // The continue offer may still be open when the round is lost, so it closes before the
        // lose panel loads.
        SetActive(uiController->continuePanel, false);
        uiController->LoadLose(currentScore(), currentCoin());
    }
}

// The final score and coins are read from the round at this moment, so the round must still hold
// them when the win event arrives.
void PlayUIController::OnPlayerRealWin() {
    SetActive(playPanel, false);
    if (uiController) uiController->LoadWin(currentScore(), currentCoin());
}
