#pragma once

#include <aubio/aubio.h>
// Parts aubio.h leaves out of its stable set; the library exports them and installs their headers.
#include <aubio/onset/peakpicker.h>
#include <aubio/mathutils.h>
#include <aubio/tempo/beattracking.h>

#include <memory>

// aubio's onset and tempo objects run its phase vocoder, which works out a phase (one atan2 per
// bin) for every frame. The methods used here, high-frequency content for attacks and spectral
// flux for the beat, read only the magnitudes, and the phases were a quarter of an analysis.
// These detectors are built from aubio's own parts (its window, FFT, spectral descriptors, peak
// picker and beat tracker) in the same order and with the same default settings, without the
// phases, so they find the same attacks and beats to the sample as aubio's objects.
namespace AudioAnalysis {

struct AubioParts;

// The analysis half of aubio's phase vocoder with magnitudes only: each hop slides the window on,
// weighs it with aubio's Hann window, centres it and transforms it.
class MagnitudeFrames {
public:
    MagnitudeFrames(uint_t window, uint_t hop);
    ~MagnitudeFrames();
    MagnitudeFrames(const MagnitudeFrames&) = delete;
    MagnitudeFrames& operator=(const MagnitudeFrames&) = delete;

    bool Ready() const;
    // `hop` holds the hop's new samples; the spectrum's magnitudes are refreshed in place.
    cvec_t* Push(const fvec_t* hop);

private:
    uint_t window_, hop_;
    std::unique_ptr<AubioParts> parts_;
};

// aubio's default onset detector (high-frequency content, threshold 0.058, 50 ms between
// onsets, silence at -70 dB, times moved back by 4.3 hops), as `aubioonset` runs it.
class AttackDetector {
public:
    AttackDetector(uint_t window, uint_t hop, uint_t sampleRate);
    ~AttackDetector();
    AttackDetector(const AttackDetector&) = delete;
    AttackDetector& operator=(const AttackDetector&) = delete;

    bool Ready() const;
    // One hop of new samples; true where an attack is placed.
    bool Push(const fvec_t* hop);
    // The latest attack, in seconds from the start.
    float LastSeconds() const;
    // The detection function's value at the latest hop.
    float Descriptor() const;

private:
    MagnitudeFrames frames_;
    std::unique_ptr<AubioParts> parts_;
    uint_t hop_, rate_, delay_, minGap_;
    uint_t heard_ = 0, last_ = 0;
};

// aubio's default beat tracker (spectral flux, peak-picked at 0.3, about six seconds of it per
// look, silence at -90 dB).
class BeatDetector {
public:
    BeatDetector(uint_t window, uint_t hop, uint_t sampleRate);
    ~BeatDetector();
    BeatDetector(const BeatDetector&) = delete;
    BeatDetector& operator=(const BeatDetector&) = delete;

    bool Ready() const;
    // One hop of new samples; true where a beat falls in it.
    bool Push(const fvec_t* hop);
    float LastSeconds() const;
    float Bpm() const;

private:
    MagnitudeFrames frames_;
    std::unique_ptr<AubioParts> parts_;
    uint_t hop_, rate_, length_, step_;
    int position_ = 0;
    uint_t heard_ = 0, last_ = 0;
};

}  // namespace AudioAnalysis
