/*
 * Checks the sound manager by listening: short generated files are played through a test audio
 * engine, and the captured samples show which clip sounded, how loud, and from which place in the
 * song. SetUp writes the files first, since the manager looks up its effect clips as it starts;
 * Manager then creates it and steps one frame. A test notes SecondsMixed, acts directly or by
 * posting a round event, runs some time, and examines Heard from the noted moment. The music
 * source, the preview handle and the pulse count are read as well, for what cannot be heard.
 */
#include "audio/audio_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/catalog_fixture.h"
#include "data/song_data.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/sdk/vibration.h"
#include "platform/storage/prefs.h"

namespace {

using namespace Engine::Testing;
using Observer::EventID;

constexpr double kSongSeconds = 30.0;
constexpr float kSine = 0.5f;  // peak of song 0
// Effect clips are constant levels, so what is heard tells which one played.
constexpr float kClick = 0.11f, kWin = 0.12f, kLose = 0.13f, kCoin = 0.14f;
constexpr float kShot[] = {0.21f, 0.22f, 0.23f};
constexpr float kDraw[] = {0.31f, 0.32f, 0.33f};
// One mixer buffer: level changes reach the output as a ramp over it.
constexpr double kBuffer = 512.0 / kRate;

class AudioManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        folder.Use();
        // Song 0 a steady tone, song 1 a slow ramp whose level tells the place in the song.
        Write("songs/song0", Sine(kSongSeconds, 440, kSine));
        Write("songs/song1", Ramp(kSongSeconds));
        Write("sfx/click", Constant(0.3, kClick));
        Write("sfx/win", Constant(0.3, kWin));
        Write("sfx/lose", Constant(0.3, kLose));
        Write("sfx/coin", Constant(0.3, kCoin));
        for (int i = 0; i < 3; ++i) {
            Write("sfx/gun" + std::to_string(i) + "_shot", Constant(0.3, kShot[i]));
            Write("sfx/gun" + std::to_string(i) + "_draw", Constant(0.3, kDraw[i]));
        }
        // The manager takes its vibration switch from this setting, so it is stored before a test
        // creates the manager.
        Engine::Prefs::SetInt("Vibration", 1);
    }

    void Write(const std::string& name, const std::vector<float>& mono) {
        // Names carry a subfolder, as in "sfx/click", which has to exist before the file can be
        // written.
        std::filesystem::create_directories((folder / name).parent_path());
        ASSERT_TRUE(WriteSound(folder / (name + ".wav"), mono, 1, kRate));
    }

    // The manager as the first scene holds it, after its start step.
    AudioManager& Manager() {
        auto& m = Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Frames(1);
        return m;
    }
    Engine::AudioSource& Music(AudioManager& m) { return *m.song; }
    // Where a heard sample of song 1 comes from, at full volume.
    static double PlaceInRamp(float value) { return value / 0.9 * kSongSeconds; }
    // The index is not checked, so t must lie before the end of what has been mixed. Times from
    // SecondsMixed fit because they count from the same zero as the capture.
    static float At(const std::vector<float>& heard, double t) { return heard[static_cast<size_t>(t * kRate)]; }
    void Post(EventID id, Observer::EventParam p = {}) {
        Observer::EventDispatcher::Instance().PostEvent(id, p);
    }

    CatalogFixture::Folder folder;
};

TEST_F(AudioManagerTest, WakesWithTheCatalogsOwnListAndTheGeneratedClips) {
    AudioManager& m = Manager();
    // Compares addresses: the manager points at the catalogue's own list and holds no copy.
    EXPECT_EQ(m.songInfos, &SongData::Instance().songInfos);
    ASSERT_EQ(m.soundEffects.size(), 4u);
    ASSERT_EQ(m.gunSound.size(), 3u);
    ASSERT_EQ(m.gunDrawSound.size(), 3u);
    for (const auto& c : m.soundEffects) EXPECT_TRUE(c->IsValid()) << c->name();
    EXPECT_EQ(m.soundEffects[3]->name(), "sfx/coin");
    EXPECT_EQ(m.gunDrawSound[2]->name(), "sfx/gun2_draw");
    ASSERT_TRUE(m.song && m.sound);
    EXPECT_EQ(&m.song->outputAudioMixerGroup()->audioMixer(), &Engine::AudioMixer::Music());
    EXPECT_EQ(&m.sound->outputAudioMixerGroup()->audioMixer(), &Engine::AudioMixer::Sound());
    EXPECT_TRUE(m.isVbration);
    EXPECT_TRUE(Engine::Vibration::IsInitialized());
}

