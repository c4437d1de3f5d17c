#include "songgen/chart.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Songs {
namespace {

enum class Source { Lead, Drum, Bass, Arp };

struct Candidate {
    double time = 0;
    double score = 0;
    Source source = Source::Drum;
    int midi = 0;
    double hold = 0;  // seconds a lead note is held; 0 for the rest
    int section = 0;
    bool barStart = false;
};

int KindFor(double heldSeconds) {
    int kind = 0;
    for (int k = 0; k < 4; ++k)
        if (heldSeconds >= kLongTileBands[k]) kind = k + 1;
    return kind;
}

float Round(double v, double step) { return static_cast<float>(std::round(v / step) * step); }

// How much of the song's tiles a section takes, per second, relative to the whole.
double EnergyOf(SectionKind kind) {
    switch (kind) {
    case SectionKind::Intro: return 0.6;
    case SectionKind::Verse: return 0.8;
    case SectionKind::Build: return 1.05;
    case SectionKind::Chorus: return 1.4;
    case SectionKind::Break: return 0.45;
    case SectionKind::Outro: return 0.6;
    }
    return 1.0;
}

// Weight of a place in the bar: downbeat, beat, eighth, sixteenth.
double GridWeight(double beat) {
    const double sixteenth = std::round(beat * 4.0);
    const int s = static_cast<int>(std::fmod(sixteenth, 16.0));
    if (s == 0) return 1.0;
    if (s % 4 == 0) return 0.8;
    if (s % 2 == 0) return 0.6;
    return 0.45;
}

double DrumScore(Drum d) {
    switch (d) {
    case Snare:
    case Clap: return 6.0;
    case Kick: return 5.5;
    case TomLow:
    case TomHigh: return 4.5;
    case Rim: return 3.5;
    case OpenHat: return 2.5;
    case ClosedHat: return 2.0;
    case Shaker: return 1.2;
    default: return 0.0;  // a crash lands with a kick; it adds nothing of its own
    }
}

double PathAt(const std::vector<double>& t, const std::vector<double>& p, double at) {
    if (at <= t.front()) return p.front();
    if (at >= t.back()) return p.back();
    const size_t i = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), at) - t.begin());
    const double f = (at - t[i - 1]) / (t[i] - t[i - 1]);
    return p[i - 1] + (p[i] - p[i - 1]) * f;
}

}  // namespace

std::vector<LevelBand> LoadLevelBands(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    const nlohmann::json root = nlohmann::json::parse(in);
    std::vector<LevelBand> out;
    for (const auto& j : root.at("levels")) {
        LevelBand b;
        b.level = j.at("level").get<int>();
        b.price = j.at("price").get<int>();
        b.minTilesPerSecond = j.at("tilesPerSecond").at(0).get<double>();
        b.maxTilesPerSecond = j.at("tilesPerSecond").at(1).get<double>();
        b.gapFloorMs = j.at("shortestGapMs").at(0).get<double>();
        b.gapCeilingMs = j.at("shortestGapMs").at(1).get<double>();
        b.minMove = j.at("moveWithin300ms").at(0).get<double>();
        b.maxMove = j.at("moveWithin300ms").at(1).get<double>();
        if (b.level != static_cast<int>(out.size()) + 1) throw std::runtime_error("levels must run 1, 2, 3, ...");
        out.push_back(b);
    }
    if (out.size() != 10) throw std::runtime_error("there are ten levels");
    return out;
}

ChartMetrics MeasureChart(const Chart& c, double seconds) {
    ChartMetrics m;
    if (c.Size() == 0 || c.noteLength <= 0) return m;
    std::vector<double> t, p;
    for (size_t i = 0; i < c.Size(); ++i) {
        t.push_back(c.noteStart[i] / c.noteLength * seconds);
        p.push_back(c.spawnPosition[i]);
    }
    m.tilesPerSecond = c.Size() / seconds;
    m.firstTileSeconds = t.front();
    m.shortestGapMs = 1e9;
    for (size_t i = 1; i < t.size(); ++i) m.shortestGapMs = std::min(m.shortestGapMs, (t[i] - t[i - 1]) * 1000.0);
    for (size_t i = 0; i < t.size(); ++i) {
        m.largestMove300 = std::max(m.largestMove300, std::fabs(p[i] - PathAt(t, p, t[i] - 0.3)));
        m.largestMove300 = std::max(m.largestMove300, std::fabs(PathAt(t, p, t[i] + 0.3) - p[i]));
    }
    return m;
}

