/*
 * Drives menu song entries through their own buttons and checks what they show, what they store
 * and whether the play scene is asked for. Entry() makes an entry from the menu's template, binds
 * it to a catalog song and initiates it; the tests then press child buttons by path and read the
 * outcome from the catalog records, the saved preferences, the audio state and the dialogs.
 * Catalog, coin balance and current song are shared by all entries of a test, so they are set
 * before the entry or press that depends on them. Entries hear announcements only after their
 * first frame, which is why a frame is run before most presses.
 */
#include "menus/song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/menu_coin_display.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "menus/song_controller.h"
#include "platform/core/log.h"
#include "platform/core/template_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/menu_scene.h"
#include "scenes/menu_templates.h"
#include "services/tracking_event.h"
#include "support/dialog_probe.h"

namespace {

using Engine::SceneObject;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::ShowResult;

// Entries made from the menu's own template on a canvas of their own.
class SongEntryTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        canvas = &SceneObject::Create("Canvas");
        canvas->AddComponent<Engine::Canvas>();
    }
    // The song is bound before Initiate(), which fills the entry from songInfo. The pointer goes
    // straight to the catalog record, so two calls with the same id give two separate entries over
    // one shared record, and a later change to SongAt(id) shows after another Initiate().
    Song& Entry(int id) {
        SceneObject& obj = Engine::Instantiate(MenuTemplates::SongEntry(), &canvas->transform());
        Song& s = *obj.GetComponent<Song>();
        s.songInfo = &SongAt(id);
        s.Initiate();
        return s;
    }
    static void PlayMusic(Song& s) { Press(s.gameObject(), "Cover/PlayMusic"); }
    static void PauseMusic(Song& s) { Press(s.gameObject(), "Cover/PauseMusic"); }

    // Null until SetUp has run, and Entry() dereferences it. The object belongs to the scene; the
    // fixture only borrows it.
    SceneObject* canvas = nullptr;
};

TEST_F(SongEntryTest, AnEntryShowsItsSongAndWhatThePlayerCanDoWithIt) {
    // 350 lies between the prices of the two locked songs: song 3 costs 300 and song 4 costs 400,
    // so one is affordable and the other is not.
    SetCoins(350);
    Song& owned = Entry(1);
    Song& cheap = Entry(3);
    Song& dear = Entry(4);
    EXPECT_EQ(owned.nameText->text, "Song 1");
    EXPECT_EQ(owned.authorText->text, "Artist 1");
    EXPECT_EQ(owned.songImage->sprite.name, "covers/song1");
    EXPECT_EQ(dear.coinsText->text, "400");
    // Owned: play, stars and favourite; not owned: the lock and both unlocks.
    for (Song* s : {&owned, &cheap}) {
        // The same six parts are checked for both entries, with every expectation flipped for the
        // locked one.
        const bool isOwned = s == &owned;
        EXPECT_EQ(Shown(s->playButton), isOwned);
        EXPECT_EQ(Shown(s->stars), isOwned);
        EXPECT_EQ(Shown(s->love), isOwned);
        EXPECT_EQ(Shown(s->buyByCoin), !isOwned);
        EXPECT_EQ(Shown(s->buyByWatchAds), !isOwned);
        EXPECT_EQ(Shown(s->lockBadge), !isOwned);
    }
    // The coin button says whether the balance pays the price, and follows the balance.
    EXPECT_TRUE(cheap.ShowsAffordable());
    EXPECT_FALSE(dear.ShowsAffordable());
    // Without this first frame the entry would not be listening yet and would miss the event
    // posted below.
    Frames(1);
    // Exactly the price of song 4, so a balance equal to the price has to count as enough. The
    // test posts the change event itself after setting the balance.
    SetCoins(400);
    Post(Observer::EventID::OnCoinChanged);
    EXPECT_TRUE(dear.ShowsAffordable());
    EXPECT_EQ(dear.coinsText->color, dear.affordableLook.label);
}

