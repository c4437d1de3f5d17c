/*
 * Checks how a ScrollView turns finger drags, wheel turns and direct writes from code into content
 * movement and onValueChanged calls. Y() is 0 with the list at its top and 1200 at its end, while
 * the normalized position runs the other way, from 1 at the top to 0 at the end. The listener set
 * in SetUp stores every announced position in notes, so tests can check how often the view speaks
 * as well as what it says.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

// An 800 × 800 viewport (screen 140..940 × 560..1360) over a 2000-unit tall list: the content
// can move up by 1200 units.
class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& o = Box(*canvasObject, "Scroll", {540, 960}, {800, 800});
        o.AddComponent<Image>();
        o.AddComponent<RectMask>();
        scroll = &o.AddComponent<ScrollView>();
        auto& c = o.CreateChild("Content");
        content = &RectTransform::Of(c);
        // Anchors and pivot both sit on the top edge, so anchoredPosition.y is 0 when the tops
        // line up and grows as the list moves up. A sizeDelta.x of 0 keeps it as wide as the view.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 2000};
        scroll->content = *content;
        scroll->onValueChanged.AddListener([this](Vector2 n) { notes.push_back(n); });
    }
    float Y() const { return content->anchoredPosition.y; }

    ScrollView* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> notes;
};

TEST_F(ScrollViewTest, TheContentFollowsTheFingerAndEveryMoveIsAnnounced) {
    // Without this the content would glide on after the release and add more notes.
    scroll->inertia = false;
    TouchScript::Press({540, 800});
    Frames(2);
    // 300 units over 6 frames is 50 a frame, so each frame has a move to announce.
    TouchScript::MoveTo({540, 800}, {540, 1100}, 6);
    Frames(6);
    EXPECT_NEAR(Y(), 300, 1e-3f);
    EXPECT_EQ(notes.size(), 6u);  // one per frame that moved it
    TouchScript::Release({540, 1100});
    Frames(10);
    EXPECT_EQ(notes.size(), 6u);  // at rest nothing more is said
    EXPECT_NEAR(notes.back().y, 1.f - 300.f / 1200.f, 1e-4f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
}

TEST_F(ScrollViewTest, ClampedContentNeverLeavesItsRange) {
    scroll->movementType = MovementType::Clamped;
    Drag({540, 1200}, {540, 700}, 5);  // pulling the top of the list down
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_TRUE(notes.empty());
    // Two drags of 750 ask for 1500 units, more than the 1200 there are.
    Drag({540, 600}, {540, 1350}, 3);
    Drag({540, 600}, {540, 1350}, 3);
    RunFor(3);
    EXPECT_NEAR(Y(), 1200, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(ScrollViewTest, AnElasticPullResistsAndSpringsBack) {
    TouchScript::Press({540, 1200});
    Frames(2);
    TouchScript::MoveTo({540, 1200}, {540, 900}, 5);
    Frames(5);
    // Past the end the content follows less than the finger.
    EXPECT_LT(Y(), 0);
    EXPECT_GT(Y(), -300);
    TouchScript::Release({540, 900});
    Frames(2);
    // Counted after the release, so any later notes come from the spring back.
    const size_t during = notes.size();
    RunFor(1.5);
    EXPECT_NEAR(Y(), 0, 1e-3f);
    EXPECT_GT(notes.size(), during);
    // Once it has settled it stays quiet.
    const size_t settled = notes.size();
    Frames(30);
    EXPECT_EQ(notes.size(), settled);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollViewTest, AFlingGlidesOnAndComesToRestInsideTheRange) {
    Drag({540, 700}, {540, 1000}, 3);
    const float atRelease = Y();
    Frames(10);
    EXPECT_GT(Y(), atRelease + 50);
    RunFor(5);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_GE(Y(), 0);
    EXPECT_LE(Y(), 1200 + 1e-3f);
}

TEST_F(ScrollViewTest, CodeMovesAreAnnouncedToo) {
    Frames(1);
    EXPECT_TRUE(notes.empty());
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(Y(), 1200, 1e-3f);
    // The setter moves the content at once, but the announcement waits for the next frame.
    Frames(1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(notes[0].y, 0, 1e-4f);
    // This write bypasses the ScrollView, which has to notice the move itself: 1 - 600 / 1200 =
    // 0.5.
    content->anchoredPosition.y = 600;
    Frames(1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NEAR(notes[1].y, 0.5f, 1e-4f);
}

TEST_F(ScrollViewTest, ShortContentRestsAtTheTop) {
    // 500 units fit inside the 800-unit view, so there is no range to scroll and the pull must be
    // undone.
    content->sizeDelta.y = 500;
    Drag({540, 900}, {540, 1200}, 4);
    RunFor(2);
    EXPECT_NEAR(Y(), 0, 1e-3f);
}

TEST_F(ScrollViewTest, TheWheelScrollsUnderTheMouse) {
    Input::SetMousePosition({540, 960});
    Input::InjectScroll(-1);  // towards the user: later entries come into view
    Frames(2);
    // One wheel step moves the content by scrollSensitivity units.
    EXPECT_NEAR(Y(), scroll->scrollSensitivity, 1e-3f);
    Input::SetMousePosition({1000, 100});  // outside the view
    Input::InjectScroll(-1);
    Frames(2);
    EXPECT_NEAR(Y(), scroll->scrollSensitivity, 1e-3f);
}

}  // namespace