Chart MakeChart(const SongPlan& plan, int lengthMs, const LevelBand& band, const std::vector<double>* heard) {
    Chart c;
    c.noteLength = lengthMs;
    const double seconds = lengthMs / 1000.0;
    const double lastAllowed = seconds - 1.0;
    const double floor = band.gapFloorMs / 1000.0 + 0.0006;  // clear of the 0.1 ms rounding
    const double level01 = (band.level - 1) / 9.0;

    auto sectionOf = [&](double beat) {
        for (size_t s = 0; s < plan.sections.size(); ++s) {
            const Section& sec = plan.sections[s];
            if (beat < (sec.startBar + sec.bars) * 4.0 - 1e-9) return static_cast<int>(s);
        }
        return static_cast<int>(plan.sections.size()) - 1;
    };

    // Every attack that could carry a tile, merged where parts land together.
    std::vector<Candidate> raw;
    int lo = 127, hi = 0;
    for (const NoteEvent& e : plan.lead) {
        lo = std::min(lo, e.midi);
        hi = std::max(hi, e.midi);
    }
    for (const NoteEvent& e : plan.lead) {
        Candidate k;
        k.time = plan.BeatToSeconds(e.beat);
        k.score = 6.0 + 5.0 * GridWeight(e.beat) + 1.5 * e.velocity;
        k.source = Source::Lead;
        k.midi = e.midi;
        if (e.beats >= kLongTileMinBeats) k.hold = plan.BeatToSeconds(e.beat + e.beats) - k.time;
        k.section = sectionOf(e.beat);
        k.barStart = GridWeight(e.beat) >= 1.0;
        raw.push_back(k);
    }
    for (const DrumHit& h : plan.drums) {
        if (h.velocity < 0.35 || DrumScore(h.drum) <= 0) continue;
        Candidate k;
        k.time = plan.BeatToSeconds(h.beat);
        k.score = DrumScore(h.drum) * (0.6 + 0.4 * GridWeight(h.beat)) * h.velocity;
        k.section = sectionOf(h.beat);
        k.barStart = GridWeight(h.beat) >= 1.0;
        raw.push_back(k);
    }
    auto pitched = [&](const std::vector<NoteEvent>& events, double weight, Source source) {
        for (const NoteEvent& e : events) {
            Candidate k;
            k.time = plan.BeatToSeconds(e.beat);
            k.score = weight * GridWeight(e.beat) * e.velocity;
            k.source = source;
            k.section = sectionOf(e.beat);
            k.barStart = GridWeight(e.beat) >= 1.0;
            raw.push_back(k);
        }
    };
    pitched(plan.bass, 3.0, Source::Bass);
    pitched(plan.chords, 2.5, Source::Bass);
    pitched(plan.arp, 2.0, Source::Arp);
    std::sort(raw.begin(), raw.end(), [](const Candidate& a, const Candidate& b) { return a.time < b.time; });
    std::vector<Candidate> cands;
    auto audible = [&](double t) {
        if (!heard) return true;
        const auto it = std::lower_bound(heard->begin(), heard->end(), t - kHeardTolerance);
        return it != heard->end() && *it <= t + kHeardTolerance;
    };
    for (const Candidate& k : raw) {
        if (k.time < kFirstTileSeconds || k.time > lastAllowed || !audible(k.time)) continue;
        if (!cands.empty() && k.time - cands.back().time < 0.006) {
            Candidate& m = cands.back();
            // Parts that strike together make a louder attack; the lead's note names the tile.
            const bool takeNew = k.source == Source::Lead && m.source != Source::Lead;
            const double extra = std::min(m.score, k.score) * 0.3;
            if (takeNew || (k.score > m.score && m.source != Source::Lead)) {
                const double s = std::max(m.score, k.score) + extra;
                m = k;
                m.score = s;
            } else {
                m.score = std::max(m.score, k.score) + extra;
            }
            continue;
        }
        cands.push_back(k);
    }

    // Tiles per section by energy, then the best-scoring attacks of each, never closer than the
    // level's floor. A section that runs out hands its share to the others.
    const size_t nSections = plan.sections.size();
    std::vector<double> weight(nSections, 0.0);
    std::vector<double> span(nSections, 0.0);
    for (size_t s = 0; s < nSections; ++s) {
        const Section& sec = plan.sections[s];
        const double t0 = std::max(kFirstTileSeconds, plan.BeatToSeconds(sec.startBar * 4.0));
        const double t1 = std::min(lastAllowed, plan.BeatToSeconds((sec.startBar + sec.bars) * 4.0));
        span[s] = std::max(0.0, t1 - t0);
        weight[s] = EnergyOf(sec.kind) * span[s];
    }
    const double target = 0.5 * (band.minTilesPerSecond + band.maxTilesPerSecond) * seconds;
    std::vector<char> taken(cands.size(), 0);
    std::vector<double> chosenTimes;
    auto fits = [&](double t) {
        const auto it = std::lower_bound(chosenTimes.begin(), chosenTimes.end(), t);
        if (it != chosenTimes.end() && *it - t < floor) return false;
        if (it != chosenTimes.begin() && t - *(it - 1) < floor) return false;
        return true;
    };
    std::vector<std::vector<size_t>> bySection(nSections);
    for (size_t i = 0; i < cands.size(); ++i) bySection[static_cast<size_t>(cands[i].section)].push_back(i);
    for (auto& list : bySection)
        std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) { return cands[a].score > cands[b].score; });
    std::vector<size_t> count(nSections, 0);
    std::vector<char> exhausted(nSections, 0);
    for (int round = 0; round < 4; ++round) {
        double liveWeight = 0, placed = 0;
        for (size_t s = 0; s < nSections; ++s) {
            placed += static_cast<double>(count[s]);
            if (!exhausted[s]) liveWeight += weight[s];
        }
        const double left = target - placed;
        if (left < 1.0 || liveWeight <= 0) break;
        for (size_t s = 0; s < nSections; ++s) {
            if (exhausted[s]) continue;
            const size_t want = count[s] + static_cast<size_t>(std::lround(left * weight[s] / liveWeight));
            size_t got = count[s];
            bool ran = true;
            for (size_t i : bySection[s]) {
                if (got >= want) {
                    ran = false;
                    break;
                }
                if (taken[i] || !fits(cands[i].time)) continue;
                taken[i] = 1;
                chosenTimes.insert(std::lower_bound(chosenTimes.begin(), chosenTimes.end(), cands[i].time),
                                   cands[i].time);
                ++got;
            }
            count[s] = got;
            if (ran) exhausted[s] = 1;
        }
    }
    // Where the chorus ran short of attacks, the verse gives up its weakest tiles until the
    // chorus is the busier of the two.
    auto density = [&](SectionKind kind) {
        double n = 0, len = 0;
        for (size_t s = 0; s < nSections; ++s)
            if (plan.sections[s].kind == kind) n += static_cast<double>(count[s]), len += span[s];
        return len > 0 ? n / len : 0.0;
    };
    if (density(SectionKind::Chorus) > 0) {
        std::vector<size_t> verseTiles;
        for (size_t i = 0; i < cands.size(); ++i)
            if (taken[i] && plan.sections[static_cast<size_t>(cands[i].section)].kind == SectionKind::Verse)
                verseTiles.push_back(i);
        std::stable_sort(verseTiles.begin(), verseTiles.end(), [&](size_t a, size_t b) { return cands[a].score < cands[b].score; });
        for (size_t i : verseTiles) {
            if (density(SectionKind::Verse) < density(SectionKind::Chorus) * 0.9) break;
            taken[i] = 0;
            --count[static_cast<size_t>(cands[i].section)];
        }
    }
    // A break rests: it keeps at most two thirds of the verse's density, whatever it was handed.
    if (density(SectionKind::Verse) > 0) {
        std::vector<size_t> breakTiles;
        for (size_t i = 0; i < cands.size(); ++i)
            if (taken[i] && plan.sections[static_cast<size_t>(cands[i].section)].kind == SectionKind::Break)
                breakTiles.push_back(i);
        std::stable_sort(breakTiles.begin(), breakTiles.end(), [&](size_t a, size_t b) { return cands[a].score < cands[b].score; });
        for (size_t i : breakTiles) {
            if (density(SectionKind::Break) <= density(SectionKind::Verse) * 0.67) break;
            taken[i] = 0;
            --count[static_cast<size_t>(cands[i].section)];
        }
    }
    std::vector<Candidate> tiles;
    for (size_t i = 0; i < cands.size(); ++i)
        if (taken[i]) tiles.push_back(cands[i]);
    if (tiles.empty()) return c;
    // From level 5 up, a chorus draws breath before every other downbeat: the tile just before
    // it goes, so the aim has time to be thrown across the lane (below).
    if (band.level >= 5) {
        std::vector<Candidate> kept;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const Candidate& k = tiles[i];
            if (i + 1 < tiles.size() && !kept.empty()) {
                const Candidate& n = tiles[i + 1];
                const Section& sec = plan.sections[static_cast<size_t>(n.section)];
                const double barPos = (n.time - plan.BeatToSeconds(sec.startBar * 4.0)) / (plan.SecondsPerBeat() * 4.0);
                const bool phraseStart = n.barStart && static_cast<int>(std::lround(barPos)) % 2 == 0;
                if (sec.kind == SectionKind::Chorus && phraseStart && !k.barStart && n.time - k.time < 0.27 &&
                    n.time - kept.back().time >= 0.27)
                    continue;
            }
            kept.push_back(k);
        }
        tiles.swap(kept);
    }

    // Sideways places. The lead's pitch sets the line; the other attacks zigzag around the last
    // lead note; from level 5 up a pause in a chorus may throw the aim to the far side.
    const double spread = 0.55 + 0.4 * level01;
    const double zig = 0.2 + 0.4 * level01;
    const double maxMove = band.maxMove * 0.96;
    const double span12 = std::max(1, hi - lo);
    // A pause in a chorus, at most once a second, throws the aim across the lane.
    std::vector<char> crossAt(tiles.size(), 0);
    if (band.level >= 5) {
        double lastCross = -10.0;
        for (size_t i = 1; i < tiles.size(); ++i) {
            const bool chorus = plan.sections[static_cast<size_t>(tiles[i].section)].kind == SectionKind::Chorus;
            if (chorus && tiles[i].time - tiles[i - 1].time >= 0.27 && tiles[i].time - lastCross >= 1.0) {
                crossAt[i] = 1;
                lastCross = tiles[i].time;
            }
        }
    }
    std::vector<double> t, p;
    double lastLead = 0.0;
    int zigSide = 1;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Candidate& k = tiles[i];
        double want;
        if (k.source == Source::Lead) {
            lastLead = (2.0 * (k.midi - lo) / span12 - 1.0);
            want = lastLead * spread;
        } else {
            zigSide = -zigSide;
            want = std::clamp(lastLead * spread + zigSide * zig, -0.95, 0.95);
        }
        // A throw starts from the edge of the lane and lands on the other edge.
        if (i + 1 < tiles.size() && crossAt[i + 1]) want = want >= 0 ? 0.93 : -0.93;
        if (crossAt[i] && !p.empty()) want = p.back() > 0 ? -0.93 : 0.93;
        double lowB = -0.95, highB = 0.95;
        if (!p.empty()) {
            const double gap = k.time - t.back();
            // A short gap leaves the finger time for a short move only: the reach shrinks towards
            // the shortest gaps, so a quick run of tiles stays within a hand's span.
            const double reach = gap >= 0.3 ? maxMove * gap / 0.3 : maxMove * std::clamp((gap - 0.1) / 0.2, 0.15, 1.0);
            lowB = std::max(lowB, p.back() - reach);
            highB = std::min(highB, p.back() + reach);
            if (gap < 0.3) {
                const double q = PathAt(t, p, k.time - 0.3);
                lowB = std::max(lowB, q - maxMove);
                highB = std::min(highB, q + maxMove);
            }
        }
        const double pos = lowB <= highB ? std::clamp(want, lowB, highB) : p.back();
        t.push_back(k.time);
        p.push_back(pos);
    }

    // The glide between tiles may still overshoot the level's move where several short gaps
    // follow each other; pull such tiles back towards the one before until the chart holds.
    for (int pass = 0; pass < 200; ++pass) {
        bool clean = true;
        for (size_t i = 1; i < p.size(); ++i) {
            const double back = std::fabs(p[i] - PathAt(t, p, t[i] - 0.3));
            const double ahead = std::fabs(PathAt(t, p, t[i] + 0.3) - p[i]);
            if (back > band.maxMove * 0.98) {
                p[i] = p[i - 1] + (p[i] - p[i - 1]) * 0.85;
                clean = false;
            } else if (ahead > band.maxMove * 0.98 && i + 1 < p.size()) {
                p[i + 1] = p[i] + (p[i + 1] - p[i]) * 0.85;
                clean = false;
            }
        }
        if (clean) break;
    }

    for (size_t i = 0; i < tiles.size(); ++i) {
        const Candidate& k = tiles[i];
        const double next = i + 1 < tiles.size() ? tiles[i + 1].time : seconds;
        // A long tile's tail ends well before the next tile.
        const double hold = std::min(k.hold, next - k.time - 0.15);
        c.note.push_back(k.source == Source::Lead ? k.midi : 0);
        c.noteStart.push_back(Round(k.time * 1000.0, 0.1));
        c.noteEnd.push_back(Round(std::min(k.time + std::max(hold, 0.05), seconds) * 1000.0, 0.1));
        c.lengthOfNote.push_back(Round(std::max(hold, 0.05) * 1000.0, 0.1));
        c.spawnPosition.push_back(Round(p[i], 0.001));
        c.typeSpawn.push_back(k.hold > 0 && hold > 0 ? KindFor(hold) : 0);
    }
    return c;
}

}  // namespace Songs
