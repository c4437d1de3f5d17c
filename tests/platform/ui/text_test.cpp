#include <gtest/gtest.h>

#include <string>

#include <filesystem>
#include <fstream>

#include "platform/backend/display.h"
#include "platform/backend/headless/software_draw_backend.h"
#include "platform/ui/font.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/text.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/ui/text_cache.h"
#include "ui_fixture.h"
#include "ui_pixels.h"

namespace {

using namespace Engine;

class TextTest : public UiTest {
protected:
    Text& Label(const std::string& s) {
        auto& o = Box(*canvasObject, "Label", {540, 960}, {1000, 120});
        auto& t = o.AddComponent<Text>();
        t.text = s;
        return t;
    }
    void TearDown() override {
        Display::Close();
        UiTest::TearDown();
    }
};

TEST_F(TextTest, RendersAgainOnlyWhenTheStringOrSizeChanges) {
    Text& t = Label("Score 10");
    auto renders = [] { return TextCache::RasterCount(); };
    const auto start = renders();
    const Vector2 size = t.PreferredSize();
    EXPECT_GT(size.x, 0);
    EXPECT_EQ(renders(), start + 1);

    t.PreferredSize();
    t.color = Color::Hex(0xff3fa4);
    t.SetAlpha(0.4f);
    t.PreferredSize();
    EXPECT_EQ(renders(), start + 1) << "colour and alpha reuse the rendered text";

    t.text = "Score 20";
    t.PreferredSize();
    EXPECT_EQ(renders(), start + 2);
    t.fontSize = 60;
    EXPECT_GT(t.PreferredSize().y, size.y);
    EXPECT_EQ(renders(), start + 3);

    // Back to a string and size seen before: the cache still holds it.
    t.text = "Score 10";
    t.fontSize = 48;
    t.PreferredSize();
    EXPECT_EQ(renders(), start + 3);
}

TEST_F(TextTest, DrawingFrameAfterFrameReusesTheRenderedLabel) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    Text& t = Label("COMBO 12");
    Frames(1);
    const auto afterFirst = TextCache::RasterCount();
    Frames(20);
    EXPECT_EQ(TextCache::RasterCount(), afterFirst);
    t.text = "COMBO 13";
    Frames(5);
    EXPECT_EQ(TextCache::RasterCount(), afterFirst + 1);
}

// A name of any length is cut with an ellipsis at the width it is drawn in; the text stays whole.
TEST_F(TextTest, EllipsisCutsALongNameAtTheRectanglesWidth) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    const std::string name = std::string(200, 'W') + "\u00e9" + std::string(300, 'a');
    Text& t = Label(name);
    t.overflow = TextOverflow::Ellipsis;
    t.fontSize = 60;
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    int x0, y0, x1, y1;
    ASSERT_TRUE(f.LitBox(128, x0, y0, x1, y1));
    // The rectangle spans x 20..520 of the 540-pixel frame (half scale).
    EXPECT_GE(x0, 19);
    EXPECT_LE(x1, 521);
    EXPECT_GT(x1, 480) << "the cut fills the width";
    EXPECT_EQ(t.text, name);
    const Vector2 size = t.PreferredSize();
    EXPECT_LE(size.x, 1000.f);
    EXPECT_GT(size.x, 900.f);

    // A short name is drawn as it is.
    t.text = "Neon";
    Frames(1);
    EXPECT_LT(t.PreferredSize().x, 300.f);
}

