/*
 * Runs one entry of the song list: it shows the song's data, previews its music, sells or unlocks
 * it and starts a round with it. Initiate fills the entry from songInfo, and from then on OnEnable
 * brings it up to date whenever it is shown again. Entries share the current song id in Prefs and
 * the OnPlayMusic event, through which a preview started in one entry resets the buttons of the
 * listening others. Play, a purchase with coins and a video reward all lead to StartSong, which
 * checks chart and music before it stores the song as current and hands over to the UIController.
 */
#include "menus/song.h"

#include <algorithm>
#include <string>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/purchases.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "menus/frame_show.h"
#include "menus/menu_screen.h"
#include "platform/core/random.h"
#include "platform/render/animator.h"
#include "platform/storage/prefs.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"
#include "services/tracking_event.h"

using GameCommon::PyraTracking::TrackingEvent;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void SetActive(const Engine::Ref<Engine::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

// Look 0 is an unlit star, look 1 a lit one. A count of 2 gives lit, lit, unlit; a count of zero
// or less lights none and one above 3 lights all three. Empty image slots are skipped.
void ApplyStars(const std::array<Engine::Ref<Engine::Image>, 3>& row, const std::array<ImageLook, 2>& looks,
                int count) {
    for (int i = 0; i < 3; ++i)
        if (Engine::Image* image = row[static_cast<size_t>(i)].Get())
            looks[i < count ? 1 : 0].ApplyTo(*image);
}

}  // namespace

void Song::Awake() {
    au = AudioManager::Instance();
    gameManager = GameManager::Instance();
}

void Song::Start() {
    // Register and RemoveListener skip callbacks that are not built yet, so a call to them before
    // this point has no effect. The callbacks therefore have to exist before Register runs below.
    _OnPlayMusic = Observer::Callback(this, &Song::OnPlayMusicEvent);
    _OnCoinChanged = Observer::Callback(this, &Song::OnCoinChangedEvent);
    ui = UIController::Instance();
    Register();
}

void Song::OnEnable() {
    if (songInfo && songInfo->isFavourite) Register();
    // Stars, ownership, favourite state, preview and coins can change while the entry is hidden.
    // Before Initiate has run there is nothing to bring up to date.
    if (isInitialization && songInfo) {
        ChangeStar(songInfo->normalStar, songInfo->hardStar, songInfo->endlessStar);
        CheckPlayButton();
        CheckLoveButton();
        CheckPreviewButtons();
        CheckPrice();
    }
    for (const auto& animator : flash) StartCoroutine(RandomTime(animator));
}

void Song::Register() {
    if (_OnPlayMusic) EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayMusic, _OnPlayMusic);
    if (_OnCoinChanged)
        EventDispatcherExtension::RegisterListener(*this, EventID::OnCoinChanged, _OnCoinChanged);
}

void Song::RemoveListener() {
    if (_OnPlayMusic) EventDispatcherExtension::RemoveListener(*this, EventID::OnPlayMusic, _OnPlayMusic);
    if (_OnCoinChanged)
        EventDispatcherExtension::RemoveListener(*this, EventID::OnCoinChanged, _OnCoinChanged);
}

// Level 1 maps to 0 and level 10 to 1, with levels outside that range clamped. Each half of the
// scale blends two colours: level 4 gives t = 3/9, about 0.33, so it lies two thirds of the way
// from calm to mid, while level 10 is fully hot.
Engine::Color Song::LevelColor(int level) {
    // Teal for the gentle levels through gold to a hot red for the hardest.
    const float t = std::clamp((static_cast<float>(level) - 1.f) / 9.f, 0.f, 1.f);
    const Engine::Color calm{0.12f, 0.78f, 0.62f, 0.92f}, mid{0.98f, 0.74f, 0.18f, 0.92f}, hot{0.93f, 0.2f, 0.3f, 0.92f};
    return t < 0.5f ? Engine::Color::Lerp(calm, mid, t * 2.f) : Engine::Color::Lerp(mid, hot, (t - 0.5f) * 2.f);
}

