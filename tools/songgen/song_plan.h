#pragma once

#include <array>
#include <vector>

#include "songgen/song_description.h"

namespace Songs {

enum Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Crash, Shaker, Rim, TomLow, TomHigh, kDrumCount };

// The lead layers: one patch each.
enum LeadLayer { LeadMain = 0, LeadChorus = 1, LeadSoft = 2 };

struct NoteEvent {
    double beat = 0.0;
    double beats = 1.0;
    int midi = 60;
    double velocity = 1.0;
    int layer = 0;
};

struct DrumHit {
    Drum drum = Kick;
    double beat = 0.0;
    double velocity = 1.0;
};

// Everything a song plays, in beats, before any sound is made.
struct SongPlan {
    double bpm = 120.0;
    double swing = 0.0;  // delay of the off-beat eighths, in beats
    int totalBars = 0;
    double tailSeconds = 1.2;
    std::vector<Section> sections;
    std::vector<Chord> chordPerBar;
    std::vector<NoteEvent> lead, bass, chords, pad, arp;
    std::vector<DrumHit> drums;
    std::vector<std::pair<double, double>> risers;  // start beat, beats

    double SecondsPerBeat() const { return 60.0 / bpm; }
    double BeatToSeconds(double beat) const {
        // Swing moves the second eighth of each beat later.
        const double whole = std::floor(beat);
        const double frac = beat - whole;
        double shifted = frac;
        if (swing > 0.0) {
            if (frac <= 0.5)
                shifted = frac * (0.5 + swing) / 0.5;
            else
                shifted = (0.5 + swing) + (frac - 0.5) * (0.5 - swing) / 0.5;
        }
        return (whole + shifted) * SecondsPerBeat();
    }
    double LengthSeconds() const { return totalBars * 4 * SecondsPerBeat() + tailSeconds; }
};

}  // namespace Songs
