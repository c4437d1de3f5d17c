#pragma once

#include <cmath>

#include "synth/dsp.h"

namespace Synth {

struct MasterSettings {
    double targetLufs = -14.0;
    double ceilingDb = -1.9;
    double lookaheadMs = 3.0;
    double releaseMs = 140.0;
    // The unmastered mix's loudness when already measured (a second pass over the same mix).
    double knownInputLufs = std::nan("");
};

struct MasterReport {
    double inputLufs = 0.0;
    double gainDb = 0.0;
    double maxReductionDb = 0.0;
    double peakDb = 0.0;
    double outputLufs = 0.0;
};

// Integrated loudness in LUFS and true peak in dBTP, by libebur128.
double IntegratedLoudness(const StereoBuffer& buffer);
double TruePeakDb(const StereoBuffer& buffer);
double PeakOf(const StereoBuffer& buffer);

// Brings the mix to the target loudness, then a look-ahead limiter keeps every
// sample under the ceiling without clipping.
MasterReport Master(StereoBuffer& buffer, const MasterSettings& settings);

void Scale(StereoBuffer& buffer, double gain);

}  // namespace Synth
