#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ads/corvo_main_thread.h"
#include "app/game_boot.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "menus/menu_screen.h"
#include "menus/song.h"
#include "menus/song_controller.h"
#include "platform/audio/audio_engine.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/sdk/ad_sim.h"
#include "platform/sdk/brisa_sdk.h"
#include "platform/sdk/corvo_ads_sdk.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "support/world_fixture.h"
#include "platform/sdk/web_request.h"
#include "support/dialog_probe.h"

namespace {

// The whole game as it boots, played by a finger: every step below is a tap or a drag at a
// place on the screen, headless; the simulated ad networks show their videos.
class RoundEndFlowTest : public WorldTest {
protected:
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr double kVideo = 1.0;

    void SetUp() override {
        WorldTest::SetUp();
        Engine::Resources::UseDefaultRoots();
        Engine::Screen::SetSimulatedSize(1080, 1920);
        Engine::AudioEngine::Init(Engine::DeviceKind::Null);
        Engine::AdSimSettings ads = Engine::AdSimSettings::Desktop();
        ads.initSeconds = 0.1;
        ads.loadSeconds = 0.2;
        ads.videoSeconds = kVideo;
        ads.skipAfterSeconds = 0.3;
        Engine::AdSim::Configure(ads);
        AutoPlaySettings::Current() = AutoPlaySettings{};
        RegisterGameScenes();
        Engine::SceneManager::LoadScene(0);
    }
    void TearDown() override {
        AutoPlaySettings::Current() = AutoPlaySettings{};
        WorldTest::TearDown();
        Engine::Resources::UseDefaultRoots();
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1, kDt);
            Engine::CorvoAds::Advertisement::Worker().WaitIdle();
            Engine::Brisa::MobileAds::Worker().WaitIdle();
        }
    }
    static bool Shown(const Engine::SceneObject* o) { return o && o->activeInHierarchy(); }
    static bool WaitFor(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) && !done(); ++i) Step();
        return done();
    }
    // A finger's tap at the middle of the button, landing next frame.
    static void Tap(Engine::SceneObject* button) {
        ASSERT_TRUE(Shown(button)) << (button ? button->Path() : "null");
        Engine::UiSystem::RefreshLayout();
        Engine::TouchScript::Tap(Engine::RectTransform::Of(*button).GetScreenRect().center());
        Step(3);
    }
    static UIController& Ui() { return *UIController::Instance(); }
    static int Scene() { return Engine::SceneManager::GetActiveScene().buildIndex; }
    static PlayUIController* Hud() { return Engine::SceneManager::FindObjectOfType<PlayUIController>(); }
    static Engine::SceneObject* Video(const char* part) {
        Engine::SceneObject* o = Engine::SceneManager::PersistentScene().Find("adVideo");
        return o && part ? o->Find(part) : o;
    }
    // Watches the open video to its end and closes it.
    static void WatchVideo() {
        ASSERT_TRUE(WaitFor([] { return Shown(Video(nullptr)); }, 2.0)) << "a video opens";
        Step(static_cast<int>((kVideo + 0.2) / kDt));
        Tap(Video("adClose"));
        Step(3);
    }
    // Start and play from the mode panel.
    static void StartRound() {
        PlayUIController* hud = Hud();
        ASSERT_NE(hud, nullptr);
        ASSERT_TRUE(WaitFor([hud] { return Shown(hud->startBtn.Get()); }, 3.0));
        Tap(hud->startBtn.Get());
        Tap(hud->playBtn.Get());
    }
    // The finger slides the aim to the lane's right edge, so tiles on the left and middle pass.
    static void AimAway() {
        Engine::TouchScript::Drag({540.f, 500.f}, {1070.f, 500.f}, 12);
        Step(16);
    }
    Song* FirstOwnedEntry() {
        for (const auto& ref : MenuScreen::Instance()->allSongController->songs)
            if (Song* s = ref.Get())
                if (s->songInfo && s->songInfo->isBought && Shown(s->playButton.Get())) return s;
        return nullptr;
    }
};

