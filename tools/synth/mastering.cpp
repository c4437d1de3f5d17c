/*
 * Measures a stereo mix, brings it to a target loudness and limits its peaks. The mastering pass
 * scales the buffer in place, works out for each sample the gain that would keep it under the
 * ceiling, and turns that into a smooth curve in three steps: sliding minimum, slow recovery,
 * moving average. Both channels share one gain, so the stereo image does not shift. The report is
 * completed by measuring the finished buffer.
 */
#include "synth/mastering.h"

#include <deque>

#include "platform/audio/analysis/loudness.h"

namespace Synth {
namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

}  // namespace

double PeakOf(const StereoBuffer& b) {
    double peak = 0.0;
    for (size_t i = 0; i < b.Frames(); ++i) peak = std::max({peak, std::fabs(double(b.l[i])), std::fabs(double(b.r[i]))});
    return peak;
}

void Scale(StereoBuffer& b, double gain) {
    const float g = static_cast<float>(gain);
    for (size_t i = 0; i < b.Frames(); ++i) {
        b.l[i] *= g;
        b.r[i] *= g;
    }
}

double IntegratedLoudness(const StereoBuffer& b) {
    const AudioAnalysis::Loudness m = AudioAnalysis::MeasureLoudness(b.l.data(), b.r.data(), b.Frames(), kSampleRate, false);
    // A failed measurement reads as -70 LUFS, so the caller still gets a finite number.
    return m.ok ? m.integratedLufs : -70.0;
}

double TruePeakDb(const StereoBuffer& b) {
    const AudioAnalysis::Loudness m = AudioAnalysis::MeasureLoudness(b.l.data(), b.r.data(), b.Frames(), kSampleRate, true);
    return m.truePeakDb;
}

namespace {

// The peak between two samples, from a cubic through their neighbours: the limiter watches it
// too, so the true peak stays near the ceiling after reconstruction.
double BetweenPeak(const std::vector<float>& x, size_t i) {
    const size_t n = x.size();
    const double p0 = x[i > 0 ? i - 1 : 0], p1 = x[i], p2 = x[std::min(i + 1, n - 1)], p3 = x[std::min(i + 2, n - 1)];
    // Samples of 0, 0.8, 0.8, 0 give 14.4 / 16 = 0.9, a peak that the samples themselves don't
    // show.
    const double mid = (-p0 + 9.0 * p1 + 9.0 * p2 - p3) / 16.0;
    return std::max({std::fabs(p1), std::fabs(mid)});
}

}  // namespace

MasterReport Master(StereoBuffer& b, const MasterSettings& s) {
    MasterReport report;
    // NaN marks the loudness as unknown. A supplied value must describe this buffer as it is
    // before the scaling below.
    report.inputLufs = std::isnan(s.knownInputLufs) ? IntegratedLoudness(b) : s.knownInputLufs;
    report.gainDb = s.targetLufs - report.inputLufs;
    Scale(b, DbToGain(report.gainDb));

    const size_t n = b.Frames();
    const double ceiling = DbToGain(s.ceilingDb);
    // At least one frame, as it is also the divisor of the average; 3 ms are 144 frames.
    const size_t look = std::max<size_t>(1, SecondsToFrames(s.lookaheadMs / 1000.0));
    std::vector<float> req(n);
    for (size_t i = 0; i < n; ++i) {
        const double peak = std::max(BetweenPeak(b.l, i), BetweenPeak(b.r, i));
        // With the ceiling at 0.8, a peak of 1.6 asks for a gain of 0.5; quieter samples ask for
        // 1.
        req[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
    }
    // Minimum of the requirement over the last `look` samples.
    std::vector<float> held(n);
    // Holds indices whose requirements increase from front to back, so the front is the minimum.
    // Each index enters and leaves once, which keeps the pass linear whatever the window length.
    std::deque<size_t> window;
    for (size_t j = 0; j < n; ++j) {
        while (!window.empty() && req[window.back()] >= req[j]) window.pop_back();
        window.push_back(j);
        // One index at most expires per step, since j advances by one.
        if (window.front() + look <= j) window.pop_front();
        held[j] = req[window.front()];
    }
    // Slow recovery after each reduction.
    const double rel = 1.0 - std::exp(-1.0 / (s.releaseMs / 1000.0 * kSampleRate));
    double g = 1.0;
    for (size_t j = 0; j < n; ++j) {
        // The gain falls at once but rises only by a fraction of the remaining gap. It never
        // exceeds the held minimum, which the averaging below relies on.
        g = std::min<double>(held[j], g + (1.0 - g) * rel);
        held[j] = static_cast<float>(g);
    }
    // A box average over the coming `look` samples never exceeds the
    // requirement of the peak it covers, so the ceiling holds.
    double sum = 0.0;
    for (size_t j = 0; j < std::min(n, look); ++j) sum += held[j];
    double minGain = 1.0;
    for (size_t i = 0; i < n; ++i) {
        const double gain = std::min(1.0, sum / static_cast<double>(look));
        minGain = std::min(minGain, gain);
        // The clamp is the last bound and cuts whatever rounding leaves above the ceiling.
        b.l[i] = static_cast<float>(std::clamp(b.l[i] * gain, -ceiling, ceiling));
        b.r[i] = static_cast<float>(std::clamp(b.r[i] * gain, -ceiling, ceiling));
        // Move the window on by one, so that the sum starts at i + 1 on the next turn.
        sum -= held[i];
        sum += i + look < n ? held[i + look] : 1.0;
    }
    // Zero when nothing was limited, otherwise negative.
    report.maxReductionDb = GainToDb(minGain);
    report.peakDb = GainToDb(PeakOf(b));
    // Measured after limiting, which can leave the result below the target.
    report.outputLufs = IntegratedLoudness(b);
    return report;
}

}  // namespace Synth