TEST_F(AudioManagerTest, EffectListsComeFromTheSoundAssetWhenThereIsOne) {
    Write("sfx/alt_coin", Constant(0.3, 0.4f));
    // The third list is a plain string instead of an array, so it alone falls back to the usual
    // names while the other two are taken from here.
    CatalogFixture::WriteText(folder / "SoundData.json", R"({
        "soundEffects": ["sfx/click", "sfx/win", "sfx/lose", "sfx/alt_coin"],
        "gunSound": ["sfx/gun2_shot"],
        "gunDrawSound": "sfx/gun0_draw"
    })");
    Engine::LogCapture log;
    AudioManager& m = Manager();
    EXPECT_EQ(m.soundEffects[3]->name(), "sfx/alt_coin");
    ASSERT_EQ(m.gunSound.size(), 1u);
    EXPECT_EQ(m.gunSound[0]->name(), "sfx/gun2_shot");
    // Not a list of names: the usual names, with a line saying so.
    EXPECT_TRUE(log.Contains("SoundData has no list of clip names \"gunDrawSound\""));
    ASSERT_EQ(m.gunDrawSound.size(), 3u);
    EXPECT_EQ(m.gunDrawSound[1]->name(), "sfx/gun1_draw");
    const double t = SecondsMixed();
    // The coin event plays entry 3 of soundEffects, so a level of 0.4 instead of 0.14 proves that
    // the replaced clip is the one used.
    Post(EventID::OnPlayerHitCoin, true);
    RunFor(0.4);
    EXPECT_NEAR(Peak(Heard(), t, t + 0.4), 0.4f, 1e-4f);
}

TEST_F(AudioManagerTest, PlayFadesInOverThreeSecondsFromTheGivenTime) {
    AudioManager& m = Manager();
    const double t0 = SecondsMixed();
    m.Play(0, 0.f);
    EXPECT_EQ(m.curSong, &SongData::Instance().songInfos[0]);
    RunFor(4.0);
    const auto heard = Heard();
    EXPECT_LT(Peak(heard, t0, t0 + 0.05), 0.05f);
    // Halfway through the fade a straight line would give 0.25; the wide bounds accept other fade
    // curves but not silence or full level.
    const float middle = Peak(heard, t0 + 1.45, t0 + 1.55);
    EXPECT_GT(middle, 0.15f);
    EXPECT_LT(middle, 0.45f);
    EXPECT_LT(Peak(heard, t0 + 2.5, t0 + 2.6), 0.495f) << "full level before 3 s";
    EXPECT_NEAR(Peak(heard, t0 + 3.05, t0 + 4.0), kSine, 0.003f);

    // From a later place: song 1 starts 5 s in.
    const double t1 = SecondsMixed();
    m.Play(1, 5.f);
    RunFor(3.5);
    // 3.2 s after the start the fade is over, so the level gives the place directly: 5 + 3.2 = 8.2
    // s, heard as 0.9 * 8.2 / 30 = 0.246.
    EXPECT_NEAR(PlaceInRamp(At(Heard(), t1 + 3.2)), 8.2, 0.05);
}

TEST_F(AudioManagerTest, PlayLeavesThePitchToTheRound) {
    AudioManager& m = Manager();
    Music(m).SetPitch(1.5f);
    m.Play(0, 0.f);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(Music(m).pitch(), 1.5f);
    // Half a second at pitch 1.5 moves 0.75 s through the song, which shows that Play did not
    // reset the pitch.
    EXPECT_NEAR(Music(m).time(), 0.75, 0.03);
}

