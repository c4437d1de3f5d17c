// The skins on sale are different designs, not one drawing in several colours, and the gun of the
// round is built from the same design as its shop picture.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tools/generated_content.h"

namespace ContentTest {
namespace {

using nlohmann::json;

TEST(GeneratedSkins, EachSkinWearsItsOwnFaceAndTheDesignsDiffer) {
    const json tiles = LoadCatalog("TileData")["tileInfos"];
    const json materials = LoadCatalog("Materials")["materials"];
    ASSERT_GE(tiles.size(), 4u);
    std::set<std::string> faces;
    std::map<std::string, std::set<double>> glowsByFace;
    for (const json& t : tiles) {
        SCOPED_TRACE(t.value("tileName", std::string("?")));
        std::string face;
        for (const char* variant : {"tileMaterialx1", "tileMaterialx2", "tileMaterialx3"}) {
            const json& m = materials.at(t.value(variant, std::string()));
            const std::string texture = m.value("texture", std::string());
            EXPECT_TRUE(ResourceExists(texture, ".png")) << texture;
            // The three star variants of a skin share its face and only grow in light.
            if (face.empty()) face = texture;
            EXPECT_EQ(texture, face) << variant;
            glowsByFace[face].insert(m.value("glow", 0.0));
        }
        faces.insert(face);
    }
    EXPECT_EQ(faces.size(), tiles.size()) << "every skin has a face of its own";
    // The neon outline adds light to the lane rather than covering it.
    bool additive = false;
    for (const auto& [name, m] : materials.items())
        if (m.value("texture", std::string()) == "images/tile_neon")
            additive |= m.value("blend", std::string()) == "additive";
    EXPECT_TRUE(additive);
}

TEST(GeneratedSkins, TheRoundsGunIsMadeOfItsOwnPicturesParts) {
    const json guns = LoadCatalog("GunData")["gunInfos"];
    const json materials = LoadCatalog("Materials")["materials"];
    for (const json& g : guns) {
        SCOPED_TRACE(g.value("gunName", std::string("?")));
        const std::string prefix = "gun" + std::to_string(g.value("id", -1)) + "_";
        const json& parts = g["gunModel"]["parts"];
        ASSERT_GE(parts.size(), 5u);
        std::set<int> layers;
        bool glowOnTheSide = false;
        for (const json& p : parts) {
            const std::string material = p.value("material", std::string());
            EXPECT_EQ(material.rfind(prefix, 0), 0u) << material;
            EXPECT_TRUE(materials.contains(material)) << material;
            layers.insert(p.value("layer", -1));
            // An energy line: a thin plate off the body's middle, the way the picture shows it.
            if (material == prefix + "glow" && p["size"][0].get<double>() < 0.01 &&
                p["pos"][0].get<double>() != 0.0)
                glowOnTheSide = true;
        }
        EXPECT_GE(layers.size(), 3u) << "body, trim and light are drawn in their order";
        EXPECT_TRUE(glowOnTheSide);
        // The body is lit from above like the picture: lighter at its top.
        const json& body = materials.at(prefix + "body");
        double bottom = 0, top = 0;
        for (int c = 0; c < 3; ++c) {
            bottom += body["color"][c].get<double>();
            top += body["color2"][c].get<double>();
        }
        EXPECT_GT(top, bottom);
    }
}

}  // namespace
}  // namespace ContentTest
