// Harmonic salience tells a new note out of a mix from a drum hit or a chord that goes on.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/audio/analysis/pitch_salience.h"

namespace {

using AudioAnalysis::PitchSalience;
constexpr double kToneRate = 22050;

// A note with a few harmonics, as an instrument plays it.
void AddNote(std::vector<float>& s, double midi, double amplitude) {
    const double f = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
    for (size_t i = 0; i < s.size(); ++i)
        for (int h = 1; h <= 4; ++h)
            s[i] += static_cast<float>(amplitude / h * std::sin(2.0 * M_PI * f * h * static_cast<double>(i) / kToneRate));
}

void AddNoise(std::vector<float>& s, double amplitude) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.f, 1.f);
    for (float& x : s) x += static_cast<float>(amplitude) * d(rng);
}

}  // namespace

TEST(PitchSalience, ANewNoteRisesOutOfTheMixADrumOrAChordThatGoesOnDoesNot) {
    PitchSalience salience(kToneRate);
    struct Case {
        const char* what;
        std::vector<double> chordBefore, chordAfter;  // MIDI notes sounding before and after
        double noteAfter;                             // the new note, 0 for none
        double noiseAfter;                            // a drum's burst after the attack
        float atLeast, atMost;
    } cases[] = {
        {"a melody note over a held chord", {55, 59, 62}, {55, 59, 62}, 76, 0, 16, 100},
        {"a melody note after silence", {}, {}, 72, 0, 16, 100},
        {"a melody note under a drum hit", {55, 59, 62}, {55, 59, 62}, 79, 0.05, 12, 100},
        {"a drum hit over a held chord", {55, 59, 62}, {55, 59, 62}, 0, 0.3, -100, 8},
        {"the same chord struck again", {55, 59, 62}, {55, 59, 62}, 0, 0, -100, 2},
    };
    for (const Case& c : cases) {
        std::vector<float> before(PitchSalience::kWindow, 0.f), after(PitchSalience::kWindow, 0.f);
        for (double m : c.chordBefore) AddNote(before, m, 0.1);
        for (double m : c.chordAfter) AddNote(after, m, 0.1);
        if (c.noteAfter > 0) AddNote(after, c.noteAfter, 0.15);
        if (c.noiseAfter > 0) AddNoise(after, c.noiseAfter);
        const auto [rise, midi] = salience.NewPitchRise(before.data(), after.data());
        EXPECT_GE(rise, c.atLeast) << c.what;
        EXPECT_LE(rise, c.atMost) << c.what;
        // A new note is the pitch heard, to within a semitone.
        if (c.noteAfter > 0) {
            EXPECT_NEAR(midi, c.noteAfter, 1.0) << c.what;
        }
    }
}
