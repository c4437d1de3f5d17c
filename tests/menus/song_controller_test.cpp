/*
 * Covers the menu's song lists, which show a long list with ten entries that move: when an entry
 * scrolls out of view it jumps ten slots and takes the song that belongs there. The fixture moves
 * the content, runs a frame and works out from each entry's record which song it shows, and the
 * helpers check this against the entry's position. The hot list is a shuffled selection of ten,
 * while the favourites list is built on showing and torn down on hiding. Sliding in from the right
 * depends on the menu having been opened once.
 */
#include "menus/song_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "platform/core/random.h"
#include "platform/ui/rect_transform.h"
#include "scenes/menu_scene.h"

namespace {

using Observer::EventID;

// The menu's lists as the menu screen builds them, scrolled by moving their content the way a
// finger does: the scroll view announces every move and the list re-targets its entries.
class SongListTest : public MenuTest {
protected:
    // Twelve songs are two more than the ten entries, so on a full scroll exactly entries 0 and 1
    // have somewhere to go. The derived fixtures pass other counts.
    explicit SongListTest(int songs = 12) : MenuTest(songs) {}

    void SetUp() override {
        MenuTest::SetUp();
        // The fixed seed is set before the menu is built, so the random picks repeat from run to
        // run.
        Engine::Random::InitState(5);
        screen = &BuildMenuScreen();
        Frames(1);
    }
    SongController& All() const { return *screen->allSongController; }
    SongController& Hot() const { return *screen->hotSongController; }
    SongController& Favourites() const { return *screen->favouritesSongController; }
    // How far the content can move up.
    static float MaxScroll(const SongController& list) {
        return list.content->sizeDelta.y - Engine::RectTransform::Of(list.gameObject()).rect().height;
    }
    static void ScrollTo(SongController& list, float y) {
        list.content->anchoredPosition.y = y;
        Frames(1);
    }
    // The song index each entry shows, in entry order.
    static std::vector<int> Shown(const SongController& list) {
        std::vector<int> k;
        for (const auto& s : list.songs) {
            // Records are matched by address, so the result is an index into this list's own
            // order, which differs from the catalog's in the hot list. A record that is not in the
            // list gives -1, and since -1 % 10 is -1 in C++, ExpectSlotsMatchSongs reports it.
            const auto it = std::find(list.songInfos.begin(), list.songInfos.end(), s->songInfo);
            k.push_back(it == list.songInfos.end() ? -1 : static_cast<int>(it - list.songInfos.begin()));
        }
        return k;
    }
    // Every entry i shows a song k with k mod 10 = i and stands in slot k.
    static void ExpectSlotsMatchSongs(const SongController& list) {
        const std::vector<int> k = Shown(list);
        // Holds for lists with the full ten entries, so it does not suit favourites. A failed
        // assert leaves just this helper; the test that called it goes on.
        ASSERT_EQ(k.size(), 10u);
        for (size_t i = 0; i < k.size(); ++i) {
            EXPECT_EQ(k[i] % 10, static_cast<int>(i));
            const Engine::Vector2 at =
                Engine::RectTransform::Of(list.songs[i]->gameObject()).anchoredPosition;
            EXPECT_FLOAT_EQ(at.y, list.Slot(k[i]).y) << "entry " << i;
        }
    }
    // Scrolls in steps from one place to another and checks every step.
    void Sweep(SongController& list, float from, float to, float step) {
        const float dir = to > from ? 1.f : -1.f;
        const int count = static_cast<int>(list.songInfos.size());
        // The small tolerance keeps the end point in when the added steps overshoot it by a
        // rounding error. If the distance is no multiple of the step, the sweep stops short: from
        // 0 to 100 in steps of 40 it visits 0, 40 and 80.
        for (float y = from; dir * (to - y) >= -1e-3f; y += dir * step) {
            const std::vector<int> before = Shown(list);
            ScrollTo(list, std::min(std::max(y, 0.f), MaxScroll(list)));
            const std::vector<int> after = Shown(list);
            for (size_t i = 0; i < before.size(); ++i) {
                if (before[i] == after[i]) continue;
                if (dir > 0) {
                    EXPECT_LT(before[i], count - 10) << "moved on towards later songs";
                    // Each change must be a single jump of ten, so the step has to stay well below
                    // the 220 units of a row. With 12 songs, song 1 may give way to 11 because 1 <
                    // 12 - 10, but song 2 has no successor at 12 and stays.
                    EXPECT_EQ(after[i], before[i] + 10);
                } else {
                    EXPECT_GE(before[i], 10) << "moved back towards the first songs";
                    EXPECT_EQ(after[i], before[i] - 10);
                }
            }
            ExpectSlotsMatchSongs(list);
        }
    }

