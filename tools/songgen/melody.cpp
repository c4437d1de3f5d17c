/*
 * Turns a song plan with sections and a chord for each bar into a list of timed lead notes.
 * Written hooks become two-bar motifs of steps and scale degrees, and each motif grows into a
 * phrase of call, variant, answer and two cadences. Write builds the chorus and verse phrases
 * first, since the section writers read them, then walks the sections, appends events to plan.lead
 * and sorts them by beat. Degrees turn into MIDI pitches only when events are made, so motifs can
 * be bent to the chord under them. The random generator and the last degree played carry over from
 * one section to the next.
 */
#include "songgen/melody.h"

#include <algorithm>
#include <cmath>

namespace Songs {
namespace {

// Realise divides steps by 16 to find the bar and by 4 to find the beat, so this length has to
// stay two bars of that grid.
constexpr int kMotifSteps = 32;  // two bars of sixteenths

// True on the first and third beat of a bar, where Realise wants a chord tone.
bool Strong(int step) { return step % 8 == 0; }

// Digits are degrees from the tonic upwards and letters go below it: '0' is 0, '7' is 7, 'a' is -1
// and 'c' is -3.
int HookDegree(char c) { return c >= '0' && c <= '9' ? c - '0' : -(c - 'a' + 1); }

}  // namespace

// The position of a character is its step, so "0-.2" puts notes on steps 0 and 3. The first is
// held for two steps and gets a length of 1.7.
Motif ParseHook(const std::string& text, double legato) {
    Motif m;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Dashes and dots were already measured by the note before them; here they only move the
        // step forward.
        if (c == '-' || c == '.') continue;
        size_t held = 1;
        while (i + held < text.size() && text[i + held] == '-') ++held;
        // Counts the note plus the rests after it. With a legato of 0.9, "3..." has four free
        // steps, is capped at two and sounds for 1.8.
        size_t free = held;
        while (i + free < text.size() && text[i + free] == '.') ++free;
        MotifNote n;
        n.step = static_cast<int>(i);
        // Held notes keep their length; a note before a rest or another note breathes a little.
        n.steps = held > 1 ? held - 0.3 : std::max(0.8, std::min<double>(free, 2.0) * legato);
        n.degree = HookDegree(c);
        m.push_back(n);
    }
    return m;
}

// Description, style and plan are kept by reference and have to outlive the writer. The plan needs
// its tempo by now, because the note spacing is worked out here.
MelodyWriter::MelodyWriter(const SongDescription& d, const Style& s, SongPlan& p)
    : desc(d), style(s), plan(p), rng(d.seed * 7919 + 17) {
    // The tonic nearest the style's melodic centre.
    tonicMidi = style.leadCentre - ((style.leadCentre - desc.tonic) % 12 + 12) % 12;
    // The line above finds the tonic at or below the centre; more than six semitones below, the
    // one above is closer. For centre 72, tonic 7 gives 67 and stays, while tonic 2 gives 62 and
    // moves up to 74.
    if (style.leadCentre - tonicMidi > 6) tonicMidi += 12;
    // One finger needs about a quarter of a second between tiles.
    const double sixteenth = plan.SecondsPerBeat() / 4.0;
    // At 0.4 seconds per beat a sixteenth lasts 0.1, so 2.5 rounds up to 3 steps. The small
    // subtraction keeps an exact ratio from being rounded up by floating-point error.
    minGap = std::max(2, static_cast<int>(std::ceil(0.25 / sixteenth - 1e-6)));
}

// Degree 7 is the tonic an octave up, and negative degrees fall below the tonic.
int MelodyWriter::LeadMidi(int degree) const { return tonicMidi + desc.scale.Semitones(degree); }

