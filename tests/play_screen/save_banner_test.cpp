/*
 * Makes preference writes fail on purpose and follows the save banner from hidden to shown and
 * back. Each stage is checked twice, in the banner's own state and in the pixels of a headless
 * display.
 */
#include "play_screen/save_banner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "platform/backend/display.h"
#include "platform/core/scene_object.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/text.h"
#include "support/world_fixture.h"

namespace {

class SaveBannerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::Screen::SetSimulatedSize(1080, 1920);
        ASSERT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 540, 960}));
        Engine::Prefs::Open(dir / "prefs.sqlite");
    }
    void TearDown() override {
        // The fault is set through a static call and could outlast this test, so it is cleared
        // before the rest is torn down.
        Engine::Prefs::SetWriteFaultForTest(SQLITE_OK);
        Engine::Display::Close();
        WorldTest::TearDown();
    }
    // The red of the strip along the top edge, in the middle of the picture's width.
    static bool StripShows() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!Engine::Display::ReadPixels(px, w, h)) return false;
        // A pixel takes four bytes, so at a width of 540 the offset is (4 * 540 + 20) * 4 = 8720.
        const size_t at = (static_cast<size_t>(4) * static_cast<size_t>(w) + 20) * 4;  // row 4, x 20
        return px[at] > 180 && px[at + 1] < 120 && px[at + 2] < 160;
    }
    Engine::Testing::TempDir dir{"banner"};
};

TEST_F(SaveBannerTest, AFullDiskShowsTheBannerUntilAWriteSucceeds) {
    SaveBanner& banner = BuildSaveBanner();
    Frames(2);
    EXPECT_EQ(banner.Shown(), Engine::PrefsWriteProblem::None);
    EXPECT_FALSE(StripShows());

    // The fault has to be in place before the write that should hit it.
    Engine::Prefs::SetWriteFaultForTest(SQLITE_FULL);
    Engine::Prefs::SetInt("Coins", 30);
    Frames(2);
    EXPECT_EQ(banner.Shown(), Engine::PrefsWriteProblem::DiskFull);
    ASSERT_TRUE(banner.label);
    EXPECT_EQ(banner.label->text, "Progress can't be saved: the disk is full");
    EXPECT_TRUE(banner.panel->activeSelf());
    EXPECT_TRUE(StripShows());

    // No new value is set: the write that failed goes through within the next two frames, and
    // AllSaved confirms that nothing is left waiting.
    Engine::Prefs::SetWriteFaultForTest(SQLITE_OK);
    Frames(2);
    EXPECT_EQ(banner.Shown(), Engine::PrefsWriteProblem::None);
    EXPECT_FALSE(banner.panel->activeSelf());
    EXPECT_FALSE(StripShows());
    EXPECT_TRUE(Engine::Prefs::AllSaved());
}

}  // namespace