    MenuScreen* screen = nullptr;
};

TEST_F(SongListTest, TenEntriesShowTheFirstTenSongsInAContentSizedForAllOfThem) {
    SongController& list = All();
    EXPECT_EQ(list.songs.size(), 10u);
    EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list.songInfos[0], &SongAt(0)) << "the catalog's own records";
    // Room is reserved for all songs, not for the ten entries: 12 rows of 220 make 2640 units
    // below the top entry.
    EXPECT_FLOAT_EQ(list.content->sizeDelta.y, list.topHeight + 220.f * SongCount());
    ExpectSlotsMatchSongs(list);
    ASSERT_TRUE(list.topS);
    EXPECT_NE(std::find(list.songInfos.begin(), list.songInfos.end(), list.topS->songInfo),
              list.songInfos.end());
}

TEST_F(SongListTest, ScrollingReTargetsTheSameEntriesAndBringsThemBack) {
    SongController& list = All();
    std::vector<Engine::SceneObject*> objects;
    // Keeps the addresses of the entries before any scrolling, to show at the end that the same
    // objects were reused.
    for (const auto& b : list.songBtns) objects.push_back(b.Get());
    Sweep(list, 0.f, MaxScroll(list), 40.f);
    // At the end the two entries that left the top show the last two songs.
    EXPECT_EQ(Shown(list), (std::vector<int>{10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
    Sweep(list, MaxScroll(list), 0.f, 40.f);
    EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(list.songBtns[i].Get(), objects[i]) << "no entry made or lost";
    EXPECT_EQ(list.content->gameObject().children().size(), 11u);  // the top entry and ten rows
}

TEST_F(SongListTest, TheTopEntryGoesAwayBeyondFiveHundredUnitsAndComesBackBelow) {
    SongController& list = All();
    Engine::SceneObject& top = *list.topSong;
    // The order of the steps matters: 500 is visited once coming from 400 and once coming from
    // 600, and in both cases the top entry must keep the state it had.
    struct Step {
        float y;
        bool shown;
    };
    // Exactly 500 neither hides nor shows it, on the way down or up.
    const Step steps[] = {{400.f, true},  {500.f, true}, {600.f, false},
                          {500.f, false}, {400.f, true}, {0.f, true}};
    for (const Step& s : steps) {
        ScrollTo(list, s.y);
        EXPECT_EQ(top.activeSelf(), s.shown) << s.y;
    }
    // A notification with the content where it was changes nothing, the top entry included.
    ScrollTo(list, 700.f);
    // At 700 a real move would hide the top entry. Forcing it on and calling the handler directly
    // shows whether the handler acts although the content has not moved.
    top.SetActive(true);
    const std::vector<int> before = Shown(list);
    list.OnScrollMove();
    EXPECT_TRUE(top.activeSelf());
    EXPECT_EQ(Shown(list), before);
}

TEST_F(SongListTest, TheHotListHoldsTenShuffledSongsAndItsTopEntryIsOneOfThem) {
    screen->HotSong();
    Frames(1);
    SongController& hot = Hot();
    ASSERT_EQ(hot.songInfos.size(), 10u);
    std::set<SongInfo*> distinct(hot.songInfos.begin(), hot.songInfos.end());
    // Ten records that are all distinct: the shuffle must not pick a song more than once.
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_NE(hot.songInfos, All().songInfos) << "a list of its own";
    ASSERT_TRUE(hot.topS);
    EXPECT_TRUE(distinct.contains(hot.topS->songInfo));
    EXPECT_FLOAT_EQ(hot.content->sizeDelta.y, hot.topHeight + 220.f * 10);
    ExpectSlotsMatchSongs(hot);
}

TEST_F(SongListTest, FavouritesAreBuiltWhenShownAndTornDownWhenHidden) {
    // The height is noted before the list is first shown, to compare with after a visit without
    // favourites.
    const float emptyHeight = Favourites().content->sizeDelta.y;
    // None yet: no entries, and the content keeps its size.
    screen->FavouriteSong();
    Frames(1);
    EXPECT_TRUE(Favourites().songs.empty());
    EXPECT_FLOAT_EQ(Favourites().content->sizeDelta.y, emptyHeight);
    screen->AllSong();

    // Song 5 is marked before song 2, yet 2 must come first in the list: the order follows the
    // catalog and not the moment of marking.
    for (int id : {5, 2}) SongAt(id).isFavourite = true;
    // Taken while the list of all songs shows. Switching to the favourites must add one listener
    // for each of the two entries, and hiding them must bring the count back to this number.
    const size_t listening = Observer::EventDispatcher::Instance().ListenerCount(EventID::OnPlayMusic);
    screen->FavouriteSong();
    Frames(1);
    SongController& fav = Favourites();
    ASSERT_EQ(fav.songs.size(), 2u);
    EXPECT_EQ(fav.songs[0]->songInfo, &SongAt(2)) << "catalog order";
    EXPECT_EQ(fav.songs[1]->songInfo, &SongAt(5));
    for (const auto& s : fav.songs) EXPECT_TRUE(s->isInFavourite);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(fav.songs[1]->gameObject()).anchoredPosition.y, fav.Slot(1).y);
    EXPECT_FLOAT_EQ(fav.content->sizeDelta.y, fav.topHeight + 2 * 220.f);
    EXPECT_EQ(Observer::EventDispatcher::Instance().ListenerCount(EventID::OnPlayMusic), listening + 2);

    // The reference does not keep the entry alive. It turns empty once the entry is destroyed,
    // which the check after the next frame relies on.
    const Engine::Ref<Song> entry = fav.songs[0];
    screen->favouritesSong->SetActive(false);
    EXPECT_EQ(Observer::EventDispatcher::Instance().ListenerCount(EventID::OnPlayMusic), listening)
        << "the entries' listeners go before the entries";
    // The lists are emptied as part of hiding, with no frame in between, so nothing can reach an
    // entry that is about to go.
    EXPECT_TRUE(fav.songs.empty());
    EXPECT_TRUE(fav.songInfos.empty());
    Frames(1);
    EXPECT_FALSE(entry);
    ASSERT_EQ(fav.content->gameObject().children().size(), 1u);
    EXPECT_EQ(fav.content->gameObject().children()[0]->name, "Header");
    // Scrolling the favourites list re-targets nothing.
    screen->FavouriteSong();
    Frames(1);
    // Two entries cannot follow the rule of ten slots per jump, so the handler must leave this
    // list as it is.
    fav.OnScrollMove();
    EXPECT_EQ(fav.songs.size(), 2u);
}

TEST_F(SongListTest, HiddenListsRestOffToTheRightAndSlideInOnceTheMenuHasOpened) {
    SongController& all = All();
    Engine::RectTransform& rect = Engine::RectTransform::Of(all.gameObject());
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, SongController::kHiddenX);
    // The first list starts off to the right and slides in on this call. The run is slightly
    // longer than the slide, so the position must have arrived at exactly 0.
    all.OnFirstOpening();
    RunFor(SongController::kSlideSeconds + 0.05);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 0.f);

    // Before the first opening a shown list does not slide.
    screen->HotSong();
    RunFor(0.5);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(Hot().gameObject()).anchoredPosition.x,
                    SongController::kHiddenX);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, SongController::kHiddenX);

    Game().isOpen = true;
    screen->AllSong();
    // Switched away in the middle of its slide, a list stays out of view.
    Frames(5);
    // Five frames leave the slide unfinished, which sets up the case below: if the slide kept
    // running after the switch, it would carry the hidden list on to 0 and over the hot list.
    EXPECT_GT(rect.anchoredPosition.x, 1.f);
    screen->HotSong();
    RunFor(0.5);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, SongController::kHiddenX);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(Hot().gameObject()).anchoredPosition.x, 0.f);
}

