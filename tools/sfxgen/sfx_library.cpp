/*
 * Synthesises each effect from layered voices and returns it as a finished stereo buffer. A sound
 * function sizes its buffer first, then mixes tones, noise, patch notes and drums into it at given
 * times. Most then add reverb, and all end by scaling the peak to a target level. That order
 * matters: reverb is computed from what is already in the buffer, and any layer added after the
 * scaling would shift the peak. The layers share no state beyond the buffer, and noise and drums
 * take fixed seeds.
 */
#include "sfxgen/sfx_library.h"

#include <stdexcept>

#include "synth/drum_kit.h"
#include "synth/effects.h"
#include "synth/mastering.h"
#include "synth/voice.h"

namespace Sfx {
namespace {

using Synth::StereoBuffer;

// The length chosen here is final: Chirp and NoiseBurst cut off whatever would run past it, so
// leave room for the tail.
StereoBuffer Make(double seconds) { return StereoBuffer(Synth::SecondsToFrames(seconds)); }

// Adds the wet signal on top of the dry one, which keeps its full level; mix scales the wet part
// alone. Call it after the last layer, or that layer stays dry.
void AddReverb(StereoBuffer& b, double room, double mix) {
    Synth::ReverbSettings rs;
    rs.roomSize = room;
    rs.damping = 0.5;
    const StereoBuffer wet = Synth::Reverb(b, rs);
    b.Add(wet, static_cast<float>(mix));
}

// A tone whose pitch glides exponentially from f0 to f1 over `glide` seconds.
void Chirp(StereoBuffer& b, double start, double seconds, double f0, double f1, double glide, Synth::Wave wave,
           double level, double decay, double pan = 0.0) {
    Synth::Oscillator osc;
    float gl, gr;
    Synth::PanGains(pan, gl, gr);
    const size_t s0 = Synth::SecondsToFrames(start);
    // Limits the tone to the frames left in the buffer. The inner min keeps the unsigned
    // subtraction from wrapping when the start lies past the end: with 1000 frames and s0 = 1200
    // it gives 1000 - 1000 = 0.
    const size_t n = std::min(Synth::SecondsToFrames(seconds), b.Frames() - std::min(b.Frames(), s0));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kSampleRate;
        // After `glide` seconds about 37 % of the interval remains. The 2600 to 1700 Hz tone of
        // Click is near 2031 Hz after its 10 ms. An f0 equal to f1 holds the pitch, but glide must
        // still not be zero.
        const double f = f1 + (f0 - f1) * std::exp(-t / glide);
        // A 1 ms rise, an exponential decay and a 5 ms fade to zero at the end, which avoid clicks
        // at both ends.
        const double env = std::min(1.0, t / 0.001) * std::exp(-t / decay) * std::min(1.0, (seconds - t) / 0.005);
        const double v = osc.Tick(wave, f) * env * level;
        b.l[s0 + i] += static_cast<float>(v * gl);
        b.r[s0 + i] += static_cast<float>(v * gr);
    }
}

// Filtered noise with a cutoff that sweeps from c0 to c1.
void NoiseBurst(StereoBuffer& b, double start, double seconds, double c0, double c1, double q, double level,
                double decay, uint32_t seed, bool bandpass = false) {
    Synth::Noise noise(seed);
    Synth::Svf fl, fr;
    // The right side gets its own noise, seeded from the first (11 gives 80), so the two channels
    // differ and the burst sounds wide.
    Synth::Noise noise2(seed * 7 + 3);
    const size_t s0 = Synth::SecondsToFrames(start);
    const size_t n = std::min(Synth::SecondsToFrames(seconds), b.Frames() - std::min(b.Frames(), s0));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kSampleRate;
        // The cutoff is refreshed every 16 frames to save work. Frame 0 is included, so the
        // filters are set before their first sample.
        if (i % 16 == 0) {
            // The sweep's time constant is 0.3 of the burst, so about 4 % of the way is left at
            // the end: 9000 to 4000 Hz finishes near 4180 Hz.
            const double c = c1 + (c0 - c1) * std::exp(-t / (seconds * 0.3));
            fl.Set(c, q);
            fr.Set(c, q);
        }
        const double env = std::min(1.0, t / 0.0005) * std::exp(-t / decay) * std::min(1.0, (seconds - t) / 0.005);
        const double l = bandpass ? fl.Bandpass(noise.Tick()) : fl.Lowpass(noise.Tick());
        const double r = bandpass ? fr.Bandpass(noise2.Tick()) : fr.Lowpass(noise2.Tick());
        b.l[s0 + i] += static_cast<float>(l * env * level);
        b.r[s0 + i] += static_cast<float>(r * env * level);
    }
}

