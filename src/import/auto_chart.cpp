#include "import/auto_chart.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/song_info.h"

namespace {

using Engine::MusicAnalysis;
using Engine::MusicOnset;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// How loud the music is around each moment, 0 (the song's quiet parts) to 1 (its loud parts),
// over a two-second window so that a section, not a single hit, sets the density.
std::vector<double> SectionLoudness(const MusicAnalysis& a) {
    const std::vector<float>& e = a.energyDb;
    if (e.empty()) return {};
    const int half = static_cast<int>(1.0 / MusicAnalysis::kEnergyBlockSeconds);
    std::vector<double> smooth(e.size());
    std::vector<double> prefix(e.size() + 1, 0.0);
    for (size_t i = 0; i < e.size(); ++i) prefix[i + 1] = prefix[i] + std::max(-90.0, static_cast<double>(e[i]));
    for (size_t i = 0; i < e.size(); ++i) {
        const size_t lo = i >= static_cast<size_t>(half) ? i - half : 0;
        const size_t hi = std::min(e.size(), i + half + 1);
        smooth[i] = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
    }
    const double quiet = Percentile(smooth, 0.1), loud = Percentile(smooth, 0.9);
    const double span = std::max(1.0, loud - quiet);
    for (double& s : smooth) s = std::clamp((s - quiet) / span, 0.0, 1.0);
    return smooth;
}

double LoudnessAt(const std::vector<double>& section, double t) {
    if (section.empty()) return 0.5;
    const size_t i = std::min(section.size() - 1, static_cast<size_t>(std::max(0.0, t) / MusicAnalysis::kEnergyBlockSeconds));
    return section[i];
}

int KindFor(double held, const AutoChartRules& r) {
    int kind = 0;
    for (int k = 0; k < 4; ++k)
        if (held >= r.longBands[k]) kind = k + 1;
    return kind;
}

struct Ranked {
    size_t onset;
    double score;
};

// Takes attacks best first, each at least `gap` from every one already taken, until `count`.
std::vector<size_t> Pick(const MusicAnalysis& a, std::vector<Ranked> order, size_t count, double gap) {
    std::stable_sort(order.begin(), order.end(), [](const Ranked& x, const Ranked& y) { return x.score > y.score; });
    std::vector<double> taken;  // times, kept sorted
    std::vector<size_t> picked;
    for (size_t n = 0; n < order.size() && picked.size() < count; ++n) {
        const double t = a.onsets[order[n].onset].time;
        const auto it = std::lower_bound(taken.begin(), taken.end(), t);
        if (it != taken.end() && *it - t < gap) continue;
        if (it != taken.begin() && t - *(it - 1) < gap) continue;
        taken.insert(it, t);
        picked.push_back(order[n].onset);
    }
    std::sort(picked.begin(), picked.end());
    return picked;
}

double Wrap(double x, double period) { return x - std::floor(x / period) * period; }

// The quieter half of the song gives up its lowest-ranked tiles until the louder half is at least
// `busier` times as dense. The halves split the song's level over two seconds at its median,
// where tiles may stand (from..until).
void KeepLouderHalfBusier(const MusicAnalysis& a, const std::vector<Ranked>& order, double from, double until,
                          double busier, std::vector<size_t>& picked) {
    const std::vector<float>& e = a.energyDb;
    if (e.empty() || picked.empty()) return;
    const int half = static_cast<int>(1.0 / MusicAnalysis::kEnergyBlockSeconds);
    std::vector<double> prefix(e.size() + 1, 0.0);
    for (size_t i = 0; i < e.size(); ++i) prefix[i + 1] = prefix[i] + std::pow(10.0, std::max(-120.f, e[i]) / 10.0);
    std::vector<double> level(e.size());
    for (size_t i = 0; i < e.size(); ++i) {
        const size_t lo = i >= static_cast<size_t>(half) ? i - half : 0;
        const size_t hi = std::min(e.size(), i + half + 1);
        level[i] = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
    }
    const auto blockOf = [&](double t) {
        return std::min(e.size() - 1, static_cast<size_t>(std::max(0.0, t) / MusicAnalysis::kEnergyBlockSeconds));
    };
    std::vector<double> span;
    for (size_t i = 0; i < e.size(); ++i) {
        const double t = static_cast<double>(i) * MusicAnalysis::kEnergyBlockSeconds;
        if (t >= from && t <= until) span.push_back(level[i]);
    }
    if (span.size() < 2) return;
    const double middle = Percentile(span, 0.5);
    const double loudSeconds = static_cast<double>(std::count_if(span.begin(), span.end(), [&](double l) { return l >= middle; })) *
                               MusicAnalysis::kEnergyBlockSeconds;
    const double quietSeconds = static_cast<double>(span.size()) * MusicAnalysis::kEnergyBlockSeconds - loudSeconds;
    if (loudSeconds <= 0 || quietSeconds <= 0) return;
    std::vector<double> score(a.onsets.size(), 0.0);
    for (const Ranked& k : order) score[k.onset] = k.score;
    std::vector<size_t> quiet;
    size_t loud = 0;
    for (size_t i : picked) {
        if (level[blockOf(a.onsets[i].time)] >= middle) ++loud;
        else quiet.push_back(i);
    }
    std::stable_sort(quiet.begin(), quiet.end(), [&](size_t x, size_t y) { return score[x] < score[y]; });
    size_t dropped = 0;
    while (dropped < quiet.size() &&
           static_cast<double>(loud) / loudSeconds < busier * static_cast<double>(quiet.size() - dropped) / quietSeconds)
        ++dropped;
    if (dropped == 0) return;
    std::vector<size_t> gone(quiet.begin(), quiet.begin() + static_cast<std::ptrdiff_t>(dropped));
    std::sort(gone.begin(), gone.end());
    picked.erase(std::remove_if(picked.begin(), picked.end(), [&](size_t i) { return std::binary_search(gone.begin(), gone.end(), i); }),
                 picked.end());
}

}  // namespace

