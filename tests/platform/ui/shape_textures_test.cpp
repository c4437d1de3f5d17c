#include <gtest/gtest.h>

#include "platform/backend/headless/software_draw_backend.h"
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

// A glow whose size animates asks for a new full-size texture every frame: the cache keeps to
// its byte budget, drops the oldest first and keeps what was just drawn.
TEST(ShapeTextures, TheCacheStaysWithinItsByteBudgetDroppingTheOldestFirst) {
    SoftwareDrawBackend backend(64, 64);
    ShapeTextures::Clear();
    ShapeTextures::SetByteBudget(1u << 20);
    const auto panel = ShapeTextures::RoundedRect(backend, 12, 0, 0).texture;
    std::shared_ptr<Texture> last;
    for (int side = 100; side < 400; side += 3) {
        last = ShapeTextures::RoundedRectFull(backend, side, side, 20, 0, 30);
        ASSERT_LE(ShapeTextures::Bytes(), 1u << 20) << side;
        // The panel's slice is in use on every frame.
        ASSERT_EQ(ShapeTextures::RoundedRect(backend, 12, 0, 0).texture, panel) << side;
    }
    EXPECT_GT(ShapeTextures::Bytes(), 1u << 19);
    EXPECT_EQ(ShapeTextures::RoundedRectFull(backend, 397, 397, 20, 0, 30), last);
    ShapeTextures::SetByteBudget(ShapeTextures::kDefaultByteBudget);
    ShapeTextures::Clear();
}

}  // namespace