void Note(StereoBuffer& b, const Synth::Patch& p, double time, double length, double midi, double velocity,
          double pan = 0.0) {
    Synth::Note n;
    n.time = time;
    n.length = length;
    n.midi = midi;
    n.velocity = velocity;
    n.pan = pan;
    // The seed comes from pitch and start time, so notes of one chord differ while a rerun repeats
    // them. At 0.44 s, note 72 gives 9432 + 440 = 9872 and note 76 gives 10396.
    Synth::RenderNote(p, n, b, static_cast<uint32_t>(midi * 131 + time * 1000));
}

// A struck FM tone. The ratio of 3.5 puts partials off the whole multiples of the note, as in a
// bell. Sustain is zero, so the sound dies by itself, and the modulation and release times follow
// decay: 0.9 gives 0.36 and 0.45.
Synth::Patch BellPatch(double decay) {
    Synth::Patch p;
    p.kind = Synth::VoiceKind::Fm;
    p.fmRatio = 3.5;
    p.fmIndex = 2.5;
    p.fmSustainIndex = 0.3;
    p.fmDecay = decay * 0.4;
    p.fmDetuneCents = 5.0;
    p.amp = Synth::Adsr{0.001, decay, 0.0, decay * 0.5};
    p.gain = 0.6;
    return p;
}

// Three detuned saws under a filter envelope. Callers get a copy, so Lose can darken its own
// without touching Win.
Synth::Patch BrassPatch() {
    Synth::Patch p;
    p.wave = Synth::Wave::Saw;
    p.unison = 3;
    p.detuneCents = 14.0;
    p.stereoSpread = 0.5;
    p.amp = Synth::Adsr{0.01, 0.3, 0.75, 0.35};
    p.filterEnv = Synth::Adsr{0.02, 0.3, 0.4, 0.3};
    p.cutoff = 1200.0;
    p.envOctaves = 2.0;
    p.gain = 0.35;
    return p;
}

void PlaceMono(StereoBuffer& b, const Synth::Mono& m, double t, double gain, double pan = 0.0) {
    Synth::Place(m, t, gain, pan, b);
}

}  // namespace

void Normalise(StereoBuffer& b, double peakDb) {
    const double peak = Synth::PeakOf(b);
    // A silent buffer has no peak to scale by and is left as it is, which avoids a division by
    // zero.
    if (peak > 0.0) Synth::Scale(b, Synth::DbToGain(peakDb) / peak);
}

StereoBuffer Click() {
    StereoBuffer b = Make(0.06);
    Chirp(b, 0.0, 0.05, 2600.0, 1700.0, 0.01, Synth::Wave::Sine, 0.6, 0.008);
    Chirp(b, 0.0, 0.05, 900.0, 600.0, 0.01, Synth::Wave::Triangle, 0.4, 0.012);
    NoiseBurst(b, 0.0, 0.02, 9000.0, 4000.0, 0.8, 0.25, 0.003, 11);
    Normalise(b, -6.0);
    return b;
}

StereoBuffer Coin() {
    StereoBuffer b = Make(0.55);
    // Equal start and end pitches make this a steady tone. Its closing fade starts at 0.065 s,
    // just when the higher tone enters, so the two overlap for 5 ms.
    Chirp(b, 0.0, 0.07, 988.0, 988.0, 1.0, Synth::Wave::Pulse25, 0.35, 1.0);
    Chirp(b, 0.065, 0.45, 1319.0, 1319.0, 1.0, Synth::Wave::Pulse25, 0.35, 0.16);
    Note(b, BellPatch(0.5), 0.065, 0.1, 100.0, 0.5, 0.2);
    AddReverb(b, 0.5, 0.5);
    Normalise(b, -4.0);
    return b;
}