const char* ChartLevelName(ChartLevel level) {
    switch (level) {
        case ChartLevel::Easy: return "easy";
        case ChartLevel::Medium: return "medium";
        case ChartLevel::Hard: return "hard";
    }
    return "hard";
}

bool ParseChartLevel(const std::string& text, ChartLevel& level) {
    for (ChartLevel l : {ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard})
        if (text == ChartLevelName(l)) {
            level = l;
            return true;
        }
    return false;
}

double HardTileRate(float bpm, const AutoChartRules& r) {
    const double f = std::clamp((bpm - r.slowBpm) / (r.fastBpm - r.slowBpm), 0.0, 10.0);
    return std::min(r.hardMaxRate, r.hardSlowRate + (r.hardFastRate - r.hardSlowRate) * f);
}

double ShortestGapFor(double rate, const AutoChartRules& r) {
    const int n = AutoChartRules::kGapSteps;
    if (rate <= r.gapRate[0]) return r.gapFloor[0];
    for (int i = 1; i < n; ++i)
        if (rate <= r.gapRate[i]) {
            const double f = (rate - r.gapRate[i - 1]) / (r.gapRate[i] - r.gapRate[i - 1]);
            return r.gapFloor[i - 1] + (r.gapFloor[i] - r.gapFloor[i - 1]) * f;
        }
    return r.gapFloor[n - 1];
}

int BeatGrid::PlaceOf(double t) const {
    const long sixteenth = std::lround((t - phase) / period * 4.0);
    const long within = ((sixteenth % 16) + 16) % 16;
    if (within % 4 != 0) return within % 2 == 0 ? 2 : 3;
    return within / 4 == downbeat ? 0 : 1;
}

