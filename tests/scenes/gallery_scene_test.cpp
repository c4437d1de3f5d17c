/*
 * Builds the control gallery on a headless display and tests it twice, once as a picture and once
 * by touch. Open must come first in each test, because it opens the display, builds the scene and
 * runs a few frames before objects are looked up by path. The picture test compares screen
 * rectangles and then reads back the pixels. The touch test sends scripted taps and a drag to such
 * rectangles, runs frames, and reads the result from labels and components.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/backend/display.h"
#include "platform/input/touch_script.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "scenes/gallery_scene.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class GalleryTest : public WorldTest {
protected:
    // The full-size picture for review; interaction runs on a small frame to stay quick.
    void Open(int width, int height) {
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, width, height}));
        BuildGalleryScene();
        Frames(3);
    }
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
    static SceneObject& Find(const char* path) {
        SceneObject* o = SceneManager::GetActiveScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
};

// Every control of the gallery is on screen, and the frame is a full picture (kept in
// TB_LOOK_DIR, else the temp folder, for review).
TEST_F(GalleryTest, EveryControlIsOnScreenInOnePicture) {
    Open(1080, 1920);
    const char* controls[] = {
        "GalleryCanvas/Layout/Coins",
        "GalleryCanvas/Layout/ButtonsCard/Normal",
        "GalleryCanvas/Layout/ButtonsCard/Pressed",
        "GalleryCanvas/Layout/ButtonsCard/Disabled",
        "GalleryCanvas/Layout/SlidersCard/Music",
        "GalleryCanvas/Layout/SlidersCard/Sensitivity",
        "GalleryCanvas/Layout/FillsCard/MusicSwitch",
        "GalleryCanvas/Layout/FillsCard/VibrationSwitch",
        "GalleryCanvas/Layout/FillsCard/Countdown",
        "GalleryCanvas/Layout/FillsCard/Pie",
        "GalleryCanvas/Layout/FillsCard/Progress",
        "GalleryCanvas/Layout/TextCard/Perfect",
        "GalleryCanvas/Layout/TextCard/AlignBox",
        "GalleryCanvas/Layout/ListCard/Viewport",
    };
    const Rect screen{0, 0, 1080, 1920};
    std::vector<Rect> placed;
    for (const char* path : controls) {
        SceneObject& o = Find(path);
        // An inactive control ends the test at once, while the four edge checks below carry on, so
        // one run names each edge that is off screen.
        ASSERT_TRUE(o.activeInHierarchy()) << path;
        const Rect r = RectTransform::Of(o).GetScreenRect();
        EXPECT_GE(r.x, screen.x) << path;
        EXPECT_GE(r.y, screen.y) << path;
        EXPECT_LE(r.xMax(), screen.xMax()) << path;
        EXPECT_LE(r.yMax(), screen.yMax()) << path;
        placed.push_back(r);
    }
    // The sections do not overlap one another.
    const char* cards[] = {"ButtonsCard", "SlidersCard", "FillsCard", "TextCard", "ListCard"};
    // Comparing neighbours is enough: screen y grows upwards, so each card must lie wholly above
    // the next, and that order carries down the column. Five cards make four pairs, and the i + 1
    // bound keeps cards[i + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(cards); ++i) {
        const Rect a = RectTransform::Of(Find((std::string("GalleryCanvas/Layout/") + cards[i]).c_str()))
                           .GetScreenRect();
        const Rect b = RectTransform::Of(Find((std::string("GalleryCanvas/Layout/") + cards[i + 1]).c_str()))
                           .GetScreenRect();
        EXPECT_GT(a.yMin(), b.yMax()) << cards[i] << " / " << cards[i + 1];
    }

    const char* dir = std::getenv("TB_LOOK_DIR");
    const auto out =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / "gallery.png";
    ASSERT_TRUE(Display::SaveScreenshot(out));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Display::ReadPixels(rgba, w, h));
    std::set<uint32_t> colours;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Five bits of each channel form a 15-bit key, so nearly equal shades count once: 255,
            // 128, 0 becomes 31 << 10 | 16 << 5 | 0 = 32256. A blank frame would yield a single
            // key and miss the bound of 400.
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 400u);
}

TEST_F(GalleryTest, TheControlsWork) {
    Open(270, 480);
    auto& amount = *Find("GalleryCanvas/Layout/Coins/Amount").GetComponent<Text>();
    EXPECT_EQ(amount.text, "12,480");
    // One press adds 25 coins, from 12,480 to 12,505. The frames between tap and check give the
    // scripted touch time to reach the button and the label time to follow.
    TouchScript::Tap(
        RectTransform::Of(Find("GalleryCanvas/Layout/ButtonsCard/Normal")).GetScreenRect().center());
    Frames(3);
    EXPECT_EQ(amount.text, "12,505");
    TouchScript::Tap(
        RectTransform::Of(Find("GalleryCanvas/Layout/ButtonsCard/Disabled")).GetScreenRect().center());
    Frames(3);
    EXPECT_EQ(amount.text, "12,505");

    auto& sens = *Find("GalleryCanvas/Layout/SlidersCard/Sensitivity").GetComponent<Slider>();
    const Rect track = RectTransform::Of(sens.gameObject()).GetScreenRect();
    // Two pixels in from the left edge is still inside the slider and picks its lowest value,
    // which is 1 and not 0.
    TouchScript::Tap({track.x + 2, track.center().y});
    Frames(3);
    EXPECT_EQ(sens.value(), 1);
    EXPECT_EQ(Find("GalleryCanvas/Layout/SlidersCard/SensValue").GetComponent<Text>()->text, "1 / 10");

    auto& vib = *Find("GalleryCanvas/Layout/FillsCard/VibrationSwitch").GetComponent<Toggle>();
    TouchScript::Tap(RectTransform::Of(vib.gameObject()).GetScreenRect().center());
    Frames(3);
    EXPECT_TRUE(vib.isOn());

    const Rect view = RectTransform::Of(Find("GalleryCanvas/Layout/ListCard/Viewport")).GetScreenRect();
    const float x = view.x + view.width * 0.3f;
    // The finger moves up through three quarters of the viewport, from 15 % to 90 % of its height,
    // which pulls the list away from its start. The check only asks that the position has left 0
    // %, so it does not depend on the exact distance.
    TouchScript::Drag({x, view.y + view.height * 0.15f}, {x, view.y + view.height * 0.9f}, 8);
    RunFor(0.5);
    EXPECT_NE(Find("GalleryCanvas/Layout/ListCard/Position").GetComponent<Text>()->text, "0 % scrolled");
}

}  // namespace
