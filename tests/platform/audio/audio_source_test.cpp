/*
 * Plays generated clips through audio sources on the headless device and judges them by the sound
 * that comes out. A test writes a signal to disk, loads it as a clip, gives it to a source,
 * advances the world with RunFor or Frames and then measures the captured left channel. Ramp clips
 * show which part of a clip is heard, constant ones show gains and sums, and sines show frequency
 * and jumps. Times passed to Peak count from the start of the capture, so a test that calls
 * ClearCapture starts again at zero. Tests that depend on how a clip is stored run once in memory
 * and once streamed.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_tweens.h"
#include "platform/audio/audio_test_support.h"
#include "platform/tween/tween.h"
#include "platform/core/time.h"

namespace Engine {
namespace {

using namespace Testing;

class AudioSourceTest : public AudioTest {
protected:
    // A mono clip written to disk and loaded back, as the game loads its clips.
    std::shared_ptr<AudioClip> Clip(const std::string& name, const std::vector<float>& mono, int rate = kRate,
                                    AudioClipLoadType type = AudioClipLoadType::Auto) {
        // The name becomes the file name in the test's own folder, so clips used side by side in
        // one test need different names.
        const auto file = dir / (name + ".wav");
        EXPECT_TRUE(WriteSound(file, mono, 1, rate));
        auto clip = AudioClip::LoadFile(file, type);
        EXPECT_TRUE(clip->IsValid());
        return clip;
    }
    AudioSource& Source(const std::shared_ptr<AudioClip>& clip = nullptr) {
        auto& s = SceneObject::Create("Speaker").AddComponent<AudioSource>();
        if (clip) s.SetClip(clip);
        return s;
    }
    // Where in a Ramp clip of the given length a heard sample comes from.
    static double RampPlace(float value, double length) { return value / 0.9 * length; }
};

TEST_F(AudioSourceTest, VolumeAnimationFromSilenceReachesFullLevelAtItsEnd) {
    auto& s = Source(Clip("tone", Sine(1.0, 1000)));
    s.SetLoop(true);
    s.SetVolume(0.f);
    s.Play();
    AudioTweens::Volume(s, 1.f, 3.f);
    RunFor(3.5);
    const auto heard = Heard();
    EXPECT_LT(Peak(heard, 0.0, 0.02), 0.01f);
    // Halfway through, a straight-line fade would give 0.5 * 0.5 = 0.25. The wide bounds leave
    // room for an easing curve while still ruling out a jump to either end.
    const float middle = Peak(heard, 1.45, 1.55);
    EXPECT_GT(middle, 0.2f);
    EXPECT_LT(middle, 0.45f);
    EXPECT_LT(Peak(heard, 2.5, 2.6), 0.495f) << "full level before the animation's end";
    EXPECT_NEAR(Peak(heard, 3.0, 3.5), 0.5f, 0.002f);
    EXPECT_FLOAT_EQ(s.volume(), 1.f);
}

struct TimeScaleCase {
    bool realTime;
    float expectedPeak;
};
class VolumeUnderStoppedTime : public AudioSourceTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(VolumeUnderStoppedTime, OnlyARealTimeAnimationMovesWhileGameTimeStands) {
    // Set before the animation is created, so no game time passes during the whole test.
    Time::SetTimeScale(0.f);
    auto& s = Source(Clip("tone", Sine(1.0, 1000)));
    s.SetLoop(true);
    s.SetVolume(0.f);
    s.Play();
    AudioTweens::Volume(s, 1.f, 1.f).SetUpdate(GetParam().realTime);
    // 1.25 s goes past the 1 s animation and also wraps the looped 1 s clip once, which leaves the
    // play position at 0.25.
    RunFor(1.25);
    // The window opens after the animation's end: on real time the volume has reached 1 and the
    // sine peaks at 0.5, on game time it is still 0.
    EXPECT_NEAR(Peak(Heard(), 1.05, 1.25), GetParam().expectedPeak, 0.002f);
    // The source itself plays on real time either way.
    EXPECT_NEAR(s.time(), 0.25, 0.02);
}
INSTANTIATE_TEST_SUITE_P(Audio, VolumeUnderStoppedTime, ::testing::Values(TimeScaleCase{true, 0.5f}, TimeScaleCase{false, 0.f}));

// The same behaviour for a clip in memory and for a streamed one.
class AudioPlacement : public AudioSourceTest, public ::testing::WithParamInterface<double> {
protected:
    double Length() const { return GetParam(); }
    std::shared_ptr<AudioClip> RampClip() {
        auto clip = Clip("ramp", Ramp(Length()));
        // Confirms that the loader picked the storage this parameter is meant to exercise.
        EXPECT_EQ(clip->IsStreaming(), Length() > AudioClip::kStreamAbove);
        return clip;
    }
};

TEST_P(AudioPlacement, PauseAndUnPauseKeepThePlace) {
    auto& s = Source(RampClip());
    s.Play();
    RunFor(2.0);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NEAR(s.time(), 2.0, 0.002);
    RunFor(1.0);
    EXPECT_NEAR(s.time(), 2.0, 0.002);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    RunFor(1.0);
    EXPECT_NEAR(s.time(), 3.0, 0.002);

    const auto heard = Heard();
    EXPECT_EQ(Peak(heard, 2.0, 3.0), 0.f) << "paused, yet something played";
    // The last frame before the pause and the first one after it: 95999 and 144000.
    const size_t before = 2 * kRate - 1, after = 3 * kRate;
    // RampPlace inverts the ramp. In the 8 s clip the value at 2 s is 0.9 * 2 / 8 = 0.225, and
    // 0.225 / 0.9 * 8 gives 2 again.
    EXPECT_NEAR(RampPlace(heard[before], Length()), 2.0, 0.001);
    EXPECT_NEAR(RampPlace(heard[after], Length()), 2.0, 0.001) << "un-paused somewhere else";
    // The ramp climbs 0.9 / (length * kRate) per frame, so neighbouring clip frames differ by one
    // such step. Staying under two steps shows that no frame was skipped across the pause.
    EXPECT_LT(heard[after] - heard[before], 2 * 0.9 / (Length() * kRate));
}

TEST_P(AudioPlacement, MutedSourceIsSilentButKeepsItsPlace) {
    auto& s = Source(RampClip());
    s.Play();
    RunFor(1.0);
    s.SetMute(true);
    RunFor(1.0);
    EXPECT_TRUE(s.isPlaying());
    // The muted second still counts: one second heard plus one second silent puts the clip at 2.
    EXPECT_NEAR(s.time(), 2.0, 0.002);
    s.SetMute(false);
    RunFor(0.5);
    const auto heard = Heard();
    // One buffer of ramp down, then silence.
    EXPECT_EQ(Peak(heard, 1.0 + 512.0 / kRate, 2.0), 0.f);
    EXPECT_NEAR(RampPlace(heard[static_cast<size_t>(2.1 * kRate)], Length()), 2.1, 0.001);
}

TEST_P(AudioPlacement, SettingTheTimeSeeks) {
    auto& s = Source(RampClip());
    s.Play();
    RunFor(0.5);
    s.SetTime(5.f);
    EXPECT_FLOAT_EQ(s.time(), 5.f) << "the new place reads back before the mixer has taken it";
    RunFor(0.5);
    EXPECT_NEAR(s.time(), 5.5, 0.002);
    auto heard = Heard();
    // This is one frame past the seek, so the exact place is 5 s plus 1/48000 s, well inside the
    // tolerance.
    EXPECT_NEAR(RampPlace(heard[static_cast<size_t>(0.5 * kRate) + 1], Length()), 5.0, 0.001);

    // Set while stopped: the next Play starts there.
    s.Stop();
    // Stop rewinds, so the place set next cannot be a leftover of the earlier seek.
    EXPECT_FLOAT_EQ(s.time(), 0.f);
    s.SetTime(3.f);
    EXPECT_FLOAT_EQ(s.time(), 3.f);
    // Clearing the capture makes index 1 below the second frame after the new Play.
    Device().ClearCapture();
    s.Play();
    RunFor(0.25);
    heard = Heard();
    EXPECT_NEAR(RampPlace(heard[1], Length()), 3.0, 0.001);
    EXPECT_NEAR(s.time(), 3.25, 0.002);
}

TEST_P(AudioPlacement, EndsAtTheClipsEndOrLoopsAround) {
    auto& s = Source(RampClip());
    // Starting one second before the end keeps the run short for both lengths; the 20 s clip
    // starts at 19 s.
    s.SetTime(static_cast<float>(Length()) - 1.f);
    s.Play();
    RunFor(0.5);
    EXPECT_TRUE(s.isPlaying());
    // 0.5 + 0.6 s is 0.1 s more than the clip has left, so the source must have stopped by itself
    // and gone back to 0.
    RunFor(0.6);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.f);
    EXPECT_EQ(Peak(Heard(), 1.01, 1.1), 0.f);

    // The same start with looping on: 1.5 s of play crosses the end after 1 s and arrives at 0.5
    // s.
    s.SetLoop(true);
    s.SetTime(static_cast<float>(Length()) - 1.f);
    s.Play();
    Device().ClearCapture();
    RunFor(1.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 0.002);
    // 1.25 s into the new capture is 0.25 s after the wrap, so the ramp has to be near its
    // beginning again.
    EXPECT_NEAR(RampPlace(Heard()[static_cast<size_t>(1.25 * kRate)], Length()), 0.25, 0.001);
}
// The test names come from the same threshold, and gtest rejects duplicate names in a suite, so
// the two lengths must lie on either side of kStreamAbove.
INSTANTIATE_TEST_SUITE_P(Audio, AudioPlacement, ::testing::Values(8.0, 20.0),
                         [](const auto& info) { return info.param > AudioClip::kStreamAbove ? "Streamed" : "InMemory"; });

class AudioPitch : public AudioSourceTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioPitch, SixtySecondClipAtPitchOneAndAHalfEndsAfterFortySeconds) {
    auto& s = Source(Clip("song", Sine(60.0, 220, 0.5f, GetParam()), GetParam()));
    ASSERT_TRUE(s.clip()->IsStreaming());
    s.SetPitch(1.5f);
    s.Play();
    int frames = 0;
    // The limit of 45 s worth of frames makes a source that never ends fail the checks below
    // instead of hanging the test.
    while (s.isPlaying() && frames < 45 * 60) {
        Frames(1);
        ++frames;
        // After 1200 frames of 1/60 s, 20 s have passed, and at pitch 1.5 the clip stands at 30 s.
        if (frames == 20 * 60) {
            EXPECT_NEAR(s.time(), 30.0, 0.01);
        }
    }
    // 60 s / 1.5 = 40 s. The loop notices the end only on whole frames, hence a tolerance of one
    // and a half frames.
    EXPECT_NEAR(Time::time(), 40.0, 1.5 / 60);
    const auto heard = Heard();
    EXPECT_GT(Peak(heard, 39.9, 39.98), 0.45f);
    EXPECT_LT(Peak(heard, 40.01, 41), 0.01f);
    EXPECT_EQ(AudioEngine::UnderrunCount(), 0);
}
// The 44100 Hz clip needs rate conversion on top of the pitch, yet must end at the same moment as
// the 48000 Hz one.
INSTANTIATE_TEST_SUITE_P(Audio, AudioPitch, ::testing::Values(48000, 44100));


struct PitchSwitchCase {
    const char* name;
    int rate;
    double seconds;  // 1 s loops in memory; 20 s is streamed
};
class PitchChange : public AudioSourceTest, public ::testing::WithParamInterface<PitchSwitchCase> {};

TEST_P(PitchChange, ChangesWhilePlayingWithoutAClick) {
    const auto& p = GetParam();
    constexpr double kHz = 440;
    constexpr float kAmp = 0.5f;
    auto& s = Source(Clip("tone", Sine(p.seconds, kHz, kAmp, p.rate), p.rate));
    s.SetLoop(true);
    s.Play();
    // The steps go both up and down, and the pitch of 1 at the start and again later covers
    // entering and leaving unchanged speed.
    const float pitches[] = {1.f, 1.5f, 0.75f, 3.f, 1.f, 0.5f};
    // Segments that end mid-cycle, so a change that loses the waveform's place would show.
    constexpr double kSegment = 0.41;
    for (float pitch : pitches) {
        s.SetPitch(pitch);
        RunFor(kSegment);
    }
    const auto heard = Heard();
    float previous = 1.f;
    for (size_t i = 0; i < std::size(pitches); ++i) {
        const double from = i == 0 ? 0.01 : kSegment * i, to = kSegment * (i + 1);  // past the clip's own onset
        // Each sample moves no more than the sine itself can at the faster of the two rates.
        const double ownStep = kTwoPi * kHz * std::max(previous, pitches[i]) / kRate * kAmp;
        // At pitch 1 the steepest step is 2 pi * 440 / 48000 * 0.5, about 0.029, and at pitch 3
        // about 0.086. The faster pitch of the pair sets the limit because the window may still
        // hold the tail of the previous one.
        EXPECT_LT(MaxStep(heard, static_cast<size_t>(from * kRate), static_cast<size_t>(to * kRate)), ownStep * 1.05 + 1e-4)
            << "a jump around the change to pitch " << pitches[i];
        // The 0.05 s margin is needed because each RunFor lasts 25 whole frames, about 0.4167 s,
        // and not 0.41. By the sixth segment the real change comes some 0.033 s after the computed
        // start.
        EXPECT_NEAR(Frequency(heard, from + 0.05, to), kHz * pitches[i], kHz * pitches[i] * 0.01) << "pitch " << pitches[i];
        previous = pitches[i];
    }
    // 0.41 s * 60 is 24.6, which rounds up to 25 frames. The 1e-9 keeps a product that is whole
    // but for rounding error from gaining an extra frame.
    const double frames = static_cast<double>(static_cast<int>(std::ceil(kSegment * 60 - 1e-9))) / 60;
    // The pitches add up to 7.75, so the clip has advanced 25 / 60 * 7.75 = 3.229 s: 0.229 s into
    // the 1 s loop, or 3.229 s into the 20 s clip.
    EXPECT_NEAR(s.time(), std::fmod(frames * (1 + 1.5 + 0.75 + 3 + 1 + 0.5), p.seconds), 0.01);
}
INSTANTIATE_TEST_SUITE_P(Audio, PitchChange,
                         ::testing::Values(PitchSwitchCase{"InMemory", 48000, 1.0},
                                           PitchSwitchCase{"Streamed44k", 44100, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gain is 10^(dB / 20), so -10 dB gives 0.316 and 6 dB gives 1.995. At -80 dB the formula
// would leave 0.0001, but the test expects full silence there.
struct GroupCase {
    float decibels;
    float gain;
};
class SoundGroupVolume : public AudioSourceTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SoundGroupVolume, ScalesEffectSamples) {
    // At an amplitude of 0.4 even the 6 dB case peaks at about 0.8, so full scale is not reached.
    const auto samples = Sine(0.5, 500, 0.4f);
    auto effect = Clip("effect", samples);
    auto& s = Source();
    s.SetOutputAudioMixerGroup(&AudioMixer::Sound().group());
    ASSERT_TRUE(AudioMixer::Sound().SetFloat("volume", GetParam().decibels));
    s.PlayOneShot(effect);
    RunFor(0.5);
    const auto heard = Heard();
    // The first buffer ramps to the new group volume.
    for (size_t i = 512; i < samples.size(); i += 7) ASSERT_NEAR(heard[i], samples[i] * GetParam().gain, 2e-6) << i;
    // The value starts at 1, which no case expects, so a GetFloat that left it untouched would be
    // caught.
    float db = 1;
    EXPECT_TRUE(AudioMixer::Sound().GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, std::max(GetParam().decibels, AudioMixer::kMinDecibels));
    // Changing the sound group must leave the music group at 0 dB.
    float musicDb = 1;
    EXPECT_TRUE(AudioMixer::Music().GetFloat("volume", musicDb));
    EXPECT_FLOAT_EQ(musicDb, 0.f);
}
INSTANTIATE_TEST_SUITE_P(Audio, SoundGroupVolume,
                         ::testing::Values(GroupCase{-10.f, 0.316228f}, GroupCase{0.f, 1.f}, GroupCase{6.f, 1.995262f},
                                           GroupCase{-80.f, 0.f}, GroupCase{-200.f, 0.f}));

TEST_F(AudioSourceTest, MixerNamesAndParameters) {
    EXPECT_EQ(AudioMixer::Find("Music"), &AudioMixer::Music());
    EXPECT_EQ(AudioMixer::Find("Sound"), &AudioMixer::Sound());
    EXPECT_EQ(AudioMixer::Find("Voice"), nullptr);
    // An unknown parameter has to leave the caller's value as it was, so v must still be 3
    // afterwards.
    float v = 3;
    EXPECT_FALSE(AudioMixer::Music().SetFloat("pitch", 1.f));
    EXPECT_FALSE(AudioMixer::Music().GetFloat("pitch", v));
    EXPECT_EQ(v, 3);
}

TEST_F(AudioSourceTest, GroupChangeReachesMusicAlreadyPlaying) {
    auto& s = Source(Clip("tone", Constant(1.0, 0.5f)));
    s.SetOutputAudioMixerGroup(&AudioMixer::Music().group());
    s.Play();
    RunFor(0.25);
    AudioMixer::Music().SetFloat("volume", -20.f);
    RunFor(0.25);
    // The level falls from 0.5 to 0.05. Spread over a 512 frame buffer that is about 0.00088 per
    // frame, just below the 0.0009 allowed at the end.
    const auto heard = Heard();
    EXPECT_FLOAT_EQ(heard[static_cast<size_t>(0.2 * kRate)], 0.5f);
    EXPECT_NEAR(heard[static_cast<size_t>(0.45 * kRate)], 0.05f, 1e-6);
    // The change is a ramp, not a step.
    EXPECT_LT(MaxStep(heard, 0, heard.size()), 0.45f / 500);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopWithTheSource) {
    auto effect = Clip("blip", Constant(0.5, 0.25f));
    auto& s = Source();
    s.PlayOneShot(effect);
    RunFor(0.1);
    s.PlayOneShot(effect, 0.5f);
    RunFor(0.7);
    auto heard = Heard();
    // The lambda holds heard by reference, so after the reassignment further down it reads the
    // second capture.
    const auto at = [&](double t) { return heard[static_cast<size_t>(t * kRate)]; };
    EXPECT_FLOAT_EQ(at(0.05), 0.25f);
    // At 0.3 s both shots sound: 0.25 + 0.5 * 0.25 = 0.375. The first ends at 0.5 s and the
    // second, begun at 0.1 s, at 0.6 s, so 0.55 s has only the 0.125.
    EXPECT_FLOAT_EQ(at(0.3), 0.375f);
    EXPECT_FLOAT_EQ(at(0.55), 0.125f);
    EXPECT_EQ(Peak(heard, 0.6, 0.8), 0.f);
    EXPECT_FALSE(s.isPlaying()) << "one-shots are not the source's clip";

    // The source's volume scales its one-shots; Stop ends them.
    Device().ClearCapture();
    s.SetVolume(0.5f);
    s.PlayOneShot(effect);
    RunFor(0.1);
    s.Stop();
    RunFor(0.1);
    heard = Heard();
    EXPECT_FLOAT_EQ(at(0.05), 0.125f);
    EXPECT_EQ(Peak(heard, 0.1, 0.2), 0.f);
}

TEST_F(AudioSourceTest, OneShotOverTheSourcesOwnClipLeavesTheClipAlone) {
    auto music = Clip("music", Constant(2.0, 0.5f));
    auto beat = Clip("beat", Constant(0.2, 0.125f));
    auto& s = Source(music);
    s.Play();
    RunFor(0.1);
    s.PlayOneShot(beat);
    RunFor(0.5);
    const auto heard = Heard();
    // The beat sounds from 0.1 to 0.3 s and adds to the clip: 0.5 + 0.125 = 0.625. By 0.4 s the
    // clip is alone again.
    EXPECT_FLOAT_EQ(heard[static_cast<size_t>(0.2 * kRate)], 0.625f);
    EXPECT_FLOAT_EQ(heard[static_cast<size_t>(0.4 * kRate)], 0.5f);
    EXPECT_EQ(s.clip(), music);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilentAndItsTweenEndsQuietly) {
    auto& s = Source(Clip("tone", Sine(1.0, 1000)));
    s.SetLoop(true);
    s.Play();
    AudioTweens::Volume(s, 0.f, 2.f);
    RunFor(0.5);
    Destroy(s.gameObject());
    RunFor(0.5);
    EXPECT_EQ(Peak(Heard(), 0.52, 1.0), 0.f);
    // The tween had another second to run, so a count of zero means it ended with its target.
    EXPECT_EQ(TweenManager::Count(), 0);
}

TEST_F(AudioSourceTest, ManySourcesComeAndGoWithoutRunningOutOfSlots) {
    auto effect = Clip("blip", Constant(0.05, 0.01f));
    // Five rounds of 60 make 300 sources, so slots must come back between rounds for later sources
    // to play.
    for (int round = 0; round < 5; ++round) {
        std::vector<SceneObject*> objects;
        for (int i = 0; i < 60; ++i) {
            auto& o = SceneObject::Create("Speaker");
            auto& s = o.AddComponent<AudioSource>();
            s.SetClip(effect);
            s.Play();  // runs to its end: the slot has seen a finished clip
            s.PlayOneShot(effect);
            objects.push_back(&o);
        }
        // Six frames are 0.1 s, twice the 0.05 s effect, so both the clip and the one-shot have
        // ended before the objects are destroyed.
        Frames(6);
        for (auto* o : objects) {
            EXPECT_FALSE(o->GetComponent<AudioSource>()->isPlaying());
            Destroy(*o);
        }
        Frames(2);
    }
    // A new source on a slot that was used before starts clean.
    auto& last = Source(Clip("tone", Constant(1.0, 0.02f)));
    last.Play();
    last.PlayOneShot(effect);
    Device().ClearCapture();
    Frames(1);
    EXPECT_TRUE(last.isPlaying());
    // 0.02 from the clip and 0.01 from the one-shot make 0.03; a volume or pause left over on the
    // slot would change the sum.
    EXPECT_FLOAT_EQ(Heard()[10], 0.03f);
}

TEST_F(AudioSourceTest, ValuesAreKeptInRange) {
    auto& s = Source();
    s.SetVolume(2.f);
    EXPECT_EQ(s.volume(), 1.f);
    s.SetVolume(-1.f);
    EXPECT_EQ(s.volume(), 0.f);
    s.SetPitch(10.f);
    EXPECT_EQ(s.pitch(), AudioSource::kMaxPitch);
    s.SetPitch(0.f);
    EXPECT_EQ(s.pitch(), AudioSource::kMinPitch);
    // NaN compares false with both limits, so it has no place in the range; the expected result is
    // the normal pitch of 1.
    s.SetPitch(std::nanf(""));
    EXPECT_EQ(s.pitch(), 1.f);
    // Without a clip nothing plays and nothing breaks.
    s.Play();
    s.SetTime(4.f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
}

}  // namespace
}  // namespace Engine
