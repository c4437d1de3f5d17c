/*
 * Checks how pictures are loaded by name, cached, reduced and drawn, by drawing textures into a
 * software backend and reading its pixels back. The fixture points the resource roots at a
 * temporary folder and makes its own 32 by 32 backend the current one, so a test can write a PNG
 * there, load it by name and compare what lands on the canvas. What Load returns depends on the
 * current backend and its size, so both are set before the call. The reduction table needs neither
 * files nor a backend and checks the factor alone.
 */
#include "platform/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/headless/software_texture.h"
#include "platform/core/log.h"
#include "platform/render/draw_backend.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using Engine::Testing::TempDir;

class TextureTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Resources::SetRoots({dir.Path()});
        DrawBackend::SetCurrent(&backend);
    }
    void TearDown() override {
        // The backend is a member of the fixture and dies with it, so the current pointer is
        // cleared before that happens.
        DrawBackend::SetCurrent(nullptr);
        WorldTest::TearDown();
    }
    // Saves a picture of one colour under the temporary root, with .png added to the name. The
    // colour is packed as red, green, blue, alpha from the top byte down: 0x20c0f0ff is red 0x20,
    // green 0xc0, blue 0xf0 and fully opaque.
    void WritePng(const std::string& name, int w, int h, uint32_t rgba) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr,
                     SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
        // A name may hold a folder, as ui/button does, and the picture cannot be saved until that
        // folder exists.
        std::filesystem::create_directories((dir / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (dir / (name + ".png")).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Four quadrants: red, green, blue and transparent.
    void WriteQuadrants(const std::string& name, int side) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        const int h = side / 2;
        // In reading order: top left, top right, bottom left, bottom right. With a side of 512, h
        // is 256 and the green square starts at x 256, y 0.
        const SDL_Rect r[4] = {{0, 0, h, h}, {h, 0, h, h}, {0, h, h, h}, {h, h, h, h}};
        const Uint32 c[4] = {SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
                             SDL_MapRGBA(s->format, 0, 0, 255, 255), SDL_MapRGBA(s->format, 0, 0, 0, 0)};
        for (int i = 0; i < 4; ++i) SDL_FillRect(s, &r[i], c[i]);
        std::filesystem::create_directories((dir / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (dir / (name + ".png")).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Pixels are stored row by row, so on the 32 wide canvas (2, 2) is index 2 * 32 + 2 = 66.
    // Callers mask off the top byte and compare the remaining 0xRRGGBB.
    uint32_t PixelAt(int x, int y) const {
        return backend.Pixels()[static_cast<size_t>(y) * backend.Width() + x];
    }

    TempDir dir{"render"};
    SoftwareDrawBackend backend{32, 32};
};

TEST_F(TextureTest, PngsLoadByNameAndAreCached) {
    WritePng("ui/button", 6, 4, 0x20c0f0ff);
    auto t = Textures::Load("ui/button");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 6);
    EXPECT_EQ(t->height(), 4);
    EXPECT_FALSE(t->isPlaceholder());
    // The name with its extension must reach the same cache entry, so the very same texture comes
    // back.
    EXPECT_EQ(Textures::Load("ui/button.png"), t);
    backend.Clear(Color::Black());
    // A white tint leaves the texels as they are, which lets the next check ask for the exact
    // colour.
    backend.DrawTexture(*t, nullptr, {0, 0, 6, 4}, Color::White());
    EXPECT_EQ(PixelAt(2, 2) & 0xffffff, 0x20c0f0u);
}

TEST_F(TextureTest, AMissingPictureDrawsAVisiblePlaceholderAndLogsItsNameOnce) {
    LogCapture log;
    auto a = Textures::Load("skins/gone");
    auto b = Textures::Load("skins/gone");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isPlaceholder());
    EXPECT_EQ(a, b);
    // The second Load is answered from the cache, so the fault is not logged again.
    EXPECT_EQ(log.Count("skins/gone"), 1);
    backend.Clear(Color::Black());
    backend.DrawTexture(*a, nullptr, {0, 0, 32, 32}, Color::White());
    // The canvas has 1024 pixels. Asking for over 200 of each colour proves a pattern of both
    // without fixing its exact layout.
    int magenta = 0, black = 0;
    for (uint32_t p : backend.Pixels()) {
        magenta += (p & 0xffffff) == 0xff00ff;
        black += (p & 0xffffff) == 0;
    }
    EXPECT_GT(magenta, 200);
    EXPECT_GT(black, 200);
}

TEST_F(TextureTest, BrokenAndUnsafeNamesFallBackTheSameWay) {
    // The file is found but cannot be decoded, which is a different failure from a missing file
    // and must end in the same placeholder.
    std::ofstream(dir / "broken.png") << "not a png at all";
    LogCapture log;
    auto broken = Textures::Load("broken");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->isPlaceholder());
    EXPECT_EQ(log.Count("broken"), 1);
    // A name that climbs out of the root with .. also gets a placeholder and not a null pointer.
    auto unsafe = Textures::Load("../../etc/passwd");
    ASSERT_TRUE(unsafe);
    EXPECT_TRUE(unsafe->isPlaceholder());
}