// Needs songInfo to be set beforehand and does nothing without it. It can run on an inactive
// entry, since what depends on being active is left to OnEnable.
void Song::Initiate() {
    if (!songInfo) return;
    if (nameText) nameText->text = songInfo->songName;
    if (authorText) authorText->text = songInfo->author;
    if (coinsText) coinsText->text = std::to_string(songInfo->coinsOpen);
    if (levelText) levelText->text = songInfo->level > 0 ? "LV " + std::to_string(songInfo->level) : "";
    if (levelChip) {
        // A level of zero or less counts as unrated: the chip is hidden and the label above is
        // left empty.
        levelChip->gameObject().SetActive(songInfo->level > 0);
        levelChip->color = LevelColor(songInfo->level);
    }
    if (songImage) songImage->sprite = Engine::Sprite::Load(songInfo->songImage);
    ChangeStar(songInfo->normalStar, songInfo->hardStar, songInfo->endlessStar);
    NameControls();
    CheckPlayButton();
    CheckLoveButton();
    CheckPreviewButtons();
    CheckPrice();
    isInitialization = true;
    for (const auto& animator : flash)
        if (isActiveAndEnabled()) StartCoroutine(RandomTime(animator));
}

void Song::NameControls() {
    // Scripts find an entry by its song: "song3", "playSong3", "buySong3", ...
    const std::string id = std::to_string(songInfo->id);
    Engine::NameControl(gameObject(), "song" + id);
    const auto name = [&id](const Engine::Ref<Engine::SceneObject>& obj, const char* prefix) {
        if (obj) Engine::NameControl(*obj, prefix + id);
    };
    name(playButton, "playSong");
    name(buyByCoin, "buySong");
    name(buyByWatchAds, "videoSong");
    name(loveBtn, "loveSong");
    name(unloveButton, "unloveSong");
    name(playMusicButton, "previewSong");
    name(pauseMusicButton, "stopPreviewSong");
}

void Song::ChangeStar(int normalStarCount, int hardStarCount, int endlessStarCount) {
    ApplyStars(normalStar, normalStarSprite, normalStarCount);
    ApplyStars(hardStar, hardStarSprite, hardStarCount);
    ApplyStars(endLessStar, endlessStarSprite, endlessStarCount);
}

void Song::CheckPlayButton() {
    // An entry without a song counts as not owned, so it shows the lock and the buy buttons.
    const bool owned = songInfo && songInfo->isBought;
    SetActive(playButton, owned);
    SetActive(buyByCoin, !owned);
    SetActive(buyByWatchAds, !owned);
    SetActive(stars, owned);
    SetActive(love, owned);
    SetActive(lockBadge, !owned);
}

void Song::CheckLoveButton() {
    const bool favourite = songInfo && songInfo->isFavourite;
    SetActive(loveBtn, !favourite);
    SetActive(unloveButton, favourite);
}

void Song::CheckPreviewButtons() {
    if (!songInfo) return;
    // The saved song id decides first: an entry whose song is not the current one offers its
    // preview, whatever isPlayingMusicBackground says.
    if (songInfo->id != Engine::Prefs::GetInt(SaveKeys::currentSong)) {
        SetActive(playMusicButton, true);
        SetActive(pauseMusicButton, false);
        SetActive(uiParticle, false);
    } else if (isPlayingMusicBackground) {
        SetActive(playMusicButton, false);
        SetActive(pauseMusicButton, true);
        SetActive(uiParticle, true);
    }
    // The current song, stopped from this very entry, keeps the buttons it has.
}

void Song::CheckPrice() {
    if (!songInfo) return;
    // Compares the wallet with the price again on each call. OnCoinChanged leads here too, so the
    // price button changes its look as coins come and go.
    affordable = Wallet::CanAfford(songInfo->coinsOpen);
    const PriceLook& look = affordable ? affordableLook : unaffordableLook;
    if (Engine::Image* face = buyByCoinFace.Get()) {
        face->color = look.top;
        face->bottomColor = look.bottom;
    }
    if (coinsText) coinsText->color = look.label;
}