TEST_F(AudioManagerTest, PlayOfASongOutsideTheListDoesNothing) {
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    m.Play(12, 0.f);
    m.PlayDemo(-1);  // stops the music first, then finds no song
    // Neither bad index replaced the current song, although PlayDemo had already stopped the music
    // by then.
    EXPECT_EQ(m.curSong, &SongData::Instance().songInfos[0]);
    EXPECT_FALSE(Music(m).isPlaying());
}

TEST_F(AudioManagerTest, PreviewLoopsTheFirstEighteenSeconds) {
    AudioManager& m = Manager();
    const double t0 = SecondsMixed();
    m.PlayDemo(1);
    RunFor(22.0);
    const auto heard = Heard();
    EXPECT_LT(Peak(heard, t0, t0 + 0.05), 0.01f);
    EXPECT_NEAR(PlaceInRamp(At(heard, t0 + 10.0)), 10.0, 0.05) << "full volume, from the start";
    EXPECT_NEAR(PlaceInRamp(At(heard, t0 + 14.9)), 14.9, 0.05) << "the fade-out began before 15 s";
    // Fading out between 15 and 18 s: the level falls well below the ramp's own.
    const double ramp165 = 0.9 * 16.5 / kSongSeconds;
    // The ramp's own level at 16.5 s is 0.495, so halfway through the fade-out the output must lie
    // between about 0.05 and 0.3.
    EXPECT_LT(At(heard, t0 + 16.5), 0.6 * ramp165);
    EXPECT_GT(At(heard, t0 + 16.5), 0.1 * ramp165);
    EXPECT_LT(Peak(heard, t0 + 17.95, t0 + 18.0), 0.02f);
    // Then again from 0 s, fading in.
    EXPECT_LT(Peak(heard, t0 + 18.0, t0 + 18.3), 0.01f);
    // 21.5 s is 3.5 s into the second pass, after its fade-in, so the level can be read as a place
    // again.
    EXPECT_NEAR(PlaceInRamp(At(heard, t0 + 21.5)), 3.5, 0.05);
    EXPECT_TRUE(m.demo.IsRunning());
}

TEST_F(AudioManagerTest, PlayDemoWhileAPreviewRunsLeavesExactlyOneLoop) {
    AudioManager& m = Manager();
    m.PlayDemo(1);
    // A copy of the handle, so the first loop can still be asked about after PlayDemo has put a
    // new one in m.demo.
    const auto first = m.demo;
    RunFor(5.0);
    const double t1 = SecondsMixed();
    m.PlayDemo(0);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(m.demo.IsRunning());
    EXPECT_NE(m.demo, first);
    RunFor(19.0);
    const auto heard = Heard();
    // The old loop would have faded out from 10 s and restarted at 13 s of the new preview.
    EXPECT_NEAR(Peak(heard, t1 + 9.0, t1 + 14.5), kSine, 0.003f);
    EXPECT_LT(Peak(heard, t1 + 17.9, t1 + 18.0), 0.03f);
    // One second into the second pass the fade-in is still under way, so anything from 0.15 to
    // 0.45 is accepted.
    EXPECT_NEAR(Peak(heard, t1 + 18.9, t1 + 19.0), kSine * 0.6f, 0.15f);
}

TEST_F(AudioManagerTest, PauseZeroIsSilentAtOnceAndPausedOnTheNextFrame) {
    AudioManager& m = Manager();
    m.Play(1, 0.f);
    RunFor(4.0);
    const double tp = SecondsMixed();
    m.Pause(0.f);
    // Pause mutes first and halts the source a frame later, so the source still counts as playing
    // here.
    EXPECT_TRUE(Music(m).isPlaying());
    Frames(1);
    EXPECT_FALSE(Music(m).isPlaying());
    const float place = Music(m).time();
    RunFor(1.0);
    EXPECT_FLOAT_EQ(Music(m).time(), place);
    // The first buffer is left out because the drop to zero is spread over it; after that the
    // output must be exactly zero.
    EXPECT_EQ(Peak(Heard(), tp + kBuffer, tp + 1.0), 0.f);
    // Guards against a test that passes on silence: song 1 is at about 4 s here, a level of 0.12.
    EXPECT_GT(Peak(Heard(), tp - 0.05, tp), 0.1f);
}

