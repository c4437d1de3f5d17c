#include "play_screen/ui_controller.h"

#include <algorithm>
#include <string>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/replay_file.h"
#include "data/save_keys.h"
#include "data/scene_index.h"
#include "data/song_data.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "gameplay/replay_tape.h"
#include "menus/frame_show.h"
#include "menus/song.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/outcome_summary.h"
#include "play_screen/song_suggestion.h"
#include "services/tracking_event.h"

using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::TypeAds;
using GameCommon::GameAdvertisment::TypeAdsName;
using GameCommon::PyraTracking::TrackingEvent;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

constexpr double kContinueSeconds = 5.0;
constexpr double kNoThanksDelay = 2.0;
constexpr double kLoadCoverSeconds = 1.0;
// A second tap on triple coins within this much real time is the same tap.
constexpr double kDoubleTapSeconds = 0.6;

void SetActive(const Engine::Ref<Engine::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

void SetText(const Engine::Ref<Engine::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

std::string CurrentSongText() {
    return std::to_string(Engine::Prefs::GetInt(SaveKeys::currentSong));
}

}  // namespace

void UIController::OnAwake() {
    SingletonBindAlive<UIController>::OnAwake();
    audioManager = AudioManager::Instance();
    gameManager = GameManager::Instance();
    try {
        songInfos = &SongData::Instance().songInfos;
    } catch (const std::exception&) {
        // The catalog logged what is broken; the panels then suggest nothing.
        songInfos = nullptr;
    }
}

void UIController::Start() {
    if (menuCoinText) menuCoinText->text = std::to_string(Wallet::Balance());
    countRate = 0;
}

void UIController::Register() {
    EventDispatcherExtension::RegisterListener(*this, EventID::OnCoinChanged,
                                               Observer::Callback(this, &UIController::OnCoinChange));
    // The suggested songs outlive the scene's bus like this controller; an entry that has not
    // started yet registers itself when it does.
    for (const auto& entry : {loseSong1, loseSong2, winSong1, winSong2})
        if (entry) entry->Register();
}

void UIController::OnCoinChange(Observer::EventParam) {
    if (menuCoinText) menuCoinText->text = std::to_string(Wallet::Balance());
}

void UIController::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(0);
}

// ---- Continue offer

void UIController::ShowContinue() {
    continueOpen = true;
    SetActive(continuePanel, true);
    StopCoroutine(waitRevive);
    waitRevive = StartCoroutine(WaitRevive());
    StartCoroutine(ShowNoThanks());
}

Engine::Routine UIController::WaitRevive() {
    const double start = Engine::Time::time();
    for (;;) {
        const double left = start + kContinueSeconds - Engine::Time::time();
        if (left < 0.0) break;
        if (countDownImage) countDownImage->fillAmount = static_cast<float>(left / kContinueSeconds);
        SetText(countDownText, std::to_string(static_cast<int>(left)));
        co_await Engine::NextFrame{};
    }
    GameOver();
}

Engine::Routine UIController::ShowNoThanks() {
    co_await Engine::WaitForSeconds{kNoThanksDelay};
    SetActive(noThanksBtn, true);
}

void UIController::Revive() {
    if (!continueOpen) return;
    continueOpen = false;
    ClickSound();
    StopCoroutine(waitRevive);
    ReviveReward();
    TrackingEvent::LogEventVideoRewardPosition("Revive");
}

void UIController::ReviveReward() {
    Engine::Ref<UIController> self(*this);
    CorvoMainThread::AddJob([self] {
        UIController* ui = self.Get();
        if (!ui) return;
        EventDispatcherExtension::PostEvent(*ui, EventID::OnPlayerContinue);
        SetActive(ui->continuePanel, false);
        SetActive(ui->noThanksBtn, false);
        if (ui->countDownImage) ui->countDownImage->fillAmount = 1.f;
    });
}

void UIController::NoThanks() {
    if (!continueOpen) return;
    ClickSound();
    StopCoroutine(waitRevive);
    GameOver();
}

void UIController::GameOver() {
    continueOpen = false;
    // Listeners run while the state is still the round's: the chart player stores the best score
    // and the HUD opens the lose panel.
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerLose);
    if (gameManager) gameManager->SetStateLose();
}

// ---- Outcome panels

void UIController::LoadLose(int score, int coin) {
    LoadOutcome(false, score, coin);
}
void UIController::LoadWin(int score, int coin) {
    LoadOutcome(true, score, coin);
}

