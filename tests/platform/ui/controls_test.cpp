/*
 * Drives buttons, toggles and UI tweens through simulated touches and frames, then checks both the
 * events they raise and the look they settle into. Press feedback goes to a separate tint and
 * feedback scale, so the tests can tell it from the colour set on the image. Frames have to run
 * between an input and a check on its animated result.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

TEST_F(UiTest, AHeldButtonShrinksAndDarkensThenRecovers) {
    auto& o = Box(*canvasObject, "Play", {540, 960}, {400, 160});
    Image& img = o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    TouchScript::Press({540, 960});
    // Gives the press transition time to finish before exact values are compared.
    Frames(12);
    EXPECT_TRUE(b.isPressed());
    EXPECT_NEAR(RectTransform::Of(o).feedbackScale.x, b.pressedScale, 1e-4f);
    EXPECT_EQ(img.tint, b.colors.pressedColor);
    EXPECT_EQ(img.color, Color::White()) << "the scene's colour is left alone";
    TouchScript::Release({540, 960});
    Frames(12);
    EXPECT_FLOAT_EQ(RectTransform::Of(o).feedbackScale.x, 1.f);
    EXPECT_EQ(img.tint, b.colors.normalColor);

    b.interactable = false;
    Frames(12);
    EXPECT_EQ(img.tint, b.colors.disabledColor);
}

TEST_F(UiTest, ClickListenersCanBeRemovedByTheirId) {
    auto& o = Box(*canvasObject, "Button", {540, 960}, {400, 160});
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    int first = 0, second = 0;
    const auto id = b.onClick.AddListener([&] { ++first; });
    b.onClick.AddListener([&] { ++second; });
    Tap({540, 960});
    EXPECT_TRUE(b.onClick.RemoveListener(id));
    // A second removal of the same id finds nothing and reports false.
    EXPECT_FALSE(b.onClick.RemoveListener(id));
    Tap({540, 960});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // A listener that removes itself while running does not disturb the others.
    UiEvent<>::ListenerId self = 0;
    int once = 0;
    // The id is known only after AddListener returns, so the listener captures the variable by
    // reference and reads it when it runs.
    self = b.onClick.AddListener([&] {
        ++once;
        b.onClick.RemoveListener(self);
    });
    b.Press();
    b.Press();
    EXPECT_EQ(once, 1);
    // Two from the taps and two from the direct presses, so the self-removal made it miss none.
    EXPECT_EQ(second, 4);
}

TEST_F(UiTest, AToggleFlipsOnClickAndSlidesItsKnob) {
    auto& o = Box(*canvasObject, "Switch", {540, 960}, {200, 100});
    o.AddComponent<Image>();
    auto& knob = Box(o, "Knob", {50, 50}, {80, 80});
    knob.AddComponent<Image>();
    auto& on = Box(o, "On", {100, 50}, {200, 100}).AddComponent<Image>();
    auto& t = o.AddComponent<Toggle>();
    t.knob = RectTransform::Of(knob);
    t.onGraphic = &on;
    t.knobOffX = 10;
    t.knobOnX = 110;
    std::vector<bool> seen;
    t.onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    Tap({540, 960});
    // Lets the slide end, so the knob rests exactly at knobOnX.
    RunFor(0.5);
    EXPECT_TRUE(t.isOn());
    EXPECT_FLOAT_EQ(RectTransform::Of(knob).anchoredPosition.x, 110);
    EXPECT_FLOAT_EQ(on.tint.a, 1.f);
    Tap({540, 960});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UiTest, UiTweensAnimateAlphaScaleAndPositionAndStopWithTheirTarget) {
    auto& panel = Box(*canvasObject, "Panel", {540, 960}, {400, 400});
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& rt = RectTransform::Of(panel);
    Image& img = panel.AddComponent<Image>();
    UiTweens::Fade(group, 0.f, 0.5f);
    // OutBack runs past 1000 before settling, so the position is checked only after its 0.4 s are
    // over.
    UiTweens::AnchorPos(rt, {1000, 0}, 0.4f).SetEase(Ease::OutBack);
    UiTweens::Scale(rt, {2, 2, 2}, 0.5f);
    // Finding white at the end shows that the callback ran after the fade's last write; a later
    // write would leave alpha at 0.
    UiTweens::Fade(img, 0.f, 0.5f).OnComplete([&] { img.color = Color::White(); });
    RunFor(0.25);
    EXPECT_GT(group.alpha, 0.f);
    EXPECT_LT(group.alpha, 1.f);
    // Brings the total to 0.55 s, beyond the longest tween here.
    RunFor(0.3);
    EXPECT_FLOAT_EQ(group.alpha, 0.f);
    EXPECT_NEAR(rt.anchoredPosition.x, 1000, 1e-3f);
    EXPECT_FLOAT_EQ(panel.transform().localScale.x, 2.f);
    EXPECT_EQ(img.color, Color::White());

    UiTweens::Fade(group, 1.f, 1.f);
    Frames(2);
    // The fade has most of its second left; the run below outlasts it and must cope with the
    // missing target.
    Destroy(panel);
    EXPECT_NO_FATAL_FAILURE(RunFor(1.2));
}

}  // namespace