Engine::Routine Song::RandomTime(Engine::Ref<Engine::Animator> animator) {
    // A random delay of up to one second keeps the animators from flashing in step. The reference
    // is tested after the wait because the animator may have been destroyed meanwhile.
    co_await Engine::WaitForSeconds{Engine::Random::Range(0.f, 1.f)};
    if (animator) animator->SetBool("Play", true);
}

// ---- Preview

void Song::PlayMusic() {
    ClickSound();
    if (!songInfo) return;
    const int id = songInfo->id;
    // Drops a start still pending from an earlier press, so that two quick presses lead to one
    // PlayDemo call.
    StopCoroutine(previewStart);
    previewStart = StartCoroutine(PlayMusicEnumerator(id));
    Engine::Prefs::SetInt(SaveKeys::currentSong, id);
    SetActive(playMusicButton, false);
    SetActive(pauseMusicButton, true);
    SetActive(uiParticle, true);
    // Posted after this entry has set its own buttons. The event reaches this entry too, where
    // OnPlayMusic ignores it by its id.
    EventDispatcherExtension::PostEvent(*this, EventID::OnPlayMusic, Observer::EventParam(id));
}

// Stops the running music at once and starts the demo a frame later. That gap is what PauseMusic
// and OnPlayMusic use to cancel a start, and the playing flag is set only once the gap has passed.
Engine::Routine Song::PlayMusicEnumerator(int id) {
    if (au) au->Stop();
    co_await Engine::NextFrame{};
    if (au) au->PlayDemo(id);
    isPlayingMusicBackground = true;
}

void Song::PauseMusic() {
    ClickSound();
    // A preview asked for in this same frame must not start a frame later.
    StopCoroutine(previewStart);
    if (au) au->Stop();
    isPlayingMusicBackground = false;
    SetActive(playMusicButton, true);
    SetActive(pauseMusicButton, false);
    SetActive(uiParticle, false);
}

void Song::OnPlayMusicEvent(Observer::EventParam param) {
    OnPlayMusic(param.AsInt());
}

void Song::OnPlayMusic(int songId) {
    // Without the id test an entry would answer its own event by undoing the buttons PlayMusic has
    // just set.
    if (!songInfo || songId == songInfo->id) return;
    // Another song's preview won: this entry's own pending start is void.
    StopCoroutine(previewStart);
    // Set although the music belongs to another entry; CheckPreviewButtons compares the song id
    // before it reads this flag.
    isPlayingMusicBackground = true;
    SetActive(playMusicButton, true);
    SetActive(pauseMusicButton, false);
    SetActive(uiParticle, false);
}

void Song::OnCoinChangedEvent(Observer::EventParam) {
    CheckPrice();
}

// ---- Starting and unlocking

void Song::Play(bool btnClick) {
    if (!songInfo) return;
    StartSong(songInfo->id, btnClick);
}

void Song::StartSong(int id, bool btnClick) {
    if (btnClick) ClickSound();
    UIController* controller = Ui();
    // Uses the entry's own record when the id matches and looks the song up otherwise. The second
    // case arises when the entry has been given another song while a video was running.
    SongInfo* song = songInfo && songInfo->id == id ? songInfo : SongData::Instance().Find(id);
    // The chart is read at the song's first round; a broken one is logged there (file, record,
    // field) and the song stays on the list, refused like one whose music does not play.
    if (song && !song->LoadChart()) {
        GameCommon::UI::FrameShow::ShowNotice(AudioManager::unplayableTitle, AudioManager::unplayableChartText, nullptr);
        return;
    }
    if (song && !AudioManager::CanPlaySong(*song)) {
        GameCommon::UI::FrameShow::ShowNotice(AudioManager::unplayableTitle, AudioManager::unplayableText, nullptr);
        return;
    }
    // Written only after both checks, so a refused song does not replace the current one, and
    // before the round or the interstitial starts.
    Engine::Prefs::SetInt(SaveKeys::currentSong, id);
    if (!controller) return;
    // Without a game manager the state counts as None, and the song starts directly.
    const GameState state = gameManager ? gameManager->gameState : GameState::None;
    if (state != GameState::Win && state != GameState::Lose) {
        controller->PlaySong();
        return;
    }
    // A suggestion on an outcome panel leaves the round through the round-transition hook.
    Engine::Ref<UIController> target(*controller);
    controller->ShowInterstitial(
        [target] {
            if (UIController* u = target.Get()) u->PlaySong();
        },
        2);
}