void UIController::LoadOutcome(bool won, int score, int coin) {
    if (audioManager) audioManager->SoundPlayOneShot(won ? 1 : 2);
    // A replay's round was paid when it was played.
    const bool replay = ReplayState::Playing();
    SetActive(won ? winTrippleBtn : loseTrippleBtn, !replay);
    trippleOpen = !replay;
    trippleAskedAt = -1.0;
    if (won)
        CheckSuggestSong(winSong1.Get(), winSong2.Get());
    else
        CheckSuggestSong(loseSong1.Get(), loseSong2.Get());
    SetText(won ? winCoinText : loseCoinText, std::to_string(coin));
    SetText(won ? winScoreText : loseScoreText, std::to_string(score));
    if (!won) SetText(loseSubtitleText, LoseSubtitle(coin));
    OutcomeSummary* summary = (won ? winSummary : loseSummary).Get();
    if (summary && gameController) summary->Show(gameController->Round());
    SetActive(won ? winPanel : losePanel, true);
    currentCoin = coin;
    trippleReward = Wallet::NewRewardId("tripple coin");
    if (!replay) Wallet::Credit(coin, won ? "round won" : "round lost");
    if (won)
        TrackingEvent::LogEventCompleteSong(CurrentSongText());
    else
        TrackingEvent::LogEventLossSong(CurrentSongText());
}

std::string UIController::LoseSubtitle(int coin) {
    if (coin <= 0) return "So close. One more try?";
    return "So close. Your " + std::to_string(coin) + (coin == 1 ? " coin is" : " coins are") + " still yours";
}

void UIController::CheckSuggestSong(Song* song1, Song* song2) {
    if (!songInfos || !song1 || !song2) return;
    const SongSuggestion chosen = SongSuggestion::Choose(*songInfos, {song1->songInfo, song2->songInfo});
    song1->songInfo = chosen.first;
    song2->songInfo = chosen.second;
    song1->Initiate();
    song2->Initiate();
}

void UIController::TrippleCoin() {
    if (!trippleOpen) return;
    const double now = Engine::Time::unscaledTime();
    if (trippleAskedAt >= 0.0 && now - trippleAskedAt < kDoubleTapSeconds) return;
    trippleAskedAt = now;
    ClickSound();
    // The completion may come on a network's thread: it carries its own handle to this controller
    // and touches nothing but the job queue there.
    WatchAds(
        [self = Engine::Ref<UIController>(*this), reward = trippleReward] { TakeTrippleCoin(self, reward); });
    TrackingEvent::LogEventVideoRewardPosition("TrippleCoin");
}

void UIController::TakeTrippleCoin(const Engine::Ref<UIController>& self, const std::string& rewardId) {
    CorvoMainThread::AddJob([self, rewardId] {
        UIController* ui = self.Get();
        if (!ui) return;
        // One tripling per outcome, even if a network reports the same video twice or a second
        // offer's video ends after the first one paid.
        if (!ui->trippleOpen || rewardId != ui->trippleReward) return;
        ui->trippleOpen = false;
        SetActive(ui->loseTrippleBtn, false);
        SetActive(ui->winTrippleBtn, false);
        Wallet::CreditReward(rewardId, 2 * ui->currentCoin, "tripple coin video");
    });
}

// ---- Leaving the round

void UIController::RePlay() {
    // A second tap while the first one's load runs is no second transition.
    if (sceneLoad.IsRunning()) return;
    ClickSound();
    ShowInterstitial([this] { PlaySong(); }, 1);
}

void UIController::WatchReplay() {
    if (sceneLoad.IsRunning()) return;
    std::shared_ptr<const Replay> replay = ReplayStore::Last();
    if (!replay) return;
    ClickSound();
    ReplayPlayback::Arm(std::move(replay));
    PlaySong();
}

void UIController::LoadMenu() {
    if (sceneLoad.IsRunning()) return;
    ClickSound();
    // Home from the pause panel leaves a running round: it keeps what quitting keeps.
    if (gameController) gameController->QuitRound();
    ShowInterstitial([this] { StartSceneLoad(LoadMenuScene()); }, 0);
}

void UIController::PlaySong() {
    if (audioManager) audioManager->Stop();
    StartSceneLoad(LoadGameScene());
}

void UIController::Resume() {
    // Only the open pause panel resumes: a second tap must not also release a wait for the hand.
    if (!pausePanel || !pausePanel->activeSelf()) return;
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerResume);
    HidePanel(pausePanel.Get());
}

