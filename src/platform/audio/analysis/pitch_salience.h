#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Which pitch stands out of a full mix, by harmonic salience: a pitch's salience is the sum of the
// spectrum's peaks at its harmonics (each weaker harmonic counts a little less). A melody note's
// attack makes a pitch salient that was not before it; a drum hit raises no harmonic series and a
// chord that goes on is as salient before the attack as after it.
namespace AudioAnalysis {

class PitchSalience {
public:
    static constexpr size_t kWindow = 1024;
    // Pitches considered, in MIDI notes, a third of a semitone apart: the register where a tune
    // sits over the bass.
    static constexpr double kLowMidi = 55, kHighMidi = 96;
    static constexpr int kHarmonics = 6;

    explicit PitchSalience(double sampleRate);

    // The salience of every pitch step in kWindow samples (Hann-windowed).
    void Measure(const float* samples, std::vector<float>& salience);

    // How far (dB) the pitch of `after` that stands out and rose most rises over the same pitch
    // in `before`, and that pitch (MIDI). Both hold kWindow samples.
    std::pair<float, float> NewPitchRise(const float* before, const float* after);

    static size_t Steps() { return static_cast<size_t>((kHighMidi - kLowMidi) * 3) + 1; }

private:
    std::vector<float> window_;
    // The transform's twiddles and work in separate real and imaginary arrays, so its butterflies
    // run four at a time.
    std::vector<float> twiddleRe_, twiddleIm_, re_, im_;
    std::vector<size_t> bitReverse_;
    std::vector<float> magnitude_;
    // Per pitch step and harmonic: the bins [first, last] searched for its peak (last < first
    // when the harmonic lies above what the rate can hold).
    std::vector<std::pair<unsigned, unsigned>> bins_;
    std::vector<float> before_, after_;
};

}  // namespace AudioAnalysis
