// The loudness and onset layer over libebur128 and aubio, on signals whose answers are known.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/analysis/loudness.h"
#include "platform/audio/analysis/onsets.h"

namespace {

constexpr int kRate = 48000;

std::vector<float> Sine(double seconds, double hz, double amplitude) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / kRate));
    return s;
}

TEST(Loudness, MeasuresASineAsTheStandardSays) {
    // A 997 Hz sine at full scale in one channel reads -3.01 LUFS, in both 0 LUFS; 20 dB lower
    // reads 20 dB lower.
    const std::vector<float> tone = Sine(5.0, 997.0, 0.1);
    const AudioAnalysis::Loudness m = AudioAnalysis::MeasureLoudness(tone.data(), tone.data(), tone.size(), kRate);
    ASSERT_TRUE(m.ok);
    EXPECT_NEAR(m.integratedLufs, -20.0, 0.1);
    EXPECT_NEAR(m.samplePeakDb, -20.0, 0.05);
    EXPECT_NEAR(m.truePeakDb, -20.0, 0.1);

    // Samples that straddle a peak read lower than the wave between them; the true peak does not.
    std::vector<float> quarter(static_cast<size_t>(kRate));
    for (size_t i = 0; i < quarter.size(); ++i)
        quarter[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (kRate / 4.0) * i / kRate + M_PI / 4.0));
    const AudioAnalysis::Loudness q = AudioAnalysis::MeasureLoudness(quarter.data(), quarter.data(), quarter.size(), kRate);
    EXPECT_NEAR(q.samplePeakDb, 20.0 * std::log10(0.5 * std::sqrt(0.5)), 0.05);
    EXPECT_GT(q.truePeakDb, q.samplePeakDb + 2.0);

    EXPECT_FALSE(AudioAnalysis::MeasureLoudness(nullptr, nullptr, 0, kRate).ok);
}

TEST(Onsets, FindsStrikesAtTheirTimesAndNothingInSilence) {
    std::vector<float> signal(kRate * 3, 0.0f);
    const std::vector<double> strikes = {0.25, 0.8, 1.3, 2.05};
    for (double t : strikes) {
        const size_t at = static_cast<size_t>(t * kRate);
        for (size_t i = 0; i < 4800; ++i)
            signal[at + i] += static_cast<float>(0.5 * std::sin(i * 0.3) * std::exp(-static_cast<double>(i) / 900.0));
    }
    const std::vector<double> onsets = AudioAnalysis::DetectOnsets(signal.data(), signal.size(), kRate);
    EXPECT_EQ(onsets.size(), strikes.size());
    EXPECT_DOUBLE_EQ(AudioAnalysis::MatchedFraction(strikes, onsets, 0.015), 1.0);
    std::vector<double> late;
    for (double t : strikes) late.push_back(t + 0.05);
    EXPECT_DOUBLE_EQ(AudioAnalysis::MatchedFraction(late, onsets, 0.015), 0.0);
    const std::vector<float> silence(kRate, 0.0f);
    EXPECT_TRUE(AudioAnalysis::DetectOnsets(silence.data(), silence.size(), kRate).empty());
    EXPECT_DOUBLE_EQ(AudioAnalysis::MatchedFraction({0.5}, {}, 0.015), 0.0);
}

}  // namespace
