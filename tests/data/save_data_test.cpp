/*
 * Checks how the player's progress moves between the preference store and the song, gun and tile
 * catalogs in memory. Creating SaveData writes the starting values on a first launch, mends
 * selections that lie outside a catalog, and loads ownership, favourites and best results into the
 * catalogs. Most tests therefore write keys, launch again, and look at the catalogs, because a
 * changed key shows there only after a new load. The IsStart key separates a first launch from
 * later ones, and ResetData removes it along with the rest of the store.
 */
#include "data/save_data.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/launch_fixture.h"
#include "data/save_keys.h"
#include "platform/core/log.h"

namespace {

using Engine::Prefs;

using SaveDataTest = LaunchTest;

// Songs 0 to 2, gun 0 and tile skin 0 belong to the player from the start; all other items must be
// locked.
TEST_F(SaveDataTest, FreshInstallOwnsTheStartingItems) {
    Launch();
    const SongData& songs = SongData::Instance();
    for (const SongInfo& s : songs.songInfos) {
        EXPECT_EQ(s.isBought, s.id <= 2) << "song " << s.id;
        EXPECT_FALSE(s.isFavourite);
        EXPECT_EQ(s.normalScore + s.hardScore + s.endlessScore + s.normalStar + s.hardStar + s.endlessStar, 0);
    }
    for (const GunInfo& g : GunData::Instance().gunInfos) EXPECT_EQ(g.isBought, g.id == 0) << "gun " << g.id;
    for (const TileInfo& t : TileData::Instance().tileInfos) EXPECT_EQ(t.isBought, t.id == 0) << "skin " << t.id;

    EXPECT_EQ(Prefs::GetInt("IsStart"), 1);
    // GetInt also gives 0 for an absent key, so HasKey is needed next to it to prove that the 0
    // was written.
    EXPECT_EQ(Prefs::GetInt("Coins"), 0);
    EXPECT_TRUE(Prefs::HasKey("Coins"));
    EXPECT_EQ(Prefs::GetInt("CurrentSong"), 0);
    EXPECT_TRUE(Prefs::HasKey("CurrentSong"));
    // Equipped by absence: both read 0.
    EXPECT_FALSE(Prefs::HasKey("CurrentGun"));
    EXPECT_FALSE(Prefs::HasKey("CurrentTile"));
    EXPECT_FALSE(Prefs::HasKey("MusicAdjustment"));
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_EQ(Prefs::GetInt("Sound"), 1);
    EXPECT_EQ(Prefs::GetInt("Vibration"), 1);
    // The correct volume is 0, so a fallback of 99 is passed to make a missing key visible. The
    // sound volume of -10 needs no such help.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", 99.f), 0.f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume"), -10.f);
    EXPECT_EQ(Prefs::GetInt("Song3"), 0);
    // A locked song has no key at all, and that reads the same as a stored 0.
    EXPECT_FALSE(Prefs::HasKey("Song3"));
}

TEST_F(SaveDataTest, FirstLaunchSensitivityFollowsTheScreenShape) {
    struct Case {
        int w, h;
        float sensitive;
    };
    // The values fit 2.1 times the square of the screen's width-to-height ratio over 9:16, with
    // that square held between 1 and 2. For 1200x1920 the ratio is 0.625, and 0.625 / 0.5625 is
    // about 1.111, whose square 1.2346 gives 2.5926. For 1920x1080 the square is near 10 and is
    // cut to 2, giving 4.2.
    const std::vector<Case> cases = {
        {1080, 1920, 2.1f},     // 9:16
        {1080, 2340, 2.1f},     // narrower: clamped up to 1 × 2.1
        {1200, 1920, 2.5926f},  //
        {1536, 2048, 3.7333f},  // 3:4
        {1920, 1080, 4.2f},     // wider than 2 × the reference area: clamped down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::filesystem::remove(prefsDir / "prefs.db");
        Launch(c.w, c.h);
        EXPECT_NEAR(Prefs::GetFloat("Sensitive"), c.sensitive, 5e-5f);
    }
}

TEST_F(SaveDataTest, SecondLaunchRewritesNothing) {
    Launch(1080, 1920);
    Prefs::SetInt("Coins", 4321);
    Prefs::SetFloat("Sensitive", 1.25f);
    Prefs::SetInt("Music", 0);
    Prefs::SetInt("Vibration", 0);
    Prefs::SetFloat("SoundVolume", -35.f);
    Prefs::SetInt("CurrentSong", 7);
    // Two starting items are taken away, one by a stored 0 and one by a missing key. Neither may
    // be granted again, as the starting items belong to the first launch alone.
    Prefs::SetInt("Song1", 0);
    Prefs::DeleteKey("Gun0");

    Launch(1536, 2048);  // another screen shape would give another sensitivity
    // Comparing values would miss a write that stores the same value again, so the store is asked
    // whether anything is waiting to be written.
    EXPECT_FALSE(Prefs::HasPendingWrites()) << "the second launch wrote to the store";
    EXPECT_EQ(Prefs::GetInt("Coins"), 4321);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Sensitive"), 1.25f);
    EXPECT_EQ(Prefs::GetInt("Music"), 0);
    EXPECT_EQ(Prefs::GetInt("Vibration"), 0);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume"), -35.f);
    EXPECT_EQ(Prefs::GetInt("CurrentSong"), 7);
    EXPECT_FALSE(SongData::Instance().songInfos[1].isBought);
    EXPECT_FALSE(GunData::Instance().gunInfos[0].isBought);
}

TEST_F(SaveDataTest, OnlyOneCountsAsSet) {
    Launch();
    // The ids used here are outside the starting items, so an item can only become owned through
    // the value stored for it. 2 and -1 must read as not set, though both are non-zero.
    Prefs::SetInt("Song5", 2);
    Prefs::SetInt("Song6", 1);
    Prefs::SetInt("Song7", -1);
    Prefs::SetInt("Gun1", 2);
    Prefs::SetInt("Gun2", 1);
    Prefs::SetInt("Tile2", 2);
    Prefs::SetInt("LoveSong4", 2);
    Prefs::SetInt("LoveSong8", 1);
    Prefs::SetFloat("Song9", 1.f);  // a flag written with another kind reads absent

    Launch();
    const auto& songs = SongData::Instance().songInfos;
    EXPECT_FALSE(songs[5].isBought);
    EXPECT_TRUE(songs[6].isBought);
    EXPECT_FALSE(songs[7].isBought);
    EXPECT_FALSE(songs[9].isBought);
    EXPECT_FALSE(songs[4].isFavourite);
    EXPECT_TRUE(songs[8].isFavourite);
    EXPECT_FALSE(GunData::Instance().gunInfos[1].isBought);
    EXPECT_TRUE(GunData::Instance().gunInfos[2].isBought);
    EXPECT_FALSE(TileData::Instance().tileInfos[2].isBought);
}

TEST_F(SaveDataTest, LoadFillsScoresAndStarsPerMode) {
    Launch();
    // Six different values are used so that a mix-up between modes, or between score and stars,
    // would show. Song 11 is the last in the catalog, and song 2 checks that a song without keys
    // stays at 0.
    Prefs::SetInt("SongNormalScore3", 1500);
    Prefs::SetInt("SongNormalStar3", 1);
    Prefs::SetInt("SongHardScore3", 2500);
    Prefs::SetInt("SongHardStar3", 2);
    Prefs::SetInt("SongEndlessScore3", 9000);
    Prefs::SetInt("SongEndlessStar3", 3);
    Prefs::SetInt("SongNormalScore11", 77);

    Launch();
    const auto& songs = SongData::Instance().songInfos;
    EXPECT_EQ(songs[3].normalScore, 1500);
    EXPECT_EQ(songs[3].normalStar, 1);
    EXPECT_EQ(songs[3].hardScore, 2500);
    EXPECT_EQ(songs[3].hardStar, 2);
    EXPECT_EQ(songs[3].endlessScore, 9000);
    EXPECT_EQ(songs[3].endlessStar, 3);
    EXPECT_EQ(songs[11].normalScore, 77);
    EXPECT_EQ(songs[2].normalScore, 0);
}

TEST_F(SaveDataTest, BestScoreRule) {
    Launch();
    SongInfo& song = SongData::Instance().songInfos[5];
    // The first argument wins: when it is true the mode is Endless whatever the second says. The
    // second picks between Normal and Hard otherwise.
    EXPECT_EQ(SaveData::ModeOf(false, false), PlayMode::Normal);
    EXPECT_EQ(SaveData::ModeOf(false, true), PlayMode::Hard);
    EXPECT_EQ(SaveData::ModeOf(true, true), PlayMode::Endless);
    EXPECT_EQ(SaveData::ModeOf(true, false), PlayMode::Endless);

    // RecordRound returns true when the round beats the stored score strictly. Score and stars are
    // then replaced together, in the catalog entry and in the store, so the stars are those of the
    // best-scoring round and not the highest ever earned.
    EXPECT_TRUE(SaveData::RecordRound(song, PlayMode::Hard, 3000, 3));
    // Equal: nothing changes, stars included.
    EXPECT_FALSE(SaveData::RecordRound(song, PlayMode::Hard, 3000, 1));
    EXPECT_EQ(song.hardStar, 3);
    // Lower: nothing.
    EXPECT_FALSE(SaveData::RecordRound(song, PlayMode::Hard, 100, 3));
    // Higher with fewer stars: the stars go down with it.
    EXPECT_TRUE(SaveData::RecordRound(song, PlayMode::Hard, 3001, 1));
    EXPECT_EQ(song.hardScore, 3001);
    EXPECT_EQ(song.hardStar, 1);
    EXPECT_EQ(Prefs::GetInt("SongHardScore5"), 3001);
    EXPECT_EQ(Prefs::GetInt("SongHardStar5"), 1);
    // Other modes keep their own best.
    EXPECT_EQ(song.normalScore, 0);
    EXPECT_FALSE(Prefs::HasKey("SongNormalScore5"));
    EXPECT_FALSE(Prefs::HasKey("SongEndlessStar5"));
    // A round that scores nothing is not a best, even at 0.
    EXPECT_FALSE(SaveData::RecordRound(song, PlayMode::Endless, 0, 0));
    // The starting best is 0 and 0 does not exceed it, so no key is created for the mode.
    EXPECT_FALSE(Prefs::HasKey("SongEndlessScore5"));

    Launch();
    // The song is looked up again because the launch tore down the world that the earlier
    // reference came from.
    EXPECT_EQ(SongData::Instance().songInfos[5].hardScore, 3001);
    EXPECT_EQ(SongData::Instance().songInfos[5].hardStar, 1);
}

TEST_F(SaveDataTest, FavouriteSurvivesARestartBothWays) {
    Launch();
    Prefs::SetInt(SaveKeys::LoveSong(4), 1);  // as the song entry marks it
    Launch();
    EXPECT_TRUE(SongData::Instance().songInfos[4].isFavourite);
    // Taking the mark away stores 0 and keeps the key, so a present key does not by itself mean a
    // favourite.
    Prefs::SetInt(SaveKeys::LoveSong(4), 0);
    Launch();
    EXPECT_FALSE(SongData::Instance().songInfos[4].isFavourite);
    EXPECT_TRUE(Prefs::HasKey("LoveSong4"));
}

TEST_F(SaveDataTest, ResetDataEmptiesTheStoreAndKeepsTheStartingSongs) {
    Launch();
    for (const char* key : {"Song5", "LoveSong1", "LoveSong5", "Gun1", "Gun2", "Tile1"}) Prefs::SetInt(key, 1);
    Prefs::SetInt("Coins", 900);
    Prefs::SetInt("SongNormalScore1", 500);
    Prefs::SetInt("SongNormalStar1", 2);
    Prefs::SetInt("SongEndlessScore5", 800);
    Prefs::SetString("LastDayPlay", "2024-03-01");
    // The launch loads the keys written above into the catalogs, so that ResetData has owned
    // items, marks and scores in memory to clear.
    SaveData& save = Launch();

    save.ResetData();
    EXPECT_FALSE(Prefs::HasKey("IsStart"));
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    EXPECT_FALSE(Prefs::HasKey("Song0"));
    EXPECT_FALSE(Prefs::HasKey("LastDayPlay"));
    const auto& songs = SongData::Instance().songInfos;
    // The store is empty by now, but the catalogs still serve the running app, so the starting
    // songs, gun and skin stay owned in memory.
    EXPECT_TRUE(songs[0].isBought && songs[1].isBought && songs[2].isBought);
    EXPECT_TRUE(songs[1].isFavourite);  // songs 0 to 2 keep their flags in memory
    EXPECT_FALSE(songs[5].isBought);
    EXPECT_FALSE(songs[5].isFavourite);
    // Scores and stars are cleared even for the starting songs, unlike their ownership and
    // favourite marks.
    EXPECT_EQ(songs[1].normalScore, 0);
    EXPECT_EQ(songs[1].normalStar, 0);
    EXPECT_EQ(songs[5].endlessScore, 0);
    EXPECT_TRUE(GunData::Instance().gunInfos[0].isBought);
    EXPECT_FALSE(GunData::Instance().gunInfos[1].isBought);
    EXPECT_FALSE(GunData::Instance().gunInfos[2].isBought);
    EXPECT_TRUE(TileData::Instance().tileInfos[0].isBought);
    EXPECT_FALSE(TileData::Instance().tileInfos[1].isBought);

    // The next launch starts over as a fresh install.
    Launch();
    // With IsStart gone, the launch takes the first-run path and writes the starting items again.
    // The favourite mark of song 1, which had survived in memory, is lost here because its key was
    // erased.
    EXPECT_EQ(Prefs::GetInt("IsStart"), 1);
    EXPECT_EQ(Prefs::GetInt("Song0"), 1);
    EXPECT_EQ(Prefs::GetInt("Coins"), 0);
    const auto& again = SongData::Instance().songInfos;
    EXPECT_FALSE(again[1].isFavourite);
    EXPECT_EQ(again[1].normalScore, 0);
    EXPECT_FALSE(again[5].isBought);
}

TEST_F(SaveDataTest, StoredSelectionOutsideItsCatalogFallsBackToItemZero) {
    Launch();
    Prefs::SetInt("CurrentSong", 40);  // a later version shipped a shorter catalog
    Prefs::SetInt("CurrentGun", -2);
    Prefs::SetInt("CurrentTile", 3);  // three skins: 0 to 2
    // Relaunch is used in place of Launch so that the log capture exists before SaveData is
    // created; the warnings come out during that creation.
    Relaunch();
    Engine::LogCapture log;
    Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
    EXPECT_EQ(Prefs::GetInt("CurrentSong"), 0);
    EXPECT_EQ(Prefs::GetInt("CurrentGun"), 0);
    EXPECT_EQ(Prefs::GetInt("CurrentTile"), 0);
    EXPECT_TRUE(log.Contains("stored CurrentSong 40 lies outside the song catalog (12 items); using item 0"));
    EXPECT_TRUE(log.Contains("stored CurrentGun -2 lies outside the gun catalog"));
    EXPECT_TRUE(log.Contains("stored CurrentTile 3 lies outside the tile skin catalog (3 items)"));

    // Readers going through the helpers are safe whatever is written later.
    Prefs::SetInt("CurrentGun", 3);
    log.Clear();
    // The ids of the three guns run from 0 to 2, so 3 is the first one outside. The helper checks
    // at the time of reading, without a new launch, and logs one line for the bad value.
    EXPECT_EQ(SaveData::CurrentGunId(GunData::Instance()), 0);
    EXPECT_EQ(log.Count("CurrentGun 3"), 1);
    Prefs::SetInt("CurrentGun", 2);
    EXPECT_EQ(SaveData::CurrentGunId(GunData::Instance()), 2);
    // 11 is the highest id in the catalog of 12 and must pass unchanged.
    Prefs::SetInt("CurrentSong", 11);
    EXPECT_EQ(SaveData::CurrentSongId(SongData::Instance()), 11);
    EXPECT_EQ(SaveData::CurrentTileId(TileData::Instance()), 0);
}

}  // namespace
