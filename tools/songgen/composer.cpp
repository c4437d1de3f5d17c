/*
 * Turns a song description and a style into a SongPlan whose notes are placed in beats, four to a
 * bar. Compose first repeats each section's progression into one chord per bar, then lets the
 * melody writer, Accompaniment and the drum writer append their parts to that same plan.
 * Accompaniment looks chords up by absolute bar, so the sections must lie back to back from bar 0.
 * The key lift comes last because it shifts notes that are already written.
 */
#include "songgen/composer.h"

#include <algorithm>

#include "common/rng.h"
#include "songgen/drum_writer.h"
#include "songgen/melody.h"

namespace Songs {
namespace {

class Accompaniment {
public:
    Accompaniment(const SongDescription& d, const Style& s, SongPlan& p) : desc(d), style(s), plan(p) {
        // Moves the tonic into the octave that starts at bassOctave. Adding 12 before the second
        // modulo covers a tonic below it: with bassOctave 36 and tonic 33, -3 becomes 9 and the
        // result is 45.
        bassTonic = style.bassOctave + ((desc.tonic - style.bassOctave) % 12 + 12) % 12;
    }

    void Write() {
        for (const Section& sec : plan.sections) {
            WriteBass(sec);
            if (!style.chordPattern.empty()) WriteChords(sec);
            if (style.levelPad > 0.0) WritePad(sec);
            if (!style.arpPattern.empty()) WriteArp(sec);
        }
    }

private:
    const Chord& ChordAt(int bar) const { return plan.chordPerBar[static_cast<size_t>(bar)]; }

    int BassRoot(const Chord& c) const {
        int semis = desc.scale.Semitones(c.degree);
        // A root more than a fifth above the tonic drops an octave to keep the line low: 9
        // semitones up becomes 3 down.
        if (semis > 7) semis -= 12;
        return bassTonic + semis;
    }

    // Chord tones placed within the octave around the centre, lowest first.
    std::vector<int> Voicing(const Chord& c, int centre) const {
        const int tonic = centre - ((centre - desc.tonic) % 12 + 12) % 12;
        std::vector<int> v;
        for (int degree : c.Tones()) {
            // Folds the tone into centre - 6 up to centre + 5, so neighbouring chords stay close;
            // around 60, a 67 becomes 55.
            int m = tonic + desc.scale.Semitones(degree);
            while (m < centre - 6) m += 12;
            while (m >= centre + 6) m -= 12;
            v.push_back(m);
        }
        // Folding breaks the order, and WritePad takes the first entry as the lowest tone.
        std::sort(v.begin(), v.end());
        return v;
    }

    void Bass(double beat, double beats, int midi, double velocity) {
        plan.bass.push_back(NoteEvent{beat, beats, midi, velocity, 0});
    }

    // A step pattern of one bar: each note holds through its '-' steps.
    void BassPattern(int bar, double velocity) {
        const std::string& p = style.bassPattern;
        const Chord& c = ChordAt(bar);
        const int root = BassRoot(c);
        for (size_t i = 0; i < 16; ++i) {
            const char ch = p[i % p.size()];
            int midi;
            switch (ch) {
            case 'R': midi = root; break;
            case 'O': midi = root + 12; break;
            // Measures the interval inside the scale from the chord's own degree, so thirds come
            // out major or minor as the scale has them: on the second step of a major scale, 'T'
            // adds 5 - 2 = 3.
            case 'F': midi = root + desc.scale.Semitones(c.degree + 4) - desc.scale.Semitones(c.degree); break;
            case 'T': midi = root + desc.scale.Semitones(c.degree + 2) - desc.scale.Semitones(c.degree); break;
            default: continue;
            }
            size_t len = 1;
            while (i + len < 16 && p[(i + len) % p.size()] == '-') ++len;
            // Leaves 0.05 beat free before the next step: "R---" lasts 4 * 0.25 - 0.05 = 0.95.
            const double beats = len == 1 ? 0.2 : len * 0.25 - 0.05;
            Bass(bar * 4.0 + i * 0.25, beats, midi, velocity * (i % 4 == 0 ? 1.0 : 0.85));
        }
    }