// A picture decoded ahead on a worker is the same picture at its Load; a broken or missing one
// is reported at the Load, once, as without the prefetch.
TEST_F(TextureTest, APrefetchedPictureLoadsTheSameAndFaultsShowAtItsLoad) {
    WritePng("ui/big", 6, 4, 0x20c0f0ff);
    std::ofstream(dir / "broken.png") << "not a png at all";
    LogCapture log;
    // The same picture is asked for twice, with and without its extension, next to one broken and
    // one missing name.
    for (const char* name : {"ui/big", "broken", "skins/gone", "ui/big.png"}) Textures::Prefetch(name);
    // Prefetch itself reports nothing; the faults wait for the Load calls below.
    EXPECT_TRUE(log.Lines().empty());
    auto t = Textures::Load("ui/big.png");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->width(), 6);
    EXPECT_EQ(t->height(), 4);
    EXPECT_EQ(Textures::Load("ui/big"), t);
    backend.Clear(Color::Black());
    backend.DrawTexture(*t, nullptr, {0, 0, 6, 4}, Color::White());
    EXPECT_EQ(PixelAt(2, 2) & 0xffffff, 0x20c0f0u);
    for (const char* name : {"broken", "skins/gone"}) {
        auto p = Textures::Load(name);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isPlaceholder());
        EXPECT_EQ(log.Count(name), 1) << name;
    }
}

TEST_F(TextureTest, NothingLoadsWithoutADisplayAndTheCacheFollowsTheBackend) {
    WritePng("dot", 1, 1, 0xffffffff);
    auto first = Textures::Load("dot");
    SoftwareDrawBackend other(4, 4);
    DrawBackend::SetCurrent(&other);
    auto second = Textures::Load("dot");
    // The first texture is still held here, so the second cannot differ or match merely because an
    // address was reused. A texture made under one backend is not handed out under another.
    EXPECT_NE(first, second);
    DrawBackend::SetCurrent(nullptr);
    // With no current backend the answer is null, unlike a bad name, which yields a placeholder.
    EXPECT_EQ(Textures::Load("dot"), nullptr);
    EXPECT_EQ(Textures::Glow(), nullptr);
}

TEST_F(TextureTest, TheGlowIsASoftDisc) {
    auto g = Textures::Glow();
    ASSERT_TRUE(g);
    backend.Clear(Color::Black());
    // Added onto black, each pixel holds just the light the glow contributes.
    backend.DrawTexture(*g, nullptr, {0, 0, 32, 32}, Color::White(), 0, BlendMode::Additive);
    // The glow fills the canvas, so its radius is 16 pixels. (24, 16) lies 8 pixels out, halfway
    // to the rim, and (1, 1) about 21 pixels out, beyond the disc. The lowest byte is blue.
    const int centre = PixelAt(16, 16) & 255, half = PixelAt(24, 16) & 255, corner = PixelAt(1, 1) & 255;
    EXPECT_GT(centre, 200);
    EXPECT_GT(half, 10);
    EXPECT_LT(half, centre);
    EXPECT_EQ(corner, 0);
}

