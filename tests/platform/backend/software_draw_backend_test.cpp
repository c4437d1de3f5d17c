#include "platform/backend/headless/software_draw_backend.h"

#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <limits>
#include <vector>

namespace {

using namespace Engine;

struct Rgb {
    int r, g, b;
};

Rgb At(const SoftwareDrawBackend& b, int x, int y) {
    const uint32_t p = b.Pixels()[static_cast<size_t>(y) * b.Width() + x];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

void ExpectNear(Rgb got, Rgb want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

std::vector<Vertex2D> Quad(float x0, float y0, float x1, float y1, Color c) {
    return {{x0, y0, c, 0, 0}, {x1, y0, c, 1, 0}, {x1, y1, c, 1, 1}, {x0, y1, c, 0, 1}};
}
const std::vector<int> kQuadIdx = {0, 1, 2, 0, 2, 3};

// Two triangles sharing a diagonal must cover every pixel exactly once, or additive light
// shows a bright seam (covered twice) or a dark crack (missed).
TEST(SoftwareDrawBackend, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    SoftwareDrawBackend b(64, 64);
    b.Clear(Color::Black());
    const auto q = Quad(3.3f, 5.7f, 50.2f, 41.9f, Color{0.5f, 0.5f, 0.5f, 1});
    b.DrawGeometry(nullptr, q, kQuadIdx, BlendMode::Additive);
    int seams = 0, cracks = 0;
    for (int y = 6; y < 41; ++y)
        for (int x = 4; x < 50; ++x) {
            const int v = At(b, x, y).r;
            seams += v > 140;
            cracks += v < 110;
        }
    EXPECT_EQ(seams, 0);
    EXPECT_EQ(cracks, 0);
    // Pixel centres decide coverage: x = 3 (centre 3.5) is inside, x = 50 (centre 50.5) is not.
    EXPECT_GT(At(b, 3, 20).r, 100);
    EXPECT_EQ(At(b, 50, 20).r, 0);
    EXPECT_EQ(At(b, 20, 5).r, 0);
    EXPECT_GT(At(b, 20, 6).r, 100);
}

TEST(SoftwareDrawBackend, BlendModesFollowSdl) {
    struct Case {
        const char* name;
        Color under, paint;
        BlendMode mode;
        Rgb want;
    };
    const Case cases[] = {
        {"opaque paint replaces", {0.2f, 0.4f, 0.6f, 1}, {1, 0, 0, 1}, BlendMode::Alpha, {255, 0, 0}},
        {"half alpha mixes", {0, 0, 1, 1}, {1, 0, 0, 0.5f}, BlendMode::Alpha, {128, 0, 128}},
        {"clear paint leaves it", {0, 1, 0, 1}, {1, 0, 0, 0}, BlendMode::Alpha, {0, 255, 0}},
        {"additive adds colour times alpha",
         {0.2f, 0.2f, 0.2f, 1},
         {0.4f, 0.2f, 0, 0.5f},
         BlendMode::Additive,
         {102, 77, 51}},
        {"additive saturates", {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, BlendMode::Additive, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SoftwareDrawBackend b(8, 8);
        b.Clear(c.under);
        b.FillRect({0, 0, 8, 8}, c.paint, c.mode);
        ExpectNear(At(b, 4, 4), c.want, 2, c.name);
    }
}

TEST(SoftwareDrawBackend, ColoursAreInterpolatedAcrossATriangle) {
    SoftwareDrawBackend b(101, 10);
    b.Clear(Color::Black());
    const std::vector<Vertex2D> v = {{0, 0, {1, 0, 0, 1}, 0, 0},
                                     {101, 0, {0, 0, 1, 1}, 0, 0},
                                     {101, 10, {0, 0, 1, 1}, 0, 0},
                                     {0, 10, {1, 0, 0, 1}, 0, 0}};
    b.DrawGeometry(nullptr, v, kQuadIdx);
    ExpectNear(At(b, 0, 5), {252, 0, 3}, 3, "left end");
    ExpectNear(At(b, 50, 5), {127, 0, 128}, 3, "middle");
    ExpectNear(At(b, 100, 5), {3, 0, 252}, 3, "right end");
}

TEST(SoftwareDrawBackend, ClipKeepsDrawingInsideTheRectangle) {
    SoftwareDrawBackend b(20, 20);
    b.Clear(Color::Black());
    const RectF clip{5, 5, 10, 10};
    b.SetClip(&clip);
    b.FillRect({0, 0, 20, 20}, Color::White());
    b.SetClip(nullptr);
    EXPECT_EQ(At(b, 4, 10).r, 0);
    EXPECT_EQ(At(b, 15, 10).r, 0);
    EXPECT_EQ(At(b, 10, 4).r, 0);
    EXPECT_EQ(At(b, 5, 5).r, 255);
    EXPECT_EQ(At(b, 14, 14).r, 255);
    b.FillRect({0, 0, 2, 2}, Color::White());
    EXPECT_EQ(At(b, 1, 1).r, 255);
}

TEST(SoftwareDrawBackend, TexturesAreDrawnWithTintAndTheirAlpha) {
    SoftwareDrawBackend b(16, 16);
    // A 2x2 picture: opaque red, opaque green, half-transparent white, fully transparent.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 128, 0, 0, 0, 0};
    auto t = b.CreateTexture(2, 2, rgba);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);

    b.Clear(Color{0, 0, 1, 1});
    // At its own size the picture is copied texel for texel.
    b.DrawTexture(*t, nullptr, {3, 4, 2, 2}, Color::White());
    ExpectNear(At(b, 3, 4), {255, 0, 0}, 0, "red texel");
    ExpectNear(At(b, 4, 4), {0, 255, 0}, 0, "green texel");
    ExpectNear(At(b, 3, 5), {128, 128, 255}, 2, "half white over blue");
    ExpectNear(At(b, 4, 5), {0, 0, 255}, 0, "transparent texel");

    b.Clear(Color::Black());
    b.DrawTexture(*t, nullptr, {0, 0, 2, 2}, Color{0.5f, 1, 1, 1});
    ExpectNear(At(b, 0, 0), {128, 0, 0}, 1, "tinted");

    // Scaled up, the picture is filtered: the middle of the red-green edge is a mix.
    b.Clear(Color::Black());
    const RectF top{0, 0, 2, 1};
    b.DrawTexture(*t, &top, {0, 0, 16, 8}, Color::White());
    ExpectNear(At(b, 0, 4), {255, 0, 0}, 2, "scaled left");
    ExpectNear(At(b, 15, 4), {0, 255, 0}, 2, "scaled right");
    const Rgb mid = At(b, 8, 4);
    EXPECT_GT(mid.r, 60);
    EXPECT_GT(mid.g, 60);
}

// Long spans are drawn four pixels at a time, single pixels one by one; both must give the same
// picture (up to the rounding of where each span starts) in every blend, tint and texel alpha.
TEST(SoftwareDrawBackend, WideTexturedSpansDrawWhatSinglePixelsDraw) {
    // 5 x 3 texels: opaque, half and fully transparent ones, every channel different.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 15; ++i) {
        const uint8_t a = i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : static_cast<uint8_t>(40 + i * 13);
        for (const int c : {i * 17, 255 - i * 11, (i * 53) % 256}) rgba.push_back(static_cast<uint8_t>(c));
        rgba.push_back(a);
    }
    struct Case {
        const char* name;
        BlendMode blend;
        Color left, right;  // vertex colours: the tint changes along each row
        float u0, u1;       // magnified, or squeezed into fewer pixels than texels
    };
    const Case cases[] = {
        {"alpha, magnified", BlendMode::Alpha, {1, 1, 1, 1}, {0.2f, 0.9f, 0.5f, 0.6f}, 0.f, 1.f},
        {"alpha, minified", BlendMode::Alpha, {0.7f, 0.3f, 1, 0.9f}, {1, 1, 0, 0.3f}, -3.f, 9.f},
        {"additive, magnified", BlendMode::Additive, {1, 0.5f, 0.2f, 1}, {0.1f, 1, 1, 0.7f}, 0.1f, 0.8f},
        {"additive, minified", BlendMode::Additive, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}, 0.f, 6.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kW = 67, kH = 21;
        SoftwareDrawBackend wide(kW, kH), single(kW, kH);
        auto texture = wide.CreateTexture(5, 3, rgba.data());
        ASSERT_TRUE(texture);
        const std::vector<Vertex2D> quad = {{1.3f, 0.6f, c.left, c.u0, -0.2f},
                                            {65.8f, 1.4f, c.right, c.u1, -0.2f},
                                            {64.1f, 20.2f, c.right, c.u1, 1.3f},
                                            {0.4f, 19.7f, c.left, c.u0, 1.3f}};
        // Something to blend over: a colour ramp across the picture.
        const std::vector<Vertex2D> ramp = {{0, 0, {0.9f, 0.1f, 0.3f, 1}, 0, 0},
                                            {kW, 0, {0.1f, 0.8f, 0.6f, 1}, 0, 0},
                                            {kW, kH, {0.2f, 0.3f, 0.9f, 1}, 0, 0},
                                            {0, kH, {1, 1, 0.2f, 1}, 0, 0}};
        for (SoftwareDrawBackend* b : {&wide, &single}) {
            b->Clear(Color::Black());
            b->DrawGeometry(nullptr, ramp, kQuadIdx);
        }
        wide.DrawGeometry(texture.get(), quad, kQuadIdx, c.blend);
        for (int x = 0; x < kW; ++x) {
            const RectF column{static_cast<float>(x), 0, 1, kH};
            single.SetClip(&column);
            single.DrawGeometry(texture.get(), quad, kQuadIdx, c.blend);
        }
        single.SetClip(nullptr);
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Rgb a = At(wide, x, y), b = At(single, x, y);
                differing += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST(SoftwareDrawBackend, RotatedTextureTurnsClockwise) {
    SoftwareDrawBackend b(40, 40);
    b.Clear(Color::Black());
    const uint8_t white[] = {255, 255, 255, 255};
    auto t = b.CreateTexture(1, 1, white);
    // A wide bar turned by 90 degrees stands upright about its centre.
    b.DrawTexture(*t, nullptr, {5, 18, 30, 4}, Color::White(), 90.f);
    EXPECT_EQ(At(b, 20, 8).r, 255);
    EXPECT_EQ(At(b, 20, 32).r, 255);
    EXPECT_EQ(At(b, 8, 20).r, 0);
}

TEST(SoftwareDrawBackend, BadGeometryIsSkippedNotFollowed) {
    SoftwareDrawBackend b(8, 8);
    b.Clear(Color::Black());
    const auto q = Quad(0, 0, 8, 8, Color::White());
    const std::vector<int> idx = {0, 1, 2, 0, 2, 99, -1, 1, 2};
    b.DrawGeometry(nullptr, q, idx);
    EXPECT_EQ(At(b, 7, 1).r, 255);  // the good triangle
    EXPECT_EQ(At(b, 0, 7).r, 0);    // the other half only had bad triangles
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vertex2D> bad = {
        {nan, 0, Color::White(), 0, 0}, {8, 0, Color::White(), 0, 0}, {8, 8, Color::White(), 0, 0}};
    b.DrawGeometry(nullptr, bad, {});
    const std::vector<Vertex2D> huge = {{-1e9f, -1e9f, Color::White(), 0, 0},
                                        {1e9f, -1e9f, Color::White(), 0, 0},
                                        {0, 1e9f, Color::White(), 0, 0}};
    b.DrawGeometry(nullptr, huge, {});
    EXPECT_EQ(At(b, 0, 7).r, 255);
}

// Part of a picture drawn again under a scissor must get exactly the pixels of the whole
// drawing: every kind of span (flat, shaded, textured, turned, copied 1:1), both blends, under a
// clip, cut into tiles that start anywhere along the spans.
TEST(SoftwareDrawBackend, AScissorCutsWithoutChangingAnyPixel) {
    constexpr int kW = 61, kH = 47;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 9 * 7; ++i) {
        const uint8_t a = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<uint8_t>(30 + i * 3);
        for (const int c : {i * 7 % 256, 255 - i * 3, i * 41 % 256}) rgba.push_back(static_cast<uint8_t>(c));
        rgba.push_back(a);
    }
    auto draw = [&](SoftwareDrawBackend& b, const Texture& t) {
        b.Clear({0.1f, 0.2f, 0.3f, 1});
        const std::vector<Vertex2D> ramp = {{-3, -2, {0.9f, 0.1f, 0.3f, 1}, 0, 0},
                                            {kW + 2.f, 1, {0.1f, 0.8f, 0.6f, 0.8f}, 0, 0},
                                            {kW - 1.f, kH + 3.f, {0.2f, 0.3f, 0.9f, 1}, 0, 0},
                                            {1, kH - 0.5f, {1, 1, 0.2f, 0.6f}, 0, 0}};
        b.DrawGeometry(nullptr, ramp, kQuadIdx);
        b.FillRect({5.5f, 4.2f, 40.3f, 9.1f}, {1, 0.5f, 0.2f, 0.5f});
        b.FillRect({10, 30, 45, 12}, {0.3f, 0.5f, 1, 0.7f}, BlendMode::Additive);
        const RectF clip{3.7f, 2.2f, 50.1f, 40.6f};
        b.SetClip(&clip);
        const std::vector<Vertex2D> quad = {{2.3f, 1.6f, {1, 1, 1, 1}, -0.2f, 0.1f},
                                            {58.8f, 6.4f, {0.2f, 0.9f, 0.5f, 0.6f}, 1.3f, -0.1f},
                                            {50.1f, 44.2f, {0.7f, 0.3f, 1, 0.9f}, 1.1f, 1.2f},
                                            {0.4f, 39.7f, {1, 1, 0, 0.4f}, 0.f, 0.9f}};
        b.DrawGeometry(&t, quad, kQuadIdx, BlendMode::Alpha);
        b.DrawGeometry(&t, quad, kQuadIdx, BlendMode::Additive);
        b.DrawTexture(t, nullptr, {12.4f, 8.7f, 30.2f, 21.3f}, {0.8f, 1, 0.6f, 0.9f}, 33.f);
        b.SetClip(nullptr);
        b.DrawTexture(t, nullptr, {20, 15, 9, 7}, {1, 0.7f, 0.9f, 0.8f});
        const RectF src{2, 1, 5, 4};
        b.DrawTexture(t, &src, {44, 3, 5, 4}, {1, 1, 1, 1}, 0.f, BlendMode::Additive);
    };
    SoftwareDrawBackend whole(kW, kH), tiled(kW, kH);
    auto texture = whole.CreateTexture(9, 7, rgba.data());
    ASSERT_TRUE(texture);
    draw(whole, *texture);
    tiled.Clear(Color::White());
    for (int y = 0; y < kH; y += 5)
        for (int x = 0; x < kW; x += 7) {
            const PixelRect tile{x, y, x + 7, y + 5};
            tiled.SetScissor(&tile);
            draw(tiled, *texture);
        }
    tiled.SetScissor(nullptr);
    int differing = 0;
    for (size_t i = 0; i < whole.Pixels().size(); ++i) differing += whole.Pixels()[i] != tiled.Pixels()[i];
    EXPECT_EQ(differing, 0);
}

// Drawn whole, runs of pixels go the quick ways (four or eight at a time, no read of what an
// opaque texel covers, no clamping away from the texture's edges); drawn one pixel column at a
// time, every pixel goes the plain way. Both must give the same bits, with and without the
// eight-pixel steps.
// The largest difference of any colour channel between two pictures of one size, in levels.
int MostLevelsApart(const SoftwareDrawBackend& a, const SoftwareDrawBackend& b) {
    int most = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) {
        const uint32_t p = a.Pixels()[i], q = b.Pixels()[i];
        for (const int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>(p >> shift & 255u) - static_cast<int>(q >> shift & 255u)));
    }
    return most;
}

int DifferingFromPixelByPixel(int w, int h, const std::function<void(SoftwareDrawBackend&)>& draw) {
    const bool wideByDefault = SoftwareRaster::WideVectors();
    int differing = 0;
    // Pixel by pixel without the eight-pixel steps: what the eight-pixel picture must equal too.
    std::vector<uint32_t> plain;
    for (const bool wide : {false, true}) {
        if (SoftwareRaster::UseWideVectors(wide) != wide) continue;  // a processor without them
        SoftwareDrawBackend whole(w, h), columns(w, h);
        draw(whole);
        for (int x = 0; x < w; ++x) {
            const PixelRect column{x, 0, x + 1, h};
            columns.SetScissor(&column);
            draw(columns);
        }
        columns.SetScissor(nullptr);
        for (size_t i = 0; i < whole.Pixels().size(); ++i) differing += whole.Pixels()[i] != columns.Pixels()[i];
        if (plain.empty())
            plain.assign(columns.Pixels().begin(), columns.Pixels().end());
        else
            for (size_t i = 0; i < whole.Pixels().size(); ++i) differing += whole.Pixels()[i] != plain[i];
    }
    SoftwareRaster::UseWideVectors(wideByDefault);
    return differing;
}

TEST(SoftwareDrawBackend, UprightTexturesDrawWhatSinglePixelsDraw) {
    // 6 x 5 texels, opaque, and the same with see-through and clear texels among them.
    std::vector<uint8_t> opaque, mixed;
    for (int i = 0; i < 30; ++i) {
        for (const int c : {i * 29 % 256, 255 - i * 7, i * 61 % 256}) {
            opaque.push_back(static_cast<uint8_t>(c));
            mixed.push_back(static_cast<uint8_t>(c));
        }
        opaque.push_back(255);
        mixed.push_back(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : static_cast<uint8_t>(20 + i * 7));
    }
    struct Case {
        const char* name;
        bool opaqueTexels;
        BlendMode blend;
        Color tint;
        RectF dst;
        bool region;  // a part of the texture, as a sprite sheet is drawn
    };
    const Case cases[] = {
        {"opaque, magnified, untinted", true, BlendMode::Alpha, {1, 1, 1, 1}, {-4.3f, -2.6f, 75.1f, 36.2f}, false},
        {"opaque, tinted", true, BlendMode::Alpha, {0.6f, 1, 0.3f, 1}, {3.2f, 1.7f, 57.4f, 23.5f}, false},
        {"opaque, see-through tint", true, BlendMode::Alpha, {1, 0.8f, 1, 0.55f}, {3.2f, 1.7f, 57.4f, 23.5f}, false},
        {"mixed, minified", false, BlendMode::Alpha, {1, 1, 1, 1}, {10.5f, 4.4f, 4.3f, 3.1f}, false},
        {"mixed, magnified", false, BlendMode::Alpha, {0.9f, 0.7f, 1, 0.8f}, {1.1f, 0.9f, 64.6f, 27.3f}, false},
        {"mixed, additive", false, BlendMode::Additive, {1, 0.5f, 0.8f, 1}, {-2.5f, 2.2f, 70.9f, 25.8f}, false},
        {"opaque, additive", true, BlendMode::Additive, {0.4f, 0.4f, 0.9f, 0.7f}, {5.5f, 3.3f, 50.2f, 20.9f}, false},
        {"sheet region", false, BlendMode::Alpha, {1, 1, 1, 1}, {2.6f, 1.4f, 61.7f, 25.1f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Texture> texture;
        const int differing = DifferingFromPixelByPixel(67, 29, [&](SoftwareDrawBackend& b) {
            if (!texture) texture = b.CreateTexture(6, 5, (c.opaqueTexels ? opaque : mixed).data());
            b.Clear({0.2f, 0.1f, 0.3f, 1});
            b.DrawGeometry(nullptr, Quad(0, 0, 67, 29, {0.9f, 0.4f, 0.1f, 1}), kQuadIdx);
            const RectF src{1.5f, 1, 3, 2.5f};
            b.DrawTexture(*texture, c.region ? &src : nullptr, c.dst, c.tint, 0.f, c.blend);
        });
        EXPECT_EQ(differing, 0);
    }
}

// Drawn whole, four and (where the processor has them) eight pixels at a time, the picture must
// be what the plain way draws: one pixel column at a time, at most four pixels at a time.
void ExpectSameAsPlainColumns(int w, int h, const std::function<void(SoftwareDrawBackend&)>& draw) {
    const bool wideByDefault = SoftwareRaster::WideVectors();
    SoftwareRaster::UseWideVectors(false);
    SoftwareDrawBackend plain(w, h);
    for (int x = 0; x < w; ++x) {
        const PixelRect column{x, 0, x + 1, h};
        plain.SetScissor(&column);
        draw(plain);
    }
    for (const bool wide : {false, true}) {
        if (SoftwareRaster::UseWideVectors(wide) != wide) continue;  // a processor without them
        SoftwareDrawBackend whole(w, h);
        draw(whole);
        int differing = 0;
        for (size_t i = 0; i < whole.Pixels().size(); ++i) differing += whole.Pixels()[i] != plain.Pixels()[i];
        EXPECT_EQ(differing, 0) << (wide ? "eight at a time" : "four at a time");
    }
    SoftwareRaster::UseWideVectors(wideByDefault);
}

// Upright rows go eight pixels at a time where the processor can, fetching texels by loads
// picked apart lane by lane (magnified, or about the texture's size) or gathered (minified):
// every lane must give the bits of the plain way, drawn one pixel column at a time with four
// pixels at most. Rows of 1 to 20 pixels, in the picture and ending at its right edge, run
// over both edges of the texture, across clear runs, in both blends and both directions.
TEST(SoftwareDrawBackend, UprightRowsEightAtATimeDrawWhatSinglePixelsDraw) {
    constexpr int kTw = 40, kTh = 4, kW = 48, kH = 44;
    std::vector<uint8_t> opaque, mixed;
    for (int i = 0; i < kTw * kTh; ++i) {
        const int x = i % kTw;
        for (const int c : {i * 29 % 256, 255 - i * 7 % 256, i * 61 % 256}) {
            opaque.push_back(static_cast<uint8_t>(c));
            // A run of clear texels, then clear, opaque and see-through ones mixed.
            mixed.push_back(static_cast<uint8_t>(x < 12 || i % 5 == 0 ? 0 : c));
        }
        opaque.push_back(255);
        mixed.push_back(static_cast<uint8_t>(x < 12 || i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 37 % 200 + 20));
    }
    struct Case {
        const char* name;
        bool opaqueTexels;
        BlendMode blend;
        Color tint;
        float du, u0;  // texels per pixel, and the texel the rows start at
    };
    const Case cases[] = {
        {"magnified, over the left edge", true, BlendMode::Alpha, {1, 1, 1, 1}, 0.37f, -1.3f},
        {"magnified, over the right edge", false, BlendMode::Additive, {0.8f, 1, 0.5f, 0.9f}, 0.61f, 31.2f},
        {"magnified, clear run", false, BlendMode::Alpha, {1, 1, 1, 1}, 0.08f, 9.4f},
        {"about its size", true, BlendMode::Alpha, {0.7f, 0.9f, 1, 1}, 1.07f, -0.6f},
        {"about its size, see-through tint", true, BlendMode::Alpha, {1, 1, 1, 0.6f}, 0.93f, 14.5f},
        {"about its size, light", false, BlendMode::Additive, {1, 1, 1, 1}, 1.83f, 3.3f},
        {"minified", false, BlendMode::Alpha, {0.9f, 0.5f, 1, 0.8f}, 2.7f, -2.2f},
        {"minified, light", true, BlendMode::Additive, {0.5f, 0.6f, 0.7f, 1}, 4.1f, 1.1f},
        {"mirrored, magnified", false, BlendMode::Alpha, {1, 1, 1, 1}, -0.55f, 41.f},
        {"mirrored, about its size", true, BlendMode::Additive, {1, 0.8f, 0.6f, 1}, -1.21f, 38.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareDrawBackend maker(1, 1);
        auto texture = maker.CreateTexture(kTw, kTh, (c.opaqueTexels ? opaque : mixed).data());
        ASSERT_TRUE(texture);
        auto draw = [&](SoftwareDrawBackend& b) {
            b.Clear({0.2f, 0.1f, 0.3f, 1});
            b.DrawGeometry(nullptr, Quad(0, 0, kW, kH, {0.9f, 0.4f, 0.1f, 1}), kQuadIdx);
            auto row = [&](float x0, float x1, float y0, float y1) {
                auto u = [&](float x) { return (c.u0 + (x - x0) * c.du) / kTw; };
                const std::vector<Vertex2D> quad = {{x0, y0, c.tint, u(x0), 0.1f},
                                                    {x1, y0, c.tint, u(x1), 0.1f},
                                                    {x1, y1, c.tint, u(x1), 0.9f},
                                                    {x0, y1, c.tint, u(x0), 0.9f}};
                b.DrawGeometry(texture.get(), quad, kQuadIdx, c.blend);
            };
            for (int k = 1; k <= 20; ++k) {
                const float x0 = k % 2 ? static_cast<float>(kW - k) : 2.37f + 0.61f * static_cast<float>(k);
                row(x0, x0 + static_cast<float>(k), 2.f * static_cast<float>(k) - 1.6f, 2.f * static_cast<float>(k) + 0.2f);
            }
            row(-3.3f, kW + 2.5f, 41.4f, 44.f);
        };
        ExpectSameAsPlainColumns(kW, kH, draw);
    }
}

// Textured spans of any slope with the tint changing along them go eight pixels at a time
// too: a turned, shaded quad and a fan of thin triangles (spans of every length, some ending
// at the picture's right edge) must give the plain way's bits in every lane.
TEST(SoftwareDrawBackend, TurnedTexturedSpansEightAtATimeDrawWhatSinglePixelsDraw) {
    constexpr int kTw = 23, kTh = 17, kW = 53, kH = 37;
    std::vector<uint8_t> opaque, mixed;
    for (int i = 0; i < kTw * kTh; ++i) {
        for (const int c : {i * 29 % 256, 255 - i * 7 % 256, i * 61 % 256}) {
            opaque.push_back(static_cast<uint8_t>(c));
            mixed.push_back(static_cast<uint8_t>(i % kTw < 9 ? 0 : c));
        }
        opaque.push_back(255);
        mixed.push_back(static_cast<uint8_t>(i % kTw < 9 || i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 37 % 200 + 20));
    }
    struct Case {
        const char* name;
        bool opaqueTexels;
        BlendMode blend;
        float scale;  // texture coordinates per picture: below 1 magnified, above minified
    };
    const Case cases[] = {
        {"opaque, magnified", true, BlendMode::Alpha, 0.4f},
        {"see-through, about its size", false, BlendMode::Alpha, 0.5f * kTw / kW + 0.5f},
        {"light, minified", false, BlendMode::Additive, 3.1f},
        {"opaque light, magnified", true, BlendMode::Additive, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareDrawBackend maker(1, 1);
        auto texture = maker.CreateTexture(kTw, kTh, (c.opaqueTexels ? opaque : mixed).data());
        ASSERT_TRUE(texture);
        const float k = c.scale;
        // Texture coordinates run past both edges, so the clamped fetches are drawn too.
        const std::vector<Vertex2D> quad = {{3.3f, 1.6f, {1, 1, 1, 1}, -0.1f * k, -0.2f * k},
                                            {49.8f, 6.4f, {0.2f, 0.9f, 0.5f, 0.6f}, 1.1f * k, 0.1f * k},
                                            {44.1f, 33.2f, {0.7f, 0.3f, 1, 0.9f}, 0.9f * k, 1.2f * k},
                                            {0.4f, 29.7f, {1, 1, 0, 0.4f}, -0.2f * k, 0.8f * k}};
        std::vector<Vertex2D> fan = {{40.3f, 18.6f, {1, 0.8f, 0.6f, 1}, 0.5f * k, 0.5f * k}};
        std::vector<int> idx;
        for (int i = 0; i < 20; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 20.f;
            fan.push_back({40.3f + 19.7f * std::cos(a), 18.6f + 17.1f * std::sin(a), {0.3f, 0.6f, 1, 0.7f},
                           (0.5f + 0.6f * std::cos(a)) * k, (0.5f + 0.6f * std::sin(a)) * k});
            idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % 20});
        }
        ExpectSameAsPlainColumns(kW, kH, [&](SoftwareDrawBackend& b) {
            b.Clear({0.2f, 0.1f, 0.3f, 1});
            b.DrawGeometry(nullptr, Quad(0, 0, kW, kH, {0.9f, 0.4f, 0.1f, 1}), kQuadIdx);
            b.DrawGeometry(texture.get(), quad, kQuadIdx, c.blend);
            b.DrawGeometry(texture.get(), fan, idx, c.blend);
        });
    }
}

// Glows and lines are fans and strips of thin triangles: short spans of every length, some
// ending at the picture's right edge, in every kind of paint; and long spans of the same.
TEST(SoftwareDrawBackend, ThinShadedTrianglesDrawWhatSinglePixelsDraw) {
    struct Case {
        const char* name;
        BlendMode blend;
        Color centre, rim;
    };
    const Case cases[] = {
        {"shaded light", BlendMode::Additive, {1, 0.6f, 0.3f, 1}, {0, 0.2f, 0.5f, 0}},
        {"shaded paint", BlendMode::Alpha, {0.9f, 0.2f, 0.7f, 0.9f}, {0.1f, 0.8f, 0.3f, 0.2f}},
        {"opaque shaded paint", BlendMode::Alpha, {0.9f, 0.2f, 0.7f, 1}, {0.1f, 0.8f, 0.3f, 1}},
        {"shaded paint of one alpha", BlendMode::Alpha, {0.9f, 0.2f, 0.7f, 0.6f}, {0.1f, 0.8f, 0.3f, 0.6f}},
        {"flat light", BlendMode::Additive, {0.3f, 0.5f, 0.2f, 1}, {0.3f, 0.5f, 0.2f, 1}},
        {"flat paint", BlendMode::Alpha, {0.3f, 0.5f, 0.9f, 0.45f}, {0.3f, 0.5f, 0.9f, 0.45f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fan of 24 wedges about a point near the right edge, reaching past it.
        std::vector<Vertex2D> fan = {{40.3f, 14.6f, c.centre, 0, 0}};
        std::vector<int> idx;
        for (int i = 0; i < 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.f;
            fan.push_back({40.3f + 19.7f * std::cos(a), 14.6f + 13.1f * std::sin(a), c.rim, 0, 0});
            idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % 24});
        }
        const int differing = DifferingFromPixelByPixel(53, 29, [&](SoftwareDrawBackend& b) {
            b.Clear({0.2f, 0.1f, 0.3f, 1});
            b.DrawGeometry(nullptr, Quad(0, 0, 53, 29, {0.7f, 0.4f, 0.1f, 1}), kQuadIdx);
            // And long spans: the same paint across most of the picture.
            const std::vector<Vertex2D> wide = {{1.2f, 0.7f, c.centre, 0, 0},
                                                {51.6f, 2.3f, c.rim, 0, 0},
                                                {49.8f, 27.1f, c.centre, 0, 0},
                                                {0.4f, 26.5f, c.rim, 0, 0}};
            b.DrawGeometry(nullptr, wide, kQuadIdx, c.blend);
            b.DrawGeometry(nullptr, fan, idx, c.blend);
        });
        EXPECT_EQ(differing, 0);
    }
}

// What glows and bands are drawn over in their tests: a cleared picture under half-clear paint.
void PaintUnder(DrawBackend& b, int w, int h) {
    b.Clear({0.2f, 0.1f, 0.3f, 1});
    b.DrawGeometry(nullptr, Quad(0, 0, static_cast<float>(w), static_cast<float>(h), {0.5f, 0.3f, 0.1f, 0.8f}), kQuadIdx);
}

// Large glows are drawn from each pixel's own distance to the centre, eight at a time: every
// pixel must be what the plain way gives, with and without the eight- and sixteen-lane steps and
// with and without the unlit rim cut off, and the whole what the glow's triangles (as a GPU draws them)
// give to within a few levels.
TEST(SoftwareDrawBackend, GlowsDrawTheFalloffTheirTrianglesDraw) {
    constexpr int kW = 61, kH = 41;
    struct Case {
        const char* name;
        BlendMode blend;
        Vector2 centre, radii;
        Color color;
    };
    const Case cases[] = {
        {"light", BlendMode::Additive, {30.3f, 20.6f}, {24.7f, 17.2f}, {1, 0.6f, 0.3f, 1}},
        {"paint", BlendMode::Alpha, {30.3f, 20.6f}, {24.7f, 17.2f}, {0.9f, 0.2f, 0.7f, 0.9f}},
        {"past the right edge and the top", BlendMode::Additive, {55.1f, 3.4f}, {20.2f, 26.9f}, {0.4f, 0.9f, 1, 1}},
        {"wide and flat, faint paint", BlendMode::Alpha, {28.f, 30.f}, {70.f, 12.5f}, {0.2f, 1, 0.5f, 0.6f}},
        {"large", BlendMode::Additive, {20.5f, 22.5f}, {64.f, 64.f}, {0.8f, 0.8f, 1, 1}},
        // Only the middle of a faint light comes to a level: the rows and spans are cut short.
        {"faint light", BlendMode::Additive, {30.3f, 20.6f}, {40.f, 30.f}, {0.02f, 0.03f, 0.05f, 1}},
        {"faint paint", BlendMode::Alpha, {30.3f, 20.6f}, {40.f, 30.f}, {0.01f, 0.02f, 0.01f, 0.03f}},
    };
    const bool wideByDefault = SoftwareRaster::WideVectors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DifferingFromPixelByPixel(kW, kH,
                                            [&](SoftwareDrawBackend& b) {
                                                PaintUnder(b, kW, kH);
                                                b.DrawGlow(c.centre, c.radii, c.color, c.blend);
                                            }),
                  0);
        SoftwareDrawBackend narrow(kW, kH), wide(kW, kH), triangles(kW, kH);
        SoftwareRaster::UseWideVectors(false);
        PaintUnder(narrow, kW, kH);
        narrow.DrawGlow(c.centre, c.radii, c.color, c.blend);
        if (SoftwareRaster::UseWideVectors(true)) {
            SoftwareRaster::UseWidestVectors(false);
            PaintUnder(wide, kW, kH);
            wide.DrawGlow(c.centre, c.radii, c.color, c.blend);
            EXPECT_TRUE(std::ranges::equal(narrow.Pixels(), wide.Pixels()));
            if (SoftwareRaster::UseWidestVectors(true)) {
                SoftwareDrawBackend widest(kW, kH);
                PaintUnder(widest, kW, kH);
                widest.DrawGlow(c.centre, c.radii, c.color, c.blend);
                EXPECT_TRUE(std::ranges::equal(narrow.Pixels(), widest.Pixels()));
            }
        }
        SoftwareRaster::UseWideVectors(wideByDefault);
        SoftwareRaster::UseWidestVectors(true);
        // Every pixel out to the rim, those that come to no level too.
        SoftwareDrawBackend uncut(kW, kH);
        SoftwareRaster::CutGlowsShort(false);
        PaintUnder(uncut, kW, kH);
        uncut.DrawGlow(c.centre, c.radii, c.color, c.blend);
        SoftwareRaster::CutGlowsShort(true);
        EXPECT_TRUE(std::ranges::equal(narrow.Pixels(), uncut.Pixels()));
        PaintUnder(triangles, kW, kH);
        triangles.DrawBackend::DrawGlow(c.centre, c.radii, c.color, c.blend);
        EXPECT_LE(MostLevelsApart(narrow, triangles), 6);
    }
}

// Soft bands (lines of light) are drawn from each pixel's own place across and along the band,
// eight at a time: every pixel must be what the plain way gives, with and without the
// eight-pixel steps, and the whole what the band's strips of triangles (as a GPU draws them)
// give to within a few levels. A band whose colour or width changes along it is held against the
// same band cut into short pieces, whose triangles follow the colour and the edges closely.
TEST(SoftwareDrawBackend, BandsDrawTheProfileTheirTrianglesDraw) {
    constexpr int kW = 61, kH = 41;
    struct Case {
        const char* name;
        BlendMode blend;
        Vector2 a, b;
        float ha, hb;
        Color ca, cb;
    };
    const Color light{1, 0.6f, 0.3f, 1}, none{0, 0, 0, 1};
    const Case cases[] = {
        {"a rail: slanted, narrowing", BlendMode::Additive, {20.3f, 38.6f}, {34.7f, 2.2f}, 9.3f, 4.1f, light, light},
        {"across, past both edges", BlendMode::Additive, {-3.2f, 20.4f}, {64.5f, 20.4f}, 8.7f, 8.7f, light, light},
        {"fading in along it", BlendMode::Additive, {2.6f, 14.1f}, {45.2f, 17.9f}, 6.2f, 6.2f, none, light},
        {"hair-thin", BlendMode::Additive, {40.1f, 39.5f}, {43.6f, 1.3f}, 0.5f, 0.5f, light, light},
        {"paint past the right edge and the bottom", BlendMode::Alpha, {50.2f, 10.3f}, {66.1f, 48.7f}, 6.f, 11.f,
         {0.9f, 0.2f, 0.7f, 0.8f}, {0.9f, 0.2f, 0.7f, 0.8f}},
        {"paint: a tail, thin to wide, fading out", BlendMode::Alpha, {10.1f, 30.2f}, {25.3f, 12.7f}, 1.2f, 5.1f,
         {0.2f, 1, 0.5f, 0.f}, {0.2f, 1, 0.5f, 0.9f}},
    };
    const bool wideByDefault = SoftwareRaster::WideVectors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DifferingFromPixelByPixel(kW, kH,
                                            [&](SoftwareDrawBackend& b) {
                                                PaintUnder(b, kW, kH);
                                                b.DrawBand(c.a, c.b, c.ha, c.hb, c.ca, c.cb, c.blend);
                                            }),
                  0);
        SoftwareDrawBackend narrow(kW, kH), wide(kW, kH), triangles(kW, kH);
        SoftwareRaster::UseWideVectors(false);
        PaintUnder(narrow, kW, kH);
        narrow.DrawBand(c.a, c.b, c.ha, c.hb, c.ca, c.cb, c.blend);
        if (SoftwareRaster::UseWideVectors(true)) {
            PaintUnder(wide, kW, kH);
            wide.DrawBand(c.a, c.b, c.ha, c.hb, c.ca, c.cb, c.blend);
            EXPECT_TRUE(std::ranges::equal(narrow.Pixels(), wide.Pixels()));
        }
        SoftwareRaster::UseWideVectors(wideByDefault);
        PaintUnder(triangles, kW, kH);
        const bool ramp = !(c.ca.r == c.cb.r && c.ca.g == c.cb.g && c.ca.b == c.cb.b && c.ca.a == c.cb.a);
        const int pieces = ramp || c.ha != c.hb ? 16 : 1;
        for (int k = 0; k < pieces; ++k) {
            const float t0 = static_cast<float>(k) / pieces, t1 = static_cast<float>(k + 1) / pieces;
            triangles.DrawBackend::DrawBand(c.a + (c.b - c.a) * t0, c.a + (c.b - c.a) * t1,
                                            c.ha + (c.hb - c.ha) * t0, c.ha + (c.hb - c.ha) * t1,
                                            Color::Lerp(c.ca, c.cb, t0), Color::Lerp(c.ca, c.cb, t1), c.blend);
        }
        EXPECT_LE(MostLevelsApart(narrow, triangles), 5);
    }
}

