#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/access.h"
#include "data/save_keys.h"
#include "platform/core/scene_object.h"
#include "platform/render/colour_vision.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/meaning_tint.h"
#include "support/world_fixture.h"

namespace {

using Access::Meaning;
using Access::Vision;
namespace CV = Engine::ColourVision;

CV::Kind KindOf(Vision v) {
    switch (v) {
        case Vision::Deuteranopia: return CV::Kind::Deuteranopia;
        case Vision::Protanopia: return CV::Kind::Protanopia;
        case Vision::Tritanopia: return CV::Kind::Tritanopia;
        case Vision::Off: break;
    }
    return CV::Kind::Normal;
}

CV::Lab Seen(Vision v, Engine::Color c) {
    return CV::SeenLab(KindOf(v), {c.r, c.g, c.b});
}

// Judgements must stay apart by at least this CIE76 distance under the vision they are for
// (about 2.3 is a just-noticeable difference; 20 reads at a glance, even on a moving lane).
constexpr double kJudgementsApart = 20.0;
// And stand out from the play field's night blue.
constexpr double kAgainstBackground = 35.0;

struct Case {
    Vision vision;
    double minimum;  // the pairwise distance this palette reaches, a little rounded down
};

class PaletteUnderVision : public ::testing::TestWithParam<Case> {};

TEST_P(PaletteUnderVision, JudgementsLivesAimAndTileStagesStayApart) {
    const auto [vision, reached] = GetParam();
    const Access::Palette& p = Access::PaletteOf(vision);
    const Meaning judgements[4] = {Meaning::Perfect, Meaning::Great, Meaning::Good, Meaning::Miss};
    const Engine::Color night = Engine::Color::Hex(0x070b24);
    double least = 1e9;
    for (int i = 0; i < 4; ++i) {
        const CV::Lab a = Seen(vision, p[judgements[i]]);
        EXPECT_GE(CV::DeltaE(a, Seen(vision, night)), kAgainstBackground) << "judgement " << i;
        for (int j = i + 1; j < 4; ++j) {
            const double d = CV::DeltaE(a, Seen(vision, p[judgements[j]]));
            least = std::min(least, d);
            EXPECT_GE(d, kJudgementsApart) << "judgements " << i << " and " << j;
        }
    }
    EXPECT_GE(least, reached) << "the palette got worse";
    // The damage frame reads against the background; the aim's hits against its edge misses.
    EXPECT_GE(CV::DeltaE(Seen(vision, p[Meaning::Danger]), Seen(vision, night)), kAgainstBackground);
    EXPECT_GE(CV::DeltaE(Seen(vision, p[Meaning::AimHit]), Seen(vision, p[Meaning::AimEdge])), kJudgementsApart);
    // A life left against a lost one, both over the night (the lost one is see-through).
    const auto over = [&](Engine::Color c) {
        return Engine::Color{night.r + (c.r - night.r) * c.a, night.g + (c.g - night.g) * c.a,
                             night.b + (c.b - night.b) * c.a, 1.f};
    };
    EXPECT_GE(CV::DeltaE(Seen(vision, over(p[Meaning::LifeLeft])), Seen(vision, over(p[Meaning::LifeLost]))), 50.0);
    if (p.recolourTiles) {
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_GE(CV::DeltaE(Seen(vision, p.tileVariant[i][0]), Seen(vision, p.tileVariant[j][0])),
                          kJudgementsApart)
                    << "tile stages " << i << " and " << j;
    }
}

// The figures are the palettes' own (computed, tools/vision_sim prints them too).
INSTANTIATE_TEST_SUITE_P(Palettes, PaletteUnderVision,
                         ::testing::Values(Case{Vision::Deuteranopia, 33.0}, Case{Vision::Protanopia, 37.0},
                                           Case{Vision::Tritanopia, 49.0}),
                         [](const auto& info) { return std::string(Access::VisionName(info.param.vision)); });

TEST(ColourVisionTest, SimulationKeepsGreysAndFoldsRedGreenOrBlueYellow) {
    // Greys look the same to everyone (each matrix row sums to 1).
    for (CV::Kind k : {CV::Kind::Deuteranopia, CV::Kind::Protanopia, CV::Kind::Tritanopia}) {
        const CV::Rgb g = CV::Simulate(k, {0.5, 0.5, 0.5});
        for (double c : g) EXPECT_NEAR(c, 0.5, 0.01);
    }
    const auto apart = [](CV::Kind k, CV::Rgb a, CV::Rgb b) { return CV::DeltaE(CV::SeenLab(k, a), CV::SeenLab(k, b)); };
    // A red and a green of one lightness fold together for red-green vision, not for blue-yellow.
    const CV::Rgb red{0.8, 0.35, 0.2}, green{0.45, 0.55, 0.2};
    EXPECT_LT(apart(CV::Kind::Deuteranopia, red, green), 0.35 * apart(CV::Kind::Normal, red, green));
    EXPECT_LT(apart(CV::Kind::Protanopia, red, green), 0.5 * apart(CV::Kind::Normal, red, green));
    EXPECT_GT(apart(CV::Kind::Tritanopia, red, green), 0.6 * apart(CV::Kind::Normal, red, green));
    // Known value: white is L* 100, black 0.
    EXPECT_NEAR(CV::SeenLab(CV::Kind::Normal, {1, 1, 1}).L, 100.0, 0.01);
    EXPECT_NEAR(CV::SeenLab(CV::Kind::Normal, {0, 0, 0}).L, 0.0, 0.01);
}

class AccessSettingsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::Prefs::Open(dir / "prefs.db");
    }
    Engine::Testing::TempDir dir{"access"};
};

