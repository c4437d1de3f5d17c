// Invariants of the generated catalogs that the game relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "tools/generated_content.h"

namespace ContentTest {
namespace {

using nlohmann::json;

// The default of -1 matches no position, so an entry without an id fails just as a misplaced one
// does. With this rule kept, list[i] is the entry whose id is i.
void ExpectIdsArePositions(const json& list, const char* what) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].value("id", -1), static_cast<int>(i)) << what << " " << i;
}

TEST(GeneratedCatalogs, SongChartsAreWellFormed) {
    const json songs = LoadCatalog("SongData")["songInfos"];
    ASSERT_GE(songs.size(), 10u);
    ExpectIdsArePositions(songs, "song");
    // The complete set of values a typeSpawn entry may hold; a chart using any other number fails
    // at that note.
    static const std::set<int> kKinds = {0, 1, 2, 3, 4, 10};
    for (size_t i = 0; i < songs.size(); ++i) {
        const json& s = songs[i];
        SCOPED_TRACE(s.value("songName", std::string("?")));
        EXPECT_FALSE(s.value("songName", std::string()).empty());
        EXPECT_FALSE(s.value("author", std::string()).empty());
        EXPECT_TRUE(ResourceExists(s.value("audioClip", std::string()), ".ogg"));
        EXPECT_TRUE(ResourceExists(s.value("songImage", std::string()), ".png"));
        // Milliseconds, like noteStart. A missing length reads as 0 and ends the test here.
        const double length = s.value("noteLength", 0.0);
        ASSERT_GT(length, 0.0);
        const size_t n = s["note"].size();
        ASSERT_GE(n, 5u);
        // The five lists run parallel to "note": index k in each of them describes the same tile,
        // so all must have the same size.
        for (const char* list : {"noteStart", "noteEnd", "lengthOfNote", "spawnPosition", "typeSpawn"})
            EXPECT_EQ(s[list].size(), n) << list;
        // Starting at -1 lets a first tile at 0 ms pass. After that each start must be strictly
        // later than the one before, so two tiles at the same moment fail.
        double previous = -1.0;
        for (size_t k = 0; k < n; ++k) {
            const double start = s["noteStart"][k];
            EXPECT_GT(start, previous) << "note " << k;
            EXPECT_LE(start, length) << "note " << k;
            EXPECT_LE(std::abs(s["spawnPosition"][k].get<double>()), 1.0) << "note " << k;
            EXPECT_TRUE(kKinds.count(s["typeSpawn"][k].get<int>())) << "note " << k;
            previous = start;
        }
        // The first tile leaves the player a moment, but not long.
        EXPECT_GE(s["noteStart"][0].get<double>() / 1000.0, 1.9);
        EXPECT_LE(s["noteStart"][0].get<double>() / 1000.0, 5.0);
    }
    // The three starters are free.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(songs[i].value("coinsOpen", -1), 0);
}

// Beside each song's audio lie the notes it plays; every tile of its chart stands on one of them,
// so a chart made from the audio alone can be checked against what the song really plays.
TEST(GeneratedCatalogs, EveryTileStandsOnANoteTheSongPlays) {
    const json songs = LoadCatalog("SongData")["songInfos"];
    for (const json& s : songs) {
        const std::string clip = s.value("audioClip", std::string());
        SCOPED_TRACE(clip);
        std::ifstream in(GeneratedPath(clip + ".notes.json"));
        ASSERT_TRUE(in) << "no note events beside the audio";
        const json notes = json::parse(in, nullptr, false);
        ASSERT_FALSE(notes.is_discarded());
        std::vector<double> starts;
        std::set<std::string> parts;
        for (const json& e : notes["events"]) {
            starts.push_back(e.at("time").get<double>());
            parts.insert(e.at("part").get<std::string>());
        }
        // The lower_bound search below works only on ascending times, so an unsorted list stops
        // the test instead of giving meaningless matches.
        ASSERT_TRUE(std::is_sorted(starts.begin(), starts.end()));
        EXPECT_TRUE(parts.count("lead") && parts.count("drums")) << "the melody and the drums are both listed";
        EXPECT_NEAR(notes.value("seconds", 0.0), s.value("noteLength", 0.0) / 1000.0, 0.01);
        for (const json& t : s["noteStart"]) {
            const double at = t.get<double>() / 1000.0;
            // Finds the first note no earlier than 0.6 ms before the tile; if that one lies beyond
            // 0.6 ms after it, so do all later ones, and one look is enough. A tile at 1234.5 ms
            // needs a note between 1.2339 s and 1.2351 s.
            const auto it = std::lower_bound(starts.begin(), starts.end(), at - 0.0006);
            EXPECT_TRUE(it != starts.end() && *it <= at + 0.0006) << "tile at " << at << " s";
        }
    }
}

// A chart measured as a player meets it: tiles per second, the shortest gap, and the farthest
// the aim travels in 300 ms when it glides steadily from each tile to the next.
struct ChartShape {
    // The huge starting gap gives way to the first real one; a chart with a single tile keeps it
    // and so fails its level's upper limit. move300 is in the units of spawnPosition.
    double tilesPerSecond = 0, shortestGapMs = 1e9, move300 = 0;
};

