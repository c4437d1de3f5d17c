#pragma once

#include <array>
#include <string>

#include "songgen/song_plan.h"
#include "synth/drum_kit.h"
#include "synth/effects.h"
#include "synth/voice.h"

namespace Songs {

// Step patterns: one char per sixteenth, looped. 'X' accent, 'x' normal,
// 'o' ghost, '.' rest. Melodic patterns: 'R' root, 'O' octave, 'F' fifth,
// 'T' third, 'x' the whole chord, '-' holds the previous note.
struct DrumPattern {
    std::array<std::string, kDrumCount> steps{};
};

struct Style {
    std::string name;
    Synth::Patch lead, leadChorus, leadSoft, bass, chords, pad, arp;
    Synth::KickParams kick;
    Synth::SnareParams snare;
    Synth::ClapParams clap;
    Synth::HatParams hat, openHat;
    double crashDecay = 1.6;
    DrumPattern full, light, breakdown;
    DrumPattern versePattern;  // empty: the verse plays `full`
    const DrumPattern& verse() const {
        for (const std::string& st : versePattern.steps)
            if (!st.empty()) return versePattern;
        return full;
    }
    // General MIDI programs (0-based) for tracks played by the soundfont; -1 keeps the synthesiser.
    int gmLead = -1, gmLeadChorus = -1, gmLeadSoft = -1, gmBass = -1, gmChords = -1, gmPad = -1, gmArp = -1;
    int gmLeadDouble = -1;  // a second instrument doubling the lead (a sharp attack under a soft one)
    double levelLeadDouble = 0.0;
    bool gmDrums = false;  // the soundfont's drum kit instead of the synthesised one
    int gmDrumKit = 0;     // program on the percussion channel: 0 standard, 8 room, 16 power, 40 brush, 48 orchestra
    std::string bassPattern, chordPattern, arpPattern;
    bool arpInVerse = false;
    double swing = 0.0;
    int leadCentre = 72;  // midi note the melody circles around
    int bassOctave = 36;  // midi of the lowest tonic the bass uses
    int chordCentre = 60;
    double melodyDensity = 1.0;  // scales the notes per phrase
    double leadLegato = 0.85;
    Synth::ReverbSettings reverb;
    double delayBeatsL = 0.75, delayBeatsR = 0.5, delayFeedback = 0.3;
    double duckDepth = 0.5;
    // Mix: level and reverb send per track.
    double levelLead = 1.0, levelBass = 0.85, levelChords = 0.35, levelPad = 0.25, levelArp = 0.2, levelDrums = 0.8;
    double sendLead = 0.25, sendChords = 0.3, sendPad = 0.5, sendArp = 0.3, sendDrums = 0.08, sendSnare = 0.3;
    double delayLead = 0.2, delayArp = 0.3;
    double chorusPad = 0.0;
};

// Throws std::runtime_error for an unknown style.
const Style& StyleByName(const std::string& name);

}  // namespace Songs
