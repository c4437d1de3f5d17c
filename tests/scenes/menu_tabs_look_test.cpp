/*
 * Boots the menu into a headless display with a seeded save and a fixed clock, then opens its
 * tabs, panels and dialogs, mostly by scripted taps. After the boot, drawing stays off except
 * inside Save, which renders one frame, keeps it as a picture and leaves its pixels in the
 * fixture. At and Colours read those pixels, so they describe the last saved frame and not the
 * current state of the scene. The tests combine such colour probes with checks of component state,
 * label text and stored preferences.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../bench/support/menu_boot.h"
#include "data/access.h"
#include "data/save_keys.h"
#include "data/gun_data.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher.h"
#include "menus/frame_base.h"
#include "menus/frame_show.h"
#include "menus/menu_screen.h"
#include "menus/settings.h"
#include "menus/shop_controll.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/input/touch_script.h"
#include "platform/render/render_pipeline.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/image.h"
#include "platform/ui/model_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/settings_layout.h"
#include "support/text_fit.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

// The menu's tabs, the settings, the sensitivity panel and the daily-reward calendar drawn
// headless from the generated content, kept (TB_LOOK_DIR, else the temp folder) for review, and
// checked where they must show something: a lit tab, a lit switch, a panel's card.
class MenuTabsLookTest : public WorldTest {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    static constexpr double kDt = 1.0 / 20.0;

    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        // Preferences live in a temporary folder owned by the fixture and must be open before the
        // values below are stored. The scenes load after that, so they start from this save.
        Prefs::Open(prefsDir / "prefs.db");
        Random::InitState(5);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, kWidth, kHeight}));
        Prefs::SetInt(SaveKeys::isStart, 1);
        Prefs::SetInt(Wallet::kKey, 480);
        for (int id : {0, 1, 2}) Prefs::SetInt(SaveKeys::Song(id), 1);
        Prefs::SetInt(SaveKeys::Gun(0), 1);
        Prefs::SetInt(SaveKeys::Tile(0), 1);
        Prefs::SetFloat(SaveKeys::sensitive, 2.1f);
        Prefs::SetInt(SaveKeys::music, 1);
        Prefs::SetInt(SaveKeys::sound, 1);
        // A stray 2 reads as off: the vibration switch shows off.
        Prefs::SetInt(SaveKeys::vibration, 2);
        Prefs::SetFloat(SaveKeys::musicVolume, -6.f);
        Prefs::SetFloat(SaveKeys::soundVolume, -10.f);
        // The clock stands still at 18:20:00, so running frames does not alter the countdown that
        // is checked after the claim.
        DailyRewardsKit::DailyRewards::Instance().SetClock([] { return DailyRewardsKit::LocalTime{2026, 12, 3, 18, 20, 0}; });
        // Days 1 and 2 taken: day 3 waits.
        Prefs::SetString(DailyRewardsKit::DailyRewards::kLastRewardTime, "2026-12-02 09:00:00");
        Prefs::SetInt(DailyRewardsKit::DailyRewards::kLastReward, 2);
        RegisterHeadlessBoot("Boot", BuildSettings);
        RegisterMenuScene();
        // Booting runs without drawing. Scene 0 is loaded first because its boot is given
        // BuildSettings, and Find still looks up the settings object once the menu, scene 1, is
        // active.
        RenderPipeline::SetEnabled(false);
        SceneManager::LoadScene(0);
        Frames(2, kDt);
        SceneManager::LoadScene(1);
        RunFor(2.0, kDt);
        ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    }
    void TearDown() override {
        // The drawing switch is shared by the whole process, so it is turned back on for whichever
        // test runs next.
        RenderPipeline::SetEnabled(true);
        Display::Close();
        Log::SetEnabled(true);
        WorldTest::TearDown();
    }

    static std::filesystem::path Shot(const std::string& name) {
        const char* dir = std::getenv("TB_LOOK_DIR");
        return std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name;
    }
    // Only the frames looked at are drawn: software drawing under the sanitizers is the slow part.
    void Save(const std::string& name) {
        // The frame drawn here also advances the scene by kDt, a twentieth of a second. The pixels
        // stay in rgba, w and h until the next Save, so probe the colours before saving another
        // picture.
        RenderPipeline::SetEnabled(true);
        Frames(1, kDt);
        RenderPipeline::SetEnabled(false);
        ASSERT_TRUE(Display::ReadPixels(rgba, w, h));
        ASSERT_TRUE(Display::SaveScreenshot(Shot(name)));
    }
    // The colour at the middle of an object's rectangle (screen y up, as the rectangles are).
    Color At(SceneObject& obj, Vector2 offset = {}) const {
        const Rect r = RectTransform::Of(obj).GetScreenRect();
        const int x = std::clamp(static_cast<int>(r.center().x + offset.x), 0, w - 1);
        // The pixel rows start at the top while screen y starts at the bottom, so the row is
        // flipped: with h = 960, y = 100 reads row 859. Clamping keeps a point outside the frame
        // from indexing past the buffer; such a point reads the nearest edge pixel instead.
        const int y = std::clamp(h - 1 - static_cast<int>(r.center().y + offset.y), 0, h - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
    }
    size_t Colours() const {
        // Samples every third pixel both ways, 180 x 320 points at this size, and keeps five bits
        // per channel so that small differences in shade hardly raise the count.
        std::set<uint32_t> colours;
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }
    static SceneObject& Find(const std::string& path) {
        // Paths are tried under the menu screen first and under the settings object second, so a
        // path that exists in both gives the menu's object. A path found in neither is reported as
        // a failure.
        SceneObject* root = MenuScreen::Instance() ? &MenuScreen::Instance()->gameObject() : nullptr;
        SceneObject* o = root ? root->Find(path) : nullptr;
        if (!o && Settings::Instance()) o = Settings::Instance()->gameObject().Find(path);
        EXPECT_NE(o, nullptr) << path;
        static SceneObject* none = &SceneObject::Create("Missing");
        return o ? *o : *none;
    }
    static void Tap(SceneObject& obj) {
        // A tap goes to a screen position, not to an object, so an inactive target has to be
        // caught here; otherwise the touch would land on whatever is shown at that place.
        ASSERT_TRUE(obj.activeInHierarchy()) << obj.name;
        TouchScript::Tap(RectTransform::Of(obj).GetScreenRect().center());
        Frames(3, kDt);
    }
    // The two tests are not opposites: white, at 1, 1, 1, is neither, since its red is too high
    // for both. A colour of 0.2, 0.9, 1.0 passes the first, and a dark 0.3, 0.3, 0.4 the second.
    static bool Cyan(Color c) { return c.b > 0.6f && c.g > 0.6f && c.r < 0.45f; }
    static bool Dim(Color c) { return c.r < 0.8f && c.g < 0.85f && !Cyan(c); }

    Engine::Testing::TempDir prefsDir{"tabs-look"};
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

TEST_F(MenuTabsLookTest, EachMenuTabIsLitWhenItsPanelShows) {
    MenuScreen& screen = *MenuScreen::Instance();
    const char* tabs[] = {"MenuPanel/MenuTabs/SongsTab", "MenuPanel/MenuTabs/ShopTab", "MenuPanel/MenuTabs/SettingsTab"};
    const char* shots[] = {"menu_tab_songs.png", "menu_tab_shop.png", "menu_tab_settings.png"};
    const Engine::Ref<SceneObject>* panels[] = {&screen.listMusicPanel, &screen.shopPanel, &screen.settingPanel};
    for (int k : {0, 1, 2}) {
        Tap(Find(tabs[k]));
        // One more second lets the switch of panels settle before the state and the picture are
        // checked.
        RunFor(1.0, kDt);
        EXPECT_EQ(screen.SelectedTab(), k);
        // All three panels are checked after each tap, so a panel left open under the new one is
        // caught too.
        for (int j : {0, 1, 2}) EXPECT_EQ((*panels[j])->activeSelf(), j == k) << k << " " << j;
        Save(shots[k]);
        EXPECT_GT(Colours(), 150u) << shots[k];
        // The selected tab carries the lit bar over its cyan picture; the others neither.
        for (int j : {0, 1, 2}) {
            SceneObject& tab = Find(tabs[j]);
            const Rect r = RectTransform::Of(tab).GetScreenRect();
            // Probes 2.5 pixels below the tab's top edge, where the bar is: a tab 80 high gives an
            // offset of 37.5 up from its centre.
            const Color bar = At(tab, {0.f, r.height * 0.5f - 2.5f});
            EXPECT_EQ(Cyan(bar), j == k) << shots[k] << " tab " << j << " " << bar.r << "," << bar.g << "," << bar.b;
            // The tint is read from the component and not from the picture, so this check does not
            // depend on which pixel of the icon is hit.
            const Color tint = Find(std::string(tabs[j]) + "/Icon").GetComponent<Image>()->color;
            EXPECT_EQ(Cyan(tint), j == k) << shots[k] << " tab " << j;
        }
    }
    // The settings show the stored state: music and sound on (lit), vibration's stored 2 off.
    EXPECT_TRUE(Cyan(At(Find("MenuPanel/SettingPanel/AudioCard/Music"), {-30.f, 0.f})));
    EXPECT_TRUE(Cyan(At(Find("MenuPanel/SettingPanel/AudioCard/Sound"), {-30.f, 0.f})));
    EXPECT_TRUE(Dim(At(Find("MenuPanel/SettingPanel/AudioCard/Vibration"), {10.f, 0.f})));
    EXPECT_EQ(Find("MenuPanel/SettingPanel/AudioCard/MusicVolumeValue").GetComponent<Text>()->text, "-6 dB");
    EXPECT_EQ(Find("MenuPanel/SettingPanel/PlayCard/Sensitivity/Value").GetComponent<Text>()->text, "2.1");

    // The calibration entry opens the controller's calibration panel over the menu.
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Calibration"));
    RunFor(0.5, kDt);
    UIController& ui = *UIController::Instance();
    ASSERT_TRUE(ui.musicAdjustmentPanel);
    EXPECT_TRUE(ui.musicAdjustmentPanel->activeInHierarchy());
    Save("settings_calibration.png");
    ui.CloseMusicAdjustment();
    EXPECT_FALSE(ui.musicAdjustmentPanel->activeInHierarchy());
}

TEST_F(MenuTabsLookTest, TheShowcaseTurnsTheFocusedGunInThreeDimensions) {
    MenuScreen& screen = *MenuScreen::Instance();
    Tap(Find("MenuPanel/MenuTabs/ShopTab"));
    ASSERT_FALSE(screen.gunModels.empty());
    // Equal counts are a precondition of the loop below, which uses one index for both lists.
    ASSERT_EQ(screen.gunModels.size(), GunData::Instance().gunInfos.size());
    // The models are the round's gun solids.
    for (size_t i = 0; i < screen.gunModels.size(); ++i)
        EXPECT_EQ(screen.gunModels[i]->GetComponent<ModelView>()->boxes.size(),
                  GunData::Instance().gunInfos[i].gunModel.parts.size());
    // Taken before any further frame runs, as the starting point for the turning check at the end.
    const Quaternion before = screen.gunContainer->transform().localRotation;
    Save("menu_showcase_gun0.png");
    ModelView& first = *screen.gunModels[0]->GetComponent<ModelView>();
    // One box has six faces, so more than six means that at least two boxes of the model took
    // part. Save has to come first, because no frame is drawn outside it.
    EXPECT_GT(first.LastFaceCount(), 6);
    // Focus follows OnChooseGun: only the chosen model shows.
    Observer::EventDispatcher::Instance().PostEvent(Observer::EventID::OnChooseGun, 2);
    RunFor(0.5, kDt);
    for (size_t i = 0; i < screen.gunModels.size(); ++i) EXPECT_EQ(screen.gunModels[i]->activeSelf(), i == 2) << i;
    Save("menu_showcase_gun2.png");
    EXPECT_GT(screen.gunModels[2]->GetComponent<ModelView>()->LastFaceCount(), 6);
    // The turntable has turned about its vertical axis.
    const Quaternion after = screen.gunContainer->transform().localRotation;
    EXPECT_FALSE(after == before);
    const Vector3 up = after * Vector3{0.f, 1.f, 0.f};
    // Turning about the vertical axis leaves the up vector at 0, 1, 0. A tilt of 10 degrees would
    // bring up.y down to about 0.985 and fail.
    EXPECT_NEAR(up.y, 1.f, 1e-4f);
}

TEST_F(MenuTabsLookTest, TheSensitivityPanelAndTheCalendarAreDesignedPanels) {
    Tap(Find("MenuPanel/MenuTabs/SettingsTab"));
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Sensitivity"));
    RunFor(0.6, kDt);
    Settings& settings = *Settings::Instance();
    ASSERT_TRUE(settings.sensitivePanel->activeInHierarchy());
    EXPECT_EQ(settings.sensitiveText->text, "2.1");
    EXPECT_EQ(settings.MarkedPreset(), Settings::kMarkMedium);
    Save("settings_sensitivity.png");
    EXPECT_GT(Colours(), 150u);
    // The medium preset carries the lit mark; low does not.
    const Color medium = At(Find("SettingsCanvas/SensitivePanel/Card/Medium"), {-30.f, 15.f});
    const Color low = At(Find("SettingsCanvas/SensitivePanel/Card/Low"), {-30.f, 15.f});
    // The limits leave a gap from 0.35 to 0.5 in red, so a half-lit button passes neither as
    // marked nor as unmarked.
    EXPECT_GT(medium.r, 0.5f);
    EXPECT_LT(low.r, 0.35f);
    Tap(Find("SettingsCanvas/SensitivePanel/Card/Close"));
    EXPECT_FALSE(settings.sensitivePanel->activeInHierarchy());

    MenuScreen& screen = *MenuScreen::Instance();
    Tap(Find("MenuPanel/Header/DailyReward"));
    RunFor(0.6, kDt);
    auto& panel = *screen.dailyRewardsPanel;
    ASSERT_TRUE(panel.IsShown());
    Save("daily_reward.png");
    EXPECT_GT(Colours(), 150u);
    using State = DailyRewardsKit::DailyRewardsPanel::CellState;
    // The last reward taken is day 2, on the day before the one the fixed clock shows, so day 3 is
    // due and day 4 is still to come.
    EXPECT_EQ(panel.StateOf(2), State::Claimed);
    EXPECT_EQ(panel.StateOf(3), State::Today);
    EXPECT_EQ(panel.StateOf(4), State::Future);
    EXPECT_EQ(panel.ButtonText(), "CLAIM");
    // Today's cell is lit cyan at its edge; a claimed cell is covered dark.
    const Rect day3 = RectTransform::Of(Find("DailyRewardsPanel/Card/Day3")).GetScreenRect();
    // The probe sits 1.5 pixels inside the right edge, so it hits the cell's border and not its
    // content.
    EXPECT_TRUE(Cyan(At(Find("DailyRewardsPanel/Card/Day3"), {day3.width * 0.5f - 1.5f, 0.f})));
    const Color claimed = At(Find("DailyRewardsPanel/Card/Day2"), {50.f, 50.f});
    EXPECT_LT(claimed.r + claimed.g + claimed.b, 1.0f);

    Tap(Find("DailyRewardsPanel/Card/Claim"));
    RunFor(0.3, kDt);
    EXPECT_EQ(panel.StateOf(3), State::Claimed);
    // Midnight is 5 hours 40 minutes after the fixed 18:20:00. The 0.3 s just run do not show in
    // the text, as that clock does not advance.
    EXPECT_EQ(panel.ButtonText(), "NEXT IN 05:40:00");
    Save("daily_reward_claimed.png");
}


// At the largest text size every label of the menu's panels still fits: its text stays inside
// its own rectangle and inside the button or switch that holds it.
TEST_F(MenuTabsLookTest, AtTextSize150EveryLabelFitsItsControl) {
    // The size changes after the menu was built, so labels already on screen have to take it, as
    // well as those of panels opened later.
    Access::SetTextPercent(150);
    const auto check = [this](const std::string& name) {
        RunFor(0.6, kDt);
        Save("text150_" + name + ".png");
        // Each misfit is reported without stopping, so one run can list the labels of several
        // panels.
        for (const std::string& why : TextsOutOfBounds()) ADD_FAILURE() << name << ": " << why;
    };
    check("songs");
    Tap(Find("MenuPanel/MenuTabs/ShopTab"));
    check("shop_guns");
    MenuScreen::Instance()->shopControll->PressTile();
    check("shop_tiles");
    Tap(Find("MenuPanel/MenuTabs/SettingsTab"));
    check("settings");
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Sensitivity"));
    check("sensitivity");
    // The panel is closed before the next row is tapped, because the tap goes to a screen position
    // and an open panel could take it.
    Tap(Find("SettingsCanvas/SensitivePanel/Card/Close"));
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Accessibility"));
    check("accessibility");
    Tap(Find("SettingsCanvas/AccessPanel/Card/Close"));
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Calibration"));
    check("calibration");
    UIController::Instance()->CloseMusicAdjustment();
    Tap(Find("MenuPanel/Header/DailyReward"));
    check("daily_reward");
    MenuScreen::Instance()->dailyRewardsPanel->Hide();
    // The dialogs, with the longest texts the game gives them.
    ASSERT_NE(GameCommon::UI::FrameShow::ShowConfirm("Unlock this song?", "Spend 250 coins to play Mango Carnival by Los Cometas?",
                                     [] {}, [] {}),
              nullptr);
    check("dialog_confirm");
    // The first dialog gets 0.6 s to leave, so that the second is measured on its own.
    GameCommon::UI::FrameShow::Topmost()->Hide();
    RunFor(0.6, kDt);
    ASSERT_NE(GameCommon::UI::FrameShow::ShowRatePopup([] {}, [] {}), nullptr);
    check("dialog_rate");
}

// The speeds of the keyboard's and the stick's aim are set on the accessibility panel and kept
// for the next round; the colour-vision choice shows on the settings row at once.
TEST_F(MenuTabsLookTest, TheAccessibilityPanelStoresItsChoices) {
    Tap(Find("MenuPanel/MenuTabs/SettingsTab"));
    Tap(Find("MenuPanel/SettingPanel/PlayCard/Accessibility"));
    Settings& s = *Settings::Instance();
    ASSERT_TRUE(s.accessPanel->activeInHierarchy());
    // SetUp stores neither speed, so these two labels show the defaults of a fresh save.
    EXPECT_EQ(s.keySpeedText->text, "0.18 s");
    EXPECT_EQ(s.stickSpeedText->text, "12/s");
    // The key slider counts crossings per second while the stored value is seconds per crossing: 1
    // / 0.25 = 4 on the slider is stored as 0.25, with a small tolerance for the float division.
    // The stick's speed is stored as it is set, 20.
    s.keySpeedSlider->SetValue(1.f / 0.25f);
    s.stickSpeedSlider->SetValue(20.f);
    EXPECT_NEAR(Prefs::GetFloat(SaveKeys::keyAimCrossSeconds), 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SaveKeys::stickAimSpeed), 20.f);
    EXPECT_EQ(s.keySpeedText->text, "0.25 s");
    Tap(Find("SettingsCanvas/AccessPanel/Card/Vision/TRITAN"));
    EXPECT_EQ(Access::CurrentVision(), Access::Vision::Tritanopia);
    // Mark 3 goes with the tritan choice. Mark 0 must be off, so that the row does not show two
    // choices at once.
    EXPECT_TRUE(s.visionMarks[3]->activeSelf());
    EXPECT_FALSE(s.visionMarks[0]->activeSelf());
    Tap(Find("SettingsCanvas/AccessPanel/Card/TextSize/125 %"));
    EXPECT_EQ(Prefs::GetInt(SaveKeys::textSize), 125);
    Tap(Find("SettingsCanvas/AccessPanel/Card/Close"));
    EXPECT_EQ(s.accessSummary->text, "Tritan  125 %");
    EXPECT_FALSE(s.accessPanel->activeInHierarchy());
}

}  // namespace