TEST_F(SongEntryTest, StarRowsShowTheEarnedStarsOfEachModeCappedAtThree) {
    struct Case {
        int normal, hard, endless;
        int shownNormal, shownHard, shownEndless;
    };
    // Each row gives the earned stars and then the shown ones. In the last row 7 normal stars
    // light 3 images, 1 hard star lights 1 and no endless star lights none.
    const Case cases[] = {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 1, 2, 3}, {3, 0, 5, 3, 0, 3}, {7, 1, 0, 3, 1, 0}};
    Song& s = Entry(0);
    // Counts the lit images of a row. Index 0 of the looks is the unlit one and index 1 the lit
    // one, and colour and sprite must both match.
    auto earned = [](const std::array<Engine::Ref<Engine::Image>, 3>& row,
                     const std::array<ImageLook, 2>& looks) {
        int n = 0;
        for (const auto& image : row) {
            const bool on = image->color == looks[1].color && image->sprite == looks[1].sprite;
            const bool off = image->color == looks[0].color && image->sprite == looks[0].sprite;
            // Fails when an image matches neither look or both, for example when only its sprite
            // was changed and its colour was left behind.
            EXPECT_NE(on, off);
            n += on ? 1 : 0;
        }
        return n;
    };
    for (const Case& c : cases) {
        SongAt(0).normalStar = c.normal;
        SongAt(0).hardStar = c.hard;
        SongAt(0).endlessStar = c.endless;
        // The same entry is initiated again for each case, so stars lit by the case before must
        // also go out: the hard row falls from 2 to 0 between the second and third case.
        s.Initiate();
        EXPECT_EQ(earned(s.normalStar, s.normalStarSprite), c.shownNormal) << c.normal;
        EXPECT_EQ(earned(s.hardStar, s.hardStarSprite), c.shownHard) << c.hard;
        EXPECT_EQ(earned(s.endLessStar, s.endlessStarSprite), c.shownEndless) << c.endless;
    }
}

TEST_F(SongEntryTest, OnePreviewAtATimeAnnouncedToEveryOtherEntry) {
    // None of the entries below shows song 7. An entry of the current song would come up as
    // already playing and spoil the idle check.
    SetCurrentSong(7);
    Song& a = Entry(0);
    Song& b = Entry(1);
    Song& sameAsB = Entry(1);
    Song& d = Entry(2);
    Frames(1);  // the entries' first frame: they listen from now on
    for (Song* s : {&a, &b, &sameAsB, &d}) EXPECT_EQ(Preview(*s), kIdle);

    PlayMusic(b);
    EXPECT_EQ(Preview(b), kPlaying);
    EXPECT_EQ(Preview(sameAsB), kIdle) << "an entry of the announced song keeps its buttons";
    EXPECT_EQ(CurrentSong(), 1);
    // The buttons change at the press, but the sound starts later, so the audio state is read only
    // after a frame.
    Frames(1);
    EXPECT_EQ(Audio().curSong, &SongAt(1));
    EXPECT_TRUE(Audio().demo.IsRunning());

    // Both entries of song 1 now show the preview as playing: an announcement resets only the
    // entries of other songs, so b keeps the state it got from its own press.
    PlayMusic(sameAsB);
    EXPECT_EQ(Preview(b), kPlaying);
    EXPECT_EQ(Preview(sameAsB), kPlaying);

    PlayMusic(a);
    for (Song* s : {&b, &sameAsB, &d}) EXPECT_EQ(Preview(*s), kIdle);
    EXPECT_EQ(Preview(a), kPlaying);
    Frames(1);
    EXPECT_EQ(Audio().curSong, &SongAt(0));
}

