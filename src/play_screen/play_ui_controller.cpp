#include "play_screen/play_ui_controller.h"

#include <cmath>
#include <memory>
#include <string>

#include "ads/corvo_advertisement.h"
#include "audio/audio_manager.h"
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
#include "play_screen/star_progress.h"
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
        material->texture = bgSprites[static_cast<size_t>(r)];
        backGround->material = std::move(material);
        backGround->sprite = nullptr;
    }
    if (songInfo) score = {songInfo->normalScore, songInfo->hardScore, songInfo->endlessScore};
    if (songName) songName->text = songInfo ? songInfo->songName : std::string();
    currentScore = 0;
    currentCombo = 0;
    currentStar = 0;
    currentCoin = 0;
    NormalMode(false);
    if (songInfo)
        LoadStar(songInfo->normalStar, songInfo->hardStar, songInfo->endlessStar);
    else
        LoadStar(0, 0, 0);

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
    EventDispatcherExtension::RegisterListener(
        *this, EventID::OnPlayerHitCoin,
        Callback(*this, [this](EventParam p) { OnPlayerHitCoin(p.AsBool()); }));
}

void PlayUIController::Update() {
    UpdateProgress();
}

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

void PlayUIController::ChangeModeImage(int i) {
    if (highScore) highScore->text = "Best: " + std::to_string(score[static_cast<size_t>(i)]);
    SetActive(normalImg[0], i != 0);
    SetActive(normalImg[1], i == 0);
    SetActive(hardImg[0], i != 1);
    SetActive(hardImg[1], i == 1);
    SetActive(endlessImg[0], i != 2);
    SetActive(endlessImg[1], i == 2);
}

void PlayUIController::LoadStar(int normal, int hard, int endless) {
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<size_t>(k);
        ApplyLook(normalStar[i], normalStarSprite[k < normal ? 1 : 0]);
        ApplyLook(hardStar[i], hardStarSprite[k < hard ? 1 : 0]);
        ApplyLook(endlessStar[i], endlessStarSprite[k < endless ? 1 : 0]);
    }
}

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

bool PlayUIController::IsHalted() const {
    const bool continueUp =
        uiController && uiController->continuePanel && uiController->continuePanel->activeSelf();
    const bool waitingForHand = handButton && handButton->activeSelf();
    return continueUp || waitingForHand;
}

void PlayUIController::Pause() {
    // A pause while the lane is already halted would save the stopped speed as the one to
    // resume with, and the round could never move again.
    if (IsHalted()) return;
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerPause);
    if (uiController) uiController->ShowPanel(uiController->pausePanel.Get());
}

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
    for (size_t k = 0; k < lifes.size(); ++k) {
        Engine::Image* life = lifes[k].Get();
        if (!life) continue;
        life->gameObject().SetActive(static_cast<int>(k) < maxLife);
        lifeSprite[1].ApplyTo(*life);
    }
    if (Engine::Slider* bar = progressSlider.Get()) {
        bar->SetMaxValue(songTime);
        bar->SetValue(0.f);
    }
    for (const auto& star : stars) ApplyLook(star, starSprite[0]);
}

void PlayUIController::UpdateProgress() {
    Engine::Slider* bar = progressSlider.Get();
    if (!bar || !gameController || !gameController->fallingNote) return;
    bar->SetValue(std::fabs(gameController->fallingNote->transform().position().y));
    const float v = bar->value();
    const float m = bar->maxValue();
    const int band = StarBand(v, m);
    if (band == 0) return;
    const auto mark = static_cast<size_t>(band - 1);
    ApplyLook(stars[mark], starSprite[1]);
    if (currentStar <= band - 1) {
        ShowPartical(starsPartical[mark].Get());
        EventDispatcherExtension::PostEvent(*this, EventID::OnStar, EventParam(band));
    }
    currentStar = band;
}

void PlayUIController::OnPlayerShoot(int type) {
    ChangeScoreText(type);
    if (flashBg) flashBg->SetTrigger("Shoot");
}

void PlayUIController::ChangeScoreText(int type) {
    switch (type) {
        case 0:
            currentScore += perfectPoint;
            ShowPartical(perfectPartical.Get());
            ShowPartical(perfectScore.Get());
            break;
        case 1:
            currentScore += greatPoint;
            ShowPartical(greatPartical.Get());
            ShowPartical(greatScore.Get());
            break;
        case 2:
            currentScore += goodPoint;
            ShowPartical(goodPartical.Get());
            ShowPartical(goodScore.Get());
            break;
        default:
            break;
    }
    if (currentScoreText) currentScoreText->text = FormatScoreText(currentScore);
    ShowCombo(currentCombo + 1);
}

void PlayUIController::ShowPartical(Engine::SceneObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    obj->SetActive(true);
}

void PlayUIController::ShowCombo(int combo) {
    const std::string shown = std::to_string(combo);
    if (comboText) comboText->text = shown;
    if (Engine::Text* ghost = behindcurrentComboText.Get()) {
        ghost->text = shown;
        // Earlier changes' animations keep running; each change starts its own.
        Engine::UiTweens::Fade(*ghost, 0.f, 0.5f).OnComplete([ref = Engine::Ref<Engine::Text>(*ghost)] {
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
    currentCombo = combo;
}

void PlayUIController::OnPlayerMiss(int currentLife) {
    for (size_t k = 0; k < lifes.size(); ++k)
        ApplyLook(lifes[k], lifeSprite[static_cast<int>(k) < currentLife ? 1 : 0]);
    ShowPartical(missPartical.Get());
    ShowCombo(0);
}

void PlayUIController::OnPlayerNearDeath() {
    if (uiController) uiController->ShowContinue();
}

void PlayUIController::OnPlayerContinue() {
    SetActive(handButton, true);
    if (!lifes.empty()) ApplyLook(lifes[0], lifeSprite[1]);
}

void PlayUIController::OnPlayerLose() {
    SetActive(playPanel, false);
    if (uiController) {
        SetActive(uiController->continuePanel, false);
        uiController->LoadLose(currentScore, currentCoin);
    }
}

void PlayUIController::OnPlayerRealWin() {
    SetActive(playPanel, false);
    if (uiController) uiController->LoadWin(currentScore, currentCoin);
}

void PlayUIController::OnPlayerHitCoin(bool hit) {
    currentCoin += hit ? 3 : 1;
}
