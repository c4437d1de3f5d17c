#include "synth/mastering.h"

#include <deque>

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
    // BS.1770 pre-filter and RLB high-pass, coefficients for 48 kHz.
    const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    const Biquad rlb{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    Biquad sl = shelf, sr = shelf, hl = rlb, hr = rlb;
    const size_t block = kSampleRate * 4 / 10;
    const size_t hop = block / 4;
    std::vector<double> power;
    std::vector<double> hopEnergy;
    double acc = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < b.Frames(); ++i) {
        const double l = hl.Process(sl.Process(b.l[i]));
        const double r = hr.Process(sr.Process(b.r[i]));
        acc += l * l + r * r;
        if (++count == hop) {
            hopEnergy.push_back(acc);
            acc = 0.0;
            count = 0;
        }
    }
    for (size_t i = 3; i < hopEnergy.size(); ++i)
        power.push_back((hopEnergy[i] + hopEnergy[i - 1] + hopEnergy[i - 2] + hopEnergy[i - 3]) / block);
    auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(std::max(p, 1e-12)); };
    double sum = 0.0;
    size_t n = 0;
    for (double p : power)
        if (lufs(p) > -70.0) {
            sum += p;
            ++n;
        }
    if (n == 0) return -70.0;
    const double relativeGate = lufs(sum / n) - 10.0;
    sum = 0.0;
    n = 0;
    for (double p : power)
        if (lufs(p) > relativeGate) {
            sum += p;
            ++n;
        }
    return n == 0 ? -70.0 : lufs(sum / n);
}

MasterReport Master(StereoBuffer& b, const MasterSettings& s) {
    MasterReport report;
    report.inputLufs = IntegratedLoudness(b);
    report.gainDb = s.targetLufs - report.inputLufs;
    Scale(b, DbToGain(report.gainDb));

    const size_t n = b.Frames();
    const double ceiling = DbToGain(s.ceilingDb);
    const size_t look = std::max<size_t>(1, SecondsToFrames(s.lookaheadMs / 1000.0));
    std::vector<float> req(n);
    for (size_t i = 0; i < n; ++i) {
        const double peak = std::max(std::fabs(double(b.l[i])), std::fabs(double(b.r[i])));
        req[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
    }
    // Minimum of the requirement over the last `look` samples.
    std::vector<float> held(n);
    std::deque<size_t> window;
    for (size_t j = 0; j < n; ++j) {
        while (!window.empty() && req[window.back()] >= req[j]) window.pop_back();
        window.push_back(j);
        if (window.front() + look <= j) window.pop_front();
        held[j] = req[window.front()];
    }
    // Slow recovery after each reduction.
    const double rel = 1.0 - std::exp(-1.0 / (s.releaseMs / 1000.0 * kSampleRate));
    double g = 1.0;
    for (size_t j = 0; j < n; ++j) {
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
        b.l[i] = static_cast<float>(std::clamp(b.l[i] * gain, -ceiling, ceiling));
        b.r[i] = static_cast<float>(std::clamp(b.r[i] * gain, -ceiling, ceiling));
        sum -= held[i];
        sum += i + look < n ? held[i + look] : 1.0;
    }
    report.maxReductionDb = GainToDb(minGain);
    report.peakDb = GainToDb(PeakOf(b));
    report.outputLufs = IntegratedLoudness(b);
    return report;
}

}  // namespace Synth