// A score that changes every hit: drawn from the glyph atlas, it makes no new picture per value,
// and looks as the whole rendered string would.
TEST_F(TextTest, NumbersThatChangeEveryFrameComeFromTheGlyphAtlas) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    Text& t = Label("0");
    t.fontSize = 90;
    t.outlineWidth = 4;
    Frames(1);
    const auto renders = TextCache::RasterCount();
    const auto atlases = GlyphAtlas::BuildCount();
    const auto bytes = TextCache::Bytes();
    for (int score = 0; score < 3000; score += 7) {
        t.text = std::to_string(score * 25) + (score % 2 ? "" : ",5");
        Frames(1);
    }
    EXPECT_EQ(TextCache::RasterCount(), renders);
    EXPECT_EQ(GlyphAtlas::BuildCount(), atlases);
    EXPECT_EQ(TextCache::Bytes(), bytes);

    // Same place and size as the label's own picture.
    t.text = "1234567";
    Frames(1);
    FramePixels atlas;
    ASSERT_TRUE(atlas.Read());
    int ax0, ay0, ax1, ay1;
    ASSERT_TRUE(atlas.LitBox(128, ax0, ay0, ax1, ay1));
    t.glyphAtlas = false;
    Frames(1);
    FramePixels whole;
    ASSERT_TRUE(whole.Read());
    int wx0, wy0, wx1, wy1;
    ASSERT_TRUE(whole.LitBox(128, wx0, wy0, wx1, wy1));
    EXPECT_NEAR(ax0, wx0, 2);
    EXPECT_NEAR(ax1, wx1, 2);
    EXPECT_NEAR(ay0, wy0, 2);
    EXPECT_NEAR(ay1, wy1, 2);
}

// A big HUD's numbers whose atlases together outgrow the budget: each stays while it is drawn,
// rather than one pushing out another to be made again at the next frame.
TEST_F(TextTest, AtlasesInUseStayOverTheBudget) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    const std::pair<float, float> sizes[] = {{260.f, 8.f}, {240.f, 6.f}, {250.f, 0.f}};
    for (const auto& [size, outline] : sizes) {
        Text& t = Label("12345");
        t.fontSize = size;
        t.outlineWidth = outline;
    }
    Frames(2);
    const auto builds = GlyphAtlas::BuildCount();
    Frames(3);
    EXPECT_EQ(GlyphAtlas::BuildCount(), builds);
    EXPECT_GT(GlyphAtlas::Bytes(), GlyphAtlas::kByteBudget);
}

// The HUD's score is a shrinking label: a number too wide for its rectangle is drawn from the
// atlas of the smaller size that fits, where the rendered label would have shrunk to.
TEST_F(TextTest, AShrinkingNumberComesFromTheAtlasAtTheSizeThatFits) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    Text& t = Label("0");
    t.fontSize = 200;
    t.outlineWidth = 4;
    t.overflow = TextOverflow::Shrink;
    Frames(1);
    const auto renders = TextCache::RasterCount();
    for (long score = 1; score < 100000000000L; score = score * 3 + 1) {
        t.text = std::to_string(score);
        Frames(1);
    }
    // A score past ten thousand shows in thousands ("24.5K"): one new string every 100 points.
    for (int tenths = 100; tenths < 400; tenths += 7) {
        t.text = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + "K";
        Frames(1);
    }
    EXPECT_EQ(TextCache::RasterCount(), renders);
    t.text = "98765432109";
    Frames(1);
    FramePixels atlas;
    ASSERT_TRUE(atlas.Read());
    int ax0, ay0, ax1, ay1;
    ASSERT_TRUE(atlas.LitBox(128, ax0, ay0, ax1, ay1));
    // The rectangle spans x 20..520 of the 540-pixel frame (half scale).
    EXPECT_GE(ax0, 19);
    EXPECT_LE(ax1, 521);
    t.glyphAtlas = false;
    Frames(1);
    FramePixels whole;
    ASSERT_TRUE(whole.Read());
    int wx0, wy0, wx1, wy1;
    ASSERT_TRUE(whole.LitBox(128, wx0, wy0, wx1, wy1));
    EXPECT_NEAR(ax0, wx0, 3);
    EXPECT_NEAR(ax1, wx1, 3);
    EXPECT_NEAR(ay0, wy0, 3);
    EXPECT_NEAR(ay1, wy1, 3);
}

