#include <gtest/gtest.h>

#include "platform/ui/shape_textures.h"

namespace {

using namespace Engine;

uint8_t AlphaAt(const std::vector<uint8_t>& px, int w, int x, int y) {
    return px[(static_cast<size_t>(y) * w + x) * 4 + 3];
}

TEST(ShapeTextures, RoundedCornersAreCutAndEdgesAntiAliased) {
    const int w = 64, h = 40;
    auto px = ShapeTextures::Rasterize(w, h, 12, 0, 0);
    EXPECT_EQ(AlphaAt(px, w, 32, 20), 255);  // middle
    EXPECT_EQ(AlphaAt(px, w, 0, 0), 0);      // outside the corner's arc
    EXPECT_EQ(AlphaAt(px, w, 32, 0), 255);   // straight edges reach the border
    // Where the arc crosses the corner's diagonal the coverage is partial.
    bool partial = false;
    for (int i = 0; i < 12; ++i) {
        const uint8_t a = AlphaAt(px, w, i, i);
        partial |= a > 0 && a < 255;
    }
    EXPECT_TRUE(partial);
}

TEST(ShapeTextures, ARingIsHollowAndASoftEdgeFades) {
    const int s = 60;
    auto ring = ShapeTextures::Rasterize(s, s, 30, 6, 0);
    EXPECT_EQ(AlphaAt(ring, s, 30, 30), 0);
    EXPECT_EQ(AlphaAt(ring, s, 30, 2), 255);
    auto soft = ShapeTextures::Rasterize(s, s, 10, 0, 20);
    EXPECT_LT(AlphaAt(soft, s, 30, 1), AlphaAt(soft, s, 30, 10));
    EXPECT_EQ(AlphaAt(soft, s, 30, 30), 255);
}

TEST(ShapeTextures, SliceBorderHoldsTheWholeCorner) {
    EXPECT_GE(ShapeTextures::SliceBorder(12.5f, 0, 0), 13);
    EXPECT_GE(ShapeTextures::SliceBorder(4, 0, 16), 17);
}

}  // namespace
