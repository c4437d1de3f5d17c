// The magnitude-only attack and beat detectors against aubio's own onset and tempo objects, hop
// by hop: the same attacks, times, detection values, beats and tempo, to the bit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/analysis/magnitude_detectors.h"
#include "platform/audio/sound_file.h"

namespace {

// The built-in songs' rate.
constexpr uint_t kSongRate = 48000;

// A mono mix of the first `seconds` of a built-in song: drums, bass, chords and a tune.
std::vector<float> MonoSongExcerpt(const std::string& name, double seconds) {
    Engine::SoundFile sound;
    std::string error;
    EXPECT_TRUE(sound.Open(std::string(TB_GENERATED_DIR) + "/songs/" + name + ".ogg", error)) << error;
    EXPECT_EQ(sound.rate(), static_cast<int>(kSongRate));
    std::vector<float> stereo(static_cast<size_t>(seconds * kSongRate) * 2);
    const int64_t got = sound.ReadStereo(stereo.data(), static_cast<int64_t>(stereo.size() / 2));
    std::vector<float> mono(static_cast<size_t>(std::max<int64_t>(got, 0)));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

// Decaying strikes every `gap` seconds over a quiet hum, starting with sound at the first sample
// or after `lead` seconds of silence: aubio places the first attack of a file by its own rule.
std::vector<float> DecayingStrikes(double seconds, double gap, double lead) {
    std::vector<float> s(static_cast<size_t>(seconds * kSongRate), 0.f);
    for (size_t i = static_cast<size_t>(lead * kSongRate); i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSongRate - lead;
        const double since = std::fmod(t, gap);
        s[i] = static_cast<float>(0.02 * std::sin(2 * M_PI * 110 * t) +
                                  0.6 * std::exp(-since * 40) * std::sin(2 * M_PI * (900 + 40 * std::floor(t / gap)) * t));
    }
    return s;
}

struct DetectorCase {
    const char* name;
    std::vector<float> mono;
    uint_t window, hop, rate;
};

void ExpectTheSameAsAubio(const DetectorCase& c) {
    SCOPED_TRACE(c.name);
    // The tempo runs at half the rate in the analysis: the same sizes over every second sample.
    std::vector<float> half(c.mono.size() / 2);
    for (size_t i = 0; i < half.size(); ++i) half[i] = 0.5f * (c.mono[2 * i] + c.mono[2 * i + 1]);

    AudioAnalysis::AttackDetector attacks(c.window, c.hop, c.rate);
    aubio_onset_t* theirs = new_aubio_onset("default", c.window, c.hop, c.rate);
    AudioAnalysis::BeatDetector beats(c.window, c.hop, c.rate / 2);
    aubio_tempo_t* tempo = new_aubio_tempo("default", c.window, c.hop, c.rate / 2);
    ASSERT_TRUE(attacks.Ready() && beats.Ready() && theirs && tempo);
    fvec_t* in = new_fvec(c.hop);
    fvec_t* out = new_fvec(2);
    int attacksFound = 0, beatsFound = 0;
    for (size_t at = 0; at + c.hop <= c.mono.size(); at += c.hop) {
        std::copy(c.mono.begin() + static_cast<std::ptrdiff_t>(at), c.mono.begin() + static_cast<std::ptrdiff_t>(at + c.hop), in->data);
        const bool ours = attacks.Push(in);
        aubio_onset_do(theirs, in, out);
        ASSERT_EQ(ours, out->data[0] != 0) << "hop at sample " << at;
        ASSERT_EQ(attacks.Descriptor(), aubio_onset_get_descriptor(theirs)) << "hop at sample " << at;
        if (ours) {
            ASSERT_EQ(attacks.LastSeconds(), aubio_onset_get_last_s(theirs));
            ++attacksFound;
        }
        const size_t h = at / 2;
        if (at % (2 * c.hop) != 0 || h + c.hop > half.size()) continue;
        std::copy(half.begin() + static_cast<std::ptrdiff_t>(h), half.begin() + static_cast<std::ptrdiff_t>(h + c.hop), in->data);
        const bool beat = beats.Push(in);
        aubio_tempo_do(tempo, in, out);
        ASSERT_EQ(beat, out->data[0] != 0) << "hop at half-rate sample " << h;
        if (beat) {
            ASSERT_EQ(beats.LastSeconds(), aubio_tempo_get_last_s(tempo));
            ++beatsFound;
        }
    }
    EXPECT_EQ(beats.Bpm(), aubio_tempo_get_bpm(tempo));
    // Enough of each to have compared something.
    EXPECT_GT(attacksFound, 10);
    EXPECT_GT(beatsFound, 4);
    del_fvec(in);
    del_fvec(out);
    del_aubio_onset(theirs);
    del_aubio_tempo(tempo);
}

TEST(MagnitudeDetectors, FindTheSameAttacksAndBeatsAsAubiosOwnObjects) {
    const DetectorCase cases[] = {
        {"a built-in song", MonoSongExcerpt("thunder_freeway", 20), 512, 256, kSongRate},
        {"sound from the first sample", DecayingStrikes(14, 0.5, 0), 512, 256, kSongRate},
        {"a second of silence first", DecayingStrikes(14, 0.375, 1), 1024, 512, kSongRate},
    };
    for (const DetectorCase& c : cases) ExpectTheSameAsAubio(c);
}

}  // namespace