// Once a backend's textures hold a label, its pixels are let go; another backend renders it
// again from its key, and it draws the same.
TEST_F(TextTest, ALabelsPixelsGoOnceItsTexturesHoldThem) {
    TextCache::Key key{"Ready?", FontStyle::Bold, 40, 0, TextWrapAlign::Left, 3};
    auto e = TextCache::Get(key);
    ASSERT_GT(e->fill.width, 0);
    const int w = e->fill.width, h = e->fill.height;
    const std::size_t bytes = e->Bytes();
    SoftwareDrawBackend one(200, 80), two(200, 80);
    TextCache::EnsureTextures(*e, one);
    ASSERT_TRUE(e->fillTexture);
    ASSERT_TRUE(e->outlineTexture);
    EXPECT_TRUE(e->fill.rgba.empty());
    EXPECT_TRUE(e->outline.rgba.empty());
    EXPECT_EQ(e->fill.width, w);
    EXPECT_EQ(e->fill.height, h);
    EXPECT_EQ(e->Bytes(), bytes) << "the budget counts an entry the same all its life";
    auto drawn = [&](SoftwareDrawBackend& b) {
        b.Clear(Color::Black());
        b.DrawTexture(*e->outlineTexture, nullptr, {10, 10, static_cast<float>(e->outline.width),
                                                    static_cast<float>(e->outline.height)}, Color::White());
        b.DrawTexture(*e->fillTexture, nullptr, {13, 13, static_cast<float>(w), static_cast<float>(h)}, Color::White());
        return std::vector<uint32_t>(b.Pixels().begin(), b.Pixels().end());
    };
    const auto first = drawn(one);
    const auto renders = TextCache::RasterCount();
    TextCache::EnsureTextures(*e, two);
    EXPECT_EQ(TextCache::RasterCount(), renders + 2);
    EXPECT_EQ(drawn(two), first);
    TextCache::EnsureTextures(*e, two);
    EXPECT_EQ(TextCache::RasterCount(), renders + 2);
}

// The cache of rendered labels is bounded in bytes: a stream of new strings never grows it
// past the budget, and the newest stay.
TEST_F(TextTest, TheTextCacheStaysWithinItsByteBudget) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    TextCache::SetByteBudget(2u << 20);
    Text& t = Label("");
    t.fontSize = 120;
    for (int i = 0; i < 400; ++i) {
        t.text = "Round " + std::to_string(i) + " of the night";
        Frames(1);
        ASSERT_LE(TextCache::Bytes(), 2u << 20) << i;
    }
    EXPECT_GT(TextCache::Bytes(), 1u << 20);
    const auto renders = TextCache::RasterCount();
    t.text = "Round 398 of the night";
    Frames(1);
    EXPECT_EQ(TextCache::RasterCount(), renders) << "recently used entries are kept";
}

// A window dragged through its sizes asks for a face at every pixel size on the way: the open
// faces stay bounded, and text still renders at a size whose face was closed and opened again.
TEST_F(TextTest, OpenFontFacesStayBoundedAcrossManySizes) {
    int w = 0, h = 0;
    for (int px = 8; px < 208; ++px) {
        TextCache::Measure("Aa", FontStyle::Regular, px, w, h);
        ASSERT_GT(w, 0) << px;
        ASSERT_LE(FontFaces::OpenCount(), 48u) << px;
    }
    int again = 0;
    TextCache::Measure("Aa", FontStyle::Regular, 8, again, h);
    TextCache::Measure("Aa", FontStyle::Regular, 8 + 100, w, h);
    EXPECT_GT(again, 0);
    EXPECT_GT(w, again);
}

struct AlignCase {
    TextAnchor anchor;
    int expectLeft;  // -1: flush left, 0: centred, 1: flush right
};

