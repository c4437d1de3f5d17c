#pragma once

#include "synth/dsp.h"

namespace Synth {

struct ReverbSettings {
    double roomSize = 0.82;  // 0..1, longer tail when larger
    double damping = 0.4;    // 0..1, darker tail when larger
    double width = 1.0;
    double preDelay = 0.015;  // seconds
};

// Schroeder-Moorer reverb (parallel damped combs into series allpasses), run
// on a whole buffer. Returns only the wet signal.
StereoBuffer Reverb(const StereoBuffer& in, const ReverbSettings& settings);

struct DelaySettings {
    double timeL = 0.375, timeR = 0.5;  // seconds
    double feedback = 0.35;
    double damping = 3500.0;  // low-pass in the feedback path, Hz
    bool pingPong = true;
};

// Wet signal of a stereo feedback delay.
StereoBuffer Delay(const StereoBuffer& in, const DelaySettings& settings);

// Two modulated delay lines mixed into the signal in place; widens pads.
void Chorus(StereoBuffer& buffer, double depthMs, double rateHz, double mix);

// Fixed second-order filters applied in place.
void HighpassInPlace(StereoBuffer& buffer, double hz);
void LowpassInPlace(StereoBuffer& buffer, double hz);

}  // namespace Synth