// Takes a random melodic step from a degree, with moves of one or two degrees the likeliest. Each
// retry starts again from the same degree, and after eight misses the last try is clamped into the
// range.
int MelodyWriter::Walk(int from, int lo, int hi) {
    static const std::vector<int> kMoves = {-4, -3, -2, -1, 0, 1, 2, 3, 4};
    static const std::vector<double> kWeights = {0.05, 0.08, 0.2, 0.3, 0.08, 0.3, 0.2, 0.08, 0.05};
    int next = from;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int move = kMoves[rng.Weighted(kWeights)];
        // Drift back towards the middle of the range.
        const int mid = (lo + hi) / 2;
        // For a range of -3 to 6 the middle is 1, so from degree 4 upwards a rising move is turned
        // round half the time.
        if ((from > mid + 2 && move > 0) || (from < mid - 2 && move < 0))
            if (rng.Chance(0.5)) move = -move;
        next = from + move;
        if (next >= lo && next <= hi) break;
    }
    return std::clamp(next, lo, hi);
}

// Picks the rhythm first, then walks a pitch line over it. The result can hold fewer notes than
// asked for when the spacing rule leaves no room.
Motif MelodyWriter::MakeMotif(int count, int lo, int hi, int startDegree) {
    // Rhythm: favour the beats, allow off-beats and the odd syncopation.
    std::vector<int> chosen;
    const bool breathe = rng.Chance(0.6);
    const int lastStep = breathe ? kMotifSteps - 5 : kMotifSteps - minGap;
    chosen.push_back(rng.Chance(0.8) ? 0 : 2);
    // With a last step of 27 and a gap of 3, at most 28 / 3 = 9 notes are requested.
    count = std::min(count, (lastStep + 1) / minGap);
    while (static_cast<int>(chosen.size()) < count) {
        std::vector<double> w(kMotifSteps, 0.0);
        for (int st = 0; st <= lastStep; ++st) {
            bool free = true;
            for (int c : chosen)
                if (std::abs(c - st) < minGap) free = false;
            if (!free) continue;
            // A free bar start is about fourteen times as likely as an odd sixteenth.
            w[st] = st % 16 == 0 ? 5.0 : st % 8 == 0 ? 3.5 : st % 4 == 0 ? 2.6 : st % 2 == 0 ? 1.3 : 0.35;
        }
        double total = 0;
        for (double x : w) total += x;
        // Uneven picks can use up the room early: with a gap of 3, notes on 0 and 5 block every
        // step between them. Drawing from all-zero weights would have no valid answer.
        if (total <= 0) break;
        chosen.push_back(static_cast<int>(rng.Weighted(w)));
    }
    // Steps were drawn in any order, but the lengths and the walk below depend on neighbours in
    // time.
    std::sort(chosen.begin(), chosen.end());

    Motif m;
    int degree = startDegree;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const int gap = (i + 1 < chosen.size() ? chosen[i + 1] : kMotifSteps) - chosen[i];
        MotifNote n;
        n.step = chosen[i];
        if (gap >= 6 && rng.Chance(0.55))
            n.steps = gap - 1;  // a held note
        else
            n.steps = std::max(1.0, std::min<double>(gap, 4.0) * style.leadLegato);
        if (i > 0) degree = Walk(degree, lo, hi);
        // After a leap, step back the other way.
        if (i > 1) {
            const int prevMove = m[i - 1].degree - m[i - 2].degree;
            // After 2 to 5, a further rise to 7 becomes 4. A move that already turns back, or
            // repeats the note, is left alone.
            if (std::abs(prevMove) >= 3 && (degree - m[i - 1].degree) * prevMove > 0)
                degree = std::clamp(m[i - 1].degree - (prevMove > 0 ? 1 : -1), lo, hi);
        }
        n.degree = degree;
        m.push_back(n);
    }
    return m;
}

Motif MelodyWriter::Variant(const Motif& base, int lo, int hi, bool wholeAnswer) {
    Motif v = base;
    if (v.size() < 3) return v;
    // The ending takes a new path; an answer rewrites the whole second bar.
    size_t from = v.size() - 2;
    if (wholeAnswer)
        while (from > 1 && v[from - 1].step >= 16) --from;
    for (size_t i = from; i < v.size(); ++i) v[i].degree = Walk(v[i - 1].degree, lo, hi);
    return v;
}