// Labels are copied texel for pixel, four at a time when drawn whole.
TEST(SoftwareDrawBackend, CopiedTexturesDrawWhatSinglePixelsDraw) {
    constexpr int kTw = 23, kTh = 9;
    std::vector<uint8_t> opaque, mixed;
    for (int i = 0; i < kTw * kTh; ++i) {
        for (const int c : {i * 29 % 256, 255 - i * 7 % 256, i * 61 % 256}) {
            opaque.push_back(static_cast<uint8_t>(c));
            mixed.push_back(static_cast<uint8_t>(c));
        }
        opaque.push_back(255);
        mixed.push_back(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<uint8_t>(i * 37 % 256));
    }
    struct Case {
        const char* name;
        bool opaqueTexels;
        BlendMode blend;
        Color tint;
    };
    const Case cases[] = {
        {"text", false, BlendMode::Alpha, {1, 1, 1, 1}},
        {"tinted text", false, BlendMode::Alpha, {0.9f, 0.3f, 0.6f, 0.7f}},
        {"opaque picture", true, BlendMode::Alpha, {1, 1, 1, 1}},
        {"opaque, faded", true, BlendMode::Alpha, {1, 1, 1, 0.5f}},
        {"light", false, BlendMode::Additive, {0.8f, 1, 0.4f, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Texture> texture;
        const int differing = DifferingFromPixelByPixel(37, 17, [&](SoftwareDrawBackend& b) {
            if (!texture) texture = b.CreateTexture(kTw, kTh, (c.opaqueTexels ? opaque : mixed).data());
            b.Clear({0.2f, 0.1f, 0.3f, 1});
            b.DrawGeometry(nullptr, Quad(0, 0, 37, 17, {0.7f, 0.4f, 0.1f, 1}), kQuadIdx);
            b.DrawTexture(*texture, nullptr, {3, 2, kTw, kTh}, c.tint, 0.f, c.blend);
            // Hanging over the right edge, part of the texture.
            const RectF src{2, 1, 19, 7};
            b.DrawTexture(*texture, &src, {24, 8, 19, 7}, c.tint, 0.f, c.blend);
        });
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