// Needs at least one tile, since the ends of the lists are read, and strictly ascending starts,
// since the glide divides by the time between neighbours.
ChartShape Shape(const json& song) {
    const double length = song.value("noteLength", 1.0);
    std::vector<double> t, p;
    for (size_t k = 0; k < song["noteStart"].size(); ++k) {
        t.push_back(song["noteStart"][k].get<double>() / 1000.0);
        p.push_back(song["spawnPosition"][k].get<double>());
    }
    ChartShape c;
    c.tilesPerSecond = static_cast<double>(t.size()) / (length / 1000.0);
    // Aim position at x seconds: held at the first or last tile outside the chart, linear between
    // neighbours. With tiles at 1.0 s (position 0) and 1.4 s (position 0.8), at(1.1) is 0.8 * 0.1
    // / 0.4 = 0.2.
    auto at = [&](double x) {
        if (x <= t.front()) return p.front();
        if (x >= t.back()) return p.back();
        // The search needs no bounds check: x is already known to lie before the last tile, so the
        // loop stops there at the latest.
        size_t i = 1;
        while (t[i] < x) ++i;
        return p[i - 1] + (p[i] - p[i - 1]) * (x - t[i - 1]) / (t[i] - t[i - 1]);
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (i > 0) c.shortestGapMs = std::min(c.shortestGapMs, (t[i] - t[i - 1]) * 1000.0);
        // Looking 300 ms back and ahead from each tile is enough. The path is made of straight
        // pieces, so the largest move over any 300 ms window occurs when one end of the window is
        // on a tile. In the example above, the tile at 1.4 s looks back to 1.1 s and gives |0.8 -
        // 0.2| = 0.6.
        c.move300 = std::max({c.move300, std::abs(p[i] - at(t[i] - 0.3)), std::abs(at(t[i] + 0.3) - p[i])});
    }
    return c;
}

TEST(GeneratedCatalogs, EveryChartKeepsToItsLevelAndPriceFollowsLevel) {
    std::ifstream in(std::string(TB_ASSET_DIR) + "/content/levels.json");
    const json levels = json::parse(in, nullptr, false);
    ASSERT_TRUE(levels.contains("levels"));
    ASSERT_EQ(levels["levels"].size(), 10u);
    const json songs = LoadCatalog("SongData")["songInfos"];
    ASSERT_GE(songs.size(), 20u);
    std::set<int> used;
    for (const json& s : songs) {
        SCOPED_TRACE(s.value("songName", std::string("?")));
        const int level = s.value("level", 0);
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 10);
        used.insert(level);
        // Levels count from 1 and the array from 0, which is why the range is asserted before this
        // lookup.
        const json& band = levels["levels"][static_cast<size_t>(level - 1)];
        // The two defaults differ on purpose: a price missing on both sides gives -1 against -2
        // and fails instead of comparing equal.
        EXPECT_EQ(s.value("coinsOpen", -1), band.value("price", -2));
        const ChartShape c = Shape(s);
        // Each band entry is a pair, lowest allowed value first and highest second.
        EXPECT_GE(c.tilesPerSecond, band["tilesPerSecond"][0].get<double>());
        EXPECT_LE(c.tilesPerSecond, band["tilesPerSecond"][1].get<double>());
        // Starts are kept to a tenth of a millisecond.
        EXPECT_GE(c.shortestGapMs, band["shortestGapMs"][0].get<double>() - 0.2);
        EXPECT_LE(c.shortestGapMs, band["shortestGapMs"][1].get<double>());
        EXPECT_GE(c.move300, band["moveWithin300ms"][0].get<double>());
        EXPECT_LE(c.move300, band["moveWithin300ms"][1].get<double>());
        // The chart follows the song's energy: busiest in the choruses, sparsest in the breaks.
        std::map<std::string, std::pair<double, double>> perKind;  // tiles, seconds
        // Section times are in seconds while noteStart is in milliseconds. Sections of the same
        // kind are pooled, so their tiles and seconds add up before any rate is taken.
        for (const json& sec : s.value("sections", json::array())) {
            const double a = sec.value("start", 0.0), b = sec.value("end", 0.0);
            auto& [tiles, seconds] = perKind[sec.value("kind", std::string())];
            // Adds 1 for each tile inside the section. The end is exclusive, so with sections
            // 10-20 s and 20-30 s a tile at 20.0 s counts only in the second.
            for (const auto& start : s["noteStart"]) tiles += start.get<double>() / 1000.0 >= a && start.get<double>() / 1000.0 < b;
            seconds += b - a;
        }
        // Tiles per second over all sections of a kind: choruses with 30 tiles in 10 s and 50 in
        // 20 s give 80 / 30 = 2.67. A kind that is absent gives 0, so a song without a chorus
        // fails the strict comparison with the verse.
        auto rate = [&](const char* kind) { return perKind[kind].second > 0 ? perKind[kind].first / perKind[kind].second : 0.0; };
        EXPECT_GT(rate("chorus"), rate("verse"));
        // Breaks are optional. The presence check must come before rate("break"), because the
        // lookup inside rate creates a missing entry.
        if (perKind.count("break")) {
            EXPECT_LT(rate("break"), rate("verse"));
        }
    }
    // The curve is walked from end to end.
    EXPECT_TRUE(used.count(1) && used.count(10));
    // A dearer level never costs less.
    for (size_t i = 1; i < levels["levels"].size(); ++i)
        EXPECT_GT(levels["levels"][i].value("price", 0), levels["levels"][i - 1].value("price", 0));
}