TEST_F(AudioManagerTest, ResumeFadesInOverTwoRealSeconds) {
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    RunFor(4.0);
    m.Pause(0.f);
    RunFor(1.0);
    const float place = Music(m).time();
    Engine::Time::SetTimeScale(0.f);  // the game's time stands; the fade runs on real time
    const double tr = SecondsMixed();
    m.Resume();
    EXPECT_TRUE(Music(m).isPlaying());
    RunFor(2.5);
    const auto heard = Heard();
    EXPECT_LT(Peak(heard, tr, tr + 0.02), 0.05f);
    const float middle = Peak(heard, tr + 0.95, tr + 1.05);
    EXPECT_GT(middle, 0.15f);
    EXPECT_LT(middle, 0.49f);
    EXPECT_NEAR(Peak(heard, tr + 2.05, tr + 2.5), kSine, 0.003f);
    // The song moves on at full speed during the fade, so all 2.5 s count towards its place.
    EXPECT_NEAR(Music(m).time(), place + 2.5, 0.03);
}

TEST_F(AudioManagerTest, ResumeRightAfterPauseIsNotCaughtByThePendingPause) {
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    RunFor(1.0);
    m.Pause(0.f);
    m.Resume();  // before the pause took effect
    // Longer than the two-second fade, so the last half second must be at full level if the
    // pending pause was dropped.
    RunFor(3.0);
    EXPECT_TRUE(Music(m).isPlaying());
    EXPECT_NEAR(Peak(Heard(), SecondsMixed() - 0.5, SecondsMixed()), kSine, 0.003f);
}

TEST_F(AudioManagerTest, ResumeWithNothingPausedRisesFromTheCurrentVolume) {
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    RunFor(3.5);
    // A volume between the ends tells a rise from the current level apart from a restart at zero,
    // which would break the check that the volume never falls.
    Music(m).SetVolume(0.5f);
    m.Resume();
    float last = Music(m).volume();
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        EXPECT_GE(Music(m).volume(), last);
        last = Music(m).volume();
        if (i == 59) {
            EXPECT_GT(last, 0.5f);
            EXPECT_LT(last, 1.f);
        }
    }
    EXPECT_FLOAT_EQ(last, 1.f);
}

TEST_F(AudioManagerTest, StopSetsThePitchBackToOneAndIsHarmlessAfterAPreview) {
    AudioManager& m = Manager();
    Music(m).SetPitch(1.5f);
    m.Play(0, 0.f);
    RunFor(1.0);
    const double ts = SecondsMixed();
    m.Stop();
    EXPECT_FLOAT_EQ(Music(m).pitch(), 1.f);
    EXPECT_FALSE(Music(m).isPlaying());
    RunFor(0.5);
    EXPECT_EQ(Peak(Heard(), ts + kBuffer, ts + 0.5), 0.f);

    m.PlayDemo(1);
    const auto preview = m.demo;
    m.Stop();
    m.Stop();
    EXPECT_FALSE(preview.IsRunning());
    // Stop ends the loop but does not clear the handle, so the second Stop above met a handle that
    // had already ended.
    EXPECT_EQ(m.demo, preview);  // kept after it is stopped
    RunFor(16.0);                // a stopped loop must not come back on its next step
    EXPECT_FALSE(Music(m).isPlaying());
}