TEST_F(SongEntryTest, TheLastPreviewAskedForIsTheOneHeard) {
    Song& a = Entry(0);
    Song& b = Entry(2);
    Frames(1);
    // Two previews asked for in one frame: the first one's delayed start must not win.
    PlayMusic(b);
    PlayMusic(a);
    // Long enough for both delayed starts to come due, so a late start of song 2 would replace
    // song 0 here.
    Frames(2);
    EXPECT_EQ(Audio().curSong, &SongAt(0));
    EXPECT_EQ(Preview(b), kIdle);

    // Stopped in the same frame it was asked for, a preview never starts.
    PlayMusic(b);
    PauseMusic(b);
    Frames(2);
    // Song 0 was being previewed before b was pressed, so this also shows that its demo did not
    // carry on or come back.
    EXPECT_FALSE(Audio().demo.IsRunning());
}

TEST_F(SongEntryTest, ThePreviewStoppedFromAnEntryStaysStoppedWhenItIsShownAgain) {
    SetCurrentSong(2);
    Song& s = Entry(2);
    Frames(1);
    EXPECT_EQ(Preview(s), kPlaying) << "the current song's entry shows its running preview";
    PauseMusic(s);
    EXPECT_EQ(Preview(s), kIdle);
    // While this is false, both ways of showing the entry again, Initiate() and switching the
    // object off and on, must leave it idle.
    EXPECT_FALSE(s.isPlayingMusicBackground);
    s.Initiate();
    EXPECT_EQ(Preview(s), kIdle);
    s.gameObject().SetActive(false);
    s.gameObject().SetActive(true);
    EXPECT_EQ(Preview(s), kIdle);

    // Another song's preview makes it ready to show its own as running again.
    Song& other = Entry(0);
    Frames(1);
    PlayMusic(other);
    // The flag permits the entry to show a running preview; it does not say that one is running.
    // It is true here while the entry's own buttons stay idle.
    EXPECT_TRUE(s.isPlayingMusicBackground);
    EXPECT_EQ(Preview(s), kIdle);
}

TEST_F(SongEntryTest, TheFavouriteMarkIsStoredAndTheFavouritesListRefusesToUnmark) {
    Song& s = Entry(1);
    // Each press is checked in three places that have to agree: the catalog record, the saved
    // preference and which of the two buttons is shown.
    Press(s.gameObject(), "Actions/Love/LoveBtn");
    EXPECT_TRUE(SongAt(1).isFavourite);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::LoveSong(1)), 1);
    EXPECT_TRUE(Shown(s.unloveButton));
    EXPECT_FALSE(Shown(s.loveBtn));

    // With this set, the unlove press must change nothing at all, neither the record nor the
    // preference nor the button. The same press works again once it is cleared.
    s.isInFavourite = true;
    Press(s.gameObject(), "Actions/Love/UnloveButton");
    EXPECT_TRUE(SongAt(1).isFavourite);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::LoveSong(1)), 1);
    EXPECT_TRUE(Shown(s.unloveButton));

    s.isInFavourite = false;
    Press(s.gameObject(), "Actions/Love/UnloveButton");
    EXPECT_FALSE(SongAt(1).isFavourite);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::LoveSong(1)), 0);
    EXPECT_TRUE(Shown(s.loveBtn));
}

// The play button stores the song and starts it directly from the menu, or through the
// round-transition hook when the entry is a suggestion after a round.
class PlayButtonTest : public SongEntryTest, public ::testing::WithParamInterface<GameState> {};

TEST_P(PlayButtonTest, StoresTheSongAndLoadsThePlayScene) {
    Song& s = Entry(2);
    Frames(1);
    // Set before the press, because the press chooses its way by the state the game is in at that
    // moment.
    Game().gameState = GetParam();
    const int before = Ui().countRate;
    Press(s.gameObject(), "Actions/Play");
    EXPECT_EQ(CurrentSong(), 2);
    // Only a start after a round raises countRate: Win and Lose add 1, None adds 0. The comparison
    // uses the difference, so the count a test starts with does not matter.
    const bool afterRound = GetParam() == GameState::Win || GetParam() == GameState::Lose;
    EXPECT_EQ(Ui().countRate, before + (afterRound ? 1 : 0));
    EXPECT_TRUE(PlaySceneRequested());
    // The request is made during the press itself; the scene is there only some frames later.
    Frames(3);
    EXPECT_TRUE(PlaySceneLoaded());
}

