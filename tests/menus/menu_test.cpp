/*
 * Opens the registered menu scene over the managers of a launched game and checks what the player
 * meets there: the song preview, the tabs, the coin display and the panel for too few coins.
 * Entries, lists and the coin display react to events on a shared dispatcher, so the tests change
 * the store, post an event or press a button, and then let frames run before reading the result.
 * One test leaves for the play scene and returns, because the screen is built once and has to keep
 * working on the bus of the new scene.
 */
#include "menus/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "menus/menu_coin_display.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "menus/song_controller.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/menu_scene.h"
#include "services/tracking_event.h"
#include "support/dialog_probe.h"

namespace {

using GameCommon::GameAdvertisment::BannerPosition;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::ShowResult;
using Observer::EventID;

// The menu scene (index 1) as the game registers it, over the managers of a launched game.
class MenuSceneTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RegisterMenuScene();
    }
    // Loads the menu by its scene index and runs one frame, so that the switch has happened before
    // Instance is used.
    MenuScreen& OpenMenu() {
        Engine::SceneManager::LoadScene(1);
        Frames(1);
        return *MenuScreen::Instance();
    }
    static std::string CoinText(MenuScreen& screen) { return screen.coinDisplay->coinText->text; }
    // Finds the entry by the address of its catalog song, not by position, so the order of the
    // list does not matter. The song must have an entry in that list.
    static Song& EntryOf(SongController& list, int song) {
        auto it = std::find_if(list.songs.begin(), list.songs.end(),
                               [song](const Engine::Ref<Song>& s) { return s->songInfo == &SongAt(song); });
        EXPECT_NE(it, list.songs.end()) << "no entry shows song " << song;
        return **it;
    }
    static void PlayMusic(Song& s) { Press(s.gameObject(), "Cover/PlayMusic"); }
};

TEST_F(MenuSceneTest, OpeningTheMenuPreparesItAndPlaysTheCurrentSongsPreview) {
    SetCurrentSong(4);
    // A state left over from a lost round, so that the check for None shows that opening the menu
    // resets it.
    Game().gameState = GameState::Lose;
    MenuScreen& screen = OpenMenu();
    EXPECT_EQ(Game().gameState, GameState::None);
    EXPECT_TRUE(screen.menuPanel->activeInHierarchy());
    EXPECT_EQ(Ui().menuPanel.Get(), screen.menuPanel.Get()) << "the controller's loads show and hide it";
    EXPECT_EQ(Ui().listMusicPanel.Get(), screen.listMusicPanel.Get());
    EXPECT_EQ(Audio().curSong, &SongAt(4));
    EXPECT_TRUE(Audio().demo.IsRunning());
    EXPECT_TRUE(CorvoAdvertisement::Calls().bannerVisible);
    EXPECT_EQ(CorvoAdvertisement::Calls().lastBannerPosition, BannerPosition::TopCenter);

    // The first opening of the run slides the song list in.
    EXPECT_TRUE(Game().isOpen);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(
        Engine::RectTransform::Of(screen.allSong.Get()->transform().gameObject()).anchoredPosition.x, 0.f);

    // No frame runs between this call and the check below, so the banner has to be hidden within
    // LoadScene itself.
    Engine::SceneManager::LoadScene(2);
    EXPECT_FALSE(CorvoAdvertisement::Calls().bannerVisible) << "the banner goes with the menu";
}

TEST_F(MenuSceneTest, TabsShowOneListAtATime) {
    MenuScreen& screen = OpenMenu();
    RunFor(0.5);
    struct Tab {
        void (MenuScreen::*press)();
        int selected;
    };
    // All songs comes last, so that it too is reached by leaving another tab.
    const Tab tabs[] = {
        {&MenuScreen::HotSong, 1}, {&MenuScreen::FavouriteSong, 2}, {&MenuScreen::AllSong, 0}};
    for (const Tab& t : tabs) {
        (screen.*t.press)();
        RunFor(0.5);
        const Engine::SceneObject* lists[] = {screen.allSong.Get(), screen.hotSong.Get(),
                                              screen.favouritesSong.Get()};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lists[i]->activeSelf(), i == t.selected) << "tab " << t.selected << ", list " << i;
            // A tab's image is compared with the active or the inactive set at the same index, so
            // these arrays must keep the order of the lists above: all, hot, favourites.
            EXPECT_EQ(screen.listSongImage[static_cast<size_t>(i)]->color,
                      (i == t.selected ? screen.activeListSongSprite
                                       : screen.unactiveListSongSprite)[static_cast<size_t>(i)]
                          .color);
        }
        EXPECT_EQ(screen.SelectedList(), t.selected);
        // The favourites list is parked at kHiddenX while another tab is selected, besides being
        // switched off, and rests at x 0 when its own tab is.
        EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*screen.favouritesSong).anchoredPosition.x,
                        t.selected == 2 ? 0.f : SongController::kHiddenX);
    }
}