class TextAlignment : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignment, PlacesTheLabelInsideItsRectangle) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    Text& t = Label("MMMM");
    t.alignment = GetParam().anchor;
    t.fontSize = 80;
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    int x0, y0, x1, y1;
    ASSERT_TRUE(f.LitBox(128, x0, y0, x1, y1));
    // The rectangle spans x 20..520 of the 540-pixel frame (half scale).
    const float mid = (x0 + x1) * 0.5f;
    switch (GetParam().expectLeft) {
        case -1:
            EXPECT_LT(x0, 40);
            break;
        case 0:
            EXPECT_NEAR(mid, 270, 4);
            break;
        default:
            EXPECT_GT(x1, 500);
            break;
    }
    // Vertically centred on the rectangle (y 450..510 in the frame).
    EXPECT_GE(y0, 450);
    EXPECT_LE(y1, 510);
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextAlignment,
                         ::testing::Values(AlignCase{TextAnchor::MiddleLeft, -1},
                                           AlignCase{TextAnchor::MiddleCenter, 0},
                                           AlignCase{TextAnchor::MiddleRight, 1}));

TEST_F(TextTest, ShrinkKeepsALongLabelInsideItsWidth) {
    Text& t = Label("A VERY LONG SONG NAME THAT WILL NOT FIT IN THIS SPACE");
    t.overflow = TextOverflow::Shrink;
    EXPECT_LE(t.PreferredSize().x, 1000.f + 1.f);
    t.overflow = TextOverflow::Overflow;
    EXPECT_GT(t.PreferredSize().x, 1000.f);
}

class FontFallback : public UiTest {
protected:
    void TearDown() override {
        std::filesystem::remove(broken);
        UiTest::TearDown();  // resets the font candidates
    }
    std::filesystem::path broken = std::filesystem::temp_directory_path() / "tamboro_broken_font.ttf";
};

TEST_F(FontFallback, AMissingOrBrokenFontFallsBackToTheNextWithOneLine) {
    { std::ofstream(broken) << "not a font"; }
    const std::string real = Fonts::DefaultCandidates(FontStyle::Regular).front();
    LogCapture log;
    Fonts::SetCandidates(FontStyle::Regular, {"/no/such/DejaVuSans.ttf", broken.string(), real}, false);
    EXPECT_TRUE(Fonts::EnsureAvailable());
    EXPECT_EQ(Fonts::PathFor(FontStyle::Regular), real);
    EXPECT_EQ(log.Count("/no/such/DejaVuSans.ttf"), 1);

    // Text still renders with the fallback.
    auto& o = Box(*canvasObject, "Label", {540, 960}, {600, 100});
    auto& t = o.AddComponent<Text>();
    t.text = "OK";
    EXPECT_GT(t.PreferredSize().x, 0);
}

TEST_F(FontFallback, FontconfigFindsAFontWhenTheKnownFilesAreGone) {
    LogCapture log;
    Fonts::SetCandidates(FontStyle::Regular, {"/no/such/DejaVuSans.ttf"}, true);
    EXPECT_TRUE(Fonts::EnsureAvailable());
    EXPECT_TRUE(std::filesystem::exists(Fonts::PathFor(FontStyle::Regular)));
}

TEST_F(FontFallback, NoFontAtAllIsOneClearErrorAndLabelsStayEmpty) {
    LogCapture log;
    Fonts::SetCandidates(FontStyle::Regular, {"/no/such/regular.ttf"}, false);
    Fonts::SetCandidates(FontStyle::Bold, {"/no/such/bold.ttf"}, false);
    EXPECT_FALSE(Fonts::EnsureAvailable());
    auto& o = Box(*canvasObject, "Label", {540, 960}, {600, 100});
    auto& t = o.AddComponent<Text>();
    t.text = "Nothing to draw with";
    EXPECT_EQ(t.PreferredSize().x, 0);
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 270, 480}));
    Frames(5);
    Display::Close();
    EXPECT_EQ(log.Count("no usable font"), 1);
}

}  // namespace
