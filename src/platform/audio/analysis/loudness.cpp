/*
 * Feeds a stereo signal to libebur128 block by block and turns its results into decibel figures.
 * Bad arguments or a library failure give the default result with ok false.
 */
#include "platform/audio/analysis/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioAnalysis {

Loudness MeasureLoudness(const float* left, const float* right, size_t frames, int sampleRate, bool withTruePeak) {
    Loudness out;
    if (!left || !right || frames == 0 || sampleRate <= 0) return out;
    const int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | (withTruePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(sampleRate), mode);
    if (!st) return out;
    // Interleave in blocks so memory stays small for a long song.
    constexpr size_t kBlock = 16384;
    std::vector<float> inter(kBlock * 2);
    bool fed = true;
    for (size_t at = 0; at < frames && fed; at += kBlock) {
        const size_t n = std::min(kBlock, frames - at);
        for (size_t i = 0; i < n; ++i) {
            inter[2 * i] = left[at + i];
            inter[2 * i + 1] = right[at + i];
        }
        // A rejected block ends the loop and leaves ok false.
        fed = ebur128_add_frames_float(st, inter.data(), n) == EBUR128_SUCCESS;
    }
    double lufs = -70.0;
    if (fed && ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS) {
        out.ok = true;
        // Silence gives minus infinity, which is replaced by -70 so that callers get a finite
        // number.
        out.integratedLufs = std::isfinite(lufs) ? lufs : -70.0;
        double peak = 0.0, p = 0.0;
        for (unsigned c = 0; c < 2; ++c)
            if (ebur128_sample_peak(st, c, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
        // Peaks are linear: 1.0 gives 0 dB and 0.5 about -6 dB. The floor of 1e-6 avoids the
        // logarithm of zero and makes silence -120 dB.
        out.samplePeakDb = 20.0 * std::log10(std::max(peak, 1e-6));
        if (withTruePeak) {
            double tp = 0.0;
            for (unsigned c = 0; c < 2; ++c)
                if (ebur128_true_peak(st, c, &p) == EBUR128_SUCCESS) tp = std::max(tp, p);
            out.truePeakDb = 20.0 * std::log10(std::max(tp, 1e-6));
        } else {
            // Without the true-peak pass, the sample peak stands in for it.
            out.truePeakDb = out.samplePeakDb;
        }
    }
    // Reached after a failed feed too, so the state is freed either way.
    ebur128_destroy(&st);
    return out;
}

}  // namespace AudioAnalysis
