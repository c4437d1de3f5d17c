#pragma once
#include <vector>

// The tap-to-the-beat assist's arithmetic: taps against a grid of beats give the player's offset.
// Each tap is matched with its nearest beat; a tap more than a quarter beat from every beat is
// dropped as a stray. With enough taps left and their spread (standard deviation) under the
// limit, the offset is the median of their errors rounded to 0.01 s, ties to even: a player who
// taps 40 ms after the beats gets +0.04, so the tiles arrive 40 ms later.
struct TapAssist {
    static constexpr int kMinTaps = 16;
    static constexpr double kMaxSpread = 0.030;

    struct Result {
        enum class Verdict { Accepted, TooUneven, TooFew };
        Verdict verdict = Verdict::TooFew;
        float offset = 0.f;
        double spread = 0.0;
        int used = 0;
        int dropped = 0;
    };

    // tapTimes and the grid on one clock: beat k sounds at firstBeat + k × period, k from 0 to
    // beats − 1.
    static Result Evaluate(const std::vector<double>& tapTimes, double firstBeat, double period, int beats);
    // Whether a tap at this time lies within a quarter beat of a beat of the grid.
    static bool OnABeat(double tapTime, double firstBeat, double period, int beats);
};