BeatGrid FitBeatGrid(const MusicAnalysis& a) {
    BeatGrid g;
    if (a.bpm <= 0 || a.onsets.empty()) return g;
    std::vector<double> strengths;
    for (const MusicOnset& o : a.onsets) strengths.push_back(o.strength);
    const double typical = Percentile(strengths, 0.5);
    // The beat length that lines the strong attacks up best on a grid of sixteenths, within
    // 1.5 % of the tracker's tempo (the circular mean of the attacks on a sixteenth: a beat's own
    // attacks would cancel against the off-beats'), then which sixteenth is the beat: the one
    // whose attacks lift the bass most, where the kick lands. (The strongest attacks are no
    // guide: off-beat chords and hats are often as loud as the beat.)
    const auto near = [&](double t, double phase, double period) {
        const double x = (t - phase) / period;
        return std::fabs(x - std::round(x)) * period < 0.025;
    };
    const auto fit = [&](double base) {
        double best = -1, phase16 = 0;
        for (int k = -30; k <= 30; ++k) {
            const double period = base * (1.0 + 0.0005 * k);
            double re = 0, im = 0;
            for (const MusicOnset& o : a.onsets) {
                if (o.strength < typical) continue;
                const double angle = 2.0 * M_PI * o.time / (period / 4);
                re += std::cos(angle);
                im += std::sin(angle);
            }
            const double strength = re * re + im * im;
            if (strength > best) {
                best = strength;
                g.period = period;
                phase16 = Wrap(std::atan2(im, re) / (2.0 * M_PI) * (period / 4), period / 4);
            }
        }
        double bestBeat = -1;
        for (int j = 0; j < 4; ++j) {
            const double phase = phase16 + j * g.period / 4;
            double on = 0;
            for (const MusicOnset& o : a.onsets)
                if (near(o.time, phase, g.period)) on += std::max(0.f, o.riseDb[0]);
            if (on > bestBeat) {
                bestBeat = on;
                g.phase = phase;
            }
        }
    };
    fit(60.0 / a.bpm);
    // The bar starts on the beat whose attacks lift the bass most (the kick's downbeat).
    double lift[4] = {0, 0, 0, 0};
    for (const MusicOnset& o : a.onsets) {
        const double beats = (o.time - g.phase) / g.period;
        const double k = std::round(beats);
        if (std::fabs(beats - k) * g.period > 0.03) continue;
        lift[((static_cast<long>(k) % 4) + 4) % 4] += std::max(0.f, o.riseDb[0]);
    }
    g.downbeat = static_cast<int>(std::max_element(lift, lift + 4) - lift);
    return g;
}

