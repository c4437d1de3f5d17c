#pragma once

#include <cstddef>

// Loudness of a stereo signal after ITU BS.1770 / EBU R 128, measured by libebur128.
// Shared by the content generators and by whatever imports a player's own music.
namespace AudioAnalysis {

struct Loudness {
    bool ok = false;
    double integratedLufs = -70.0;
    double truePeakDb = -120.0;    // dBTP, the highest of both channels
    double samplePeakDb = -120.0;  // dBFS
};

// Planar channels of `frames` samples each; `right` may equal `left` for mono.
Loudness MeasureLoudness(const float* left, const float* right, size_t frames, int sampleRate,
                         bool withTruePeak = true);

}  // namespace AudioAnalysis
