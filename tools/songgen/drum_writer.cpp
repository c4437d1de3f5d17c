/*
 * Writes the drum hits and riser spans of a plan, section by section, then sorts the hits by beat,
 * since each pattern is written one drum after another. What a section plays depends on its kind,
 * on the kind that follows and on whether it opens the song. One random stream, seeded from the
 * song's seed, picks the fill sound and varies the hats, so an extra draw changes those after it.
 */
#include "songgen/drum_writer.h"

#include "common/rng.h"

namespace Songs {
namespace {

double StepVelocity(char c) {
    switch (c) {
    case 'X': return 1.0;
    case 'x': return 0.8;
    case 'o': return 0.45;
    default: return 0.0;
    }
}

class DrumWriter {
public:
    DrumWriter(const SongDescription& d, const Style& s, SongPlan& p) : style(s), plan(p), rng(d.seed * 31 + 5) {
        // Drawn once, so a song keeps either toms or snare for all its fills.
        tomFills = rng.Chance(0.5);
    }

    void Write() {
        for (size_t i = 0; i < plan.sections.size(); ++i) {
            const Section& sec = plan.sections[i];
            // The last section takes Outro as its follower, which no branch treats as a chorus or
            // a build.
            const SectionKind next = i + 1 < plan.sections.size() ? plan.sections[i + 1].kind : SectionKind::Outro;
            WriteSection(sec, next, i > 0);
        }
    }

private:
    void Hit(Drum d, double beat, double velocity) { plan.drums.push_back(DrumHit{d, beat, velocity}); }

    void Pattern(const DrumPattern& pattern, int bar, double scale, bool withKick, int upToStep = 16) {
        for (int d = 0; d < kDrumCount; ++d) {
            const std::string& steps = pattern.steps[static_cast<size_t>(d)];
            if (steps.empty() || (!withKick && d == Kick)) continue;
            // Longer patterns take turns by the song's bar number, not the section's: with 32
            // steps, bar 5 reads from step 16. One under 16 steps repeats within the bar.
            const size_t barsInPattern = std::max<size_t>(1, steps.size() / 16);
            const size_t offset = (static_cast<size_t>(bar) % barsInPattern) * 16;
            for (int st = 0; st < upToStep; ++st) {
                const double v = StepVelocity(steps[(offset + static_cast<size_t>(st)) % steps.size()]);
                if (v <= 0.0) continue;
                const bool hat = d == ClosedHat || d == OpenHat || d == Shaker;
                const double human = hat ? rng.Range(-0.08, 0.05) : 0.0;
                Hit(static_cast<Drum>(d), bar * 4.0 + st * 0.25, std::clamp(v * scale + human, 0.1, 1.0));
            }
        }
    }

    void Fill(int bar) {
        for (int st = 12; st < 16; ++st) {
            const double v = 0.65 + 0.1 * (st - 12);
            if (tomFills)
                Hit(st < 14 ? TomHigh : TomLow, bar * 4.0 + st * 0.25, v);
            else
                Hit(Snare, bar * 4.0 + st * 0.25, v);
        }
    }

    void Roll(int bar, int bars) {
        // Quarters, then eighths, then sixteenths, growing louder.
        for (int b = 0; b < bars; ++b) {
            // Counted from the end, so the sixteenths land in the last bar whatever the length:
            // four bars get 4, 4, 8 and 16 hits.
            const int left = bars - b;
            const int per = left == 1 ? 16 : left == 2 ? 8 : 4;
            for (int k = 0; k < per; ++k) {
                const double pos = (b + static_cast<double>(k) / per) / bars;
                Hit(Snare, (bar + b) * 4.0 + k * 4.0 / per, 0.45 + 0.55 * pos);
            }
        }
    }

    void WriteSection(const Section& sec, SectionKind next, bool crash) {
        const int first = sec.startBar;
        const bool intoChorus = next == SectionKind::Chorus;
        switch (sec.kind) {
        case SectionKind::Intro:
            // The kick comes in at once, so a song never opens on hats alone.
            for (int b = 0; b < sec.bars; ++b) Pattern(style.light, first + b, b < sec.bars / 2 ? 0.75 : 0.85, true);
            if (intoChorus || sec.bars >= 4) Fill(first + sec.bars - 1);
            break;
        case SectionKind::Verse:
        case SectionKind::Chorus: {
            const bool chorus = sec.kind == SectionKind::Chorus;
            for (int b = 0; b < sec.bars; ++b) {
                const int bar = first + b;
                const bool phraseEnd = b % 8 == 7;
                // A verse or chorus running into a build keeps its last bar whole; at other phrase
                // ends the pattern stops at step 12, and Fill takes the fourth beat.
                const bool beforeBuild = b == sec.bars - 1 && next == SectionKind::Build;
                Pattern(chorus ? style.full : style.verse(), bar, chorus ? 1.0 : 0.8, true, phraseEnd && !beforeBuild ? 12 : 16);
                if (phraseEnd && !beforeBuild) Fill(bar);
                // The first bar is left out because the section's opening crash is set below.
                if (chorus && b % 8 == 0 && b > 0) Hit(Crash, bar * 4.0, 0.7);
            }
            if (crash) Hit(Crash, first * 4.0, chorus ? 1.0 : 0.8);
            break;
        }
        case SectionKind::Build:
            for (int b = 0; b < sec.bars; ++b)
                for (int k = 0; k < 4; ++k) Hit(Kick, (first + b) * 4.0 + k, 0.85);
            Roll(first, sec.bars);
            plan.risers.emplace_back(first * 4.0, sec.bars * 4.0);
            break;
        case SectionKind::Break:
            for (int b = 0; b < sec.bars; ++b) Pattern(style.breakdown, first + b, 0.8, true);
            // A build brings its own roll and riser; otherwise the break's last two bars hold
            // them, so the break needs at least two.
            if (next != SectionKind::Build) {
                Roll(first + sec.bars - 2, 2);
                plan.risers.emplace_back((first + sec.bars - 2) * 4.0, 8.0);
            }
            if (crash) Hit(Crash, first * 4.0, 0.8);
            break;
        case SectionKind::Outro:
            // The groove stops two bars early, on the beat where Accompaniment starts its last
            // long bass note.
            for (int b = 0; b < sec.bars - 2; ++b) Pattern(style.light, first + b, 0.85, true);
            Hit(Kick, (first + sec.bars - 2) * 4.0, 1.0);
            Hit(Crash, (first + sec.bars - 2) * 4.0, 0.9);
            if (crash) Hit(Crash, first * 4.0, 0.8);
            break;
        }
    }

    const Style& style;
    SongPlan& plan;
    Content::Rng rng;
    bool tomFills = false;
};

}  // namespace

void WriteDrums(const SongDescription& d, const Style& s, SongPlan& plan) {
    DrumWriter(d, s, plan).Write();
    // Hits on the same beat have no fixed order among themselves, since std::sort is not stable.
    std::sort(plan.drums.begin(), plan.drums.end(), [](const DrumHit& a, const DrumHit& b) { return a.beat < b.beat; });
}

}  // namespace Songs
