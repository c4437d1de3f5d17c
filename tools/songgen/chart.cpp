#include "songgen/chart.h"

#include <algorithm>
#include <cmath>

namespace Songs {
namespace {

int KindFor(double heldSeconds) {
    int kind = 0;
    for (int k = 0; k < 4; ++k)
        if (heldSeconds >= kLongTileBands[k]) kind = k + 1;
    return kind;
}

float Round(double v, double step) { return static_cast<float>(std::round(v / step) * step); }

}  // namespace

Chart MakeChart(const SongPlan& plan, int lengthMs) {
    Chart c;
    c.noteLength = lengthMs;
    if (plan.lead.empty()) return c;
    int lo = plan.lead.front().midi, hi = lo;
    for (const NoteEvent& e : plan.lead) {
        lo = std::min(lo, e.midi);
        hi = std::max(hi, e.midi);
    }
    const double span = std::max(1, hi - lo);
    // A finger crosses the whole lane in about 0.8 s at the most.
    constexpr double kMaxSideSpeed = 2.4;

    double lastTime = -1.0;
    double lastPos = 0.0;
    for (const NoteEvent& e : plan.lead) {
        const double t0 = plan.BeatToSeconds(e.beat);
        const double t1 = plan.BeatToSeconds(e.beat + e.beats);
        const double endMs = t0 * 1000.0 + (t1 - t0) * 1000.0;
        if (t0 < kFirstTileSeconds || t0 * 1000.0 >= lengthMs) continue;
        if (lastTime >= 0.0 && t0 - lastTime < kMinTileGapSeconds) continue;
        double pos = (2.0 * (e.midi - lo) / span - 1.0) * 0.95;
        if (lastTime >= 0.0) {
            const double reach = (t0 - lastTime) * kMaxSideSpeed;
            pos = std::clamp(pos, lastPos - reach, lastPos + reach);
        }
        c.note.push_back(e.midi);
        c.noteStart.push_back(Round(t0 * 1000.0, 0.1));
        c.noteEnd.push_back(Round(std::min<double>(endMs, lengthMs), 0.1));
        c.lengthOfNote.push_back(Round((t1 - t0) * 1000.0, 0.1));
        c.spawnPosition.push_back(Round(pos, 0.001));
        // Only notes held for a beat or more become long tiles, so a slow
        // song's plain quarter notes stay single tiles.
        c.typeSpawn.push_back(e.beats >= kLongTileMinBeats ? KindFor(t1 - t0) : 0);
        lastTime = t0;
        lastPos = pos;
    }
    return c;
}

}  // namespace Songs