// Keeps the opening of the call and replaces the rest with an approach from above and a long final
// note. The call must hold at least one note.
Motif MelodyWriter::Cadence(const Motif& call, int finalDegree) {
    Motif c;
    for (const MotifNote& n : call)
        if (n.step < 14) c.push_back(n);
    if (c.empty()) c.push_back(call.front());
    // Approach the final note by step, then hold it.
    const int approachStep = rng.Chance(0.5) ? 16 : 18;
    MotifNote approach{approachStep, std::max(1.0, (20 - approachStep) * style.leadLegato), finalDegree + (rng.Chance(0.5) ? 1 : 2)};
    if (approachStep - c.back().step < minGap) c.back().steps = std::min(c.back().steps, 1.5);
    if (approachStep - c.back().step >= minGap) c.push_back(approach);
    // Measured from the approach if it was added. An approach on 16 puts the final note on 20 for
    // 10 steps, one on 18 puts it on 22 for 8, as long as the minimum gap is 4 or less.
    MotifNote last{c.back().step + std::max(minGap, 4), 0.0, finalDegree};
    last.step = std::max(last.step, 20);
    last.steps = kMotifSteps - 2 - last.step;
    c.push_back(last);
    return c;
}

Motif MelodyWriter::Sparse(const Motif& base) const {
    // Quarter-note spacing at most, so the intro and outro breathe.
    Motif s;
    for (size_t i = 0; i < base.size(); ++i) {
        const MotifNote& n = base[i];
        // Odd steps are dropped except for the motif's last note, which still has to meet the
        // spacing test. Steps 0, 2, 4, 7, 8 become 0, 4, 8.
        const bool keep = n.step % 2 == 0 || i + 1 == base.size();
        if (keep && (s.empty() || n.step - s.back().step >= 4)) s.push_back(n);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const int next = i + 1 < s.size() ? s[i + 1].step : kMotifSteps;
        s[i].steps = (next - s[i].step) * 0.9;
    }
    return s;
}

// A triad repeated in each octave leaves no degree more than one away from a chord tone. When both
// neighbours fit, the direction of travel decides: over 0, 2, 4, degree 1 goes to 2 when coming
// from 0 and to 0 when coming from 3.
int MelodyWriter::SnapToChord(int degree, const Chord& chord, int previous) const {
    if (chord.Contains(degree)) return degree;
    const bool up = degree >= previous;
    for (int d = 1; d <= 3; ++d) {
        const int first = up ? degree + d : degree - d;
        const int second = up ? degree - d : degree + d;
        if (chord.Contains(first)) return first;
        if (chord.Contains(second)) return second;
    }
    return degree;
}

// Places a motif at a bar and appends its events. The motif itself stays unchanged, so the same
// call can sound different over other chords.
void MelodyWriter::Realise(const Motif& motif, int bar, int layer, double velocity, int shift) {
    const double startBeat = bar * 4.0;
    for (const MotifNote& n : motif) {
        const int atBar = bar + n.step / 16;
        // Notes are in step order, so once one falls past the end of the song the rest do too.
        if (atBar >= plan.totalBars) break;
        const Chord& chord = plan.chordPerBar[static_cast<size_t>(atBar)];
        int degree = n.degree + shift;
        // Short notes on weak steps may clash in passing; exposed ones may not. The degree before
        // is needed to settle ties, so calls should follow song order.
        if (Strong(n.step) || n.steps >= 4) degree = SnapToChord(degree, chord, lastDegree);
        lastDegree = degree;
        NoteEvent e;
        e.beat = startBeat + n.step / 4.0;
        e.beats = n.steps / 4.0;
        e.midi = LeadMidi(degree);
        e.velocity = std::clamp(velocity * (n.step % 4 == 0 ? 1.0 : 0.88) + rng.Range(-0.04, 0.04), 0.3, 1.0);
        e.layer = layer;
        plan.lead.push_back(e);
    }
}