TEST_F(MenuSceneTest, AfterARoundTheListsLiveOnAndListenOnTheNewBus) {
    MenuScreen& screen = OpenMenu();
    screen.HotSong();
    Frames(1);
    SongController& hot = *screen.hotSongController;
    // A copy, so that the later comparison notices a change to the list's own vector.
    const std::vector<SongInfo*> hotSongs = hot.songInfos;
    Song& first = *hot.songs[0];
    Song& second = *hot.songs[1];

    // A round trip through the play scene. The references to the screen, the hot list and its two
    // entries are used again afterwards, which works only because these objects outlive the scene
    // change.
    Engine::SceneManager::LoadScene(2);
    Frames(1);
    Engine::SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(MenuScreen::Instance(), &screen) << "built once per run";
    EXPECT_EQ(hot.songInfos, hotSongs) << "the hot selection stays for the run";

    // Previews in the hot list still reset each other on the new scene's bus.
    PlayMusic(first);
    PlayMusic(second);
    EXPECT_EQ(Preview(first), kIdle);
    EXPECT_EQ(Preview(second), kPlaying);
    // And in the all-songs list.
    screen.AllSong();
    Frames(1);
    Song& a = EntryOf(*screen.allSongController, 5);
    Song& b = EntryOf(*screen.allSongController, 6);
    PlayMusic(a);
    PlayMusic(b);
    EXPECT_EQ(Preview(a), kIdle);
    // The coin display too.
    SetCoins(777);
    Post(EventID::OnCoinChanged);
    RunFor(1.0);
    EXPECT_EQ(CoinText(screen), "777");
}

TEST_F(MenuSceneTest, TheCoinDisplayCountsToTheNewBalance) {
    SetCoins(100);
    MenuScreen& screen = OpenMenu();
    EXPECT_EQ(CoinText(screen), "100");
    SetCoins(400);
    // SetCoins only writes the store; the display starts counting when the event is posted.
    Post(EventID::OnCoinChanged);
    EXPECT_TRUE(screen.coinDisplay->punch->IsPlaying("Gain"));
    // Halfway through, the number must lie strictly between the old and the new balance, which
    // tells a count from a jump.
    RunFor(MenuCoinDisplay::kCountSeconds * 0.5);
    const int midway = std::stoi(CoinText(screen));
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 400);
    RunFor(MenuCoinDisplay::kCountSeconds);
    EXPECT_EQ(CoinText(screen), "400");

    // A count cut short by leaving the menu ends on the balance.
    SetCoins(50);
    Post(EventID::OnCoinChanged);
    Frames(2);
    // Hiding the panel after two frames cuts short the count from 400 down to 50. The text is read
    // with no frame in between, so it must be set to the balance during the hiding.
    screen.menuPanel->SetActive(false);
    EXPECT_EQ(CoinText(screen), "50");
}

TEST_F(MenuSceneTest, CoinsForAVideoCloseTheNotEnoughCoinsPanel) {
    SetCoins(10);
    MenuScreen& screen = OpenMenu();
    RunFor(0.5);
    Song& locked = EntryOf(*screen.allSongController, 7);
    // Song 7 costs 100 * 7 = 700 coins and only 10 are held, so the press opens the panel instead
    // of buying.
    Press(locked.gameObject(), "Actions/BuyByCoin");
    ASSERT_TRUE(screen.notEnoughtPanel->activeSelf());

    // No video: the notice, and nothing credited.
    Press(*screen.notEnoughtPanel, "Card/GetCoins");
    Frames(1);
    EXPECT_EQ(Coins(), 10);
    ASSERT_EQ(DialogProbe::Count("PanelNotice"), 1);
    DialogProbe::Top("PanelNotice")->OnButtonYes();

    // A network that reports the video's end twice pays once.
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished, 2);
    Press(*screen.notEnoughtPanel, "Card/GetCoins");
    Frames(1);
    EXPECT_EQ(CorvoAdvertisement::Calls().completionsRun, 1) << "the second report finds the completion spent";
    EXPECT_EQ(Coins(), 10 + MenuScreen::kCoinsForVideo);
    EXPECT_FALSE(screen.notEnoughtPanel->activeSelf());
    RunFor(1.0);
    EXPECT_EQ(CoinText(screen), std::to_string(10 + MenuScreen::kCoinsForVideo));
    const auto& sent = GameCommon::PyraTracking::TrackingEvent::SentEvents();
    // Two presses, two events: tracking counts the request for a video, including the first one,
    // when no video was available.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ADS_VideoReward_position_GetCoins"), 2);

    // The panel's other button only closes it.
    Press(locked.gameObject(), "Actions/BuyByCoin");
    // The panel opened again only because the balance, 10 plus kCoinsForVideo, is still below the
    // price of 700.
    Press(*screen.notEnoughtPanel, "Card/Later");
    EXPECT_FALSE(screen.notEnoughtPanel->activeSelf());
    EXPECT_FALSE(locked.songInfo->isBought);
}

}  // namespace
