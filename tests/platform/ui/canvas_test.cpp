#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_tree.h"
#include "platform/backend/headless/software_draw_backend.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

struct WindowCase {
    const char* name;
    int width, height;
    float scale;         // pixels per canvas unit
    Vector2 canvasSize;  // canvas units
};

// Fit inside: the whole 9:16 reference stays visible and the canvas grows along the longer side.
const WindowCase kWindows[] = {
    {"9:16 reference", 1080, 1920, 1.f, {1080, 1920}},
    {"9:16 half size", 540, 960, 0.5f, {1080, 1920}},
    {"9:19.5 phone, room above and below", 1080, 2340, 1.f, {1080, 2340}},
    {"3:4 tablet, room left and right", 1536, 2048, 2048.f / 1920.f, {1440, 1920}},
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CanvasScaling, KeepsTheReferenceVisibleAndAnchorsFollowTheEdges) {
    const WindowCase& w = GetParam();
    Screen::SetSimulatedSize(w.width, w.height);
    EXPECT_NEAR(canvas->scaleFactor(), w.scale, 1e-4f);
    EXPECT_NEAR(canvas->size().x, w.canvasSize.x, 0.01f);
    EXPECT_NEAR(canvas->size().y, w.canvasSize.y, 0.01f);

    // A background stretched over the canvas covers the whole window.
    auto& bg = canvasObject->CreateChild("Background");
    RectTransform::Of(bg).Stretch();
    const Rect full = RectTransform::Of(bg).GetScreenRect();
    EXPECT_NEAR(full.x, 0, 0.01f);
    EXPECT_NEAR(full.y, 0, 0.01f);
    EXPECT_NEAR(full.width, w.width, 0.01f);
    EXPECT_NEAR(full.height, w.height, 0.01f);

    // A bar anchored to the top keeps its height in units and touches the real top edge.
    auto& top = canvasObject->CreateChild("TopBar");
    auto& topRt = RectTransform::Of(top);
    topRt.anchorMin = {0, 1};
    topRt.anchorMax = {1, 1};
    topRt.pivot = {0.5f, 1};
    topRt.sizeDelta = {0, 200};
    const Rect bar = topRt.GetScreenRect();
    EXPECT_NEAR(bar.yMax(), w.height, 0.01f);
    EXPECT_NEAR(bar.height, 200 * w.scale, 0.01f);
    EXPECT_NEAR(bar.width, w.width, 0.01f);

    // A centred 1080 × 1920 panel is the reference layout: it always fits inside the window.
    auto& panel = canvasObject->CreateChild("Panel");
    RectTransform::Of(panel).Place({0.5f, 0.5f}, {0, 0}, {1080, 1920});
    const Rect p = RectTransform::Of(panel).GetScreenRect();
    EXPECT_GE(p.x, -0.01f);
    EXPECT_GE(p.y, -0.01f);
    EXPECT_LE(p.xMax(), w.width + 0.01f);
    EXPECT_LE(p.yMax(), w.height + 0.01f);
    EXPECT_NEAR(p.center().x, w.width * 0.5f, 0.01f);
    EXPECT_NEAR(p.center().y, w.height * 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasScaling, ::testing::ValuesIn(kWindows), [](const auto& info) {
    std::string n = info.param.name;
    for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(CanvasScaleModes, ShrinkFillsTheWindowAndMatchBlendsLogarithmically) {
    const Vector2 ref{1080, 1920};
    const Vector2 tall{1080, 2340};
    EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(tall, ref, ScreenMatchMode::Shrink, 0), 2340.f / 1920.f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(tall, ref, ScreenMatchMode::MatchWidthOrHeight, 0), 1.f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(tall, ref, ScreenMatchMode::MatchWidthOrHeight, 1),
                    2340.f / 1920.f);
    EXPECT_NEAR(Canvas::ComputeScaleFactor({2160, 960}, ref, ScreenMatchMode::MatchWidthOrHeight, 0.5f), 1.f,
                1e-5f);
    // A zero-sized window (minimised) must not produce infinities.
    EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor({0, 0}, ref, ScreenMatchMode::Expand, 0), 1.f);
}

TEST_F(UiTest, HigherSortingOrderDrawsLaterAndDisabledCanvasesDropOut) {
    auto& second = SceneObject::Create("Overlay");
    auto& overlay = second.AddComponent<Canvas>();
    overlay.sortingOrder = 10;
    canvas->sortingOrder = 20;
    auto order = Canvas::ActiveCanvases();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &overlay);
    EXPECT_EQ(order[1], canvas);

    canvasObject->SetActive(false);
    EXPECT_EQ(Canvas::ActiveCanvases(), std::vector<Canvas*>{&overlay});
    // A canvas inside another only groups; it is not drawn on its own.
    auto& nested = second.CreateChild("Nested");
    nested.AddComponent<Canvas>();
    EXPECT_EQ(Canvas::ActiveCanvases(), std::vector<Canvas*>{&overlay});
}

// The UI's parts of an object are looked up once and kept; every change to its components
// (added, disabled, enabled again, destroyed) shows at the next look and in what is drawn.
TEST_F(UiTest, AnObjectsKeptUiPartsFollowItsComponents) {
    Image& image = ImageBox(*canvasObject, "Part", {540, 960}, {100, 100});
    SceneObject& obj = image.gameObject();
    auto parts = [&] { return UiTree::Scan(obj); };
    auto drawn = [] {
        UiRenderer::DrawAll(*DrawBackend::Current());
        return UiRenderer::LastDrawCount();
    };
    SoftwareDrawBackend backend(270, 480);
    DrawBackend::SetCurrent(&backend);
    EXPECT_EQ(parts().graphic, &image);
    EXPECT_EQ(parts().rect, &RectTransform::Of(obj));
    EXPECT_EQ(parts().group, nullptr);
    const int all = drawn();

    image.SetEnabled(false);
    EXPECT_EQ(parts().graphic, nullptr);
    EXPECT_EQ(drawn(), all - 1);
    image.SetEnabled(true);
    EXPECT_EQ(parts().graphic, &image);
    EXPECT_EQ(drawn(), all);

    auto& group = obj.AddComponent<CanvasGroup>();
    EXPECT_EQ(parts().group, &group);
    group.alpha = 0.f;  // a group at no opacity hides what it holds
    EXPECT_EQ(drawn(), all - 1);
    World::Destroy(group);
    EXPECT_EQ(parts().group, nullptr);
    EXPECT_EQ(drawn(), all);

    auto& mask = obj.AddComponent<RectMask>();
    EXPECT_EQ(parts().mask, &mask);
    World::Destroy(image);
    EXPECT_EQ(parts().graphic, nullptr);
    EXPECT_EQ(parts().mask, &mask);
    Frames(1);
    EXPECT_EQ(drawn(), all - 1);
    DrawBackend::SetCurrent(nullptr);
}

}  // namespace
