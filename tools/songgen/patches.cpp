/*
 * Builds instrument settings for the synthesiser. Each function starts from a default Patch,
 * overwrites the fields its sound needs and returns the result by value, so a field it does not
 * mention keeps the Patch default. No state is shared between calls, and a caller may go on
 * changing what it gets back, as the styles do. Adsr values are in the order attack, decay,
 * sustain, release.
 */
#include "songgen/patches.h"

namespace Songs::Patches {

using Synth::Adsr;
using Synth::Patch;
using Synth::VoiceKind;
using Synth::Wave;

Patch SawLead(double cutoff, double vibrato) {
    Patch p;
    p.wave = Wave::Saw;
    p.wave2 = Wave::Square;
    p.osc2Mix = 0.35;
    // 0.07 semitone is 7 cents, enough for the second oscillator to drift against the saw without
    // sounding like another note.
    p.osc2Semis = 0.07;
    p.unison = 3;
    p.detuneCents = 16.0;
    p.stereoSpread = 0.25;
    p.amp = Adsr{0.003, 0.35, 0.72, 0.18};
    p.filterEnv = Adsr{0.001, 0.28, 0.25, 0.2};
    p.cutoff = cutoff;
    p.envOctaves = 1.8;
    p.resonance = 1.1;
    p.vibratoDepth = vibrato;
    p.vibratoRate = 5.6;
    p.vibratoDelay = 0.25;
    p.gain = 0.55;
    p.transient = 0.3;
    return p;
}

// The second oscillator stays at its defaults here; a style that wants it sets the fields on the
// returned patch, as Electropop does.
Patch SquareLead(Wave wave, double vibrato) {
    Patch p;
    p.wave = wave;
    p.amp = Adsr{0.002, 0.2, 0.65, 0.08};
    p.filterEnv = Adsr{0.001, 0.2, 0.3, 0.1};
    p.cutoff = 5200.0;
    p.envOctaves = 1.2;
    p.resonance = 0.7;
    p.vibratoDepth = vibrato;
    p.vibratoRate = 6.2;
    p.vibratoDelay = 0.18;
    p.gain = 0.42;
    p.transient = 0.25;
    return p;
}

Patch SuperSawLead() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 7;
    p.detuneCents = 28.0;
    p.stereoSpread = 0.6;
    p.amp = Adsr{0.004, 0.4, 0.8, 0.25};
    p.filterEnv = Adsr{0.001, 0.35, 0.4, 0.3};
    p.cutoff = 3200.0;
    p.envOctaves = 1.4;
    p.resonance = 0.9;
    p.subLevel = 0.15;
    p.gain = 0.6;
    p.transient = 0.25;
    return p;
}

Patch AcidLead() {
    Patch p;
    p.wave = Wave::Saw;
    p.amp = Adsr{0.002, 0.25, 0.55, 0.06};
    // Sustain is 0, so the filter closes again within a held note while amp stays at 0.55.
    p.filterEnv = Adsr{0.001, 0.16, 0.0, 0.08};
    p.cutoff = 420.0;
    p.envOctaves = 3.4;
    p.resonance = 5.5;
    p.keyTrack = 0.7;
    p.velocityToCutoff = 1.2;
    p.drive = 0.45;
    p.gain = 0.6;
    p.transient = 0.12;
    return p;
}

Patch BrassLead() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 2;
    p.detuneCents = 9.0;
    p.stereoSpread = 0.2;
    p.amp = Adsr{0.006, 0.25, 0.7, 0.12};
    // The filter takes 0.012 to open, twice the amp attack, so the tone brightens just after the
    // note begins.
    p.filterEnv = Adsr{0.012, 0.18, 0.35, 0.15};
    p.cutoff = 900.0;
    p.envOctaves = 2.4;
    p.resonance = 0.8;
    p.vibratoDepth = 0.1;
    p.vibratoDelay = 0.3;
    p.gain = 0.55;
    p.transient = 0.3;
    return p;
}

Patch SoftLead() {
    Patch p;
    p.wave = Wave::Triangle;
    p.wave2 = Wave::Sine;
    p.osc2Mix = 0.5;
    p.osc2Semis = 12.0;
    p.noiseLevel = 0.03;
    p.amp = Adsr{0.006, 0.3, 0.7, 0.2};
    p.filterEnv = Adsr{0.001, 0.1, 0.3, 0.1};
    p.cutoff = 3000.0;
    p.envOctaves = 1.0;
    p.vibratoDepth = 0.14;
    p.vibratoRate = 5.0;
    p.vibratoDelay = 0.22;
    p.gain = 0.7;
    p.transient = 0.35;
    return p;
}

Patch Bell(double ratio, double index, double decay) {
    Patch p;
    p.kind = VoiceKind::Fm;
    p.fmRatio = ratio;
    p.fmIndex = index;
    // The FM depth settles at 15 percent of its start, and its decay is half the loudness decay,
    // so the bright strike fades before the tone. Bell(3.5, 2.6, 1.1) gives a sustain index of
    // 0.39, an FM decay of 0.55 and a release of 0.66.
    p.fmSustainIndex = index * 0.15;
    p.fmDecay = decay * 0.5;
    p.fmDetuneCents = 6.0;
    p.amp = Adsr{0.0015, decay, 0.12, decay * 0.6};
    p.gain = 0.55;
    p.transient = 0.18;
    return p;
}

Patch Mallet(double ratio, double index) {
    Patch p;
    p.kind = VoiceKind::Fm;
    p.fmRatio = ratio;
    p.fmIndex = index;
    p.fmDecay = 0.08;
    // Sustain 0 lets the note die away even while it is held.
    p.amp = Adsr{0.001, 0.55, 0.0, 0.25};
    p.gain = 0.65;
    p.transient = 0.22;
    return p;
}