AutoChart MakeAutoChart(const MusicAnalysis& a, ChartLevel level, const AutoChartRules& r) {
    AutoChart chart;
    chart.bpm = a.bpm;
    chart.seconds = a.seconds;
    if (!a.ok()) return chart;
    const BeatGrid grid = FitBeatGrid(a);
    chart.bpm = static_cast<float>(60.0 / grid.period);
    const std::vector<double> section = SectionLoudness(a);

    // Every attack may carry a tile. The melody's notes (attacks that start a new salient pitch)
    // rank above every other attack; then the stronger places of the bar, then the stronger
    // attacks.
    // An attack is strong against the attacks around it, so a quiet verse's accents rank as its
    // own, not under every attack of the chorus.
    std::vector<double> typical(a.onsets.size(), 1e-6);
    {
        size_t lo = 0, hi = 0;
        std::vector<double> around;
        for (size_t i = 0; i < a.onsets.size(); ++i) {
            const double t = a.onsets[i].time;
            while (lo < a.onsets.size() && a.onsets[lo].time < t - r.strengthWindow) ++lo;
            while (hi < a.onsets.size() && a.onsets[hi].time <= t + r.strengthWindow) ++hi;
            around.clear();
            for (size_t k = lo; k < hi; ++k) around.push_back(a.onsets[k].strength);
            typical[i] = std::max(1e-6, Percentile(around, 0.5));
        }
    }
    std::vector<Ranked> order;
    for (size_t i = 0; i < a.onsets.size(); ++i) {
        const MusicOnset& o = a.onsets[i];
        if (o.time < r.firstTileSeconds || o.time > a.seconds - r.tailSeconds) continue;
        const double melody =
            r.melodyRank * std::clamp((o.pitchRiseDb - r.melodyRiseDb[0]) / (r.melodyRiseDb[1] - r.melodyRiseDb[0]), 0.0, 1.0) *
            std::clamp(o.riseDb[2] / r.melodyBrightDb, 0.0, 1.0);
        order.push_back({i, melody + r.gridRank * r.gridWeight[grid.PlaceOf(o.time)] +
                                std::min(3.0, o.strength / typical[i]) + r.loudnessRank * LoudnessAt(section, o.time)});
    }
    const double rate = HardTileRate(static_cast<float>(60.0 / grid.period), r);
    const double sixteenth = grid.period / 4;
    const double hardGap = std::max(r.gapFloor[AutoChartRules::kGapSteps - 1],
                                    std::round((ShortestGapFor(rate, r) + 0.0006) / sixteenth) * sixteenth - r.gridJitter);
    const size_t hardCount = static_cast<size_t>(rate * a.seconds);
    std::vector<size_t> picked = Pick(a, order, hardCount, hardGap);
    // Louder sections are busier.
    KeepLouderHalfBusier(a, order, r.firstTileSeconds, a.seconds - r.tailSeconds, r.louderHalfBusier, picked);
    // Each easier level keeps the best of the harder one, so a player who moves up meets the same
    // tiles and more.
    const size_t found = picked.size();
    chart.shortestGap = hardGap;
    for (int l = static_cast<int>(ChartLevel::Hard) - 1; l >= static_cast<int>(level); --l) {
        std::vector<Ranked> kept;
        for (const Ranked& k : order)
            if (std::binary_search(picked.begin(), picked.end(), k.onset)) kept.push_back(k);
        chart.shortestGap = std::max(hardGap, r.levelMinGap[l]);
        picked = Pick(a, kept, static_cast<size_t>(static_cast<double>(found) * r.levelShare[l]), chart.shortestGap);
    }

    // Sideways place follows the melody's contour over the song's own pitch range.
    std::vector<double> pitches;
    for (size_t i : picked)
        if (a.onsets[i].midi > 0) pitches.push_back(a.onsets[i].midi);
    const double lo = Percentile(pitches, 0.05), hi = Percentile(pitches, 0.95);
    const double span = std::max(1.0, hi - lo);

    double lastTime = -1, lastPos = 0;
    for (size_t k = 0; k < picked.size(); ++k) {
        const MusicOnset& o = a.onsets[picked[k]];
        AutoTile tile;
        tile.time = o.time;
        double pos = lastPos;
        if (o.midi > 0) {
            pos = (2.0 * (std::clamp(static_cast<double>(o.midi), lo, hi) - lo) / span - 1.0) * r.edge;
        } else if (lastTime >= 0) {
            // An unpitched attack (a drum) steps aside a little, so a run of them is not one column.
            pos = lastPos + (lastPos > 0 ? -0.3 : 0.3);
        }
        if (lastTime >= 0) {
            const double reach = (o.time - lastTime) * r.maxSideSpeed;
            pos = std::clamp(pos, lastPos - reach, lastPos + reach);
        }
        pos = std::clamp(pos, -r.edge, r.edge);
        tile.position = static_cast<float>(std::round(pos * 1000.0) / 1000.0);
        const double next = k + 1 < picked.size() ? a.onsets[picked[k + 1]].time : a.seconds;
        // A held note becomes a long tile only when it ends before the next tile comes.
        const double held = std::min(o.sustain, next - o.time - 0.15);
        tile.kind = KindFor(held, r);
        tile.length = tile.kind > 0 ? held : 0.0;
        chart.tiles.push_back(tile);
        lastTime = o.time;
        lastPos = tile.position;
    }
    return chart;
}

void ApplyAutoChart(const AutoChart& chart, SongInfo& song) {
    const auto ms = [](double s) { return static_cast<float>(std::round(s * 10000.0) / 10.0); };
    song.bpm = chart.bpm;
    song.noteLength = static_cast<int>(std::lround(chart.seconds * 1000.0));
    song.note.assign(chart.tiles.size(), 0);
    song.noteStart.clear();
    song.noteEnd.clear();
    song.lengthOfNote.clear();
    song.spawnPosition.clear();
    song.typeSpawn.clear();
    for (const AutoTile& t : chart.tiles) {
        song.noteStart.push_back(ms(t.time));
        song.noteEnd.push_back(ms(t.time + t.length));
        song.lengthOfNote.push_back(ms(t.length));
        song.spawnPosition.push_back(t.position);
        song.typeSpawn.push_back(t.kind);
    }
}

std::string AutoChartJson(const AutoChart& chart) {
    nlohmann::json tiles = nlohmann::json::array();
    for (const AutoTile& t : chart.tiles)
        tiles.push_back({{"time", std::round(t.time * 1e4) / 1e4},
                         {"position", t.position},
                         {"length", std::round(t.length * 1e4) / 1e4}});
    nlohmann::json j = {{"bpm", std::round(chart.bpm * 100.0) / 100.0}, {"tiles", std::move(tiles)}};
    return j.dump();
}
