// Steady drawn frames allocate nothing: the menu idling, the shop with its gun turning and a
// round, each drawn on the CPU once warm. Its own program, since it counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "../bench/alloc_sites.h"
#include "../bench/support/counting_new.h"
#include "../bench/support/menu_boot.h"
#include "data/save_keys.h"
#include "gameplay/auto_player.h"
#include "menus/menu_screen.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/touch_script.h"
#include "platform/render/render_pipeline.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/rect_transform.h"
#include "play_screen/ui_controller.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "scenes/settings_layout.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class DrawnFrameAllocations : public WorldTest {
protected:
    static constexpr double kDt = 1.0 / 30.0;

    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        Prefs::Open(prefsDir / "prefs.db");
        Log::SetLevel(LogLevel::Error);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, 270, 480}));
        Prefs::SetInt(SaveKeys::isStart, 1);
        RegisterHeadlessBoot("Boot", BuildSettings);
        RegisterMenuScene();
        RegisterPlayScene();
        RenderPipeline::SetEnabled(false);
        SceneManager::LoadScene(0);
        Frames(2, kDt);
        SceneManager::LoadScene(1);
        RunFor(1.0, kDt);
    }
    void TearDown() override {
        RenderPipeline::SetEnabled(true);
        AutoPlaySettings::Current() = AutoPlaySettings{};
        Display::Close();
        Log::SetLevel(LogLevel::Info);
        WorldTest::TearDown();
    }

    // Simulates `warm` seconds undrawn, draws `drawnWarm` seconds so every buffer reaches its
    // size and the shape and font caches meet the sizes the animations pass through, then counts
    // the allocations of `frames` drawn frames.
    // TB_ALLOC_SITES=1 prints the stacks of what allocated.
    static long Count(const char* what, double warm, double drawnWarm, int frames) {
        RenderPipeline::SetEnabled(false);
        RunFor(warm, kDt);
        RenderPipeline::SetEnabled(true);
        RunFor(drawnWarm, kDt);
        AllocSites::Open();
        const long before = AllocCount::Total();
        Frames(frames, kDt);
        const long n = AllocCount::Total() - before;
        AllocSites::Report(what);
        return n;
    }

    Testing::TempDir prefsDir{"drawn-alloc"};
};

TEST_F(DrawnFrameAllocations, SteadyFramesAllocateNothing) {
    EXPECT_EQ(Count("menu idle", 1.0, 1.0, 45), 0);

    SceneObject* tab = MenuScreen::Instance()->gameObject().Find("MenuPanel/MenuTabs/ShopTab");
    ASSERT_NE(tab, nullptr);
    TouchScript::Tap(RectTransform::Of(*tab).GetScreenRect().center());
    EXPECT_EQ(Count("shop with the turning gun", 1.0, 1.0, 45), 0);

    Prefs::SetInt(SaveKeys::currentSong, 0);
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Normal;
    UIController::Instance()->PlaySong();
    EXPECT_EQ(Count("round", 20.0, 4.0, 60), 0);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Play");
    // The frames counted were drawn.
    EXPECT_TRUE(RenderPipeline::LastFrame().drawn);
}

}  // namespace
