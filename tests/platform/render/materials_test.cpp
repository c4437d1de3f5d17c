/*
 * Checks how named materials are loaded from a JSON table, shared between callers and replaced by
 * magenta when an entry is absent or invalid. Each test works in its own temporary resource
 * folder, writes Materials.json there and then asks for materials by name. The table has to be
 * written before the first lookup; the test that changes it later restarts the world first.
 */
#include "platform/render/materials.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using Engine::Testing::TempDir;

class MaterialsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Resources::SetRoots({dir.Path()});
    }
    // The stream is a temporary, so the file is flushed and closed before this returns and a
    // following Get reads the whole table.
    void WriteTable(const std::string& json) { std::ofstream(dir / "Materials.json") << json; }

    TempDir dir{"render"};
};

TEST_F(MaterialsTest, EntriesAreReadWithTheirDefaults) {
    WriteTable(R"({"materials": {
        "TileX1": {"color": [0.1, 0.2, 0.3, 0.5], "color2": [1, 1, 1], "texture": "tiles/x1", "glow": 0.8},
        "Spark": {"color": [1, 0.5, 0], "blend": "additive"},
        "Plain": {}
    }})");
    auto tile = Materials::Get("TileX1");
    EXPECT_EQ(tile->name, "TileX1");
    EXPECT_EQ(tile->color, (Color{0.1f, 0.2f, 0.3f, 0.5f}));
    // Three components are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(tile->color2, (Color{1, 1, 1, 1}));
    EXPECT_EQ(tile->texture, "tiles/x1");
    EXPECT_FLOAT_EQ(tile->glow, 0.8f);
    EXPECT_EQ(tile->blend, BlendMode::Alpha);
    EXPECT_FALSE(tile->missing);

    auto spark = Materials::Get("Spark");
    EXPECT_EQ(spark->blend, BlendMode::Additive);
    EXPECT_EQ(spark->color2, spark->color);  // no gradient: both ends alike
    EXPECT_EQ(Materials::Get("Plain")->color, Color::White());
    // Shared: the same instance every time.
    EXPECT_EQ(Materials::Get("TileX1"), tile);
}

TEST_F(MaterialsTest, MissingAndBrokenEntriesAreMagentaWithOneLineEach) {
    WriteTable(R"({"materials": {
        "Good": {"color": [0, 1, 0]},
        "BadColor": {"color": [0, 1]},
        "BadGlow": {"glow": -1},
        "BadBlend": {"blend": "multiply"},
        "NotAnObject": 5
    }})");
    // Capturing starts before the first Get, so a line logged while loading counts as much as one
    // logged at lookup.
    LogCapture log;
    EXPECT_FALSE(Materials::Get("Good")->missing);
    for (const char* name : {"BadColor", "BadGlow", "BadBlend", "NotAnObject", "Nowhere"}) {
        auto m = Materials::Get(name);
        EXPECT_TRUE(m->missing) << name;
        EXPECT_EQ(m->color, (Color{1, 0, 1, 1})) << name;
        // A second lookup of the same bad name must not log again, so the count below stays at 1.
        Materials::Get(name);
        EXPECT_EQ(log.Count(std::string("\"") + name + "\""), 1) << name;
    }
    EXPECT_TRUE(Materials::Contains("Good"));
    // Having handed out a magenta material for this name does not make it count as contained.
    EXPECT_FALSE(Materials::Contains("BadColor"));
}

TEST_F(MaterialsTest, NoTableMeansEveryMaterialIsMagenta) {
    LogCapture log;
    EXPECT_TRUE(Materials::Get("Anything")->missing);
    EXPECT_TRUE(log.Contains("Materials"));
    WriteTable(R"({"other": 1})");
    World::Shutdown();
    World::Boot();
    // The roots are set again after the boot, as in SetUp, so the new world looks in the same
    // folder.
    Resources::SetRoots({dir.Path()});
    EXPECT_TRUE(Materials::Get("Anything")->missing);
    EXPECT_TRUE(log.Contains("no \"materials\" object"));
}

TEST_F(MaterialsTest, CodeMadeMaterialsAreFoundByName) {
    // The table is empty, so "Laser" can only come from Add.
    WriteTable(R"({"materials": {}})");
    Material m("Laser", Color{1, 0, 0, 1});
    auto added = Materials::Add(m);
    EXPECT_EQ(Materials::Get("Laser"), added);
    EXPECT_FALSE(added->missing);
}

}  // namespace
