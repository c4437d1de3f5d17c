/*
 * Exercises the settings from stored preferences to visible effect. Start writes the sensitivity,
 * builds the settings and their tab and runs a frame; the tests then press buttons or move widgets
 * and compare what shows with the preferences, the audio manager, the mixer and the game state.
 * Sensitivity waits for its panel to close, volumes sound at once but are stored when the tab is
 * hidden, and switches act and store immediately. Preferences that a test wants loaded have to be
 * in place before Start runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "data/stored_flag.h"
#include "menus/check_setting.h"
#include "menus/menu_fixture.h"
#include "menus/settings.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/sdk/vibration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "scenes/settings_layout.h"
#include "support/dialog_probe.h"

namespace {

TEST(SensitiveText, RoundsTenthsHalfToEvenInTheShortestForm) {
    struct Case {
        float value;
        const char* shown;
    };
    const std::vector<Case> cases{{2.25f, "2.2"}, {2.75f, "2.8"}, {2.1f, "2.1"}, {3.f, "3"},     {1.7f, "1.7"},
                                  {1.04f, "1"},   {4.2f, "4.2"},  {2.26f, "2.3"}, {3.049f, "3"}, {1.f, "1"}};
    for (const Case& c : cases) EXPECT_EQ(Settings::SensitiveText(c.value), c.shown) << c.value;
    EXPECT_EQ(Settings::VolumeText(-10.f), "-10 dB");
    // Rounding -0.2 gives zero, which has to show without a minus sign.
    EXPECT_EQ(Settings::VolumeText(-0.2f), "0 dB");
}

// A plain test for non-zero would take -1, 2 and 7 as set; they are in the list to rule that out.
// A missing key reads as off too.
TEST(StoredFlagReading, OnlyOneIsSet) {
    Engine::World::Boot();
    for (int v : {-1, 0, 2, 7}) {
        Engine::Prefs::SetInt("Flag", v);
        EXPECT_FALSE(StoredFlag("Flag")) << v;
    }
    Engine::Prefs::SetInt("Flag", 1);
    EXPECT_TRUE(StoredFlag("Flag"));
    EXPECT_FALSE(StoredFlag("Absent"));
    Engine::World::Shutdown();
}

// The settings as the boot flow makes them, with the menu's settings tab.
class SettingsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Engine::Log::SetEnabled(true);
        // A test that booted the whole game before this one leaves its hooks behind.
        Settings::openMoreApps = nullptr;
        Settings::openShare = nullptr;
    }
    // The sensitivity is stored first because the settings take their starting value from the
    // preference. The default of 2.1 is the medium preset, so a test that does not care about
    // sensitivity starts with a preset marked.
    Settings& Start(float sensitive = 2.1f) {
        Engine::Prefs::SetFloat(SaveKeys::sensitive, sensitive);
        Engine::SceneObject& tab = Engine::SceneObject::Create("SettingPanel");
        tab.AddComponent<Engine::Canvas>();
        Settings& s = BuildSettings();
        BuildSettingsTab(tab, s);
        settingPanel = &tab;
        Frames(1);
        return s;
    }
    Engine::SceneObject* settingPanel = nullptr;
};

TEST_F(SettingsTest, PresetsMarkTheirButtonAndAnyOtherValueMarksCustomize) {
    Settings& s = Start(2.1f);
    EXPECT_EQ(s.sensitiveText->text, "2.1");
    EXPECT_EQ(s.MarkedPreset(), Settings::kMarkMedium);
    s.PressSensitive();
    EXPECT_TRUE(s.sensitivePanel->activeSelf());
    s.PressLow();
    EXPECT_FLOAT_EQ(s.sensitiveSlider->value(), 1.7f);
    EXPECT_EQ(s.MarkedPreset(), Settings::kMarkLow);
    // Low again at 1.7 still marks Low.
    s.PressCustomize();
    s.PressLow();
    EXPECT_EQ(s.MarkedPreset(), Settings::kMarkLow);
    s.PressHigh();
    EXPECT_EQ(s.sensitiveText->text, "3");
    EXPECT_EQ(s.MarkedPreset(), Settings::kMarkHigh);
    // 2.25 matches none of the presets 1.7, 2.1 and 3, so the mark moves to Customize even though
    // no button was pressed.
    s.sensitiveSlider->SetValue(2.25f);
    EXPECT_EQ(s.sensitiveText->text, "2.2");
    EXPECT_EQ(s.MarkedPreset(), Settings::kMarkCustomize);
    // Nothing takes effect until the panel closes.
    EXPECT_FLOAT_EQ(Game().sensitive, 2.1f);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::sensitive), 2.1f);
    s.PressCloseSensitive();
    EXPECT_FALSE(s.sensitivePanel->activeSelf());
    // The slider's exact 2.25 is handed over and stored. The 2.2 in the label and the summary is
    // rounding for display and must not find its way back into the value.
    EXPECT_FLOAT_EQ(Game().sensitive, 2.25f);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::sensitive), 2.25f);
    EXPECT_EQ(s.sensitiveSummary->text, "2.2");
}

// The controller and the settings have to refer to one and the same panel object; a second panel
// with equal contents would fail the pointer comparison.
TEST_F(SettingsTest, TheControllerOpensTheSamePanelForTheHud) {
    Settings& s = Start();
    EXPECT_EQ(Ui().sensitivePanel.Get(), s.sensitivePanel.Get());
    Ui().PressSensitive();
    EXPECT_TRUE(s.sensitivePanel->activeSelf());
}

// Every reader takes a flag as set only when it holds 1: a stored 2 is off for the switch, the
// muting and the audio manager alike.
TEST_F(SettingsTest, StoredFlagsReadTheSameWayEverywhere) {
    struct Case {
        int stored;  // -1: absent
        bool on;
    };
    for (const Case& c : std::vector<Case>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(c.stored);
        // The fixture's SetUp has already run once before the body, so each row closes that world
        // and sets up another before it stores its flags. Without this, state from the row before
        // would carry over.
        Engine::World::Shutdown();
        MenuTest::SetUp();
        for (const char* key : {SaveKeys::music, SaveKeys::sound, SaveKeys::vibration}) {
            if (c.stored < 0)
                Engine::Prefs::DeleteKey(key);
            else
                Engine::Prefs::SetInt(key, c.stored);
        }
        // The audio manager reads "Vibration" at its start, like the settings.
        Engine::Destroy(Audio().gameObject());
        // The frame lets the old manager go before its successor is made, so that Audio() refers
        // to the one that started with this row's flags.
        Frames(1);
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Frames(1);
        Settings& s = Start();
        EXPECT_EQ(s.musicIsOn, c.on);
        EXPECT_EQ(s.soundIsOn, c.on);
        EXPECT_EQ(s.vibrationIsOn, c.on);
        EXPECT_EQ(s.musicButton->isOn(), c.on);
        EXPECT_EQ(s.vibrationButton->isOn(), c.on);
        EXPECT_EQ(Audio().song->mute(), !c.on);
        EXPECT_EQ(Audio().sound->mute(), !c.on);
        EXPECT_EQ(Audio().isVbration, c.on);
        // What shows is what is stored from now on.
        EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::vibration), c.on ? 1 : 0);
        // The pulse count is compared with its value just before the shot, so earlier pulses do
        // not matter. One shot gives one pulse with vibration on and none with it off.
        const int64_t pulses = Engine::Vibration::PulseCount();
        Audio().PlayGunSound(0);
        EXPECT_EQ(Engine::Vibration::PulseCount() - pulses, c.on ? 1 : 0);
    }
}

TEST_F(SettingsTest, SwitchesToggleStoreAndMuteTheirSourceOnly) {
    Settings& s = Start();
    // Setting the toggle itself, not the field behind it, also covers the link from the widget to
    // the settings.
    s.vibrationButton->SetIsOn(false);
    EXPECT_FALSE(s.vibrationIsOn);
    EXPECT_FALSE(Audio().isVbration);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::vibration), 0);
    EXPECT_FALSE(Audio().song->mute()) << "vibration mutes nothing";
    s.soundButton->SetIsOn(false);
    EXPECT_TRUE(Audio().sound->mute());
    EXPECT_FALSE(Audio().song->mute());
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::sound), 0);
    s.soundButton->SetIsOn(true);
    EXPECT_FALSE(Audio().sound->mute());
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::sound), 1);
}

TEST_F(SettingsTest, VolumesApplyAtOnceAndAreStoredWhenTheSettingsClose) {
    // Both levels are stored before Start so that loading them, rather than a default, explains
    // the -4 in the mixer and in the label.
    Engine::Prefs::SetFloat(SaveKeys::musicVolume, -4.f);
    Engine::Prefs::SetFloat(SaveKeys::soundVolume, -10.f);
    Settings& s = Start();
    float db = 0;
    ASSERT_TRUE(Engine::AudioMixer::Music().GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -4.f);
    EXPECT_EQ(s.musicVolumeText->text, "-4 dB");
    s.musicSlider->SetValue(-25.f);
    ASSERT_TRUE(Engine::AudioMixer::Music().GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -25.f);
    EXPECT_EQ(s.musicVolumeText->text, "-25 dB");
    // The mixer already plays at -25 while the preference still holds -4: moving the slider does
    // not store.
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::musicVolume), -4.f);
    // Closing the panel stores both, the unchanged one too.
    Engine::Prefs::DeleteKey(SaveKeys::soundVolume);
    // Hiding the tab is what triggers the storing. No close method is called, so any way of
    // deactivating this object has to keep working as the trigger.
    settingPanel->SetActive(false);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::musicVolume), -25.f);
    EXPECT_TRUE(Engine::Prefs::HasKey(SaveKeys::soundVolume));
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::soundVolume), -10.f);
    // A stored level outside the slider's range is heard as the slider shows it.
    Engine::Prefs::SetFloat(SaveKeys::musicVolume, -300.f);
    s.LoadVolume();
    EXPECT_FLOAT_EQ(s.musicSlider->value(), Settings::kMinVolume);
    ASSERT_TRUE(Engine::AudioMixer::Music().GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, Settings::kMinVolume);
}

TEST_F(SettingsTest, TheOtherButtonsGoThroughTheirCalls) {
    Settings& s = Start();
    s.PressRate();
    EXPECT_EQ(DialogProbe::Count("PanelRate"), 1);
    // More games and share fall back to the notice a failed fetch shows.
    s.GetApp();
    auto* notice = DialogProbe::Top("PanelNotice");
    EXPECT_EQ(DialogProbe::Title(notice), "No conection");
    EXPECT_EQ(DialogProbe::Content(notice), "");
    s.Share();
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 2) << "each failure its own notice";
    // Calibration: its panel shows and the preview stops; closing restarts it.
    Engine::SceneObject& calibration = Engine::SceneObject::Create("Calibration");
    calibration.SetActive(false);
    // The panel is given to the controller alone, so the press on the settings can show it only by
    // going through the controller.
    Ui().musicAdjustmentPanel = Engine::Ref<Engine::SceneObject>(calibration);
    Audio().PlayDemo(1);
    s.PressMusicAdjustment();
    EXPECT_TRUE(calibration.activeSelf());
    EXPECT_FALSE(Audio().demo.IsRunning());
    // The song changes while the panel is open. The preview that restarts must therefore be for
    // song 2, the current one, and not resume the demo 1 that was stopped.
    SetCurrentSong(2);
    Ui().CloseMusicAdjustment();
    EXPECT_FALSE(calibration.activeSelf());
    EXPECT_TRUE(Audio().demo.IsRunning());
    EXPECT_EQ(Audio().curSong, &SongAt(2));
}

}  // namespace