void MelodyWriter::WritePhrases(const Section& sec, const Phrase& phrase, int layer) {
    // Four-bar call and response: call, variant, call, cadence; the second
    // eight bars answer with a new second bar and close on the tonic.
    const int units = sec.bars / 2;
    // Sixteen bars give call, variant, call, half, then call, answer, call, full. Eight bars go
    // straight to the full cadence. A length that is not a multiple of eight stops partway through
    // the pattern.
    for (int u = 0; u < units; ++u) {
        const int pos = u % 4;
        const int phraseIndex = u / 4;
        const bool lastPhrase = phraseIndex == (units - 1) / 4;
        const Motif* m = &phrase.call;
        if (pos == 1) m = phraseIndex % 2 == 0 ? &phrase.variant : &phrase.answer;
        if (pos == 3) m = lastPhrase ? &phrase.full : &phrase.half;
        Realise(*m, sec.startBar + 2 * u, layer, pos == 0 ? 1.0 : 0.94, 0);
    }
}

MelodyWriter::Phrase MelodyWriter::PhraseFromHook(const Motif& hook, int halfEnd, int fullEnd) {
    // Stated, then repeated with its second bar sequenced a step up, then answered with the
    // second bar mirrored, then closed by a cadence that keeps its first bar.
    Phrase p;
    p.call = hook;
    p.variant = hook;
    for (MotifNote& n : p.variant)
        if (n.step >= 16) n.degree += 1;
    p.answer = hook;
    if (!hook.empty()) {
        const int pivot = hook.front().degree;
        // Mirrors around the first note: with a pivot of 4, degree 6 becomes 2. The clamp stops
        // wide hooks from leaving the lead's range.
        for (MotifNote& n : p.answer)
            if (n.step >= 16) n.degree = std::clamp(2 * pivot - n.degree, -4, 11);
    }
    p.half = Cadence(hook, halfEnd);
    p.full = Cadence(hook, fullEnd);
    return p;
}

MelodyWriter::Phrase MelodyWriter::MakePhrase(int count, int lo, int hi, int start, int halfEnd, int fullEnd) {
    Phrase p;
    p.call = MakeMotif(count, lo, hi, start);
    p.variant = Variant(p.call, lo, hi, false);
    p.answer = Variant(p.call, lo, hi, true);
    p.half = Cadence(p.call, halfEnd);
    p.full = Cadence(p.call, fullEnd);
    return p;
}

void MelodyWriter::WriteBuild(const Section& sec) {
    // Climbs the chord tones into the chorus.
    const double beatSec = plan.SecondsPerBeat();
    // At 150 beats per minute or slower there is a note on each beat, above that on every second
    // one.
    const int every = beatSec >= 0.4 ? 1 : 2;
    const int total = sec.bars * 4 / every;
    int degree = -3;
    for (int i = 0; i < total; ++i) {
        const int bar = sec.startBar + (i * every) / 4;
        const Chord& chord = plan.chordPerBar[static_cast<size_t>(bar)];
        // Stepping off the last note first makes the search below find a higher chord tone instead
        // of repeating it. Over a steady tonic triad the line runs -3, 0, 2, 4, 7, 9, then 11
        // folds down to 4.
        if (i > 0) ++degree;
        while (!chord.Contains(degree)) ++degree;
        if (degree > 9) {
            degree -= 7;
            while (!chord.Contains(degree)) ++degree;
        }
        NoteEvent e;
        e.beat = sec.startBar * 4.0 + i * every;
        e.beats = every * 0.7;
        e.midi = LeadMidi(degree);
        // Rises evenly from 0.7 to 1.0; the lower bound of 1 avoids dividing by zero when there is
        // a single note.
        e.velocity = 0.7 + 0.3 * i / std::max(1, total - 1);
        e.layer = LeadMain;
        plan.lead.push_back(e);
    }
    // Lets the next section settle its first chord-tone tie from where the climb ended.
    lastDegree = degree;
}

void MelodyWriter::WriteBreak(const Section& sec) {
    const bool twoPerBar = plan.bpm < 125.0;
    int degree = 2;
    for (int b = 0; b < sec.bars; ++b) {
        const int bar = sec.startBar + b;
        const Chord& chord = plan.chordPerBar[static_cast<size_t>(bar)];
        for (int half = 0; half < (twoPerBar ? 2 : 1); ++half) {
            // The first note of a bar moves only as far as the new chord demands; the second, at
            // slower tempos, walks somewhere else before snapping.
            degree = SnapToChord(half == 0 ? degree : Walk(degree, 2, 9), chord, degree);
            NoteEvent e;
            e.beat = bar * 4.0 + half * 2.0;
            e.beats = twoPerBar ? 1.75 : 3.5;
            e.midi = LeadMidi(degree);
            e.velocity = 0.85;
            e.layer = LeadSoft;
            plan.lead.push_back(e);
        }
    }
}