StereoBuffer Win() {
    StereoBuffer b = Make(2.6);
    const Synth::Patch bell = BellPatch(0.9);
    const Synth::Patch brass = BrassPatch();
    const double notes[] = {72, 76, 79, 84};
    // A rising arpeggio an octave above the brass, moving from left to right with pans of -0.45,
    // -0.15, 0.15 and 0.45.
    for (int i = 0; i < 4; ++i) Note(b, bell, i * 0.11, 0.1, notes[i] + 12, 0.8, (i - 1.5) * 0.3);
    for (int i = 0; i < 3; ++i) Note(b, brass, i * 0.11, 0.09, notes[i], 0.7);
    // Final chord, held and bright.
    for (double m : {72.0, 76.0, 79.0, 84.0}) Note(b, brass, 0.44, 1.0, m, 0.9);
    Note(b, bell, 0.44, 0.5, 96.0, 0.7);
    Synth::Patch sparkle = BellPatch(0.6);
    sparkle.fmRatio = 7.0;
    // Cycles through notes 96, 100 and 104 twice while the pan flips sides on each note.
    for (int i = 0; i < 6; ++i) Note(b, sparkle, 0.5 + i * 0.07, 0.05, 96 + (i % 3) * 4, 0.35, (i % 2 ? 0.6 : -0.6));
    PlaceMono(b, Synth::Cymbal(1.2, 5), 0.44, 0.25);
    AddReverb(b, 0.8, 0.8);
    Normalise(b, -3.0);
    return b;
}

StereoBuffer Lose() {
    StereoBuffer b = Make(2.2);
    Synth::Patch p = BrassPatch();
    p.cutoff = 700.0;
    p.vibratoDepth = 0.25;
    p.vibratoRate = 5.0;
    p.vibratoDelay = 0.1;
    const double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) Note(b, p, i * 0.32, 0.28, notes[i], 0.8);
    // The last note sags in pitch.
    p.pitchEnvSemis = 0.0;
    // Copied after the edits to p, so it keeps the low cutoff and the vibrato delay and changes
    // just the depth and rate.
    Synth::Patch last = p;
    last.vibratoDepth = 0.45;
    last.vibratoRate = 4.0;
    // Starts at 3 * 0.32 = 0.96 s, the next step of the falling line, and is held about three
    // times as long.
    Note(b, last, 0.96, 0.9, 64, 0.85);
    Note(b, BellPatch(1.2), 0.96, 0.2, 52, 0.5);
    AddReverb(b, 0.7, 0.6);
    Normalise(b, -3.0);
    return b;
}

StereoBuffer Beat(const BeatClip& clip) {
    StereoBuffer b = Make(clip.Length());
    const Synth::Mono kick = Synth::Kick(Synth::KickParams{170.0, 55.0, 0.03, 0.2, 0.8, 0.3, 12000.0}, 3);
    for (int i = 0; i < clip.beats; ++i) {
        // Computed from the index instead of summed up, so rounding does not build up over the
        // clip. By default the last beat falls at 0.0104 + 7 * 0.5 = 3.51 s, inside the 4 s
        // buffer.
        const double t = clip.firstBeat + i * clip.Period();
        PlaceMono(b, kick, t, 0.8);
        // Beats 0, 4 and so on get the higher, louder tick that marks the bar.
        const double hz = i % 4 == 0 ? 2400.0 : 1800.0;
        Chirp(b, t, 0.04, hz, hz, 1.0, Synth::Wave::Sine, i % 4 == 0 ? 0.5 : 0.35, 0.01);
    }
    Normalise(b, -3.0);
    return b;
}

