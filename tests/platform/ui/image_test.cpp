#include <gtest/gtest.h>

#include "platform/backend/display.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "ui_fixture.h"
#include "ui_pixels.h"

namespace {

using namespace Engine;

// Drawn at half scale into a 540 × 960 headless frame; canvas point (x, y) is pixel (x/2, 960 - y/2).
class ImageDrawTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    }
    void TearDown() override {
        Display::Close();
        UiTest::TearDown();
    }
    int Lit(const FramePixels& f, float cx, float cy) const {
        return f.Brightness(static_cast<int>(cx / 2), static_cast<int>(960 - cy / 2));
    }
};

TEST_F(ImageDrawTest, HalfARadialFillLightsTheRightHalfOfACircle) {
    Image& img = ImageBox(*canvasObject, "Ring", {540, 960}, {400, 400});
    img.shape = ImageShape::Circle;
    img.type = ImageType::Filled;
    img.fillMethod = FillMethod::Radial360;
    img.fillAmount = 0.5f;
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    EXPECT_GT(Lit(f, 640, 960), 200);  // right of centre
    EXPECT_LT(Lit(f, 440, 960), 20);   // left of centre
    EXPECT_LT(Lit(f, 735, 1155), 20);  // corner of the box, outside the circle
}

TEST_F(ImageDrawTest, AHorizontalFillOfARoundedBarStopsAtItsAmount) {
    Image& img = ImageBox(*canvasObject, "Bar", {540, 960}, {800, 80});
    img.shape = ImageShape::RoundedRect;
    img.cornerRadius = 40;
    img.type = ImageType::Filled;
    img.fillAmount = 0.3f;
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    EXPECT_GT(Lit(f, 140 + 200, 960), 200);
    EXPECT_LT(Lit(f, 140 + 300, 960), 20);
}

TEST_F(ImageDrawTest, GroupsMasksAndOrderShapeWhatIsSeen) {
    Image& under = ImageBox(*canvasObject, "Under", {540, 960}, {400, 400});
    under.color = Color::Hex(0xff0000);
    Image& over = ImageBox(*canvasObject, "Over", {540, 960}, {200, 200});
    over.color = Color::Hex(0x0000ff);
    // A masked child is cut at its parent's edge.
    auto& clip = Box(*canvasObject, "Clip", {200, 300}, {100, 100});
    clip.AddComponent<RectMask>();
    Image& wide = ImageBox(clip, "Wide", {50, 50}, {400, 40});
    wide.color = Color::White();
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    auto px = [&](float x, float y) { return f.At(static_cast<int>(x / 2), static_cast<int>(960 - y / 2)); };
    EXPECT_EQ(px(540, 960)[2], 255);  // the later sibling is on top
    EXPECT_EQ(px(700, 960)[0], 255);
    EXPECT_GT(px(200, 300)[1], 200);  // inside the mask
    EXPECT_LT(px(320, 300)[1], 20);   // outside it

    // A half-transparent group halves what is drawn inside it.
    canvasObject->Find("Under")->AddComponent<CanvasGroup>().alpha = 0.5f;
    Frames(1);
    ASSERT_TRUE(f.Read());
    EXPECT_NEAR(px(700, 960)[0], 128, 3);
}

}  // namespace

namespace {
TEST_F(ImageDrawTest, AGradientFromAClearTopStillDrawsItsOpaqueBottom) {
    Image& img = ImageBox(*canvasObject, "Band", {540, 960}, {800, 800});
    img.color = Color::White().WithAlpha(0.f);
    img.bottomColor = Color::White();
    Frames(1);
    FramePixels f;
    ASSERT_TRUE(f.Read());
    EXPECT_GT(Lit(f, 540, 600), 150);  // near the bottom edge
    EXPECT_LT(Lit(f, 540, 1350), 40);  // near the clear top
}
}  // namespace
