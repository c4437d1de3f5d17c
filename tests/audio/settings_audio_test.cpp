#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "data/catalog_fixture.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "menus/settings.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_test_support.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/settings_layout.h"

namespace {

using namespace Engine::Testing;

// What the settings do to the sound, measured on the headless device's output: the music is a
// 440 Hz tone, the effects a 1 kHz tone, so either can be told apart in the mix.
class SettingsAudioTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        folder.Use();
        Launch();
    }
    // A start of the app over the same store: the world, the audio engine, the managers and the
    // settings as the boot flow makes them.
    void Launch() {
        ASSERT_EQ(Engine::AudioEngine::Init(Engine::DeviceKind::Null), Engine::DeviceKind::Null);
        Engine::Prefs::Open(prefs / "prefs.db");
        std::filesystem::create_directories(folder / "songs");
        std::filesystem::create_directories(folder / "sfx");
        ASSERT_TRUE(WriteSound(folder / "songs/song0.wav", Sine(10.0, 440, 0.5f), 1, kRate));
        ASSERT_TRUE(WriteSound(folder / "sfx/click.wav", Sine(0.4, 1000, 0.5f), 1, kRate));
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        BuildRoundOutcomeUi();
        // The settings tab as the menu holds it.
        Engine::SceneObject& tab = Engine::SceneObject::Create("SettingsTab");
        tab.AddComponent<Engine::Canvas>();
        BuildSettingsTab(tab, BuildSettings());
        Frames(2);
        Engine::AudioEngine::NullDevice()->StartCapture();
    }
    void Relaunch() {
        Engine::World::Shutdown();
        Engine::World::Boot();
        folder.Use();
        Launch();
    }
    static Settings& S() { return *Settings::Instance(); }
    static AudioManager& Audio() { return *AudioManager::Instance(); }

    // Plays the music alone, then the music with one effect, for `seconds` each, and returns the
    // level of each tone in each half (dB of RMS, -inf for silence).
    struct Levels {
        double music = 0, effectsAlone = 0, musicPeak = 0;
    };
    Levels Measure() {
        Engine::NullAudioDevice& device = *Engine::AudioEngine::NullDevice();
        Engine::AudioSource& music = *Audio().song;
        RunFor(0.5);  // a switch's click has ended
        music.SetClip(Engine::AudioClip::Load("songs/song0"));
        music.Play();
        RunFor(0.2);  // past the start ramp
        device.ClearCapture();
        RunFor(1.0);
        const std::vector<float> musicPart = Left(device.Capture());
        music.Stop();
        RunFor(0.1);
        device.ClearCapture();
        Audio().SoundPlayOneShot(AudioManager::kClick);
        RunFor(0.4);
        const std::vector<float> effectPart = Left(device.Capture());
        return {Db(Rms(musicPart, 0, 1.0)), Db(Rms(effectPart, 0.05, 0.35)), Peak(musicPart, 0, 1.0)};
    }
    static double Rms(const std::vector<float>& s, double from, double to) {
        const size_t a = std::min(s.size(), static_cast<size_t>(from * kRate));
        const size_t b = std::min(s.size(), static_cast<size_t>(to * kRate));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
    }
    static double Db(double rms) { return rms > 0 ? 20.0 * std::log10(rms) : -INFINITY; }

    CatalogFixture::Folder folder;
    TempDir prefs{"settings-audio"};
};

TEST_F(SettingsAudioTest, FirstLaunchLevelsReachTheMixers) {
    // 0 dB music: a 0.5 sine has an RMS of -9.03 dB; the effects start at -10 dB.
    const Levels l = Measure();
    EXPECT_NEAR(l.music, -9.03, 0.1);
    EXPECT_NEAR(l.effectsAlone, -19.03, 0.1);
    float db = 0;
    ASSERT_TRUE(Engine::AudioMixer::Sound().GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -10.f);
}

TEST_F(SettingsAudioTest, MusicOffSilencesTheMusicButNotTheEffectsAndOnBringsItBackAtItsLevel) {
    S().musicSlider->SetValue(-12.f);
    const Levels before = Measure();
    S().musicButton->SetIsOn(false);  // a tap on the switch
    EXPECT_FALSE(S().musicIsOn);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::music), 0);
    const Levels off = Measure();
    EXPECT_EQ(off.musicPeak, 0.0) << "music samples while the music is off";
    EXPECT_NEAR(off.effectsAlone, before.effectsAlone, 0.05);
    // The slider and the mixer keep their value while off.
    EXPECT_FLOAT_EQ(S().musicSlider->value(), -12.f);
    S().musicButton->SetIsOn(true);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::music), 1);
    EXPECT_NEAR(Measure().music, before.music, 0.05);

    // Sound off silences the effects and leaves the music.
    S().soundButton->SetIsOn(false);
    const Levels quiet = Measure();
    EXPECT_EQ(quiet.effectsAlone, -INFINITY);
    EXPECT_NEAR(quiet.music, before.music, 0.05);
}

TEST_F(SettingsAudioTest, TheMusicSliderInDecibelsIsWhatTheOutputLosesAndARestartKeepsIt) {
    const Levels full = Measure();
    S().musicSlider->SetValue(-20.f);
    S().soundSlider->SetValue(-3.f);
    const Levels low = Measure();
    EXPECT_NEAR(low.music - full.music, -20.0, 0.5);
    EXPECT_NEAR(low.effectsAlone - full.effectsAlone, 7.0, 0.5);
    // Closing the settings stores the sliders; the next start plays at the same levels.
    S().SaveVolume();
    S().TurnVibration();
    Relaunch();
    EXPECT_FLOAT_EQ(S().musicSlider->value(), -20.f);
    EXPECT_FLOAT_EQ(S().soundSlider->value(), -3.f);
    const Levels again = Measure();
    EXPECT_NEAR(again.music, low.music, 0.05);
    EXPECT_NEAR(again.effectsAlone, low.effectsAlone, 0.05);
    EXPECT_FALSE(S().vibrationIsOn);
    EXPECT_FALSE(Audio().isVbration);
}

}  // namespace