// Each name builds and finishes its own buffer, so a new gun sound needs its own reverb and
// Normalise calls.
StereoBuffer GunShot(const std::string& sound) {
    if (sound == "blaster") {
        StereoBuffer b = Make(0.35);
        Chirp(b, 0.0, 0.2, 1800.0, 180.0, 0.04, Synth::Wave::Square, 0.35, 0.08);
        Chirp(b, 0.0, 0.15, 900.0, 120.0, 0.03, Synth::Wave::Saw, 0.25, 0.06);
        NoiseBurst(b, 0.0, 0.08, 9000.0, 2000.0, 0.7, 0.4, 0.015, 21);
        AddReverb(b, 0.4, 0.3);
        Normalise(b, -3.0);
        return b;
    }
    if (sound == "laser") {
        StereoBuffer b = Make(0.45);
        Chirp(b, 0.0, 0.25, 3200.0, 350.0, 0.05, Synth::Wave::Sine, 0.5, 0.1);
        Chirp(b, 0.0, 0.25, 3250.0, 360.0, 0.05, Synth::Wave::Triangle, 0.3, 0.1, 0.3);
        // A quieter repeat 90 ms later, panned to the left.
        Chirp(b, 0.09, 0.2, 2000.0, 300.0, 0.05, Synth::Wave::Sine, 0.18, 0.08, -0.4);
        NoiseBurst(b, 0.0, 0.02, 12000.0, 6000.0, 0.7, 0.25, 0.004, 22);
        AddReverb(b, 0.5, 0.35);
        Normalise(b, -3.0);
        return b;
    }
    if (sound == "plasma") {
        StereoBuffer b = Make(0.6);
        Synth::Patch p;
        p.kind = Synth::VoiceKind::Fm;
        p.fmRatio = 0.5;
        p.fmIndex = 6.0;
        p.fmSustainIndex = 1.0;
        p.fmDecay = 0.12;
        p.fmDetuneCents = 30.0;
        p.pitchEnvSemis = 12.0;
        p.pitchEnvTime = 0.06;
        p.amp = Synth::Adsr{0.002, 0.25, 0.0, 0.1};
        p.gain = 0.6;
        Note(b, p, 0.0, 0.3, 50.0, 1.0);
        NoiseBurst(b, 0.0, 0.35, 6000.0, 400.0, 2.0, 0.5, 0.12, 23, true);
        AddReverb(b, 0.6, 0.4);
        Normalise(b, -3.0);
        return b;
    }
    if (sound == "shotgun") {
        StereoBuffer b = Make(0.9);
        NoiseBurst(b, 0.0, 0.5, 9000.0, 500.0, 0.7, 1.0, 0.09, 24);
        PlaceMono(b, Synth::Kick(Synth::KickParams{120.0, 45.0, 0.04, 0.3, 0.9, 1.0, 3000.0}, 25), 0.0, 0.9);
        // Five separate ticks of 10 ms, one every 13 ms, over the main blast. Each has its own
        // seed, 26 to 30, so they do not sound alike.
        for (int i = 0; i < 5; ++i) NoiseBurst(b, 0.01 + i * 0.013, 0.01, 5000.0, 3000.0, 1.5, 0.35, 0.003, 26 + i, true);
        AddReverb(b, 0.65, 0.45);
        Normalise(b, -2.0);
        return b;
    }
    if (sound == "railgun") {
        StereoBuffer b = Make(0.8);
        NoiseBurst(b, 0.0, 0.06, 14000.0, 8000.0, 0.7, 0.8, 0.01, 31);
        // The ratios are not whole numbers, so the four tones ring like struck metal instead of
        // blending into one note.
        for (double ratio : {1.0, 1.51, 2.27, 3.11})
            Chirp(b, 0.0, 0.6, 2100.0 * ratio, 1900.0 * ratio, 0.1, Synth::Wave::Sine, 0.12, 0.18, ratio - 2.0);
        Chirp(b, 0.0, 0.5, 400.0, 50.0, 0.08, Synth::Wave::Sine, 0.7, 0.15);
        AddReverb(b, 0.75, 0.45);
        Normalise(b, -3.0);
        return b;
    }
    if (sound == "cannon") {
        StereoBuffer b = Make(1.4);
        PlaceMono(b, Synth::Kick(Synth::KickParams{110.0, 32.0, 0.08, 0.8, 1.0, 1.0, 2000.0}, 41), 0.0, 1.0);
        NoiseBurst(b, 0.0, 0.8, 4000.0, 150.0, 0.8, 0.9, 0.2, 42);
        Chirp(b, 0.0, 0.4, 700.0, 90.0, 0.06, Synth::Wave::Saw, 0.3, 0.12);
        AddReverb(b, 0.85, 0.55);
        Normalise(b, -2.0);
        return b;
    }
    // Reached when no name matched; the generator's main catches it and stops with an error.
    throw std::runtime_error("unknown gun sound '" + sound + "'");
}

