#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using namespace Engine;

TEST_F(UiTest, StretchedInsetsAndOffsetsDescribeTheSameEdges) {
    auto& panel = canvasObject->CreateChild("Panel");
    auto& rt = RectTransform::Of(panel);
    rt.Stretch(40, 100, 60, 300);
    EXPECT_EQ(rt.GetScreenRect(), (Rect{40, 100, 1080 - 100, 1920 - 400}));
    EXPECT_EQ(rt.offsetMin(), (Vector2{40, 100}));
    EXPECT_EQ(rt.offsetMax(), (Vector2{-60, -300}));

    // Moving one edge leaves the other where it was, whatever the pivot.
    rt.pivot = {0.2f, 0.9f};
    const Rect before = rt.GetScreenRect();
    rt.SetOffsetMax({-10, -50});
    const Rect after = rt.GetScreenRect();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.xMax(), 1070, 1e-3f);
    EXPECT_NEAR(after.yMax(), 1870, 1e-3f);
}

TEST_F(UiTest, ChildrenFollowParentAnchorsPivotAndScale) {
    auto& panel = Box(*canvasObject, "Panel", {540, 960}, {600, 400});
    panel.transform().localScale = {0.5f, 0.5f, 1};
    auto& corner = panel.CreateChild("Corner");
    auto& rt = RectTransform::Of(corner);
    rt.Place({1, 1}, {-10, -10}, {100, 50});  // upper-right corner, 10 units in
    const Rect r = rt.GetScreenRect();
    // The panel's pivot is its lower-left corner at (240, 760); at half scale it spans
    // 240..540 × 760..960, so the corner sits 5 pixels in from (540, 960).
    EXPECT_NEAR(r.xMax(), 535, 1e-3f);
    EXPECT_NEAR(r.yMax(), 955, 1e-3f);
    EXPECT_NEAR(r.width, 50, 1e-3f);
    EXPECT_NEAR(r.height, 25, 1e-3f);
    EXPECT_NEAR(rt.ScreenToLocal(rt.LocalToScreen({7, -3})).x, 7, 1e-4f);
}

TEST_F(UiTest, LayoutIsCopiedIntoTransformsEachFrame) {
    auto& content = Box(*canvasObject, "Content", {540, 960}, {200, 200});
    auto& item = content.CreateChild("Item");
    RectTransform::Of(item).Place({0.5f, 1}, {0, -30}, {100, 60});
    Frames(1);
    // transform().position() reads screen pixels once the frame has placed the UI.
    EXPECT_NEAR(item.transform().position().x, 540, 1e-3f);
    EXPECT_NEAR(item.transform().position().y, 1060 - 30, 1e-3f);
    // Local positions are measured from the parent's pivot, its lower-left corner here.
    EXPECT_NEAR(item.transform().localPosition.y, 170, 1e-3f);
    EXPECT_NEAR(RectTransform::Of(item).localPosition().y, 170, 1e-3f);
}

}  // namespace
