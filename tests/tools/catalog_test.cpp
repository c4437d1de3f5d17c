// Invariants of the generated catalogs that the game relies on.

#include <gtest/gtest.h>

#include <set>

#include "tools/generated_content.h"

namespace ContentTest {
namespace {

using nlohmann::json;

void ExpectIdsArePositions(const json& list, const char* what) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].value("id", -1), static_cast<int>(i)) << what << " " << i;
}

TEST(GeneratedCatalogs, SongChartsAreWellFormed) {
    const json songs = LoadCatalog("SongData")["songInfos"];
    ASSERT_GE(songs.size(), 10u);
    ExpectIdsArePositions(songs, "song");
    static const std::set<int> kKinds = {0, 1, 2, 3, 4, 10};
    for (size_t i = 0; i < songs.size(); ++i) {
        const json& s = songs[i];
        SCOPED_TRACE(s.value("songName", std::string("?")));
        EXPECT_FALSE(s.value("songName", std::string()).empty());
        EXPECT_FALSE(s.value("author", std::string()).empty());
        EXPECT_TRUE(ResourceExists(s.value("audioClip", std::string()), ".ogg"));
        EXPECT_TRUE(ResourceExists(s.value("songImage", std::string()), ".png"));
        const double length = s.value("noteLength", 0.0);
        ASSERT_GT(length, 0.0);
        const size_t n = s["note"].size();
        ASSERT_GE(n, 5u);
        for (const char* list : {"noteStart", "noteEnd", "lengthOfNote", "spawnPosition", "typeSpawn"})
            EXPECT_EQ(s[list].size(), n) << list;
        double previous = -1.0;
        for (size_t k = 0; k < n; ++k) {
            const double start = s["noteStart"][k];
            EXPECT_GT(start, previous) << "note " << k;
            EXPECT_LE(start, length) << "note " << k;
            EXPECT_LE(std::abs(s["spawnPosition"][k].get<double>()), 1.0) << "note " << k;
            EXPECT_TRUE(kKinds.count(s["typeSpawn"][k].get<int>())) << "note " << k;
            previous = start;
        }
        // The first tile leaves the player a moment; one finger can follow the rest.
        const double seconds = length / 1000.0;
        EXPECT_GE(s["noteStart"][0].get<double>() / 1000.0, 1.9);
        const double perSecond = n / seconds;
        EXPECT_GE(perSecond, 0.8);
        EXPECT_LE(perSecond, 3.0);
    }
    // Three free starters, then prices that never fall.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(songs[i].value("coinsOpen", -1), 0);
    for (size_t i = 4; i < songs.size(); ++i)
        EXPECT_GE(songs[i].value("coinsOpen", 0), songs[i - 1].value("coinsOpen", 0)) << "song " << i;
}

TEST(GeneratedCatalogs, GunsAndSkinsNameExistingContent) {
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
        EXPECT_GE(g.value("range", 0.0), 0.12);
        EXPECT_LE(g.value("range", 1.0), 0.3);
        EXPECT_TRUE(ResourceExists(g.value("sprite", std::string()), ".png"));
        EXPECT_TRUE(ResourceExists(g.value("gunSound", std::string()), ".wav"));
        EXPECT_TRUE(materials.contains(g.value("crossHair", std::string())));
        ASSERT_FALSE(g["gunModel"]["parts"].empty());
        for (const json& part : g["gunModel"]["parts"]) EXPECT_TRUE(materials.contains(part.value("material", std::string())));
    }
    EXPECT_EQ(buyTypes, (std::set<int>{0, 1}));
    EXPECT_EQ(guns[0].value("price", -1), 0);
    EXPECT_EQ(guns[0].value("buyType", -1), 0);

    const json tiles = LoadCatalog("TileData")["tileInfos"];
    ASSERT_GE(tiles.size(), 6u);
    ExpectIdsArePositions(tiles, "tile");
    for (const json& t : tiles) {
        SCOPED_TRACE(t.value("tileName", std::string("?")));
        EXPECT_TRUE(ResourceExists(t.value("sprite", std::string()), ".png"));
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
    ASSERT_TRUE(Decode(GeneratedPath("sfx/beat.wav"), audio));
    // The documented tempo is the clip's: eight beats fill it exactly.
    EXPECT_NEAR(audio.Seconds(), beat.value("lengthSeconds", 0.0), 0.001);
    EXPECT_NEAR(beat.value("periodSeconds", 0.0) * beat.value("beats", 0), audio.Seconds(), 0.001);
    EXPECT_NEAR(60.0 / beat.value("bpm", 1.0), beat.value("periodSeconds", 0.0), 1e-9);
    const size_t guns = LoadCatalog("GunData")["gunInfos"].size();
    EXPECT_EQ(sounds["gunSound"].size(), guns);
    for (const auto& name : sounds["gunDrawSound"]) EXPECT_TRUE(ResourceExists(name, ".wav")) << name;
}

}  // namespace
}  // namespace ContentTest