    void WriteBass(const Section& sec) {
        for (int b = 0; b < sec.bars; ++b) {
            const int bar = sec.startBar + b;
            const int root = BassRoot(ChordAt(bar));
            const bool firstHalf = b < sec.bars / 2;
            switch (sec.kind) {
            case SectionKind::Intro:
                Bass(bar * 4.0, 3.8, root, firstHalf ? 0.65 : 0.8);
                break;
            case SectionKind::Verse: BassPattern(bar, 0.9); break;
            case SectionKind::Chorus: BassPattern(bar, 1.0); break;
            case SectionKind::Build:
                // The velocity steps up per bar, not per note; over four bars it goes 0.75, 0.81,
                // 0.88, 0.94.
                for (int e = 0; e < 8; ++e) Bass(bar * 4.0 + e * 0.5, 0.4, root, 0.75 + 0.25 * b / sec.bars);
                break;
            case SectionKind::Break:
                if (!firstHalf) Bass(bar * 4.0, 3.8, root, 0.7);
                break;
            case SectionKind::Outro:
                if (b < sec.bars - 2)
                    BassPattern(bar, 0.85);
                else if (b == sec.bars - 2)
                    Bass(bar * 4.0, 6.0, root, 0.9);
                break;
            }
        }
    }

    void Chords(double beat, double beats, const Chord& c, double velocity, int centre,
                std::vector<NoteEvent>& out) const {
        for (int m : Voicing(c, centre)) out.push_back(NoteEvent{beat, beats, m, velocity, 0});
    }

    void ChordPattern(int bar, double velocity) {
        const std::string& p = style.chordPattern;
        for (size_t i = 0; i < 16; ++i) {
            if (p[i % p.size()] != 'x') continue;
            size_t len = 1;
            while (i + len < 16 && p[(i + len) % p.size()] == '-') ++len;
            const double beats = len == 1 ? 0.18 : len * 0.25 - 0.06;
            Chords(bar * 4.0 + i * 0.25, beats, ChordAt(bar), velocity * (i % 4 == 0 ? 1.0 : 0.9), style.chordCentre,
                   plan.chords);
        }
    }

    void WriteChords(const Section& sec) {
        // Without a pad, held chords carry the harmony in the intro's second half and the break;
        // otherwise WritePad covers both.
        const bool noPad = style.levelPad <= 0.0;
        for (int b = 0; b < sec.bars; ++b) {
            const int bar = sec.startBar + b;
            const bool firstHalf = b < sec.bars / 2;
            switch (sec.kind) {
            case SectionKind::Intro:
                if (noPad && !firstHalf) Chords(bar * 4.0, 3.8, ChordAt(bar), 0.7, style.chordCentre, plan.chords);
                break;
            case SectionKind::Verse: ChordPattern(bar, 0.8); break;
            case SectionKind::Build: ChordPattern(bar, 0.85); break;
            case SectionKind::Chorus: ChordPattern(bar, 1.0); break;
            case SectionKind::Break:
                if (noPad) Chords(bar * 4.0, 3.8, ChordAt(bar), 0.7, style.chordCentre, plan.chords);
                break;
            case SectionKind::Outro:
                // In a two-bar outro both conditions hold in the first bar, so the pattern and the
                // ringing chord overlap there.
                if (firstHalf) ChordPattern(bar, 0.75);
                // The last chord rings into the end of the song.
                if (b == sec.bars - 2) Chords(bar * 4.0, 8.0 + 4.0, ChordAt(bar), 0.8, style.chordCentre, plan.chords);
                break;
            }
        }
    }