// Pairs a stored setting with the pulses expected from one gun shot or one coin. The value 1
// switches vibration on; 0 and 2 both leave it off.
struct PulseCase {
    int vibrationSetting;
    int pulsesPerShotOrCoin;
};
class AudioManagerPulses : public AudioManagerTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(AudioManagerPulses, GunAndCoinSoundsWithTheirPulses) {
    // Replaces the 1 from SetUp, and must come before Manager so that the manager starts with this
    // setting.
    Engine::Prefs::SetInt("Vibration", GetParam().vibrationSetting);
    AudioManager& m = Manager();
    const int n = GetParam().pulsesPerShotOrCoin;
    const auto pulses = Engine::Vibration::PulseCount();
    // Returns the peak heard in the 0.4 s after an action. The clips last 0.3 s, so each has ended
    // before the next action and cannot add to its peak.
    const auto heardAfter = [&](auto&& action) {
        const double t = SecondsMixed();
        action();
        RunFor(0.4);
        return Peak(Heard(), t, t + 0.4);
    };
    EXPECT_NEAR(heardAfter([&] { m.PlayGunSound(1); }), kShot[1], 1e-4f);
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses + n);
    // A coin that passed outside the range still sounds and vibrates.
    EXPECT_NEAR(heardAfter([&] { Post(EventID::OnPlayerHitCoin, false); }), kCoin, 1e-4f);
    // The count is compared with the one taken at the start, so it grows by n per pulsing sound: n
    // after the shot, then 2n and 3n after the coins.
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses + 2 * n);
    EXPECT_NEAR(heardAfter([&] { Post(EventID::OnPlayerHitCoin, true); }), kCoin, 1e-4f);
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses + 3 * n);
    // No pulse for the rest.
    EXPECT_NEAR(heardAfter([&] { m.PlayGunDrawSound(2); }), kDraw[2], 1e-4f);
    EXPECT_NEAR(heardAfter([&] { m.SoundPlayOneShot(AudioManager::kClick); }), kClick, 1e-4f);
    EXPECT_NEAR(heardAfter([&] { m.SoundPlayOneShot(AudioManager::kWin); }), kWin, 1e-4f);
    EXPECT_NEAR(heardAfter([&] { m.SoundPlayOneShot(AudioManager::kLose); }), kLose, 1e-4f);
    // An index past the end is ignored: nothing sounds, and the count below shows that no pulse
    // was given either.
    EXPECT_EQ(heardAfter([&] { m.PlayGunSound(3); }), 0.f);  // no such gun
    EXPECT_EQ(heardAfter([&] { m.SoundPlayOneShot(4); }), 0.f);
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses + 3 * n);
    // Effects overlap on the effects source.
    EXPECT_NEAR(heardAfter([&] {
                    // Both clips start together and their levels add up: 0.21 + 0.14 = 0.35. A
                    // source that cut off the first would give 0.14.
                    m.PlayGunSound(0);
                    m.SoundPlayOneShot(AudioManager::kCoin);
                }),
                kShot[0] + kCoin, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Vibration, AudioManagerPulses,
                         ::testing::Values(PulseCase{1, 1}, PulseCase{0, 0}, PulseCase{2, 0}));

TEST_F(AudioManagerTest, VibrationSwitchTakesEffectAtOnce) {
    AudioManager& m = Manager();
    const auto pulses = Engine::Vibration::PulseCount();
    // The field is read at every shot, so changing it works without storing the setting or making
    // a new manager.
    m.isVbration = false;
    m.PlayGunSound(0);
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses);
    m.isVbration = true;
    m.PlayGunSound(0);
    EXPECT_EQ(Engine::Vibration::PulseCount(), pulses + 1);
}

