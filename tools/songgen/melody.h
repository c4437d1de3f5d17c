#pragma once

#include "common/rng.h"
#include "songgen/song_plan.h"
#include "songgen/style.h"

namespace Songs {

// A short melodic idea: sixteenth steps from its start and scale degrees
// relative to the lead's tonic.
struct MotifNote {
    int step = 0;
    double steps = 2.0;
    int degree = 0;
};

using Motif = std::vector<MotifNote>;

// A written motif: one character per sixteenth (see SongDescription::hook).
Motif ParseHook(const std::string& text, double legato);

// Writes the lead line of a song: a verse idea and the song's written chorus hook, each
// stated, repeated with a varied ending and answered by a cadence, with
// sparse versions for the intro and outro, a rising build and long notes in
// the break. Every note is heard with a clear attack, and the chart is made
// from these notes.
class MelodyWriter {
public:
    MelodyWriter(const SongDescription& description, const Style& style, SongPlan& plan);
    void Write();

private:
    struct Phrase {
        Motif call, variant, answer, half, full;
    };

    Motif MakeMotif(int count, int lo, int hi, int startDegree);
    Phrase PhraseFromHook(const Motif& hook, int halfEnd, int fullEnd);
    Phrase MakePhrase(int count, int lo, int hi, int start, int halfEnd, int fullEnd);
    Motif Cadence(const Motif& call, int finalDegree);
    Motif Variant(const Motif& base, int lo, int hi, bool wholeAnswer);
    Motif Sparse(const Motif& base) const;
    int Walk(int from, int lo, int hi);
    int SnapToChord(int degree, const Chord& chord, int previous) const;
    void Realise(const Motif& motif, int bar, int layer, double velocity, int shift);
    void WritePhrases(const Section& section, const Phrase& phrase, int layer);
    void WriteBuild(const Section& section);
    void WriteBreak(const Section& section);
    void WriteSparse(const Section& section, bool intro);
    int LeadMidi(int degree) const;

    const SongDescription& desc;
    const Style& style;
    SongPlan& plan;
    Content::Rng rng;
    int tonicMidi = 72;
    int minGap = 2;
    int lastDegree = 0;
    Phrase verse, chorus;
};

}  // namespace Songs