void Song::BuyByWatchVideo() {
    ClickSound();
    if (!songInfo) return;
    if (UIController* controller = Ui()) {
        Engine::Ref<Song> self(*this);
        // The song is fixed at the press, because the entry may show a different one when the
        // video ends. It is held as a plain pointer, so the record has to stay in place until the
        // reward job has run. The reward id is likewise made once per press.
        SongInfo* song = songInfo;
        controller->WatchAds(
            [self, song, reward = Wallet::NewRewardId("song video")] { TakeSongByAds(self, song, reward); });
    }
    TrackingEvent::LogEventVideoRewardPosition("BuySong");
}

void Song::TakeSongByAds(Engine::Ref<Song> entry, SongInfo* song, std::string rewardId) {
    CorvoMainThread::AddJob([entry, song, rewardId] {
        // A network reporting the same video twice unlocks (and starts) the song once.
        if (Purchases::GrantReward(ShopItem::Song, song->id, rewardId) == Purchases::Result::AlreadyGranted)
            return;
        // The reward is granted before this test, so it stands even if the entry is gone; only the
        // redraw and the start of the song are dropped.
        Song* self = entry.Get();
        if (!self) return;
        // The buttons are redrawn only if the entry still shows the rewarded song. The round
        // starts with that song in either case.
        if (self->songInfo == song) self->CheckPlayButton();
        self->StartSong(song->id, false);
    });
}

void Song::BuyByCoins() {
    ClickSound();
    if (!songInfo) return;
    const Purchases::Result result = Purchases::BuyWithCoins(ShopItem::Song, songInfo->id);
    if (result == Purchases::Result::NotEnoughCoins) {
        ShowNotEnoughCoins();
        return;
    }
    // A song that turns out to be owned already is played just like one bought now. The call to
    // Play passes false because the click has already sounded.
    if (result != Purchases::Result::Obtained && result != Purchases::Result::AlreadyOwned) return;
    CheckPlayButton();
    Play(false);
}

// The panel belongs to the menu screen. With a UIController it opens through ShowPanel; without
// one it is simply switched on, provided there is a menu that has it.
void Song::ShowNotEnoughCoins() {
    MenuScreen* menu = MenuScreen::Instance();
    Engine::SceneObject* panel = menu ? menu->notEnoughtPanel.Get() : nullptr;
    if (UIController* controller = Ui())
        controller->ShowPanel(panel);
    else if (panel)
        panel->SetActive(true);
}

void Song::Love() {
    ClickSound();
    if (!songInfo) return;
    // The flag in the record and the stored value change together: CheckLoveButton reads the flag,
    // while the stored 1 keeps the choice in Prefs. UnLove does the reverse and stores 0.
    songInfo->isFavourite = true;
    SetActive(loveBtn, false);
    SetActive(unloveButton, true);
    Engine::Prefs::SetInt(songInfo->StoreKey(SaveKeys::loveSong), 1);
}

void Song::UnLove() {
    ClickSound();
    // An entry with isInFavourite set cannot remove its song from the favourites; the press only
    // clicks.
    if (isInFavourite || !songInfo) return;
    songInfo->isFavourite = false;
    SetActive(loveBtn, true);
    SetActive(unloveButton, false);
    Engine::Prefs::SetInt(songInfo->StoreKey(SaveKeys::loveSong), 0);
}

void Song::ClickSound() {
    if (au) au->SoundPlayOneShot(AudioManager::kClick);
}

// Asks for the instance again when the reference is empty, so an entry whose Start found no
// controller, or whose controller has since been destroyed, can pick up a later one. The result
// can still be null, and callers test for that.
UIController* Song::Ui() {
    if (!ui) ui = UIController::Instance();
    return ui.Get();
}