    void WritePad(const Section& sec) {
        double velocity = 0.8;
        switch (sec.kind) {
        case SectionKind::Verse: velocity = 0.6; break;
        case SectionKind::Chorus:
        case SectionKind::Break: velocity = 1.0; break;
        default: break;
        }
        int b = 0;
        while (b < sec.bars) {
            const int bar = sec.startBar + b;
            int span = 1;
            // Bars with the same degree merge into one held chord of at most four bars and not
            // past the section's end; six equal bars give spans of four and two.
            const Chord& c = ChordAt(bar);
            while (b + span < sec.bars && ChordAt(bar + span).degree == c.degree && span < 4) ++span;
            const bool last = sec.kind == SectionKind::Outro && b + span >= sec.bars;
            // In the outro the final chord is held four beats past the last bar: a span of two
            // lasts 8 - 0.1 + 4 = 11.9.
            const double beats = span * 4.0 - 0.1 + (last ? 4.0 : 0.0);
            const int centre = style.chordCentre - 2;
            Chords(bar * 4.0, beats, c, velocity, centre, plan.pad);
            plan.pad.push_back(NoteEvent{bar * 4.0, beats, Voicing(c, centre).front() - 12, velocity * 0.7, 0});
            b += span;
        }
    }

    void WriteArp(const Section& sec) {
        const bool on = sec.kind == SectionKind::Chorus || (style.arpInVerse && sec.kind == SectionKind::Verse);
        if (!on) return;
        const std::string& p = style.arpPattern;
        for (int b = 0; b < sec.bars; ++b) {
            const int bar = sec.startBar + b;
            std::vector<int> tones = Voicing(ChordAt(bar), style.chordCentre + 12);
            // Taken before the loop appends, so just the original tones are doubled an octave up;
            // three tones become six.
            const size_t n = tones.size();
            for (size_t i = 0; i < n; ++i) tones.push_back(tones[i] + 12);
            for (size_t i = 0; i < 16; ++i) {
                const char ch = p[i % p.size()];
                if (ch < '0' || ch > '9') continue;
                // Digits beyond the tone count wrap around: with six tones, '7' picks index 1.
                const int idx = (ch - '0') % static_cast<int>(tones.size());
                const double velocity = (i % 4 == 0 ? 0.9 : 0.7) * (sec.kind == SectionKind::Chorus ? 1.0 : 0.8);
                plan.arp.push_back(NoteEvent{bar * 4.0 + i * 0.25, 0.2, tones[static_cast<size_t>(idx)], velocity, 0});
            }
        }
    }

    const SongDescription& desc;
    const Style& style;
    SongPlan& plan;
    int bassTonic = 36;
};

// The intro and the build share the verse chords through the default case.
const std::vector<Chord>& ProgressionFor(const SongDescription& d, SectionKind kind) {
    switch (kind) {
    case SectionKind::Chorus:
    case SectionKind::Outro: return d.chorus;
    case SectionKind::Break: return d.breakdown;
    default: return d.verse;
    }
}

}  // namespace

SongPlan Compose(const SongDescription& d, const Style& s) {
    SongPlan plan;
    plan.bpm = d.bpm;
    plan.swing = s.swing;
    plan.sections = d.form;
    plan.totalBars = d.TotalBars();
    for (const Section& sec : plan.sections) {
        // Each section starts its progression afresh. With chordBars 2 and four chords, bars 0 and
        // 1 take the first chord and bar 8 returns to it; the max keeps a chordBars of 0 from
        // dividing by zero.
        const auto& prog = ProgressionFor(d, sec.kind);
        for (int b = 0; b < sec.bars; ++b)
            plan.chordPerBar.push_back(prog[static_cast<size_t>(b / std::max(1, d.chordBars)) % prog.size()]);
    }
    MelodyWriter(d, s, plan).Write();
    Accompaniment(d, s, plan).Write();
    WriteDrums(d, s, plan);
    // A last chorus (and what follows) a step higher: every pitched part moves up together.
    if (d.lastChorusLift != 0) {
        // Stays null when the form has no chorus, and then nothing is lifted.
        const Section* last = nullptr;
        for (const Section& sec : plan.sections)
            if (sec.kind == SectionKind::Chorus) last = &sec;
        if (last) {
            // The outro stays in the new key.
            const double from = last->startBar * 4.0;
            // The cut goes by a note's start: one that begins before the chorus and rings into it
            // keeps its pitch. The 1e-9 allowance keeps a note on the downbeat itself inside.
            for (auto* track : {&plan.lead, &plan.bass, &plan.chords, &plan.pad, &plan.arp})
                for (NoteEvent& e : *track)
                    if (e.beat >= from - 1e-9) e.midi += d.lastChorusLift;
        }
    }
    return plan;
}

}  // namespace Songs