TEST_F(RoundEndFlowTest, MenuSongLoseReviveLoseTripleSuggestedSongWinHomeAndTheRatingPrompt) {
    ASSERT_TRUE(WaitFor([] { return Scene() == 1 && MenuScreen::Instance(); }, 8.0));
    Step(30);
    int coins = Wallet::Balance();

    // Menu -> an owned song's play button -> the play scene. The bot's finger plays the first
    // endless pass, whose loop marker pays 3 coins; then it lets go and a finger aims away.
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Endless;
    Song* entry = FirstOwnedEntry();
    ASSERT_NE(entry, nullptr);
    Tap(entry->playButton.Get());
    ASSERT_TRUE(WaitFor([] { return Scene() == 2 && !Shown(Ui().loadingPanel.Get()); }, 5.0));
    EXPECT_EQ(Ui().countRate, 0) << "a song from the menu is no round transition";
    ASSERT_TRUE(WaitFor([] { return GameController::Instance() && GameController::Instance()->Round().Coins() > 0; },
                        300.0));
    Engine::SceneManager::FindObjectOfType<AutoPlayer>()->SetEnabled(false);
    AutoPlaySettings::Current().enabled = false;
    AimAway();

    // Every life lost -> continue -> revive -> the hand -> every life lost again -> no thanks.
    ASSERT_TRUE(WaitFor([] { return Shown(Ui().continuePanel.Get()); }, 90.0));
    Step(30);
    Tap(Engine::SceneManager::PersistentScene().Find("UIController/OutcomeCanvas/ContinuePanel/Card/Revive"));
    ASSERT_TRUE(WaitFor([] { return Shown(Hud()->handButton.Get()); }, 1.0));
    EXPECT_EQ(GameController::Instance()->CurrentLife(), 1);
    Tap(Hud()->handButton.Get());
    ASSERT_TRUE(WaitFor([] { return Shown(Ui().continuePanel.Get()); }, 90.0));
    ASSERT_TRUE(WaitFor([] { return Shown(Ui().noThanksBtn.Get()); }, 2.5));
    Tap(Ui().noThanksBtn.Get());
    ASSERT_TRUE(WaitFor([] { return Shown(Ui().losePanel.Get()); }, 1.0));
    const int lostCoins = Ui().currentCoin;
    EXPECT_GT(lostCoins, 0);
    coins += lostCoins;
    EXPECT_EQ(Wallet::Balance(), coins) << "the lost round pays its coins";

    // Triple coins: the video plays to its end.
    Tap(Ui().loseTrippleBtn.Get());
    WatchVideo();
    coins += 2 * lostCoins;
    EXPECT_EQ(Wallet::Balance(), coins);
    EXPECT_FALSE(Shown(Ui().loseTrippleBtn.Get()));

    // A suggested song, unlocked by its video, starts through the round-transition hook; the bot
    // plays that round (by touch) to its win.
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Normal;
    Song* suggestion = Ui().loseSong1.Get();
    ASSERT_NE(suggestion, nullptr);
    ASSERT_FALSE(suggestion->songInfo->isBought);
    const int suggestedId = suggestion->songInfo->id;
    Step(60);  // the other network has its video loaded by now
    Tap(suggestion->buyByWatchAds.Get());
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 0) << "a video was available";
    WatchVideo();
    EXPECT_EQ(Ui().countRate, 1);
    EXPECT_EQ(Wallet::Balance(), coins) << "a video unlock costs no coins";
    ASSERT_TRUE(WaitFor([] { return Scene() == 2 && !Shown(Ui().loadingPanel.Get()); }, 5.0));
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::currentSong), suggestedId);
    ASSERT_TRUE(WaitFor([] { return Shown(Ui().winPanel.Get()); }, 400.0));
    coins += Ui().currentCoin;
    EXPECT_GT(Ui().currentCoin, 0);
    EXPECT_EQ(Wallet::Balance(), coins) << "the win pays its coins";
    AutoPlaySettings::Current().enabled = false;

    // Home: the second transition; no prompt yet.
    Tap(Engine::SceneManager::PersistentScene().Find("UIController/OutcomeCanvas/WinPanel/Home"));
    ASSERT_TRUE(WaitFor([] { return Scene() == 1 && !Shown(Ui().loadingPanel.Get()); }, 5.0));
    EXPECT_EQ(Ui().countRate, 2);
    EXPECT_EQ(DialogProbe::Count("PanelRate"), 0);

    // Two more rounds left through pause and home: the prompt comes at the menu after the fourth
    // transition, and only then.
    for (int round = 3; round <= 5; ++round) {
        Step(30);
        Song* again = FirstOwnedEntry();
        ASSERT_NE(again, nullptr);
        Tap(again->playButton.Get());
        ASSERT_TRUE(WaitFor([] { return Scene() == 2 && !Shown(Ui().loadingPanel.Get()); }, 5.0));
        StartRound();
        Step(30);
        Tap(Hud()->gameObject().Find("HudCanvas/PlayPanel/Pause"));
        ASSERT_TRUE(Shown(Ui().pausePanel.Get()));
        Tap(Engine::SceneManager::PersistentScene().Find("UIController/OutcomeCanvas/PausePanel/Card/Home"));
        ASSERT_TRUE(WaitFor([] { return Scene() == 1 && !Shown(Ui().loadingPanel.Get()); }, 5.0));
        EXPECT_EQ(Ui().countRate, round == 5 ? 101 : round == 4 ? 100 : round);
        EXPECT_EQ(DialogProbe::Count("PanelRate"), round == 4 ? 1 : 0) << "after transition " << round;
        EXPECT_EQ(Wallet::Balance(), coins);
        if (auto* rate = DialogProbe::Top("PanelRate")) {
            std::vector<std::string> opened;
            Engine::OpenUrl::SetOpener([&opened](const std::string& url) { opened.push_back(url); });
            // Four stars: "later"; the store page stays shut and the menu is the player's again.
            Step(20);
            Tap(rate->gameObject().Find("Backdrop/Dialog/Card/Stars/Star4"));
            Tap(rate->gameObject().Find("Backdrop/Dialog/Card/Rate"));
            Step(20);
            EXPECT_EQ(DialogProbe::Count("PanelRate"), 0);
            EXPECT_TRUE(opened.empty());
            Engine::OpenUrl::SetOpener(nullptr);
        }
    }
}

}  // namespace
