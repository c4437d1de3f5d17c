#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/advertisment_synthetic.h"
#include "data/song_info.h"
#include "foundation/event_param.h"
#include "foundation/singleton_bind_alive.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

class AudioManager;
class GameController;
class GameManager;
class OutcomeSummary;
class ShopControll;
class Song;
class SongController;

// The persistent UI controller: created once per run, it owns the panels that outlive the play
// scene (continue, pause, win, lose and the loading cover) and carries a round to its
// end and out of it. The menu side of the controller (tabs, settings, shop) joins it here.
//
// Rewarded-video completions handed out by this class only queue their work on CorvoMainThread,
// since a network may call them on another thread.
class UIController : public GameCommon::SingletonBindAlive<UIController> {
public:
    using Action = std::function<void()>;

    // Continue offer.
    Engine::Ref<Engine::SceneObject> noThanksBtn;
    // Fill 1 = full, 0 = empty.
    Engine::Ref<Engine::Image> countDownImage;
    Engine::Ref<Engine::Text> countDownText;
    Engine::RoutineHandle waitRevive;

    // Outcome panels.
    Engine::Ref<Engine::Text> loseCoinText, loseScoreText;
    Engine::Ref<Engine::Text> winCoinText, winScoreText;
    // The two suggested songs of each panel: full song entries, as in the menu's lists.
    Engine::Ref<Song> loseSong1, loseSong2, winSong1, winSong2;
    Engine::Ref<Engine::SceneObject> loseTrippleBtn, winTrippleBtn;
    // Coins paid for the last round; tripling adds twice this.
    int currentCoin = 0;

    Engine::Ref<Engine::SceneObject> continuePanel, pausePanel, winPanel, losePanel;
    // The round's story on each outcome panel, and the lose panel's line under its title, which
    // speaks of the coins only when there are some.
    Engine::Ref<OutcomeSummary> winSummary, loseSummary;
    Engine::Ref<Engine::Text> loseSubtitleText;

    // Scene loading.
    Engine::Ref<Engine::SceneObject> loadingPanel;
    // The loading cover's bar, drawn as a horizontal fill.
    Engine::Ref<Engine::Image> loadingSlider;

    // Menu side, set by the menu's layout when it exists; every use checks.
    Engine::Ref<Engine::SceneObject> menuPanel, listMusicPanel, shopPanel, settingPanel;
    // The three song lists (and the all-songs list's controller), the shop, and the panels the
    // song entries and the shop raise.
    Engine::Ref<SongController> allSongController;
    Engine::Ref<Engine::SceneObject> allSong, hotSong, favouritesSong;
    Engine::Ref<ShopControll> shopControll;
    Engine::Ref<Engine::SceneObject> notEnoughtPanel, newItemPanel;
    Engine::Ref<Engine::Text> menuCoinText;
    // The aiming-sensitivity panel (the settings' own) and the latency calibration panel.
    Engine::Ref<Engine::SceneObject> sensitivePanel, musicAdjustmentPanel;

    Engine::Ref<GameManager> gameManager;
    Engine::Ref<AudioManager> audioManager;
    // The current play scene's chart player; it hands itself over when it starts.
    Engine::Ref<GameController> gameController;
    GameCommon::GameAdvertisment::TypeAds typeAds = GameCommon::GameAdvertisment::TypeAds::Null;
    int countTypeAds = 0;
    // Round transitions since the run started, for the rating prompt; 100 once it was offered.
    int countRate = 0;
    // The song catalog's own list.
    std::vector<SongInfo>* songInfos = nullptr;

    // Listens to OnCoinChanged on the current scene's bus; the menu and the play scene call it
    // each time they open.
    void Register();

    // Continue offer, on OnPlayerNearDeath.
    void ShowContinue();
    void Revive();
    void NoThanks();

    void LoadLose(int score, int coin);
    void LoadWin(int score, int coin);
    void TrippleCoin();

    void RePlay();
    // Plays the round just played again from its replay (nothing is paid or stored meanwhile).
    void WatchReplay();
    void LoadMenu();
    void Resume();
    void PlaySong();

    // Asks for a rewarded video, alternately of the first and the second network; the
    // not-available notice shows when none is ready.
    void WatchAds(Action action);
    // Every replay, return to the menu and start of a suggested song passes here. typePress:
    // 0 home, 1 replay, 2 a suggested song.
    void ShowInterstitial(Action action, int typePress);

    void ShowPanel(Engine::SceneObject* panel);
    void HidePanel(Engine::SceneObject* panel);
    // The notice "REWARD VIDEO" / "IS NOT AVAILABLE".
    void NoConection();
    // The lose panel's line under its title for a round that paid this many coins.
    static std::string LoseSubtitle(int coin);
    // The rating prompt: the rate dialog. The first arrival in the menu after four round
    // transitions offers it, once a run.
    void PressRate();
    // The notice "No conection" (the more-apps list could not be fetched).
    void GetAppNoConection();

    // Settings entries shared by the menu and the play HUD: click sound, then the panel shows.
    void PressSensitive();
    // Calibration (the panel's MusicAdjustment component): the panel shows and the music stops;
    // closing it restarts the current song's preview. A second press while it is open, or a second
    // close, does nothing.
    void PressMusicAdjustment();
    void CloseMusicAdjustment();

protected:
    void OnAwake() override;
    void Start() override;

private:
    void GameOver();
    void ReviveReward();
    Engine::Routine WaitRevive();
    Engine::Routine ShowNoThanks();
    void LoadOutcome(bool won, int score, int coin);
    void CheckSuggestSong(Song* song1, Song* song2);
    // Any thread: queues the tripling for the main thread.
    static void TakeTrippleCoin(const Engine::Ref<UIController>& self, const std::string& rewardId);
    void OnCoinChange(Observer::EventParam);
    void ClickSound();

    Engine::Routine LoadGameScene();
    Engine::Routine LoadMenuScene();
    // Shows the load's progress until the new scene is in, then keeps the cover up for 1 s.
    Engine::Routine CoverLoad(int buildIndex);
    bool StartSceneLoad(Engine::Routine routine);

    // The triple-coins offer of the current outcome panel is still open.
    bool trippleOpen = false;
    // The wallet's reward id of the current outcome's tripling.
    std::string trippleReward;
    // The continue offer is up and neither answered nor timed out: a second tap on revive or no
    // thanks, or both in one frame, must not act twice.
    bool continueOpen = false;
    // When triple coins last asked for a video (real time): a double tap asks once.
    double trippleAskedAt = -1.0;
    Engine::RoutineHandle sceneLoad;
};
