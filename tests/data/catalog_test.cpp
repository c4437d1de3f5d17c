/*
 * Checks how the song, gun and tile-skin catalogs are read, refused and kept. A catalog loads at
 * its first Instance() call, so a test writes its file before that call and then looks at the
 * records or the error. Faults are listed in tables and run by two helpers: ExpectRefused wants
 * the load itself to throw, while ExpectChartRefused wants the load to succeed and LoadChart() of
 * one song to fail. Both restart the world after a case, so that the next one starts with no
 * catalog loaded.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "data/catalog_error.h"
#include "data/catalogs.h"
#include "data/catalog_fixture.h"
#include "data/gun_data.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "support/world_fixture.h"

namespace {

using CatalogFixture::json;

// The test framework builds a new fixture object for each test, so edits to the files of one test
// never reach another.
class CatalogTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Set before the test body runs, so the first Instance() in it finds this folder. The
        // files are there already, as the member was built with the fixture.
        folder.Use();
    }
    CatalogFixture::Folder folder;
};

TEST_F(CatalogTest, ReadsEverySongField) {
    json songs = CatalogFixture::Songs();
    // Song 4 is changed and the others keep the fixture's values, so a value landing in the wrong
    // record shows.
    auto& s = songs["songInfos"][4];
    s["songName"] = "Neon Drive";
    s["author"] = "Velvet Circuit";
    s["bpm"] = 128.5;
    // 79.0 is later than the last start, 70.5, and inside the length of 80, so the list's size is
    // the one thing unusual about it.
    s["noteStart"].push_back(79.0);  // more entries than notes is allowed
    // Keys the game does not know are passed over, whatever they hold.
    s["meta"] = {{"tags", {"synth", {{"x", json::array({1, 2})}}}}, {"n", nullptr}};
    // Objects are written with their keys in sorted order, so this comes before "id" and "meta"
    // before "note": the reader has to get past both to reach the fields checked below.
    s["extra"] = json::array({json::array({1}), json::object()});
    // This key sorts after "songInfos", so it also tests what follows the song list.
    songs["version"] = {{"major", 1}, {"history", json::array({json::object({{"a", 1}})})}};
    CatalogFixture::WriteJson(folder / "SongData.json", songs);

    SongData& data = SongData::Instance();
    ASSERT_EQ(data.Count(), 12);
    // Not const, because LoadChart() fills the record in.
    SongInfo& song = data.songInfos[4];
    EXPECT_EQ(song.id, 4);
    EXPECT_EQ(song.songName, "Neon Drive");
    EXPECT_EQ(song.author, "Velvet Circuit");
    EXPECT_EQ(song.audioClip, "songs/song4");
    EXPECT_EQ(song.songImage, "covers/song4");
    EXPECT_EQ(song.coinsOpen, 400);
    EXPECT_FLOAT_EQ(song.bpm, 128.5f);
    // Ten units for each of the eight notes.
    EXPECT_EQ(song.noteLength, 80);
    // The chart is read at the song's first round.
    EXPECT_FALSE(song.ChartRead());
    EXPECT_EQ(song.NoteCount(), 0u);
    // Taken before the chart is read, to compare with the value afterwards.
    const std::uint64_t hash = song.ChartHash();
    ASSERT_TRUE(song.LoadChart());
    EXPECT_TRUE(song.ChartRead());
    EXPECT_EQ(song.ChartHash(), hash) << "the hash is of the chart's text, read or not";
    // The fixture gives its songs the same chart whatever their id, so the ninth start added to
    // song 4 is what sets the two hashes apart. Without that edit this line would fail.
    EXPECT_NE(data.songInfos[3].ChartHash(), hash);
    EXPECT_EQ(song.NoteCount(), 8u);
    // The extra start is kept in the list but does not raise the note count.
    EXPECT_EQ(song.noteStart.size(), 9u);
    EXPECT_FLOAT_EQ(song.noteStart[2], 20.5f);
    EXPECT_FLOAT_EQ(song.noteEnd[2], 21.5f);
    EXPECT_FLOAT_EQ(song.lengthOfNote[2], 1.f);
    EXPECT_FLOAT_EQ(song.spawnPosition[1], 0.5f);
    EXPECT_EQ(song.typeSpawn, (std::vector<int>{0, 0, 0, 2, 0, 10, 0, 0}));
    // The neighbour still has its own name, so the edits stayed in song 4.
    EXPECT_EQ(data.songInfos[5].songName, "Song 5");
    // The player's state is not in the asset: it starts empty until SaveData fills it in.
    EXPECT_FALSE(song.isBought);
    EXPECT_FALSE(song.isFavourite);
    EXPECT_EQ(song.normalScore + song.hardScore + song.endlessScore, 0);
    EXPECT_EQ(song.normalStar + song.hardStar + song.endlessStar, 0);
}

TEST_F(CatalogTest, ReadsGunAndTileFields) {
    const GunData& guns = GunData::Instance();
    ASSERT_EQ(guns.Count(), 3);
    // Gun 2 is the fixture's only video gun. Its price is 500 * 2 and its range 0.3 + 0.1 * 2.
    const GunInfo& gun = guns.gunInfos[2];
    EXPECT_EQ(gun.id, 2);
    EXPECT_EQ(gun.gunName, "Gun 2");
    EXPECT_EQ(gun.description, "A gun");
    EXPECT_EQ(gun.price, 1000);
    EXPECT_EQ(gun.buyType, BuyType::Video);
    EXPECT_FLOAT_EQ(gun.range, 0.5f);
    EXPECT_EQ(gun.sprite, "guns/2");
    EXPECT_EQ(gun.gunSound, "sfx/gun2_shot");
    EXPECT_EQ(gun.crossHair, "crosshair2");
    EXPECT_EQ(gun.gunModel.name, "model2");
    ASSERT_EQ(gun.gunModel.parts.size(), 2u);
    EXPECT_EQ(gun.gunModel.parts[1].shape, "box");
    // The second part differs from the first in size, position and rotation, and the three sizes
    // differ from each other, so swapped parts or axes are noticed.
    EXPECT_EQ(gun.gunModel.parts[1].size, (Engine::Vector3{0.08f, 0.3f, 0.1f}));
    EXPECT_EQ(gun.gunModel.parts[1].pos, (Engine::Vector3{0, -0.2f, 0}));
    EXPECT_EQ(gun.gunModel.parts[1].rot, (Engine::Vector3{15, 0, 0}));
    EXPECT_EQ(gun.gunModel.parts[1].material, "grip");
    EXPECT_EQ(guns.gunInfos[0].buyType, BuyType::Coin);

    const TileData& tiles = TileData::Instance();
    ASSERT_EQ(tiles.Count(), 3);
    const TileInfo& tile = tiles.tileInfos[1];
    EXPECT_EQ(tile.tileName, "Skin 1");
    EXPECT_EQ(tile.price, 300);
    EXPECT_EQ(tile.sprite, "tiles/1");
    EXPECT_EQ(tile.tileMaterialx1, "t1x1");
    EXPECT_EQ(tile.tileMaterialx3, "t1x3");
    // Skin 1 followed by "3x2".
    EXPECT_EQ(tile.tileMaterial3x2, "t13x2");
    EXPECT_EQ(tile.longMaterial, "t1long");
}

// 10,000 songs, each with fields and a chart of its own: every record lands in its place (the
// file is read a piece at a time, so records cross the pieces' edges), and the first, middle and
// last songs hold what their records say.
TEST_F(CatalogTest, TenThousandSongsLoadEachInItsPlace) {
    constexpr int kSongs = 10000;
    // Between five notes, the fewest a chart may have, and eight. Songs 0 and 5000 get five, song
    // 9999 gets eight.
    const auto notes = [](int i) { return 5 + i % 4; };
    std::string text = "{\"songInfos\": [";
    for (int i = 0; i < kSongs; ++i) {
        std::string start, spawn, type, ones;
        for (int k = 0; k < notes(i); ++k) {
            const char* sep = k ? ", " : "";
            // The latest start possible is 70 + 6 = 76, below the shortest song length of 100, so
            // no chart is refused for running past its song.
            start += fmt::format("{}{}", sep, 10 * k + i % 7);
            // Repeats -0.50, 0.00, 0.50, so the first position is -0.5 in every song.
            spawn += fmt::format("{}{:.2f}", sep, (k % 3 - 1) * 0.5);
            type += fmt::format("{}{}", sep, k == 2 ? 10 : 0);
            ones += fmt::format("{}1", sep);
        }
        // Doubled braces come out as single ones. The lists are shared: "ones" serves as note and
        // lengthOfNote, "start" as noteStart and noteEnd, so each note ends where it starts.
        // Tempos run from 60.5 to 259.5 and prices up to 4990, all within the accepted ranges.
        text += fmt::format(
            "{}\n{{\"id\": {}, \"songName\": \"Track {}\", \"author\": \"Band {}\", \"audioClip\": \"songs/t{}\", "
            "\"coinsOpen\": {}, \"songImage\": \"covers/t{}\", \"bpm\": {}.5, \"level\": {}, \"noteLength\": {}, "
            "\"sections\": [{{\"kind\": \"intro\", \"start\": 0.0}}], \"note\": [{}], \"noteStart\": [{}], "
            "\"noteEnd\": [{}], \"lengthOfNote\": [{}], \"spawnPosition\": [{}], \"typeSpawn\": [{}]}}",
            i ? "," : "", i, i, i % 97, i, 10 * (i % 500), i, 60 + i % 200, 1 + i % 10, 100 + i, ones, start, start,
            ones, spawn, type);
    }
    text += "\n]}\n";
    CatalogFixture::WriteText(folder / "SongData.json", text);

    SongData& data = SongData::Instance();
    ASSERT_EQ(data.Count(), kSongs);
    // Assertions stop at the first misplaced record; otherwise one shift could print thousands of
    // failures.
    for (int i = 0; i < kSongs; ++i) {
        const SongInfo& s = data.songInfos[static_cast<std::size_t>(i)];
        ASSERT_EQ(s.id, i);
        ASSERT_EQ(s.songName, "Track " + std::to_string(i));
        ASSERT_EQ(s.noteLength, 100 + i);
    }
    // Song 9999, for example, should have author "Band 8" (9999 % 97), tempo 259.5, level 10,
    // eight notes and a last start of 70 + 9999 % 7 = 73.
    for (const int i : {0, kSongs / 2, kSongs - 1}) {
        SCOPED_TRACE(i);
        SongInfo& s = data.songInfos[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.author, "Band " + std::to_string(i % 97));
        EXPECT_EQ(s.audioClip, "songs/t" + std::to_string(i));
        EXPECT_EQ(s.songImage, "covers/t" + std::to_string(i));
        EXPECT_EQ(s.coinsOpen, 10 * (i % 500));
        EXPECT_FLOAT_EQ(s.bpm, static_cast<float>(60 + i % 200) + 0.5f);
        EXPECT_EQ(s.level, 1 + i % 10);
        ASSERT_TRUE(s.LoadChart());
        ASSERT_EQ(s.NoteCount(), static_cast<std::size_t>(notes(i)));
        EXPECT_FLOAT_EQ(s.noteStart.back(), static_cast<float>(10 * (notes(i) - 1) + i % 7));
        EXPECT_FLOAT_EQ(s.spawnPosition[0], -0.5f);
        EXPECT_EQ(s.typeSpawn[2], 10);
    }
    // Song 0 has five notes starting at 0, song 9999 eight notes starting at 3, so their chart
    // texts differ.
    EXPECT_NE(data.songInfos[0].ChartHash(), data.songInfos[kSongs - 1].ChartHash());
}

TEST_F(CatalogTest, LoadsOnceAndSharesRecordsAcrossScenes) {
    // Two empty scenes are enough: what matters is that one is left for the other while the
    // catalog is loaded.
    Engine::SceneManager::Register(1, {"Menu", [] {}, {}});
    Engine::SceneManager::Register(2, {"Play", [] {}, {}});
    Engine::SceneManager::LoadScene(2);
    SongData& inPlay = SongData::Instance();
    SongInfo* record = inPlay.Find(5);
    ASSERT_NE(record, nullptr);
    // These are the player's values, which the file does not hold. They would be lost if the
    // records were built again.
    record->normalScore = 1234;
    record->isBought = true;

    // A changed file is not read again: the catalog lives for the whole run.
    CatalogFixture::WriteText(folder / "SongData.json", "not json");
    // The file no longer parses, so a second read would throw instead of quietly giving the same
    // songs.
    Engine::SceneManager::LoadScene(1);
    SongData& inMenu = SongData::Instance();
    EXPECT_EQ(&inMenu, &inPlay);
    // The same address, not just equal contents: code may hold a pointer to a record across a
    // change of scene.
    EXPECT_EQ(&inMenu.songInfos[5], record);
    EXPECT_EQ(inMenu.songInfos[5].normalScore, 1234);
    EXPECT_TRUE(inMenu.songInfos[5].isBought);
}

TEST_F(CatalogTest, FindIsNullOutsideTheCatalog) {
    SongData& songs = SongData::Instance();
    EXPECT_EQ(songs.Find(-1), nullptr);
    // Twelve songs have ids 0 to 11, so 12 is the first id past the end, as 3 is for the three
    // guns below.
    EXPECT_EQ(songs.Find(12), nullptr);
    EXPECT_EQ(songs.Find(11), &songs.songInfos[11]);
    EXPECT_EQ(GunData::Instance().Find(3), nullptr);
    EXPECT_EQ(TileData::Instance().Find(-5), nullptr);
    // An object made directly starts empty; the file is read on the way through Instance().
    EXPECT_TRUE(SongData().songInfos.empty());
}

// One broken rule per case; the message must say which file, which record and which field.
struct BrokenCase {
    // Shown in the trace of a failure, to tell which row of the table it came from.
    const char* what;
    const char* catalog;  // SongData, GunData or TileData
    // Changes a valid document in place. It may be left empty only for ExpectChartRefused, which
    // can also alter the written text.
    std::function<void(json&)> breakIt;
    // May leave out the song, gun or skin name that follows the index. ExpectChartRefused also
    // takes the song's id from the number in the brackets.
    std::string record;   // expected prefix of CatalogError::record()
    // Compared in full; empty when the fault lies in the whole record or list and not in one
    // field.
    std::string field;
    std::string fragment;  // part of the problem text
};

// Any name but the first two loads the tile skins, the same fallback ExpectRefused uses when it
// picks the document.
void Load(const std::string& catalog) {
    if (catalog == "SongData") SongData::Instance();
    else if (catalog == "GunData") GunData::Instance();
    else TileData::Instance();
}

// Returns a reference into the document, so a case can assign to a field, erase it or replace the
// whole song.
json& SongAt(json& j, int i) {
    return j["songInfos"][i];
}

// Runs each case against a valid catalog with one change made to it, and wants a CatalogError that
// agrees in file, record, field and log line.
void ExpectRefused(const std::vector<BrokenCase>& cases) {
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case, so one case's broken file cannot be found by the next.
        CatalogFixture::Folder broken;
        broken.Use();
        json doc = std::string(c.catalog) == "SongData"  ? CatalogFixture::Songs()
                   : std::string(c.catalog) == "GunData" ? CatalogFixture::Guns()
                                                          : CatalogFixture::Tiles();
        c.breakIt(doc);
        CatalogFixture::WriteJson(broken / (std::string(c.catalog) + ".json"), doc);
        // Has to exist before the load, as the refusal is logged while loading.
        Engine::LogCapture log;
        try {
            Load(c.catalog);
            // Records the failure without leaving the function, so the restart below and the
            // remaining cases still run.
            ADD_FAILURE() << "loaded a broken catalog";
        } catch (const CatalogError& e) {
            const std::string file = (broken / (std::string(c.catalog) + ".json")).string();
            EXPECT_EQ(e.file(), file);
            // Only a prefix, because the error may add the name: a case can say songInfos[2] where
            // the record reads songInfos[2] "Song 2".
            EXPECT_TRUE(e.record().starts_with(c.record)) << e.record();
            EXPECT_EQ(e.field(), c.field);
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with(file + ": " + c.record)) << message;
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            EXPECT_TRUE(log.Contains(message));
        }
        // Starts the next case from a freshly booted world.
        Engine::World::Shutdown();
        Engine::World::Boot();
    }
}

// A chart's contents are read at the song's first round: the catalog loads whole, and that song's
// chart is refused then with the same line (file, record, field); the other songs still play.
void ExpectChartRefused(const std::vector<BrokenCase>& cases, const std::function<void(std::string&)>& breakText = {}) {
    // Only songs have charts, so the catalog named in a case is not looked at here.
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogFixture::Folder broken;
        broken.Use();
        json doc = CatalogFixture::Songs();
        if (c.breakIt) c.breakIt(doc);
        std::string text = doc.dump(1);
        // Applied to the finished text, for faults a JSON document in memory cannot hold, such as
        // two commas in a row.
        if (breakText) breakText(text);
        CatalogFixture::WriteText(broken / "SongData.json", text);
        const std::string file = (broken / "SongData.json").string();
        // Reads the number after the bracket: songInfos[6] "Song 6" gives 6, as the conversion
        // stops at the closing bracket. A record without an index does not work here.
        const int id = std::stoi(c.record.substr(c.record.find('[') + 1));
        Engine::LogCapture log;
        SongData* data = nullptr;
        // A pointer, since the result has to outlive the statement inside the macro.
        ASSERT_NO_THROW(data = &SongData::Instance());
        SongInfo& song = data->songInfos[static_cast<std::size_t>(id)];
        EXPECT_FALSE(song.ChartRead());
        // The load reports failure by its return value and keeps the error on the song; nothing is
        // thrown here.
        EXPECT_FALSE(song.LoadChart());
        ASSERT_NE(song.ChartError(), nullptr);
        const CatalogError& e = *song.ChartError();
        EXPECT_EQ(e.file(), file);
        // The full record with its name, unlike the prefix in the case, so a chart case must leave
        // the song's name alone.
        EXPECT_EQ(e.record(), "songInfos[" + std::to_string(id) + "] \"Song " + std::to_string(id) + "\"");
        EXPECT_EQ(e.field(), c.field);
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with(file + ": " + c.record)) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
        // Counted, not just searched for, so that the second LoadChart() below can be shown to add
        // no line.
        EXPECT_EQ(log.Count(message), 1);
        // Nothing of it is half taken, and asking again neither reads nor logs it twice.
        EXPECT_EQ(song.NoteCount(), 0u);
        EXPECT_FALSE(song.LoadChart());
        EXPECT_EQ(log.Count(message), 1);
        // The next song, going round to 0 after the last one. Its chart must still load, so the
        // fault stays with one song.
        SongInfo& other = data->songInfos[static_cast<std::size_t>((id + 1) % data->Count())];
        EXPECT_TRUE(other.LoadChart());
        EXPECT_EQ(other.NoteCount(), 8u);
        // The catalog did load in this case and would be kept, so without the restart the next
        // case would be handed these songs instead of its own.
        Engine::World::Shutdown();
        Engine::World::Boot();
    }
}

TEST_F(CatalogTest, BrokenChartsAreRefusedWhenTheSongIsFirstPlayed) {
    // The songs start from eight notes at 0.5, 10.5 and so on to 70.5, in a length of 80. So 30.0
    // at index 5 falls before the 40.5 at index 4, and 80.5 lies just past the end. A tile kind of
    // 2.0 is written with its decimal point and is refused although its value is whole.
    ExpectChartRefused({
        {"four notes", "SongData",
         [](json& j) { SongAt(j, 6) = CatalogFixture::Song(6, 4); }, "songInfos[6] \"Song 6\"", "note",
         "at least 5"},
        {"short noteStart", "SongData", [](json& j) { SongAt(j, 2)["noteStart"].erase(7); },
         "songInfos[2] \"Song 2\"", "noteStart", "holds 7 entries for 8 notes"},
        {"short spawnPosition", "SongData", [](json& j) { SongAt(j, 2)["spawnPosition"].erase(0); },
         "songInfos[2]", "spawnPosition", "7 entries for 8 notes"},
        {"short typeSpawn", "SongData", [](json& j) { SongAt(j, 9)["typeSpawn"] = json::array({0, 0, 0, 0, 0}); },
         "songInfos[9]", "typeSpawn", "5 entries for 8 notes"},
        {"descending start", "SongData", [](json& j) { SongAt(j, 1)["noteStart"][5] = 30.0; },
         "songInfos[1]", "noteStart[5]", "earlier than noteStart[4]"},
        {"start past the song", "SongData", [](json& j) { SongAt(j, 1)["noteStart"][7] = 80.5; },
         "songInfos[1]", "noteStart[7]", "between 0 and noteLength (80)"},
        {"unknown tile kind", "SongData", [](json& j) { SongAt(j, 0)["typeSpawn"][2] = 5; },
         "songInfos[0] \"Song 0\"", "typeSpawn[2]", "is 5; the tile kinds are 0, 1, 2, 3, 4 and 10"},
        {"negative tile kind", "SongData", [](json& j) { SongAt(j, 0)["typeSpawn"][7] = -1; },
         "songInfos[0]", "typeSpawn[7]", "is -1"},
        {"list inside a chart list", "SongData", [](json& j) { SongAt(j, 2)["typeSpawn"][3] = json::array({1}); },
         "songInfos[2]", "typeSpawn[3]", "must be an integer, not a list"},
        {"fractional tile kind", "SongData", [](json& j) { SongAt(j, 2)["typeSpawn"][1] = 2.0; }, "songInfos[2]",
         "typeSpawn[1]", "must be an integer, not a fractional number"},
        {"note beyond 32 bits", "SongData", [](json& j) { SongAt(j, 2)["note"][0] = 5000000000LL; },
         "songInfos[2]", "note[0]", "5000000000 does not fit a 32-bit integer"},
        {"start beyond float", "SongData", [](json& j) { SongAt(j, 2)["noteEnd"][4] = 1e300; }, "songInfos[2]",
         "noteEnd[4]", "too large for a 32-bit float"},
        {"start as text", "SongData", [](json& j) { SongAt(j, 8)["noteStart"][1] = "x"; }, "songInfos[8]",
         "noteStart[1]", "must be a number"},
    });
    // Not JSON inside a chart list: found when it is read, named like any other chart fault.
    ExpectChartRefused({{"two commas", "SongData", {}, "songInfos[5]", "noteEnd", "is not valid JSON"}},
                       [](std::string& text) {
                           // The comma makes this match the id 5 and no longer number. Keys are
                           // sorted, so the song's lists come after its id and searching on from
                           // here finds its own list.
                           const std::size_t song = text.find("\"id\": 5,");
                           // 12 is the length of the searched text, which puts the position just
                           // after the opening bracket.
                           const std::size_t list = text.find("\"noteEnd\": [", song) + 12;
                           // Doubles the comma after the first entry. The brackets still match, so
                           // the list's end can be found and the fault shows only when its entries
                           // are read.
                           text.insert(text.find(',', list), ",");
                       });
    // A string holding an escaped quote and a bracket does not end the list early.
    ExpectChartRefused({{"a string in a tile list", "SongData", {}, "songInfos[5]", "typeSpawn[0]",
                         "must be an integer, not a string"}},
                       [](std::string& text) {
                           const std::size_t song = text.find("\"id\": 5,");
                           // Again the length of the searched text, here 14.
                           const std::size_t list = text.find("\"typeSpawn\": [", song) + 14;
                           // Puts the string a"] in front as entry 0. A scan that took the escaped
                           // quote for the string's end would take the bracket for the list's end.
                           text.insert(list, "\"a\\\"]\", ");
                       });
}

// A key written with an escape cannot be matched on the quick pass; the catalog is then read in
// full and checked at once, charts too, as it always was.
TEST_F(CatalogTest, ACatalogTheQuickPassCannotFollowIsReadInFull) {
    json doc = CatalogFixture::Songs();
    std::string text = doc.dump(1);
    // The first match belongs to song 0, so a single key in the whole file is enough to force the
    // full read.
    const std::size_t at = text.find("\"songName\"");
    // The ten characters replaced include both quotes. The escape stands for N, so the key still
    // means songName once decoded.
    text.replace(at, 10, "\"song\\u004eame\"");
    CatalogFixture::WriteText(folder / "SongData.json", text);
    SongData& data = SongData::Instance();
    EXPECT_EQ(data.songInfos[0].songName, "Song 0");
    // True although LoadChart() was never called: the full read has filled the charts in.
    EXPECT_TRUE(data.songInfos[3].ChartRead());
    EXPECT_EQ(data.songInfos[3].NoteCount(), 8u);
    EXPECT_FLOAT_EQ(data.songInfos[3].noteStart[2], 20.5f);

    // Without this the next Instance() would return the songs already loaded and never see the new
    // file.
    SongData::Unload();
    // The document was not touched by the escape, which was put into the text alone, so it is put
    // in again below. 9 is not a tile kind.
    SongAt(doc, 7)["typeSpawn"][1] = 9;
    text = doc.dump(1);
    text.replace(text.find("\"songName\""), 10, "\"song\\u004eame\"");
    CatalogFixture::WriteText(folder / "SongData.json", text);
    try {
        // With the full read the broken chart stops the whole catalog here, where the quick pass
        // would have left it until the song's first round.
        SongData::Instance();
        ADD_FAILURE() << "a broken chart passed the full read";
    } catch (const CatalogError& e) {
        EXPECT_EQ(e.field(), "typeSpawn[1]");
    }
}

TEST_F(CatalogTest, BrokenCatalogsNameFileRecordAndField) {
    // Faults that stop the load. Two of them concern chart lists: whether a list is present and is
    // a list at all is checked at once, while its entries wait for the first round. Where the list
    // of records itself is wrong, the record is just "songInfos" or its like and the field is
    // empty. Nine songs is one below the minimum.
    const std::vector<BrokenCase> cases = {
        {"id out of place", "SongData", [](json& j) { SongAt(j, 3)["id"] = 4; }, "songInfos[3]", "id",
         "must equal the record's position 3"},
        {"nine songs", "SongData", [](json& j) {
             while (j["songInfos"].size() > 9) j["songInfos"].erase(j["songInfos"].size() - 1);
         }, "songInfos", "",
         "holds 9 songs; the game needs at least 10"},
        {"no song list", "SongData", [](json& j) { j = json{{"songs", json::array()}}; }, "songInfos", "",
         "missing"},
        {"chart list not a list", "SongData", [](json& j) { SongAt(j, 2)["noteStart"] = {{"a", 1}}; },
         "songInfos[2]", "noteStart", "must be a list, not an object"},
        {"chart list missing", "SongData", [](json& j) { SongAt(j, 2).erase("lengthOfNote"); }, "songInfos[2]",
         "lengthOfNote", "missing"},
        {"song list not a list", "SongData", [](json& j) { j["songInfos"] = 3; }, "songInfos", "",
         "must be a list, not an integer"},
        {"missing name", "SongData", [](json& j) { SongAt(j, 4).erase("songName"); }, "songInfos[4]", "songName",
         "missing"},
        {"price as text", "SongData", [](json& j) { SongAt(j, 4)["coinsOpen"] = "100"; }, "songInfos[4]",
         "coinsOpen", "must be an integer, not a string"},
        {"fractional price", "SongData", [](json& j) { SongAt(j, 4)["coinsOpen"] = 2.5; }, "songInfos[4]",
         "coinsOpen", "must be an integer"},
        {"negative price", "SongData", [](json& j) { SongAt(j, 4)["coinsOpen"] = -10; }, "songInfos[4]",
         "coinsOpen", "cannot be negative"},
        {"zero song length", "SongData", [](json& j) { SongAt(j, 8)["noteLength"] = 0; }, "songInfos[8]",
         "noteLength", "at least 1"},
        {"record not an object", "SongData", [](json& j) { SongAt(j, 10) = 7; }, "songInfos[10]", "",
         "must be an object"},
        {"no guns", "GunData", [](json& j) { j["gunInfos"] = json::array(); }, "gunInfos", "",
         "holds 0 guns; the game needs at least 1"},
        {"gun id", "GunData", [](json& j) { j["gunInfos"][1]["id"] = 0; }, "gunInfos[1]", "id", "is 0"},
        {"gun buy type", "GunData", [](json& j) { j["gunInfos"][1]["buyType"] = 2; }, "gunInfos[1] \"Gun 1\"",
         "buyType", "0 (coins) or 1 (video)"},
        {"gun without range", "GunData", [](json& j) { j["gunInfos"][0]["range"] = 0; }, "gunInfos[0]", "range",
         "greater than 0"},
        {"gun model part", "GunData", [](json& j) { j["gunInfos"][2]["gunModel"]["parts"][0]["size"] = {1, 2}; },
         "gunInfos[2]", "gunModel.parts[0].size", "three numbers"},
        {"gun model missing", "GunData", [](json& j) { j["gunInfos"][2].erase("gunModel"); }, "gunInfos[2]",
         "gunModel", "missing"},
        {"no skins", "TileData", [](json& j) { j["tileInfos"] = json::array(); }, "tileInfos", "",
         "holds 0 tile skins"},
        {"skin material", "TileData", [](json& j) { j["tileInfos"][2].erase("longMaterial"); },
         "tileInfos[2] \"Skin 2\"", "longMaterial", "missing"},
        {"skin price", "TileData", [](json& j) { j["tileInfos"][1]["price"] = -300; }, "tileInfos[1]", "price",
         "cannot be negative"},
    };
    ExpectRefused(cases);
}

TEST_F(CatalogTest, MalformedFileIsReportedAndTheNextAccessTriesAgain) {
    // Cut off inside the first record, as a half-written file would be.
    CatalogFixture::WriteText(folder / "SongData.json", "{\"songInfos\": [ {\"id\": 0, ");
    Engine::LogCapture log;
    try {
        SongData::Instance();
        FAIL() << "loaded a truncated catalog";
    } catch (const CatalogError& e) {
        EXPECT_EQ(e.file(), (folder / "SongData.json").string());
        EXPECT_NE(std::string(e.what()).find("is not valid JSON"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(log.Contains("SongData.json: is not valid JSON"));
    // A failed load leaves nothing behind, which is what lets the next Instance() read the file
    // again.
    EXPECT_FALSE(SongData::IsLoaded());

    CatalogFixture::WriteJson(folder / "SongData.json", CatalogFixture::Songs());
    // Works in the same world without Unload() or a restart, once the file is whole.
    EXPECT_EQ(SongData::Instance().Count(), 12);
}

TEST_F(CatalogTest, MissingOrUnreadableFileIsReported) {
    std::filesystem::remove(folder / "GunData.json");
    try {
        GunData::Instance();
        FAIL() << "loaded a missing catalog";
    } catch (const CatalogError& e) {
        // Just the bare name, since no path was found to report; the message names the folder that
        // was searched.
        EXPECT_EQ(e.file(), "GunData.json");
        EXPECT_NE(std::string(e.what()).find("not found in " + folder.Path().string()), std::string::npos)
            << e.what();
    }
    // Valid JSON, but with a list at the top, so it is refused for its shape and not its syntax.
    CatalogFixture::WriteText(folder / "TileData.json", "[1, 2, 3]");
    // The inner handler checks the text and throws the error on, so that the outer check still
    // sees its type. If nothing were thrown, the outer check would fail.
    EXPECT_THROW(
        {
            try {
                TileData::Instance();
            } catch (const CatalogError& e) {
                EXPECT_NE(std::string(e.what()).find("must hold one JSON object, not a list"), std::string::npos);
                throw;
            }
        },
        CatalogError);

    if (geteuid() != 0) {  // root reads whatever the mode says
        ::chmod((folder / "SongData.json").c_str(), 0);
        // The songs were not loaded earlier in this test, so this call has to open the file.
        EXPECT_THROW(SongData::Instance(), CatalogError);
    }
}

TEST_F(CatalogTest, LoadCatalogsStopsAtTheFirstBrokenOne) {
    json tiles = CatalogFixture::Tiles();
    // Skin 0 claims the id 3, while an id must equal the record's position.
    tiles["tileInfos"][0]["id"] = 3;
    CatalogFixture::WriteJson(folder / "TileData.json", tiles);
    try {
        LoadCatalogs();
        FAIL() << "a broken skin catalog passed";
    } catch (const CatalogError& e) {
        // The one place where a message is compared whole: file, record, field and problem, in
        // that order.
        EXPECT_EQ(std::string(e.what()),
                  (folder / "TileData.json").string() + ": tileInfos[0]: id: is 3; it must equal the record's position 0");
    }
    // Songs and guns come before the skins and stay loaded after the throw, so a caller must not
    // take a failure to mean that nothing was loaded.
    EXPECT_TRUE(SongData::IsLoaded());
    EXPECT_TRUE(GunData::IsLoaded());
    EXPECT_FALSE(TileData::IsLoaded());
}

}  // namespace

// Values no round survives: each field outside the range in which the game works, at its edge.
TEST_F(CatalogTest, ValuesOutsideTheirWorkingRangeAreRefused) {
    // Positions are chart entries, so they are refused at the first round. -1.01 is just outside
    // the limit of -1.
    ExpectChartRefused({
        {"tile beyond reach", "SongData", [](json& j) { SongAt(j, 3)["spawnPosition"][2] = 50.0; }, "songInfos[3]",
         "spawnPosition[2]", "between -1 and 1"},
        {"tile just beyond reach", "SongData", [](json& j) { SongAt(j, 3)["spawnPosition"][0] = -1.01; },
         "songInfos[3]", "spawnPosition[0]", "the reach of the aim"},
    });
    // These are refused at load. The name with a NUL is built with its length, 10, because a plain
    // literal would end at "Neon" and pass. A gun price of 1000001 is one above the highest
    // allowed.
    const std::vector<BrokenCase> cases = {
        {"song of 1e9 units", "SongData", [](json& j) { SongAt(j, 5)["noteLength"] = 1000000000; }, "songInfos[5]",
         "noteLength", "between 1 and 3600000"},
        {"negative song length", "SongData", [](json& j) { SongAt(j, 5)["noteLength"] = -80; }, "songInfos[5]",
         "noteLength", "is -80"},
        {"price beyond reach", "SongData", [](json& j) { SongAt(j, 4)["coinsOpen"] = 2000000; }, "songInfos[4]",
         "coinsOpen", "between 0 and 1000000"},
        {"no tempo", "SongData", [](json& j) { SongAt(j, 4)["bpm"] = 0; }, "songInfos[4]", "bpm", "between 20 and 400"},
        {"NUL in a name", "SongData", [](json& j) { SongAt(j, 7)["songName"] = std::string("Neon\0Drive", 10); },
         "songInfos[7]", "songName", "control character U+0000"},
        {"line break in an artist", "SongData", [](json& j) { SongAt(j, 7)["author"] = "Two\nLines"; },
         "songInfos[7]", "author", "U+000A"},
        {"gun wider than the lane", "GunData", [](json& j) { j["gunInfos"][1]["range"] = 5.0; }, "gunInfos[1]",
         "range", "between 0 and 0.65"},
        {"gun part the size of a house", "GunData",
         [](json& j) { j["gunInfos"][0]["gunModel"]["parts"][0]["size"] = {0.1, 20.0, 0.1}; }, "gunInfos[0]",
         "gunModel.parts[0].size[1]", "metres"},
        {"gun part far away", "GunData", [](json& j) { j["gunInfos"][0]["gunModel"]["parts"][0]["pos"] = {0, 0, -9}; },
         "gunInfos[0]", "gunModel.parts[0].pos[2]", "between -1 and 1"},
        {"gun price", "GunData", [](json& j) { j["gunInfos"][2]["price"] = 1000001; }, "gunInfos[2]", "price",
         "between 0 and 1000000"},
        {"skin name with a tab", "TileData", [](json& j) { j["tileInfos"][1]["tileName"] = "a\tb"; }, "tileInfos[1]",
         "tileName", "U+0009"},
    };
    ExpectRefused(cases);

    // Long names are kept whole: they are cut where they are drawn.
    CatalogFixture::Folder folder;
    // From here "folder" is the local one, which hides the fixture's member of the same name.
    json doc = CatalogFixture::Songs();
    // Far longer than any other name here; the loader sets no limit that it would meet.
    const std::string longName(500, 'W');
    SongAt(doc, 2)["songName"] = longName;
    CatalogFixture::WriteJson(folder / "SongData.json", doc);
    // Needed because ExpectRefused left the root at the folder of its last broken case.
    folder.Use();
    EXPECT_EQ(SongData::Instance().songInfos[2].songName, longName);
}