StereoBuffer GunDraw(const std::string& look) {
    // A short mechanical click: noise through a narrow band fixed at hz, plus a quiet triangle
    // tone below it. At 3200 Hz that tone falls from 2240 towards 1920 Hz.
    auto clack = [](StereoBuffer& b, double t, double hz, uint32_t seed, double level) {
        NoiseBurst(b, t, 0.03, hz, hz, 2.5, level, 0.006, seed, true);
        Chirp(b, t, 0.03, hz * 0.7, hz * 0.6, 0.01, Synth::Wave::Triangle, level * 0.3, 0.006);
    };
    // Each branch replaces this empty buffer, and the reverb and levelling after the chain serve
    // all looks.
    StereoBuffer b;
    if (look == "pistol") {
        b = Make(0.4);
        clack(b, 0.0, 3200.0, 51, 0.8);
        clack(b, 0.12, 2200.0, 52, 1.0);
        Chirp(b, 0.12, 0.25, 600.0, 1400.0, 0.1, Synth::Wave::Sine, 0.15, 0.1);
    } else if (look == "smg") {
        b = Make(0.45);
        clack(b, 0.0, 2800.0, 53, 0.8);
        clack(b, 0.08, 3600.0, 54, 0.7);
        clack(b, 0.2, 2000.0, 55, 1.0);
    } else if (look == "blaster") {
        b = Make(0.6);
        Chirp(b, 0.0, 0.45, 250.0, 1600.0, 0.2, Synth::Wave::Triangle, 0.35, 0.4);
        Chirp(b, 0.0, 0.45, 252.0, 1610.0, 0.2, Synth::Wave::Sine, 0.25, 0.4, 0.4);
        // Lands just before the rising tones end at 0.45 s, so the click closes the charge-up. The
        // rifle does the same at 0.72 s.
        clack(b, 0.42, 2600.0, 56, 1.0);
    } else if (look == "shotgun") {
        b = Make(0.5);
        NoiseBurst(b, 0.0, 0.08, 1500.0, 900.0, 1.8, 0.9, 0.02, 57, true);
        clack(b, 0.01, 1800.0, 58, 0.8);
        NoiseBurst(b, 0.17, 0.1, 1100.0, 700.0, 1.8, 1.0, 0.025, 59, true);
        clack(b, 0.18, 1300.0, 60, 1.0);
    } else if (look == "rifle") {
        b = Make(0.9);
        Chirp(b, 0.0, 0.75, 200.0, 3200.0, 0.35, Synth::Wave::Saw, 0.12, 0.6);
        Chirp(b, 0.0, 0.75, 400.0, 6400.0, 0.35, Synth::Wave::Sine, 0.15, 0.6);
        clack(b, 0.72, 4000.0, 61, 0.9);
    } else if (look == "cannon") {
        b = Make(1.0);
        clack(b, 0.0, 900.0, 62, 1.0);
        PlaceMono(b, Synth::Tom(70.0, 0.3, 63), 0.0, 0.8);
        Chirp(b, 0.1, 0.8, 60.0, 240.0, 0.3, Synth::Wave::Saw, 0.2, 0.5);
        clack(b, 0.6, 1400.0, 64, 0.9);
    } else {
        throw std::runtime_error("unknown gun look '" + look + "'");
    }
    AddReverb(b, 0.4, 0.25);
    Normalise(b, -4.0);
    return b;
}

}  // namespace Sfx