TEST_F(AudioManagerTest, RoundEventsDriveTheMusic) {
    struct Case {
        EventID event;
        bool paused;  // else stopped
    };
    const std::vector<Case> cases = {{EventID::OnPlayerPause, true},   {EventID::OnPlayerNearDeath, true},
                                     {EventID::OnPlayerLose, false},   {EventID::OnPlayerWin, false},
                                     {EventID::OnPlayerTakeCoin, false}};
    AudioManager& m = Manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        // Set again for each event, because the events that stop the music put the pitch back to
        // 1.
        Music(m).SetPitch(1.5f);
        m.Play(1, 0.f);
        RunFor(3.5);
        // About 5.25 s, since 3.5 s have run at pitch 1.5.
        const float place = Music(m).time();
        const double t = SecondsMixed();
        Post(c.event);
        Frames(1);
        EXPECT_FALSE(Music(m).isPlaying());
        RunFor(0.5);
        EXPECT_EQ(Peak(Heard(), t + kBuffer, t + 0.5), 0.f);
        if (c.paused) {
            EXPECT_NEAR(Music(m).time(), place, 0.02);
            EXPECT_FLOAT_EQ(Music(m).pitch(), 1.5f);
            Post(EventID::OnPlayerResume);
            EXPECT_TRUE(Music(m).isPlaying());
            // Outlasts the two-second fade, so the level tells the place again. The sample 0.05 s
            // before the end lies 2.15 s after the resume: 5.25 + 1.5 * 2.15 is about 8.48 s.
            RunFor(2.2);
            // On from where it paused, still at the round's pitch.
            EXPECT_NEAR(PlaceInRamp(At(Heard(), SecondsMixed() - 0.05)), place + 1.5 * 2.15, 0.05);
        } else {
            EXPECT_FLOAT_EQ(Music(m).pitch(), 1.f);
        }
    }
}

TEST_F(AudioManagerTest, ListenersAreGoneAfterASceneChangeUntilRegisterRuns) {
    Engine::SceneManager::Register(1, {"Menu", [] {}, {}});
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    RunFor(1.0);
    Engine::SceneManager::LoadScene(1);
    // The manager outlives the scene change, so m stays valid; its event listeners do not, and the
    // pause event that follows has no effect until Register adds them again.
    ASSERT_EQ(AudioManager::Instance(), &m);
    Post(EventID::OnPlayerPause);
    Frames(1);
    EXPECT_TRUE(Music(m).isPlaying());
    m.Register();
    Post(EventID::OnPlayerPause);
    Frames(1);
    EXPECT_FALSE(Music(m).isPlaying());
}

TEST_F(AudioManagerTest, PlayTestSoundsOverTheMusicWithoutReplacingItsClip) {
    AudioManager& m = Manager();
    m.Play(0, 0.f);
    RunFor(3.5);
    const auto songClip = Music(m).clip();
    const auto beat = Engine::AudioClip::Create("beat", Constant(0.2, 0.2f), 1, kRate);
    const double t = SecondsMixed();
    m.PlayTest(beat);
    RunFor(0.5);
    EXPECT_EQ(Music(m).clip(), songClip);
    EXPECT_TRUE(Music(m).isPlaying());
    // The beat plays on top of the song, so the constant 0.2 lifts the sine's peak from 0.5 to
    // 0.7. It lasts 0.2 s, and from 0.25 s the song is alone again.
    EXPECT_NEAR(Peak(Heard(), t, t + 0.2), kSine + 0.2f, 0.01f);
    EXPECT_NEAR(Peak(Heard(), t + 0.25, t + 0.5), kSine, 0.003f);
}

TEST_F(AudioManagerTest, MissingSongFilePlaysAsSilence) {
    AudioManager& m = Manager();
    Engine::LogCapture log;
    // The catalogue keeps its entry while the file is gone, so the song is still chosen as
    // curSong. remove just returns false if there was no such file.
    std::filesystem::remove(folder / "songs" / "song7.wav");
    m.Play(7, 0.f);
    RunFor(0.5);
    EXPECT_EQ(m.curSong, &SongData::Instance().songInfos[7]);
    EXPECT_TRUE(log.Contains("no audio clip \"songs/song7\""));
    EXPECT_EQ(Peak(Heard(), SecondsMixed() - 0.4, SecondsMixed()), 0.f);
}

}  // namespace
