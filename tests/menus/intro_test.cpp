/*
 * Drives the intro frame by frame and checks how one progress bar covers two phases, a fixed wait
 * and then the load of the menu scene. MakeIntro builds a small intro by hand, and a menu scene
 * holding only a marker object tells when the switch has happened. The last test checks the
 * arithmetic alone: load progress becomes a bar value, the bar value becomes the text, and Overall
 * joins the wait and the load.
 */
#include <array>
#include "menus/intro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/gun_data.h"
#include "data/tile_data.h"
#include "menus/menu_fixture.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace {

using Engine::SceneObject;

// An intro over a menu scene with one preparation step, whose load therefore reports 0, 0.45
// and 0.9 in three frames before it switches.
class IntroTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Engine::SceneManager::Register(1, {"Menu", [] { SceneObject::Create("MenuMarker"); }, {[] {}}});
    }
    // The root stays inactive while the slider and text are attached and is activated last, so the
    // intro starts with its references set. It has started by the time this returns: the first
    // test finds the log off at once.
    Intro& MakeIntro() {
        SceneObject& root = SceneObject::Create("Intro");
        root.SetActive(false);
        root.AddComponent<Engine::Canvas>();
        auto& intro = root.AddComponent<Intro>();
        SceneObject& bar = root.CreateChild("Bar");
        SceneObject& fill = bar.CreateChild("Fill");
        auto& slider = bar.AddComponent<Engine::Slider>();
        slider.fillRect = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(fill));
        auto& label = root.CreateChild("Text").AddComponent<Engine::Text>();
        intro.loadingSlider = Engine::Ref<Engine::Slider>(slider);
        intro.text = Engine::Ref<Engine::Text>(label);
        root.SetActive(true);
        return intro;
    }
    static bool MenuLoaded() { return Engine::SceneManager::GetActiveScene().Find("MenuMarker") != nullptr; }
};

TEST_F(IntroTest, TakesTheCatalogsAndSwitchesTheDiagnosticLogOff) {
    ASSERT_TRUE(Engine::Log::Enabled());
    Intro& intro = MakeIntro();
    EXPECT_FALSE(Engine::Log::Enabled());
    EXPECT_EQ(intro.songInfos, &SongData::Instance().songInfos);
    EXPECT_EQ(intro.gunInfos, &GunData::Instance().gunInfos);
    EXPECT_EQ(intro.tileInfos, &TileData::Instance().tileInfos);
    // Errors still reach the console with the log off.
    Engine::LogCapture capture;
    Engine::Log::Error("broken");
    EXPECT_TRUE(capture.Contains("broken"));
}

TEST_F(IntroTest, TheWaitFillsTheFirstPartOfTheBarThenTheMenuLoadTheRest) {
    Intro& intro = MakeIntro();
    // Copies of the references, because the intro and its members are destroyed when the menu
    // scene takes over.
    const Engine::Ref<Engine::Text> text = intro.text;
    const Engine::Ref<Engine::Slider> bar = intro.loadingSlider;
    // The bar moves all through the three seconds, never back.
    float last = -1.f;
    // These are 177 frames, at 60 a second 2.95 of the 3 seconds: the bar has done about 98% of
    // the wait's share and no load has begun.
    for (int frame = 0; frame < 60 * 3 - 3; ++frame) {
        Frames(1);
        EXPECT_GE(bar->value(), last);
        last = bar->value();
    }
    EXPECT_FALSE(Engine::SceneManager::IsLoading());
    EXPECT_GT(last, Intro::kWaitShare * 0.95f);
    EXPECT_LE(last, Intro::kWaitShare);
    EXPECT_EQ(text->text, Intro::LoadingText(last));
    RunFor(0.04);

    // What each drawn frame shows.
    std::vector<std::string> texts;
    std::vector<float> values;
    // Records a text only when it differs from the last one, so frames that repeat it count once.
    // The reference is tested first since the intro is gone after the switch.
    Engine::World::AddHook(Engine::World::Stage::Render, [&] {
        if (text && (texts.empty() || texts.back() != text->text) && !text->text.empty()) {
            texts.push_back(text->text);
            values.push_back(bar->value());
        }
    });
    for (int frame = 0; frame < 30 && !MenuLoaded(); ++frame) Frames(1);
    EXPECT_TRUE(MenuLoaded());
    EXPECT_FALSE(text) << "the intro goes with its scene";
    // The wait's share is 0.4. Load reports of 0, 0.45 and 0.9 fill 0, 0.5 and 1 of the rest, so
    // the middle one gives 0.4 + 0.6 * 0.5 = 0.7.
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading... 40%", "Loading... 70%", "Loading... 100%"}));
    ASSERT_EQ(values.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(values[k], (std::array<float, 3>{0.4f, 0.7f, 1.f})[k]);
}

TEST(IntroProgress, APercentOfTheLoadUpToNineTenthsAndAFullBarFromThere) {
    struct Case {
        float progress;
        float bar;
        const char* text;
    };
    // Progress is divided by 0.9 and held between 0 and 1. The percentage is cut, not rounded:
    // 0.899 / 0.9 is about 0.9989 and reads 99%.
    const Case cases[] = {{0.f, 0.f, "Loading... 0%"},
                          {0.3f, 1.f / 3.f, "Loading... 33%"},
                          {0.45f, 0.5f, "Loading... 50%"},
                          {0.9f, 1.f, "Loading... 100%"},
                          {1.f, 1.f, "Loading... 100%"},
                          {-0.5f, 0.f, "Loading... 0%"},
                          {0.899f, 0.899f / 0.9f, "Loading... 99%"}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Intro::BarValue(c.progress), c.bar) << c.progress;
        EXPECT_EQ(Intro::LoadingText(Intro::BarValue(c.progress)), c.text) << c.progress;
    }
    // Overall takes the seconds waited and the load's progress. Half the wait, 1.5 s, gives half
    // its share, 0.2, and 9 s count no more than the full wait.
    EXPECT_FLOAT_EQ(Intro::Overall(0.0, 0.f), 0.f);
    EXPECT_FLOAT_EQ(Intro::Overall(1.5, 0.f), Intro::kWaitShare / 2.f);
    EXPECT_FLOAT_EQ(Intro::Overall(Intro::kWaitSeconds, 0.45f), Intro::kWaitShare + (1.f - Intro::kWaitShare) * 0.5f);
    EXPECT_FLOAT_EQ(Intro::Overall(9.0, 1.f), 1.f);
}

}  // namespace