TEST(GeneratedCatalogs, GunsAndSkinsNameExistingContent) {
    // Loaded first because both guns and tiles refer to materials by their key in this object.
    const json materials = LoadCatalog("Materials")["materials"];
    ASSERT_TRUE(materials.is_object());
    for (const auto& [name, m] : materials.items()) {
        ASSERT_TRUE(m.contains("color")) << name;
        ASSERT_EQ(m["color"].size(), 4u) << name;
        for (const auto& c : m["color"]) EXPECT_TRUE(c.get<double>() >= 0.0 && c.get<double>() <= 1.0) << name;
        if (m.contains("texture")) {
            EXPECT_TRUE(ResourceExists(m["texture"], ".png")) << name;
        }
    }

    const json guns = LoadCatalog("GunData")["gunInfos"];
    ASSERT_GE(guns.size(), 6u);
    ExpectIdsArePositions(guns, "gun");
    std::set<int> buyTypes;
    for (const json& g : guns) {
        SCOPED_TRACE(g.value("gunName", std::string("?")));
        buyTypes.insert(g.value("buyType", -1));
        // The defaults of the two range checks lie outside opposite limits, so a gun without a
        // range fails both.
        EXPECT_GE(g.value("range", 0.0), 0.12);
        EXPECT_LE(g.value("range", 1.0), 0.3);
        EXPECT_TRUE(ResourceExists(g.value("sprite", std::string()), ".png"));
        EXPECT_TRUE(ResourceExists(g.value("gunSound", std::string()), ".wav"));
        EXPECT_TRUE(materials.contains(g.value("crossHair", std::string())));
        ASSERT_FALSE(g["gunModel"]["parts"].empty());
        for (const json& part : g["gunModel"]["parts"]) EXPECT_TRUE(materials.contains(part.value("material", std::string())));
    }
    // Exact equality: both buy types must occur and no other. A gun without the field adds -1 to
    // the set and fails here.
    EXPECT_EQ(buyTypes, (std::set<int>{0, 1}));
    // The first gun must cost nothing and be of buy type 0.
    EXPECT_EQ(guns[0].value("price", -1), 0);
    EXPECT_EQ(guns[0].value("buyType", -1), 0);

    const json tiles = LoadCatalog("TileData")["tileInfos"];
    ASSERT_GE(tiles.size(), 6u);
    ExpectIdsArePositions(tiles, "tile");
    for (const json& t : tiles) {
        SCOPED_TRACE(t.value("tileName", std::string("?")));
        EXPECT_TRUE(ResourceExists(t.value("sprite", std::string()), ".png"));
        // Every one of these fields has to name a key of the materials object; the field name in
        // the message tells which one does not.
        for (const char* field : {"tileMaterialx1", "tileMaterialx2", "tileMaterialx3", "tileMaterial3x1",
                                  "tileMaterial3x2", "tileMaterial3x3", "longMaterial"})
            EXPECT_TRUE(materials.contains(t.value(field, std::string()))) << field;
    }
}

TEST(GeneratedCatalogs, SoundEffectsAndTheCalibrationBeatExist) {
    for (const char* name : {"sfx/click", "sfx/win", "sfx/lose", "sfx/coin", "sfx/beat"})
        EXPECT_TRUE(ResourceExists(name, ".wav")) << name;
    const json sounds = LoadCatalog("SoundData");
    const json beat = sounds["beatTest"];
    DecodedAudio audio;
    // The clip is decoded so that the catalog's numbers are held against the real audio and not
    // merely against each other.
    ASSERT_TRUE(Decode(GeneratedPath("sfx/beat.wav"), audio));
    // The documented tempo is the clip's: eight beats fill it exactly.
    EXPECT_NEAR(audio.Seconds(), beat.value("lengthSeconds", 0.0), 0.001);
    // Length, period, beat count and bpm must all agree. For instance, 120 bpm requires a period
    // of 60 / 120 = 0.5 s, and eight such beats a clip of 4 s.
    EXPECT_NEAR(beat.value("periodSeconds", 0.0) * beat.value("beats", 0), audio.Seconds(), 0.001);
    EXPECT_NEAR(60.0 / beat.value("bpm", 1.0), beat.value("periodSeconds", 0.0), 1e-9);
    const size_t guns = LoadCatalog("GunData")["gunInfos"].size();
    // There must be as many gun sounds as guns; for the draw sounds below only the files are
    // checked.
    EXPECT_EQ(sounds["gunSound"].size(), guns);
    for (const auto& name : sounds["gunDrawSound"]) EXPECT_TRUE(ResourceExists(name, ".wav")) << name;
}

}  // namespace
}  // namespace ContentTest
