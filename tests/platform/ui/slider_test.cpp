/*
 * Checks a Slider both ways: values set from code move the fill and handle through their anchors,
 * and finger positions along the track become values. SetUp builds the track with its two parts
 * and records every announced value in seen, in order. The range starts as 0 to 1, so tests that
 * need another one set it before the values they check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

// A 800-unit track from x = 140 to 940 at y = 960, with a fill and a handle.
class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& o = Box(*canvasObject, "Slider", {540, 960}, {800, 60});
        o.AddComponent<Image>();
        slider = &o.AddComponent<Slider>();
        auto& fillArea = o.CreateChild("FillArea");
        RectTransform::Of(fillArea).Stretch();
        auto& fill = fillArea.CreateChild("Fill");
        fill.AddComponent<Image>();
        RectTransform::Of(fill).Stretch();
        auto& handleArea = o.CreateChild("HandleArea");
        RectTransform::Of(handleArea).Stretch();
        auto& handle = handleArea.CreateChild("Handle");
        handle.AddComponent<Image>();
        auto& hrt = RectTransform::Of(handle);
        // Both x anchors share one point, which the slider moves along the track, so the handle
        // keeps its width of 60. In y it stretches with the track.
        hrt.anchorMin = {0, 0};
        hrt.anchorMax = {0, 1};
        hrt.sizeDelta = {60, 40};
        slider->fillRect = RectTransform::Of(fill);
        slider->handleRect = hrt;
        slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> seen;
};

TEST_F(SliderTest, NotifiesOnlyRealChangesAndClampsToItsRange) {
    // The value is still 0 here, so widening the range announces nothing. After that 4 is
    // announced once, 25 is clamped to 10 and -3 to 0.
    slider->SetMaxValue(10);
    slider->SetValue(4);
    slider->SetValue(4);
    slider->SetValue(25);
    slider->SetValue(-3);
    slider->SetValueWithoutNotify(7);
    EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);

    // Lowering the maximum below the value pulls the value down and says so.
    slider->SetMaxValue(5);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_EQ(seen.back(), 5);
}

TEST_F(SliderTest, WholeNumbersRoundHalvesToEven) {
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // 2.5 and 3.5 tell this rule from rounding halves up, which would give 3 and 4.
    const std::pair<float, float> cases[] = {{2.5f, 2}, {3.5f, 4}, {6.4f, 6}, {6.6f, 7}, {9.99f, 10}};
    for (auto [in, out] : cases) {
        slider->SetValue(in);
        EXPECT_FLOAT_EQ(slider->value(), out) << in;
    }
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    // No frame runs before the checks, so setting the value must update the anchors by itself.
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
    EXPECT_NEAR(slider->handleRect->GetScreenRect().center().x, 140 + 200, 1e-3f);
    EXPECT_NEAR(slider->fillRect->GetScreenRect().width, 200, 1e-3f);
}

TEST_F(SliderTest, PressingAndDraggingAlongTheTrackSetsTheValue) {
    slider->SetMinValue(1);
    slider->SetMaxValue(5);
    slider->SetWholeNumbers(true);
    // Range changes can announce values too; clearing leaves only what the finger causes.
    seen.clear();
    TouchScript::Press({140 + 600, 960});  // three quarters along
    Frames(2);
    // 600 of 800 units is 0.75, and 1 + 0.75 × 4 = 4.
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_TRUE(slider->isHeld());
    // Dragging does not wait for a drag threshold, and past the end it stays at the end.
    TouchScript::MoveTo({740, 960}, {1060, 990}, 4);
    Frames(5);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    // Four even steps put the finger at x 832.5, 605, 377.5 and 150, which round to 4, 3, 2 and 1.
    // Fewer steps would skip values and change the list checked at the end.
    TouchScript::MoveTo({1060, 990}, {150, 960}, 4);
    Frames(5);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    TouchScript::Release({150, 960});
    Frames(2);
    EXPECT_FALSE(slider->isHeld());
    // Every whole value the finger passed on the way back was announced.
    EXPECT_EQ(seen, (std::vector<float>{4, 5, 4, 3, 2, 1}));
}

TEST_F(SliderTest, GrabbingTheHandleOffCentreDoesNotMakeItJump) {
    slider->SetValue(0.5f);
    Frames(1);
    // 20 units right of the handle's centre.
    TouchScript::Press({540 + 20, 960});
    Frames(2);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    TouchScript::MoveTo({560, 960}, {640, 960}, 2);
    Frames(3);
    // The 20-unit offset from the grab is kept, so only the 80 units moved count and the value is
    // 0.6. Centring the handle on the finger would give 0.625.
    EXPECT_NEAR(slider->value(), 0.5f + 80.f / 800.f, 1e-4f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresFingersButNotCode) {
    slider->interactable = false;
    // On an interactable slider this tap would set 0.75.
    Tap({740, 960});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
}

TEST_F(SliderTest, RightToLeftMeasuresFromTheRightEnd) {
    slider->direction = SliderDirection::RightToLeft;
    Tap({140 + 200, 960});
    // x = 340 is 600 units from the right end, and 600 / 800 = 0.75. The fill grows from that end,
    // so its left anchor is 1 - 0.75.
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_NEAR(slider->fillRect->anchorMin.x, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.f);
}

}  // namespace
