// The catalogs the content build generates must pass the same checks as start-up, and every
// picture, clip and material they name must exist.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/catalogs.h"
#include "data/gun_data.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/storage/resources.h"
#include "support/world_fixture.h"

namespace {

using Engine::Resources;

// Fixture that points the resource lookup at the real content instead of the small made-up
// catalogs the other data tests use.
class BuiltInCatalogTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Both folders are roots at once, so a name may resolve in either. The two macros have to
        // be defined by the build.
        Resources::SetRoots({TB_GENERATED_DIR, TB_ASSET_DIR});
    }
    // Catalog names carry no extension, so the caller lists the ones it accepts and a single match
    // is enough.
    static bool Exists(const std::string& name, std::initializer_list<std::string_view> exts) {
        return Resources::Find(name, exts).has_value();
    }
};

TEST_F(BuiltInCatalogTest, PassValidationAndNameOnlyExistingAssets) {
    // An assertion, because the checks below go through the same catalogs and mean nothing if one
    // of them was refused.
    ASSERT_NO_THROW(LoadCatalogs());
    const auto materials = Resources::LoadJson("Materials");
    ASSERT_TRUE(materials && materials->contains("materials"));
    std::set<std::string> known;
    for (const auto& [name, m] : materials->at("materials").items()) known.insert(name);
    // Expects rather than asserts, so one run lists every missing material.
    const auto material = [&](const std::string& name) { EXPECT_TRUE(known.count(name)) << "material " << name; };

    const SongData& songs = SongData::Instance();
    // Ten is also the smallest song count the loader accepts.
    EXPECT_GE(songs.Count(), 10);
    for (const SongInfo& s : songs.songInfos) {
        SCOPED_TRACE(s.songName);
        EXPECT_TRUE(Exists(s.audioClip, {".ogg", ".wav"})) << s.audioClip;
        EXPECT_TRUE(Exists(s.songImage, {".png"})) << s.songImage;
    }
    const GunData& guns = GunData::Instance();
    for (const GunInfo& g : guns.gunInfos) {
        SCOPED_TRACE(g.gunName);
        EXPECT_TRUE(Exists(g.sprite, {".png"})) << g.sprite;
        EXPECT_TRUE(Exists(g.gunSound, {".wav", ".ogg"})) << g.gunSound;
        // The draw sound is no catalog field: its name is built from the id, so gun 0 needs
        // sfx/gun0_draw and a new gun needs a file to match.
        EXPECT_TRUE(Exists("sfx/gun" + std::to_string(g.id) + "_draw", {".wav", ".ogg"}));
        material(g.crossHair);
        // With no parts the loop below would pass without checking anything.
        EXPECT_FALSE(g.gunModel.parts.empty());
        for (const auto& p : g.gunModel.parts) material(p.material);
    }
    for (const TileInfo& t : TileData::Instance().tileInfos) {
        SCOPED_TRACE(t.tileName);
        EXPECT_TRUE(Exists(t.sprite, {".png"})) << t.sprite;
        // Pointers to the fields, so the list copies no strings.
        for (const std::string* m : {&t.tileMaterialx1, &t.tileMaterialx2, &t.tileMaterialx3, &t.tileMaterial3x1,
                                     &t.tileMaterial3x2, &t.tileMaterial3x3, &t.longMaterial})
            material(*m);
    }
    // These names are in no catalog; they are listed here by hand.
    for (const char* sfx : {"sfx/click", "sfx/win", "sfx/lose", "sfx/coin", "sfx/beat"})
        EXPECT_TRUE(Exists(sfx, {".wav", ".ogg"})) << sfx;
}

}  // namespace