TEST_F(AccessSettingsTest, ChoicesAreStoredAndABadStoredValueReadsAsOff) {
    EXPECT_EQ(Access::CurrentVision(), Vision::Off);
    const uint32_t before = Access::Version();
    Access::SetVision(Vision::Tritanopia);
    Access::SetTextPercent(140);  // the nearest size
    Access::SetReduceFlashing(true);
    EXPECT_NE(Access::Version(), before);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::colourVision), 3);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::textSize), 150);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::reduceFlashing), 1);
    EXPECT_FLOAT_EQ(Engine::Text::GlobalScale(), 1.5f);
    EXPECT_EQ(Access::Judgement(0), Access::PaletteOf(Vision::Tritanopia)[Meaning::Perfect]);
}

TEST_F(AccessSettingsTest, StoredValuesAreReadBackAndBadOnesFallBack) {
    Engine::Prefs::SetInt(SaveKeys::colourVision, 9);
    Engine::Prefs::SetInt(SaveKeys::textSize, 125);
    EXPECT_EQ(Access::CurrentVision(), Vision::Off);
    EXPECT_EQ(Access::TextPercent(), 125);
    EXPECT_FLOAT_EQ(Engine::Text::GlobalScale(), 1.25f);
}

TEST_F(AccessSettingsTest, TintedGraphicsChangeAtOnceAndKeepTheirAlpha) {
    Engine::SceneObject& obj = Engine::SceneObject::Create("Pop");
    auto& image = obj.AddComponent<Engine::Image>();
    auto& word = obj.AddComponent<Engine::Text>();
    image.color = Engine::Color::Hex(0x38f6ff, 0.35f);
    word.outlineColor = Engine::Color::Hex(0x38f6ff);
    MeaningTint::On(obj).Add(image, Meaning::Perfect).Add(word, Meaning::Perfect, MeaningTint::Channel::Outline);
    Frames(1);
    Access::SetVision(Vision::Deuteranopia);
    Frames(1);
    const Engine::Color want = Access::PaletteOf(Vision::Deuteranopia)[Meaning::Perfect];
    EXPECT_FLOAT_EQ(image.color.r, want.r);
    EXPECT_FLOAT_EQ(image.color.b, want.b);
    EXPECT_FLOAT_EQ(image.color.a, 0.35f);
    EXPECT_FLOAT_EQ(word.outlineColor.g, want.g);
    // Hidden while it changes back, it shows the new colour as it appears.
    obj.SetActive(false);
    Access::SetVision(Vision::Off);
    obj.SetActive(true);
    EXPECT_FLOAT_EQ(image.color.g, Engine::Color::Hex(0x38f6ff).g);
}

}  // namespace
