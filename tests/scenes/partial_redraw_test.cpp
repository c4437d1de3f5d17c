/*
 * Steps a scripted visit through the menu and into a round, one frame at a time, and compares the
 * displayed picture with one drawn whole by a second software backend. The render pipeline feeds
 * that backend once SetUp has attached it. Tap places a touch without running a frame, and the
 * Watch call after it plays the touch, so the frames of the reaction are compared too. Compare
 * also counts how each frame was drawn, which the test uses at the end to prove that partial
 * drawing took place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "../bench/support/menu_boot.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "gameplay/auto_player.h"
#include "menus/menu_screen.h"
#include "menus/settings.h"
#include "platform/backend/display.h"
#include "platform/backend/headless/software_draw_backend.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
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

// A frame drawn only where it changed must be the frame drawn whole, pixel for pixel: a stale
// pixel is a visible fault. Every frame of a scripted visit (the menu idling, tab switches, a
// panel opening, a round played by the bot) is also drawn whole onto a second picture and the
// two are compared.
class PartialRedrawTest : public WorldTest {
protected:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    static constexpr double kDt = 1.0 / 30.0;

    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        Prefs::Open(prefsDir / "prefs.db");
        Random::InitState(9);
        Log::SetLevel(LogLevel::Warning);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, kWidth, kHeight}));
        Prefs::SetInt(SaveKeys::isStart, 1);
        Prefs::SetInt(Wallet::kKey, 300);
        Prefs::SetInt(SaveKeys::Song(0), 1);
        Prefs::SetInt(SaveKeys::Gun(0), 1);
        Prefs::SetInt(SaveKeys::Tile(0), 1);
        RegisterHeadlessBoot("Boot", BuildSettings);
        RegisterMenuScene();
        RegisterPlayScene();
        // The boot and the first second of the menu run undrawn. Drawing and the reference are
        // switched on together, with no frame between them, so both pictures start from the same
        // frame.
        RenderPipeline::SetEnabled(false);
        SceneManager::LoadScene(0);
        Frames(2, kDt);
        SceneManager::LoadScene(1);
        RunFor(1.0, kDt);
        RenderPipeline::SetEnabled(true);
        RenderPipeline::SetCheckBackend(&reference);
    }
    void TearDown() override {
        // The pipeline was given a pointer to a member of this fixture, so it is cleared before
        // the fixture is destroyed.
        RenderPipeline::SetCheckBackend(nullptr);
        // The bot's settings are global; resetting them keeps the bot from playing on in a later
        // test.
        AutoPlaySettings::Current() = AutoPlaySettings{};
        Display::Close();
        Log::SetLevel(LogLevel::Info);
        WorldTest::TearDown();
    }

    // Runs frames and compares each with its whole redraw.
    void Watch(const char* phase, double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just below a whole number does not
        // lose one: 0.7 s at 30 frames a second gives 21.
        const int n = static_cast<int>(seconds / kDt + 0.5);
        for (int i = 0; i < n; ++i) {
            World::Step(kDt);
            Compare(phase, i);
        }
    }
    void Compare(const char* phase, int frame) {
        const RenderPipeline::FrameDamage f = RenderPipeline::LastFrame();
        if (std::getenv("TB_DAMAGE_LOG")) {
            std::printf("%s %d:", phase, frame);
            for (const PixelRect& r : f.rects) std::printf(" [%d,%d %dx%d]", r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            std::printf("\n");
        }
        // An undrawn frame is counted here but still compared below: leaving it out is right only
        // if a whole redraw would give the same picture.
        if (!f.drawn)
            ++undrawn;
        else if (f.whole)
            ++whole;
        else
            ++partial;
        ASSERT_TRUE(Display::ReadPixels(rgba, w, h));
        ASSERT_EQ(w, reference.Width());
        const std::span<const uint32_t> ref = reference.Pixels();
        int differ = 0, firstX = -1, firstY = -1;
        for (int i = 0; i < w * h; ++i) {
            // Packs the red, green and blue bytes into the reference's layout with alpha forced to
            // 255, so 10, 20, 30 becomes 0xff0a141e. The alpha read from the display plays no part
            // in the comparison.
            const uint32_t p = 0xff000000u | uint32_t{rgba[i * 4]} << 16 | uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
            // The count rises only on a mismatch, as && skips its right side otherwise, and the
            // old value 0 marks the first one. With w = 270, i = 275 is reported as 5,1.
            if (p != ref[i] && differ++ == 0) {
                firstX = i % w;
                firstY = i / w;
            }
        }
        ASSERT_EQ(differ, 0) << phase << " frame " << frame << ": " << differ << " stale pixels, the first at "
                             << firstX << "," << firstY << (f.whole ? " (whole frame)" : " (partial frame)");
    }
    static void Tap(const std::string& path) {
        SceneObject* root = MenuScreen::Instance() ? &MenuScreen::Instance()->gameObject() : nullptr;
        SceneObject* o = root ? root->Find(path) : nullptr;
        if (!o && Settings::Instance()) o = Settings::Instance()->gameObject().Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        TouchScript::Tap(RectTransform::Of(*o).GetScreenRect().center());
    }

    Engine::Testing::TempDir prefsDir{"partial-redraw"};
    SoftwareDrawBackend reference{kWidth, kHeight};
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    int undrawn = 0, partial = 0, whole = 0;
};

TEST_F(PartialRedrawTest, EveryFrameEqualsItsWholeRedraw) {
    Watch("menu idle", 1.5);
    // The counters run on through all phases, so the idle menu's share is copied before the first
    // tap.
    const int menuPartial = partial, menuUndrawn = undrawn;
    Tap("MenuPanel/MenuTabs/ShopTab");
    Watch("shop tab", 1.0);
    Tap("MenuPanel/MenuTabs/SettingsTab");
    Watch("settings tab", 0.5);
    Tap("MenuPanel/SettingPanel/PlayCard/Sensitivity");
    Watch("sensitivity panel", 0.7);
    Tap("SettingsCanvas/SensitivePanel/Card/Close");
    Watch("panel closed", 0.5);
    Tap("MenuPanel/MenuTabs/SongsTab");
    Watch("songs tab", 0.5);
    // The song, the bot and the mode are set before PlaySong, so that the round starts with them.
    Prefs::SetInt(SaveKeys::currentSong, 0);
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Normal;
    UIController::Instance()->PlaySong();
    Watch("round", 3.5);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Play");
    // The idle menu shows few moving things: it is drawn in part or not at all, never whole.
    EXPECT_GT(menuPartial + menuUndrawn, 40) << "partial " << menuPartial << ", undrawn " << menuUndrawn;
    EXPECT_GT(partial, 0);
    EXPECT_GT(whole, 0);  // a tab switch or the round's start changes most of the picture
    std::printf("frames: %d undrawn, %d partial, %d whole\n", undrawn, partial, whole);
}

}  // namespace