INSTANTIATE_TEST_SUITE_P(States, PlayButtonTest,
                         ::testing::Values(GameState::None, GameState::Win, GameState::Lose));

// A song whose audio does not decode would be a silent round: it is refused with a notice.
TEST_F(SongEntryTest, ASongWhoseAudioDoesNotDecodeIsRefusedWithTheNotice) {
    // The text begins with the four letters of a WAV file, so looking at the start alone would not
    // be enough to refuse it.
    CatalogFixture::WriteText(folder / "songs" / "song2.wav", "RIFF, but nothing after it");
    Song& s = Entry(2);
    Frames(1);
    // A current song other than the pressed one, so that a refused press which stored its song
    // anyway would be noticed.
    SetCurrentSong(0);
    Press(s.gameObject(), "Actions/Play");
    Frames(1);
    EXPECT_FALSE(PlaySceneRequested());
    EXPECT_EQ(CurrentSong(), 0);
    EXPECT_EQ(DialogProbe::Title(DialogProbe::Top("PanelNotice")), "SONG UNAVAILABLE");
}

// Song 2's chart has a tile kind the game does not know: the catalog starts, and the fault shows
// when the song is played.
class BrokenChartEntryTest : public SongEntryTest {
protected:
    // The constructor runs before SetUp(), so the changed chart is on disk before the fixture sets
    // up the menu. The base constructors have run by then, so folder can be used.
    BrokenChartEntryTest() {
        CatalogFixture::json songs = CatalogFixture::Songs();
        // These two indexes come back in the expected log line as songInfos[2] and typeSpawn[4]; 7
        // is not among the kinds listed there.
        songs["songInfos"][2]["typeSpawn"][4] = 7;
        CatalogFixture::WriteJson(folder / "SongData.json", songs);
    }
};

// The play button reads the chart: a broken one is logged (file, record, field), refused with the
// notice, and the game goes on; another song plays.
TEST_F(BrokenChartEntryTest, ASongWhoseChartIsBrokenIsRefusedWithTheNoticeWhenPlayed) {
    Song& broken = Entry(2);
    Song& fine = Entry(1);
    Frames(1);
    SetCurrentSong(0);
    // Starts after the entries are built, so only what the presses log is counted.
    Engine::LogCapture log;
    Press(broken.gameObject(), "Actions/Play");
    Frames(1);
    EXPECT_FALSE(PlaySceneRequested());
    EXPECT_EQ(CurrentSong(), 0);
    const auto* notice = DialogProbe::Top("PanelNotice");
    EXPECT_EQ(DialogProbe::Title(notice), "SONG UNAVAILABLE");
    EXPECT_EQ(DialogProbe::Content(notice), "ITS CHART CAN'T BE PLAYED");
    const std::string line = (folder / "SongData.json").string() +
                             ": songInfos[2] \"Song 2\": typeSpawn[4]: is 7; the tile kinds are 0, 1, 2, 3, 4 and 10";
    // The fallback text is needed because back() must not be called on an empty list.
    EXPECT_EQ(log.Count(line), 1) << (log.Lines().empty() ? "" : log.Lines().back().text);

    Press(fine.gameObject(), "Actions/Play");
    EXPECT_EQ(CurrentSong(), 1);
    EXPECT_TRUE(PlaySceneRequested());
    Frames(3);
    EXPECT_TRUE(PlaySceneLoaded());
}

