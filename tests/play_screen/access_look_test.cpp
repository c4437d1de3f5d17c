#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/access.h"
#include "platform/backend/display.h"
#include "platform/storage/resources.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_pixels.h"
#include "play_screen/round_fixture.h"

namespace {

using Access::Meaning;
using Access::Vision;
using Observer::EventID;

// A round's judgement and its damage frame drawn in each colour-blind palette. The pictures are
// kept (TB_LOOK_DIR, else the temp folder); tools/vision_sim puts each beside its simulation.
class AccessLook : public RoundTest {
protected:
    void PrepareResources() override { Engine::Resources::UseDefaultRoots(); }

    FramePixels Shot(const std::string& name) {
        FramePixels f;
        EXPECT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 1080, 1920}));
        Step(1);
        const char* dir = std::getenv("TB_LOOK_DIR");
        const std::filesystem::path out =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / (name + ".png");
        EXPECT_TRUE(Engine::Display::SaveScreenshot(out)) << out;
        EXPECT_TRUE(f.Read());
        Engine::Display::Close();
        return f;
    }
};

class AccessLookTest : public AccessLook, public ::testing::WithParamInterface<Vision> {};

TEST_P(AccessLookTest, TheRoundShowsItsMeaningsInThePalette) {
    const Vision vision = GetParam();
    EnterPlayScene();
    StartRound();
    gc->Round().Begin(120.f);
    hud->AfterStart(3, 120.f);
    gc->speed = 0.f;
    // Chosen with the HUD already built: it takes effect at once.
    Access::SetVision(vision);
    for (int i = 0; i < 12; ++i) Post(EventID::OnPlayerShoot, 0);
    Post(EventID::OnPlayerMiss);
    Step(8);
    const FramePixels f =
        Shot("access_round_" + std::string(Access::VisionName(vision)));

    const Access::Palette& palette = Access::PaletteOf(vision);
    auto* word = hud->perfectScore->Find("Word")->GetComponent<Engine::Text>();
    ASSERT_NE(word, nullptr);
    EXPECT_FLOAT_EQ(word->outlineColor.r, palette[Meaning::Perfect].r);
    EXPECT_FLOAT_EQ(word->outlineColor.g, palette[Meaning::Perfect].g);

    // The frame at the left edge, halfway down, is this palette's danger colour laid over the
    // night at some strength, and fits that better than any other palette's danger colour.
    const uint8_t* p = f.At(60, f.height / 2);
    const Engine::Color night = Engine::Color::Hex(0x070b24);
    const auto misfit = [&](Vision v) {
        const Engine::Color c = Access::PaletteOf(v)[Meaning::Danger];
        const double d[3] = {c.r - night.r, c.g - night.g, c.b - night.b};
        const double q[3] = {p[0] / 255.0 - night.r, p[1] / 255.0 - night.g, p[2] / 255.0 - night.b};
        const double k = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double r = 0;
        for (int i = 0; i < 3; ++i) r += (q[i] - k * d[i]) * (q[i] - k * d[i]);
        return r / (k * k + 1e-9);
    };
    const double own = misfit(vision);
    for (Vision other : {Vision::Off, Vision::Deuteranopia, Vision::Tritanopia}) {
        if (&Access::PaletteOf(other) == &palette) continue;
        EXPECT_LT(own, misfit(other)) << "edge pixel " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
}

// With "Reduce flashing" a miss draws a thin border pulse instead of the wide red frame: the very
// edge is lit, a little further in the play field shows through.
TEST_F(AccessLook, ReduceFlashingDrawsAMissAsAThinBorder) {
    Access::SetReduceFlashing(true);
    EnterPlayScene();
    StartRound();
    gc->Round().Begin(120.f);
    hud->AfterStart(3, 120.f);
    gc->speed = 0.f;
    Post(EventID::OnPlayerMiss);
    Step(8);
    const FramePixels f = Shot("access_round_reduce_flashing");
    const int y = f.height / 2;
    const uint8_t* edge = f.At(4, y);
    const uint8_t* inside = f.At(80, y);
    EXPECT_GT(edge[0], inside[0] + 25) << "edge " << int(edge[0]) << ", 80 px in " << int(inside[0]);
    EXPECT_LT(inside[0], 40) << "no wide frame";
}

INSTANTIATE_TEST_SUITE_P(Palettes, AccessLookTest,
                         ::testing::Values(Vision::Off, Vision::Deuteranopia, Vision::Protanopia, Vision::Tritanopia),
                         [](const auto& info) { return std::string(Access::VisionName(info.param)); });

}  // namespace
