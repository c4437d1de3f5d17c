/*
 * Finds note attacks by measuring how sharply short-window energy rises in three frequency bands,
 * then checks given times against such attacks. Samples become energies per 2 ms hop, hops become
 * overlapping windows, and each window is compared with the ones shortly before it. Local peaks of
 * that rise become times in seconds, ascending, as the matching search requires.
 */
#include "tools/onset_detector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ContentTest {
namespace {

constexpr size_t kBands = 3;

struct OnePoleLowpass {
    // z carries the filter's state from sample to sample, so samples must be fed once each and in
    // order.
    double a, z = 0.0;
    OnePoleLowpass(double hz, int rate) : a(std::exp(-2.0 * 3.14159265358979 * hz / rate)) {}
    double Run(double x) { return z = x * (1.0 - a) + z * a; }
};

}  // namespace

std::vector<double> DetectOnsets(const std::vector<float>& mono, int sampleRate) {
    // Three bands above the kick and bass (150-800 Hz, 800-3000 Hz, above
    // 3 kHz), so a melody note is found even under a cymbal or a snare tail.
    OnePoleLowpass lp150(150.0, sampleRate), lp800(800.0, sampleRate), lp3000(3000.0, sampleRate);
    const size_t hop = static_cast<size_t>(sampleRate / 500);  // 2 ms
    const size_t hops = mono.size() / hop;
    std::array<std::vector<double>, kBands> hopEnergy;
    for (auto& e : hopEnergy) e.assign(hops, 0.0);
    for (size_t h = 0; h < hops; ++h) {
        double acc[kBands] = {0.0, 0.0, 0.0};
        for (size_t i = h * hop; i < (h + 1) * hop; ++i) {
            const double x = mono[i];
            const double a = lp150.Run(x), b = lp800.Run(x), c = lp3000.Run(x);
            // The difference of two low-passes keeps what lies between their cutoffs.
            acc[0] += (b - a) * (b - a);
            acc[1] += (c - b) * (c - b);
            acc[2] += (x - c) * (x - c);
        }
        for (size_t k = 0; k < kBands; ++k) hopEnergy[k][h] = acc[k];
    }
    // Windows of three hops (6 ms).
    constexpr size_t kWindowHops = 3;
    const size_t frames = hops >= kWindowHops ? hops - kWindowHops + 1 : 0;
    std::array<std::vector<double>, kBands> energy;
    for (size_t k = 0; k < kBands; ++k) {
        energy[k].resize(frames);
        // The small constant keeps the later division valid in digital silence.
        for (size_t f = 0; f < frames; ++f)
            energy[k][f] = (hopEnergy[k][f] + hopEnergy[k][f + 1] + hopEnergy[k][f + 2]) / (hop * kWindowHops) + 1e-10;
    }
    const size_t window = hop * kWindowHops;

    // Window f - 3 ends just where window f begins, so the attack itself does not raise the level
    // it is compared with.
    constexpr size_t kBackFrom = 3, kBackTo = 8;  // 6..16 ms before the window
    constexpr double kRise = 2.5;                  // 4 dB in one band
    std::vector<double> strength(frames, 0.0);
    for (size_t f = kBackTo; f < frames; ++f) {
        double best = 0.0;
        for (size_t k = 0; k < kBands; ++k) {
            double before = 0.0;
            for (size_t j = kBackFrom; j <= kBackTo; ++j) before += energy[k][f - j];
            before /= static_cast<double>(kBackTo - kBackFrom + 1);
            best = std::max(best, energy[k][f] / before);
        }
        strength[f] = best;
    }
    std::vector<double> onsets;
    constexpr size_t kPeakRadius = 4;
    for (size_t f = kBackTo; f + kPeakRadius < frames; ++f) {
        if (strength[f] < kRise) continue;
        bool peak = true;
        // Of equal strengths within the radius the earliest wins, so a plateau yields one onset.
        for (size_t j = f - kPeakRadius; j <= f + kPeakRadius && peak; ++j)
            if (j != f && (strength[j] > strength[f] || (j < f && strength[j] == strength[f]))) peak = false;
        // The time is the window's centre: at 48 kHz, frame 100 gives (9600 + 144) / 48000 = 0.203
        // s.
        if (peak) onsets.push_back(static_cast<double>(f * hop + window / 2) / sampleRate);
    }
    return onsets;
}

double MatchedFraction(const std::vector<double>& times, const std::vector<double>& onsets, double tolerance) {
    if (times.empty()) return 1.0;
    size_t matched = 0;
    for (double t : times) {
        // Onsets must be ascending. One onset may match several times.
        const auto it = std::lower_bound(onsets.begin(), onsets.end(), t - tolerance);
        if (it != onsets.end() && *it <= t + tolerance) ++matched;
    }
    return static_cast<double>(matched) / static_cast<double>(times.size());
}

}  // namespace ContentTest
