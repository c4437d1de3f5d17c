/*
 * Turns a mono signal into aubio's onset times, and scores a list of times against such onsets.
 * DetectOnsets feeds the signal hop by hop through one aubio detector, holding the planner lock
 * only while that detector is made and deleted. Its ascending output is what MatchedFraction needs
 * for its binary search.
 */
#include "platform/audio/analysis/onsets.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace AudioAnalysis {
namespace {
// aubio plans its FFTs with FFTW, whose planner must not run on two threads at once.
std::mutex& PlannerLock() {
    static std::mutex m;
    return m;
}
}  // namespace

std::vector<double> DetectOnsets(const float* mono, size_t samples, int sampleRate) {
    std::vector<double> out;
    if (!mono || samples == 0 || sampleRate <= 0) return out;
    // aubioonset's defaults: the "default" method (high-frequency content), a 512-sample window
    // and a 256-sample hop.
    constexpr uint_t kWindow = 512, kHop = 256;
    aubio_onset_t* onset = nullptr;
    {
        std::lock_guard<std::mutex> lock(PlannerLock());
        onset = new_aubio_onset("default", kWindow, kHop, static_cast<uint_t>(sampleRate));
    }
    if (!onset) return out;
    fvec_t* in = new_fvec(kHop);
    fvec_t* hit = new_fvec(1);
    for (size_t at = 0; at < samples; at += kHop) {
        // Zeros fill the last hop: 600 samples make three hops, the third with 88 samples and 168
        // zeros.
        for (uint_t i = 0; i < kHop; ++i) in->data[i] = at + i < samples ? mono[at + i] : 0.0f;
        aubio_onset_do(onset, in, hit);
        if (hit->data[0] != 0.0f) {
            const double t = aubio_onset_get_last_s(onset);
            // Dropping a time that does not advance keeps the list strictly ascending.
            if (out.empty() || t > out.back()) out.push_back(t);
        }
    }
    del_fvec(hit);
    del_fvec(in);
    std::lock_guard<std::mutex> lock(PlannerLock());
    del_aubio_onset(onset);
    return out;
}

double MatchedFraction(const std::vector<double>& times, const std::vector<double>& onsets, double tolerance) {
    if (times.empty()) return 0.0;
    size_t matched = 0;
    for (double t : times) {
        // The first onset at or after the window's start decides: for t = 1.95 and tolerance 0.1
        // the search starts at 1.85, and an onset at 2.0 matches. One onset may match several
        // times.
        const auto it = std::lower_bound(onsets.begin(), onsets.end(), t - tolerance);
        if (it != onsets.end() && *it <= t + tolerance) ++matched;
    }
    return static_cast<double>(matched) / static_cast<double>(times.size());
}

}  // namespace AudioAnalysis