void MelodyWriter::WriteSparse(const Section& sec, bool intro) {
    const Motif sparse = Sparse(chorus.call);
    const Motif sparseEnd = Sparse(chorus.full);
    const double barSec = plan.SecondsPerBeat() * 4.0;
    // The intro leaves its first half without lead, and the loop below moves the entry on by two
    // bars at a time until two seconds into the song. A short intro may end up with no lead at
    // all.
    int first = intro ? sec.bars / 2 : 0;
    while (intro && (sec.startBar + first) * barSec < 2.0) first += 2;
    // The outro keeps its last two bars free for the closing tonic, whose eight beats fill them.
    const int last = intro ? sec.bars : sec.bars - 2;
    for (int b = first; b + 1 < last; b += 2) {
        // True when no further two-bar unit fits, so the last one written is the cadence.
        const bool cadence = b + 3 >= last;
        Realise(cadence ? sparseEnd : sparse, sec.startBar + b, LeadSoft, 0.85, 0);
    }
    if (!intro) {
        // Close on the tonic, held for a bar.
        NoteEvent e;
        e.beat = (sec.startBar + sec.bars - 2) * 4.0;
        e.beats = 8.0;
        e.midi = LeadMidi(0);
        e.velocity = 0.9;
        e.layer = LeadSoft;
        plan.lead.push_back(e);
    }
}

// Needs the plan's sections and chords in place. Events are appended, so a second call would add
// the melody again.
void MelodyWriter::Write() {
    const double r = (1.35 + std::clamp((plan.bpm - 80.0) / 90.0, 0.0, 1.0)) * style.melodyDensity;
    // 480 / bpm is the length of two bars in seconds and r is notes per second. At 120 with a
    // density of 1, r is about 1.79 over 4 seconds, giving 7 notes.
    const int verseCount = std::clamp(static_cast<int>(std::lround(r * 480.0 / plan.bpm)), 4, 11);
    const int chorusCount = std::clamp(static_cast<int>(std::lround(verseCount * 1.2)), 5, 12);

    (void)chorusCount;
    const Motif hook = ParseHook(desc.hook, style.leadLegato);
    // The half cadence rests on the fifth and the full one on the tonic an octave up.
    chorus = PhraseFromHook(hook, 4, 7);
    if (!desc.verseHook.empty()) {
        verse = PhraseFromHook(ParseHook(desc.verseHook, style.leadLegato), rng.Chance(0.5) ? 4 : 1, 0);
    } else {
        // The verse foreshadows the hook: its rhythm thinned to the beats, a third lower, its
        // contour turned upside down around the first note.
        Motif v = Sparse(hook);
        if (!v.empty()) {
            const int pivot = v.front().degree;
            // With a first note of 4, that note becomes 2 and a 6 becomes 0.
            for (MotifNote& n : v) n.degree = std::clamp(2 * pivot - n.degree - 2, -4, 8);
        }
        // A hook thinned to one or two notes is too bare to carry a verse, so a generated motif
        // takes its place.
        if (v.size() < 3) v = MakeMotif(verseCount, -3, 6, 0);
        verse = PhraseFromHook(v, 4, 0);
    }

    for (const Section& sec : plan.sections) {
        switch (sec.kind) {
        case SectionKind::Intro: WriteSparse(sec, true); break;
        case SectionKind::Verse: WritePhrases(sec, verse, LeadMain); break;
        case SectionKind::Build: WriteBuild(sec); break;
        case SectionKind::Chorus: WritePhrases(sec, chorus, LeadChorus); break;
        case SectionKind::Break: WriteBreak(sec); break;
        case SectionKind::Outro: WriteSparse(sec, false); break;
        }
    }
    // Orders by beat alone; events that share a beat may come out in either order.
    std::sort(plan.lead.begin(), plan.lead.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.beat < b.beat; });
}

}  // namespace Songs