TEST(TextureReduction, LargePicturesKeepFewerTexelsOnlyWhereTheWindowIsSmall) {
    // The first pair is the size the pictures are drawn for, the second the texture's own size.
    // The factor divides each side, so 2 keeps a quarter of the texels.
    struct Case {
        int pictureW, pictureH, textureW, textureH, factor;
    };
    // The larger share of the 1080 by 1920 canvas decides: 540 by 1200 gives 0.5 and 0.625, and
    // anything over a half keeps the picture whole. A size of zero also keeps it whole.
    const Case cases[] = {
        {540, 960, 1080, 1920, 2},    // the default window
        {540, 960, 512, 512, 2},      // a cover
        {540, 960, 256, 256, 1},      // an icon stays whole
        {1080, 1920, 1080, 1920, 1},  // the pictures' own scale
        {600, 1000, 512, 512, 1},     // over half on one side
        {540, 1200, 512, 512, 1},     // a tall window draws the canvas larger
        {1920, 1080, 512, 512, 1},    // full screen on a landscape monitor
        {270, 480, 512, 512, 4},
        {100, 100, 1080, 1920, 4},    // never fewer than one in four
        {0, 0, 512, 512, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Textures::ReductionFor(c.pictureW, c.pictureH, c.textureW, c.textureH), c.factor)
            << c.pictureW << "x" << c.pictureH << " " << c.textureW << "x" << c.textureH;
}

TEST_F(TextureTest, ALargePictureInASmallWindowDrawsTheSameFromAQuarterOfItsTexels) {
    // The size must be set before the Load, because the reduction is chosen when the picture is
    // loaded. Here 540 by 960 gives a factor of 2.
    backend.Resize(540, 960);
    WriteQuadrants("covers/big", 512);
    auto t = Textures::Load("covers/big");
    ASSERT_TRUE(t);
    // Its size is the picture's, so regions in its texels still hold; a quarter is kept.
    EXPECT_EQ(t->width(), 512);
    EXPECT_EQ(t->height(), 512);
    // width() and height() still say 512, so only the software texture's own texel counts show the
    // reduction.
    const auto* kept = dynamic_cast<const SoftwareTexture*>(t.get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->TexelWidth(), 256);
    EXPECT_EQ(kept->TexelHeight(), 256);

    backend.Clear(Color::Black());
    backend.DrawTexture(*t, nullptr, {0, 0, 200, 200}, Color::White());
    // Drawn at 200 by 200, each quadrant covers 100 pixels, and the samples sit in the middle of
    // each, away from the blended edges.
    EXPECT_EQ(PixelAt(50, 50) & 0xffffff, 0xff0000u);
    EXPECT_EQ(PixelAt(150, 50) & 0xffffff, 0x00ff00u);
    EXPECT_EQ(PixelAt(50, 150) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(PixelAt(150, 150) & 0xffffff, 0u);
    // A region named in the picture's texels: the green quadrant alone, copied whole.
    const RectF green{256, 0, 256, 256};
    backend.DrawTexture(*t, &green, {300, 0, 128, 128}, Color::White());
    // These are the first, middle and last columns of the 128 pixels starting at 300, so no
    // neighbouring quadrant may bleed in at either side.
    for (int x : {300, 364, 427}) EXPECT_EQ(PixelAt(x, 64) & 0xffffff, 0x00ff00u) << x;
    EXPECT_EQ(PixelAt(364, 127) & 0xffffff, 0x00ff00u);

    // The window grows to the pictures' own scale: they load again with every texel.
    const uint64_t before = Textures::Generation();
    backend.Resize(1080, 1920);
    auto sharp = Textures::Load("covers/big");
    // The generation tells holders of old textures that the pictures were loaded anew. The old
    // texture is still held in t, so the pointer comparison below is meaningful.
    EXPECT_NE(Textures::Generation(), before);
    ASSERT_NE(sharp, t);
    EXPECT_EQ(dynamic_cast<const SoftwareTexture&>(*sharp).TexelWidth(), 512);
    // Shrinking again keeps the sharp ones rather than loading everything once more.
    backend.Resize(540, 960);
    EXPECT_EQ(Textures::Load("covers/big"), sharp);
}

}  // namespace
