/*
 * Turns a series of taps into a latency offset, or a verdict on why none can be given. Evaluate
 * measures each tap with ErrorToNearestBeat, drops the strays, then checks the count and the
 * spread before taking a median. OnABeat applies the same test to a single tap.
 */
#include "play_screen/tap_assist.h"

#include <algorithm>
#include <cmath>

namespace {
// The signed distance from the nearest beat, or NaN when the tap is a quarter beat or more
// from every beat.
double ErrorToNearestBeat(double t, double firstBeat, double period, int beats) {
    // The negated comparison also catches a NaN period, and beats must be positive or the clamp's
    // upper bound would fall below its lower one.
    if (!(period > 0.0) || beats <= 0 || !std::isfinite(t)) return std::nan("");
    // Taps outside the grid are measured against its first or last beat. With firstBeat 1.0 and
    // period 0.5, a tap at 2.04 gives k = 2 and an error of 0.04, within the 0.125 limit.
    const double k = std::clamp(std::round((t - firstBeat) / period), 0.0, static_cast<double>(beats - 1));
    const double error = t - (firstBeat + k * period);
    return std::fabs(error) <= period / 4.0 ? error : std::nan("");
}
}  // namespace

bool TapAssist::OnABeat(double tapTime, double firstBeat, double period, int beats) {
    return !std::isnan(ErrorToNearestBeat(tapTime, firstBeat, period, beats));
}

TapAssist::Result TapAssist::Evaluate(const std::vector<double>& tapTimes, double firstBeat, double period,
                                      int beats) {
    Result r;
    std::vector<double> errors;
    errors.reserve(tapTimes.size());
    for (double t : tapTimes) {
        const double e = ErrorToNearestBeat(t, firstBeat, period, beats);
        if (std::isnan(e))
            ++r.dropped;
        else
            errors.push_back(e);
    }
    r.used = static_cast<int>(errors.size());
    if (r.used < kMinTaps) {
        r.verdict = Result::Verdict::TooFew;
        return r;
    }
    double mean = 0.0;
    for (double e : errors) mean += e;
    mean /= static_cast<double>(errors.size());
    double var = 0.0;
    // Deviation is taken from the mean, so a player who is steadily late still counts as even.
    for (double e : errors) var += (e - mean) * (e - mean);
    r.spread = std::sqrt(var / static_cast<double>(errors.size()));
    if (!(r.spread < kMaxSpread)) {
        r.verdict = Result::Verdict::TooUneven;
        return r;
    }
    std::sort(errors.begin(), errors.end());
    const size_t n = errors.size();
    // An even count averages the two middle errors, indices 7 and 8 for 16 taps.
    const double median = n % 2 ? errors[n / 2] : (errors[n / 2 - 1] + errors[n / 2]) / 2.0;
    // Hundredths, ties to even, as the panel's own steps round.
    r.offset = static_cast<float>(std::nearbyint(median * 100.0) / 100.0);
    r.verdict = Result::Verdict::Accepted;
    return r;
}