TEST_F(SongEntryTest, AWatchedVideoUnlocksTheSongItWasAskedForOnTheMainThread) {
    // The network reports the video's end twice.
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished, 2);
    Song& s = Entry(5);
    Frames(1);
    Press(s.gameObject(), "Actions/BuyByWatchAds");
    EXPECT_FALSE(SongAt(5).isBought) << "the network's callback only queues the unlock";
    EXPECT_EQ(CorvoMainThread::PendingJobs(), 1u) << "the second report finds the completion spent";
    Engine::LogCapture log;
    const auto& sent = GameCommon::PyraTracking::TrackingEvent::SentEvents();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "ADS_VideoReward_position_BuySong"), sent.end());

    // The list scrolls on meanwhile and the entry shows another song.
    s.songInfo = &SongAt(6);
    s.Initiate();
    Frames(1);
    EXPECT_TRUE(SongAt(5).isBought);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::Song(5)), 1);
    EXPECT_FALSE(SongAt(6).isBought);
    EXPECT_EQ(CurrentSong(), 5);
    EXPECT_TRUE(PlaySceneRequested());
    EXPECT_EQ(log.Count("song 5 is now owned"), 1);
    EXPECT_EQ(log.Count("was already granted"), 0) << "the repeated report never reaches the wallet";
}

TEST_F(SongEntryTest, WithoutAVideoTheNoticeShowsAndTheSongStaysLocked) {
    Song& s = Entry(5);
    Frames(1);
    Press(s.gameObject(), "Actions/BuyByWatchAds");
    Frames(1);
    EXPECT_FALSE(SongAt(5).isBought);
    auto* notice = DialogProbe::Top("PanelNotice");
    EXPECT_EQ(DialogProbe::Title(notice), "REWARD VIDEO");
    EXPECT_EQ(DialogProbe::Content(notice), "IS NOT AVAILABLE");
    EXPECT_FALSE(PlaySceneRequested());
}

// Buying with coins, from an entry of the menu's song list.
struct BuyCase {
    // Used both as catalog id and as position in the menu's list.
    int song;
    int coins;
    bool bought;
    // The balance after the press: the coins less the price when bought, otherwise unchanged. Song
    // 9 costs 900, so 1000 coins leave 100.
    int left;
};

class BuyByCoinsTest : public MenuTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyByCoinsTest, TheWholePriceUnlocksAndStartsTheSong) {
    const BuyCase c = GetParam();
    SetCoins(c.coins);
    MenuScreen& screen = BuildMenuScreen();
    Frames(1);
    Song& s = *screen.allSongController->songs[static_cast<size_t>(c.song)];
    // The list must be in catalog order. If it is not, the test stops here instead of pressing the
    // button of another song.
    ASSERT_EQ(s.songInfo, &SongAt(c.song));
    Press(s.gameObject(), "Actions/BuyByCoin");

    EXPECT_EQ(Coins(), c.left);
    EXPECT_EQ(SongAt(c.song).isBought, c.bought);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::Song(c.song)), c.bought ? 1 : 0);
    EXPECT_EQ(Shown(s.playButton), c.bought);
    EXPECT_EQ(Shown(s.buyByCoin), !c.bought);
    EXPECT_EQ(Shown(s.lockBadge), !c.bought);
    EXPECT_EQ(screen.notEnoughtPanel->activeSelf(), !c.bought);
    EXPECT_EQ(PlaySceneRequested(), c.bought);
    // A refused purchase leaves the current song at 0. No case buys song 0, which could not tell
    // the two outcomes apart.
    EXPECT_EQ(CurrentSong(), c.bought ? c.song : 0);
    // The menu's balance follows.
    RunFor(1.0);
    EXPECT_EQ(screen.coinDisplay->coinText->text, std::to_string(c.left));
}

// 300 coins pay for song 3 exactly and 299 are one short, so this pair fixes the comparison at its
// edge.
INSTANTIATE_TEST_SUITE_P(Prices, BuyByCoinsTest,
                         ::testing::Values(BuyCase{3, 300, true, 0}, BuyCase{3, 299, false, 299},
                                           BuyCase{9, 1000, true, 100}, BuyCase{4, 0, false, 0}));

}  // namespace