bool UIController::StartSceneLoad(Engine::Routine routine) {
    // A second press while a load runs would queue a second scene switch behind the cover.
    if (sceneLoad.IsRunning()) return false;
    sceneLoad = StartCoroutine(std::move(routine));
    return true;
}

Engine::Routine UIController::CoverLoad(int buildIndex) {
    auto load = Engine::SceneManager::LoadSceneAsync(buildIndex);
    SetActive(loadingPanel, true);
    // The continue offer belongs to the round being left: its countdown must not end a round
    // that no longer exists, nor its panel stay over the next scene.
    StopCoroutine(waitRevive);
    SetActive(continuePanel, false);
    while (load && !load->isDone) {
        if (loadingSlider) loadingSlider->fillAmount = std::clamp(load->progress, 0.f, 1.f) / 0.9f;
        co_await Engine::NextFrame{};
    }
    if (loadingSlider) loadingSlider->fillAmount = 1.f;
    co_await Engine::WaitForSeconds{kLoadCoverSeconds};
}

Engine::Routine UIController::LoadGameScene() {
    SetActive(listMusicPanel, false);
    SetActive(menuPanel, false);
    SetActive(losePanel, false);
    SetActive(winPanel, false);
    co_await CoverLoad(static_cast<int>(SceneIndex::Play));
    TrackingEvent::LogEventPlaySong(CurrentSongText());
    SetActive(loadingPanel, false);
}

Engine::Routine UIController::LoadMenuScene() {
    SetActive(pausePanel, false);
    SetActive(losePanel, false);
    SetActive(winPanel, false);
    co_await CoverLoad(static_cast<int>(SceneIndex::Menu));
    SetActive(listMusicPanel, true);
    SetActive(loadingPanel, false);
    SetActive(menuPanel, true);
    if (countRate >= 4 && countRate <= 99) {
        countRate = 100;
        PressRate();
    }
}

// ---- Rewarded videos and transitions

void UIController::WatchAds(Action action) {
    const int a = countTypeAds;
    countTypeAds = a + 1;
    typeAds = (a % 2 != 0) ? TypeAds::CorvoAds : TypeAds::Brisa;
    Engine::Ref<UIController> self(*this);
    AdvertismentSynthetic::ShowVideoReward(typeAds, std::move(action), [self] {
        if (UIController* ui = self.Get()) ui->NoConection();
    });
    TrackingEvent::LogEventVideoReward(TypeAdsName(typeAds));
}

void UIController::ShowInterstitial(Action action, int /*typePress*/) {
    // A press refused because a load already runs is no transition.
    if (sceneLoad.IsRunning()) return;
    if (gameManager && gameManager->isBuildTest) {
        if (action) action();
        return;
    }
    if (action) action();
    countRate = countRate + 1;
}

// ---- Panels and notices

void UIController::PressMusicAdjustment() {
    if (!musicAdjustmentPanel || musicAdjustmentPanel->activeSelf()) return;
    ClickSound();
    musicAdjustmentPanel->SetActive(true);
    if (audioManager) audioManager->Stop();
}

void UIController::CloseMusicAdjustment() {
    if (!musicAdjustmentPanel || !musicAdjustmentPanel->activeSelf()) return;
    ClickSound();
    musicAdjustmentPanel->SetActive(false);
    if (audioManager) audioManager->PlayDemo(Engine::Prefs::GetInt(SaveKeys::currentSong));
}

void UIController::ShowPanel(Engine::SceneObject* panel) {
    ClickSound();
    if (panel) panel->SetActive(true);
}

void UIController::HidePanel(Engine::SceneObject* panel) {
    ClickSound();
    if (panel) panel->SetActive(false);
}

// Every notice is a dialog of its own: two requests in a row show two notices.
void UIController::NoConection() {
    GameCommon::UI::FrameShow::ShowNotice("REWARD VIDEO", "IS NOT AVAILABLE", nullptr);
}

void UIController::GetAppNoConection() {
    GameCommon::UI::FrameShow::ShowNotice("No conection", "", nullptr);
}

void UIController::PressRate() {
    ClickSound();
    GameCommon::UI::FrameShow::ShowRatePopup(nullptr, nullptr);
}

// ---- Settings entries

void UIController::PressSensitive() {
    ClickSound();
    SetActive(sensitivePanel, true);
}

