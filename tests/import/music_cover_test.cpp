// Covers drawn from a song's sound: songs that sound different must not look alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "import/music_cover.h"

namespace {

constexpr int kCoverPixels = 128;

// Hue in degrees of the pixel at (x, y).
float CoverHueAt(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * kCoverPixels + x) * 4];
    const float r = p[0] / 255.f, g = p[1] / 255.f, b = p[2] / 255.f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
    if (c <= 0) return 0;
    float h = hi == r ? std::fmod((g - b) / c, 6.f) : hi == g ? (b - r) / c + 2 : (r - g) / c + 4;
    return std::fmod(h * 60.f + 360.f, 360.f);
}

float CoverHuesApart(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.f - d);
}

TEST(MusicCover, SongsThatSoundDifferentGetDifferentColours) {
    // Band shares as the analysis measures real mixes: most put half their energy or more in the
    // bass, so a palette taken from the shares as they are gave every one the same yellow-green.
    const float mixes[][3] = {{0.83f, 0.16f, 0.01f},   // a bass-heavy synth track
                              {0.60f, 0.37f, 0.03f},   // a pop mix
                              {0.34f, 0.60f, 0.06f}};  // a choir
    std::vector<float> hues;
    for (const auto& m : mixes) {
        CoverTraits t;
        std::copy(m, m + 3, t.bandShare);
        t.hash = "0000000000000000";
        const std::vector<uint8_t> px = DrawMusicCover(t, kCoverPixels);
        ASSERT_EQ(px.size(), static_cast<size_t>(kCoverPixels) * kCoverPixels * 4);
        // The top right corner shows the background's main colour.
        hues.push_back(CoverHueAt(px, kCoverPixels * 7 / 8, kCoverPixels / 8));
    }
    for (size_t i = 0; i < hues.size(); ++i)
        for (size_t j = i + 1; j < hues.size(); ++j)
            EXPECT_GE(CoverHuesApart(hues[i], hues[j]), 60.f) << "mixes " << i << " and " << j << ": " << hues[i] << " and " << hues[j];
}

}  // namespace