// The design's example: 25 songs, entry 3 goes to songs 13 and 23 and back.
class LongSongListTest : public SongListTest {
protected:
    LongSongListTest() : SongListTest(25) {}
};

TEST_F(LongSongListTest, AnEntryJumpsTenSlotsAtATimeUpToTheLastTen) {
    SongController& list = All();
    std::vector<int> seen{Shown(list)[3]};
    // Steps of 50 are smaller than a row, so no song that entry 3 passes through is missed. From
    // 13 it may go on because 13 < 25 - 10, and at 23 it stops because song 33 does not exist.
    for (float y = 0.f; y <= MaxScroll(list); y += 50.f) {
        ScrollTo(list, y);
        if (Shown(list)[3] != seen.back()) seen.push_back(Shown(list)[3]);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 13, 23}));
    Sweep(list, MaxScroll(list), 0.f, 50.f);
    EXPECT_EQ(Shown(list)[3], 3);
}

class TenSongListTest : public SongListTest {
protected:
    TenSongListTest() : SongListTest(10) {}
};

TEST_F(TenSongListTest, TheHotListIsAFullShuffleAndNoEntryEverMoves) {
    screen->HotSong();
    Frames(1);
    SongController& hot = Hot();
    ASSERT_EQ(hot.songInfos.size(), 10u);
    // Stricter than a shuffle as such, which may leave a song where it was: here no index i may
    // hold song i.
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(hot.songInfos[static_cast<size_t>(i)], &SongAt(i)) << "song " << i << " kept its place";
    std::set<SongInfo*> distinct(hot.songInfos.begin(), hot.songInfos.end());
    EXPECT_EQ(distinct.size(), 10u);

    // With ten songs for ten entries, a jump needs an index below 10 - 10 = 0, so none is
    // possible. The positions go down, to the end and back up, so both directions are tried on
    // both lists.
    for (SongController* list : {&hot, &All()}) {
        const std::vector<int> start = Shown(*list);
        for (float y : {0.f, 300.f, MaxScroll(*list), 100.f, 0.f}) {
            ScrollTo(*list, y);
            EXPECT_EQ(Shown(*list), start);
        }
    }
}

}  // namespace
