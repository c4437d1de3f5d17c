#pragma once

#include <cstdint>

#include "synth/dsp.h"

namespace Synth {

enum class VoiceKind { Subtractive, Fm };

// Everything that shapes one melodic note. Defaults give a plain saw lead.
struct Patch {
    VoiceKind kind = VoiceKind::Subtractive;
    Wave wave = Wave::Saw;
    Wave wave2 = Wave::Saw;
    double osc2Mix = 0.0;    // level of the second oscillator
    double osc2Semis = 0.0;  // its interval above the first
    int unison = 1;
    double detuneCents = 0.0;  // total spread of the unison voices
    double stereoSpread = 0.0;
    double subLevel = 0.0;  // sine an octave below
    double noiseLevel = 0.0;

    Adsr amp;
    Adsr filterEnv{0.002, 0.25, 0.0, 0.2};
    double cutoff = 2400.0;  // Hz at middle C
    double envOctaves = 0.0;  // filter envelope depth
    double keyTrack = 0.5;
    double resonance = 0.8;
    double velocityToCutoff = 0.5;  // octaves at full velocity

    double vibratoDepth = 0.0;  // semitones
    double vibratoRate = 5.5;
    double vibratoDelay = 0.3;

    double fmRatio = 1.0;  // FM: modulator frequency / carrier frequency
    double fmIndex = 0.0;  // index at note-on
    double fmSustainIndex = 0.0;
    double fmDecay = 0.4;  // seconds
    double fmDetuneCents = 0.0;  // a second, detuned carrier pair

    double pitchEnvSemis = 0.0;  // start offset that glides to the note
    double pitchEnvTime = 0.03;
    double drive = 0.0;  // tanh saturation amount
    double transient = 0.0;  // level of a short bright click at note-on, like a pick
    double gain = 1.0;
};

struct Note {
    double time = 0.0;    // seconds
    double length = 0.25;  // gate length in seconds
    double midi = 60.0;
    double velocity = 1.0;
    double pan = 0.0;
};

// Renders one note and adds it into out.
void RenderNote(const Patch& patch, const Note& note, StereoBuffer& out, uint32_t seed);

}  // namespace Synth