Patch EPiano() {
    Patch p;
    p.kind = VoiceKind::Fm;
    p.fmRatio = 1.0;
    p.fmIndex = 2.2;
    p.fmSustainIndex = 0.35;
    p.fmDecay = 0.35;
    p.fmDetuneCents = 5.0;
    p.amp = Adsr{0.002, 1.6, 0.35, 0.35};
    p.gain = 0.4;
    return p;
}

// The decay argument scales the whole note: 0.18 gives a release of 0.09 and a filter decay of
// 0.108, so the tone dulls before it goes quiet.
Patch Pluck(double cutoff, double decay) {
    Patch p;
    p.wave = Wave::Saw;
    p.wave2 = Wave::Square;
    p.osc2Mix = 0.4;
    p.osc2Semis = 12.0;
    p.unison = 2;
    p.detuneCents = 10.0;
    p.stereoSpread = 0.3;
    p.amp = Adsr{0.001, decay, 0.0, decay * 0.5};
    p.filterEnv = Adsr{0.001, decay * 0.6, 0.0, 0.1};
    p.cutoff = cutoff;
    p.envOctaves = 3.0;
    p.resonance = 1.2;
    p.gain = 0.45;
    return p;
}

Patch SuperSawPad(double cutoff, double attack) {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 5;
    p.detuneCents = 30.0;
    p.stereoSpread = 0.9;
    p.amp = Adsr{attack, 1.0, 0.85, 1.1};
    // The filter's attack is one and a half times the loudness attack: 0.5 gives 0.75. Replacing
    // amp later does not update it.
    p.filterEnv = Adsr{attack * 1.5, 1.5, 0.5, 1.0};
    p.cutoff = cutoff;
    p.envOctaves = 0.8;
    p.keyTrack = 0.3;
    p.resonance = 0.7;
    p.gain = 0.3;
    return p;
}

Patch WarmPad() {
    Patch p;
    p.wave = Wave::Triangle;
    p.wave2 = Wave::Saw;
    p.osc2Mix = 0.45;
    p.osc2Semis = 0.1;
    p.unison = 3;
    p.detuneCents = 14.0;
    p.stereoSpread = 0.8;
    p.amp = Adsr{0.8, 1.2, 0.9, 1.4};
    p.cutoff = 1100.0;
    p.keyTrack = 0.2;
    p.resonance = 0.6;
    p.gain = 0.42;
    return p;
}

Patch Stab(double cutoff) {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 5;
    p.detuneCents = 22.0;
    p.stereoSpread = 0.7;
    // With sustain 0 the sound is gone after the decay, however long the note. A style that needs
    // held notes must replace amp, as House does for its chorus lead.
    p.amp = Adsr{0.002, 0.22, 0.0, 0.12};
    p.filterEnv = Adsr{0.001, 0.15, 0.0, 0.1};
    p.cutoff = cutoff;
    p.envOctaves = 2.2;
    p.resonance = 0.9;
    p.gain = 0.35;
    return p;
}

Patch SawBass(double cutoff, double envOctaves) {
    Patch p;
    p.wave = Wave::Saw;
    p.wave2 = Wave::Square;
    p.osc2Mix = 0.5;
    // Twelve semitones down puts the square an octave under the saw.
    p.osc2Semis = -12.0;
    p.subLevel = 0.5;
    p.amp = Adsr{0.002, 0.25, 0.7, 0.05};
    p.filterEnv = Adsr{0.001, 0.12, 0.2, 0.05};
    p.cutoff = cutoff;
    p.envOctaves = envOctaves;
    p.keyTrack = 0.4;
    p.resonance = 1.0;
    p.drive = 0.25;
    p.gain = 0.6;
    return p;
}

Patch SubBass() {
    Patch p;
    p.wave = Wave::Sine;
    p.wave2 = Wave::Triangle;
    p.osc2Mix = 0.3;
    p.amp = Adsr{0.004, 0.4, 0.8, 0.12};
    p.cutoff = 900.0;
    p.keyTrack = 0.0;
    p.drive = 0.2;
    p.gain = 0.9;
    return p;
}

Patch ReeseBass() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 2;
    // Two saws slightly out of tune beat against each other; with a single voice there would be
    // nothing to beat.
    p.detuneCents = 24.0;
    p.subLevel = 0.7;
    p.amp = Adsr{0.004, 0.4, 0.85, 0.1};
    p.filterEnv = Adsr{0.08, 0.5, 0.4, 0.2};
    p.cutoff = 260.0;
    p.envOctaves = 1.5;
    p.keyTrack = 0.3;
    p.resonance = 1.3;
    p.drive = 0.5;
    p.gain = 0.6;
    return p;
}

Patch Bass808() {
    Patch p;
    p.wave = Wave::Sine;
    p.amp = Adsr{0.002, 0.9, 0.55, 0.2};
    p.cutoff = 2000.0;
    p.pitchEnvSemis = 7.0;
    p.pitchEnvTime = 0.025;
    p.drive = 0.6;
    p.gain = 0.95;
    return p;
}

Patch ChipBass() {
    Patch p;
    p.wave = Wave::Triangle;
    p.amp = Adsr{0.001, 0.1, 0.9, 0.03};
    p.cutoff = 8000.0;
    p.keyTrack = 0.0;
    p.gain = 1.0;
    return p;
}

Patch ChipArp() {
    Patch p;
    p.wave = Wave::Pulse12;
    // Short decay and release keep fast notes apart: a sixteenth at 120 bpm lasts 0.125 s.
    p.amp = Adsr{0.001, 0.09, 0.3, 0.03};
    p.cutoff = 9000.0;
    p.keyTrack = 0.0;
    p.gain = 0.5;
    return p;
}

}  // namespace Songs::Patches
