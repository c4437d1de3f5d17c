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

// Which attacks a player should shoot: the melody's notes first (a confident pitch), then the
// strongest attacks, each keeping the level's gap to its neighbours. Picking by salience rather
// than in time order keeps the notes a listener hears as the tune when two compete for a slot.
std::vector<size_t> Pick(const MusicAnalysis& a, const std::vector<double>& section, const std::vector<size_t>& from,
                         int level, const AutoChartRules& r) {
    std::vector<double> strengths;
    for (size_t i : from) strengths.push_back(a.onsets[i].strength);
    const double typical = std::max(1e-6, Percentile(strengths, 0.5));
    // Notes of the tune rank above every other attack; among equals the stronger attack wins.
    std::vector<std::pair<double, size_t>> order;
    for (size_t i : from) {
        const MusicOnset& o = a.onsets[i];
        const double rank = o.startsNote ? 10.0 : 0.0;
        order.emplace_back(rank + std::min(4.0, o.strength / typical) * (1.0 + o.pitchConfidence), i);
    }
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    std::vector<double> taken;  // times, kept sorted
    std::vector<size_t> picked;
    for (const auto& [score, i] : order) {
        const MusicOnset& o = a.onsets[i];
        const double t = o.time;
        const double loud = LoudnessAt(section, t);
        double gap = r.quietGap[level] + (r.loudGap[level] - r.quietGap[level]) * loud;
        // A drum hit only keeps a stretch without tune alive.
        if (!o.startsNote) gap = std::max(gap, r.fillGap);
        const auto it = std::lower_bound(taken.begin(), taken.end(), t);
        if (it != taken.end() && *it - t < gap) continue;
        if (it != taken.begin() && t - *(it - 1) < gap) continue;
        taken.insert(it, t);
        picked.push_back(i);
    }
    std::sort(picked.begin(), picked.end());
    return picked;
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

AutoChart MakeAutoChart(const MusicAnalysis& a, ChartLevel level, const AutoChartRules& r) {
    AutoChart chart;
    chart.bpm = a.bpm;
    chart.seconds = a.seconds;
    if (!a.ok()) return chart;
    const std::vector<double> section = SectionLoudness(a);

    std::vector<size_t> candidates;
    for (size_t i = 0; i < a.onsets.size(); ++i) {
        const double t = a.onsets[i].time;
        if (t >= r.firstTileSeconds && t <= a.seconds - r.tailSeconds) candidates.push_back(i);
    }
    // Each easier level thins the harder one, so a player who moves up meets the same tiles and more.
    std::vector<size_t> picked = Pick(a, section, candidates, static_cast<int>(ChartLevel::Hard), r);
    for (int l = static_cast<int>(ChartLevel::Hard) - 1; l >= static_cast<int>(level); --l)
        picked = Pick(a, section, picked, l, r);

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
