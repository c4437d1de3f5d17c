/*
 * Synthesises one-shot percussion hits into mono buffers and mixes them into a stereo buffer. Each
 * voice allocates its full length up front, then computes every sample from noise, sines or square
 * oscillators, shaped by envelopes and mostly by filters. A short closing fade brings the cut end
 * to zero so that it doesn't click. Phases, filters and noise sources are local to each call, and
 * they must live outside the sample loop because they carry state from one sample to the next.
 */
#include "synth/drum_kit.h"

#include <array>

namespace Synth {
namespace {

Mono Alloc(double seconds) { return Mono(SecondsToFrames(seconds), 0.0f); }

// Works backwards from the end: the last sample is multiplied by 0, and with a 480-frame fade the
// earliest one touched by 479/480. A buffer shorter than the fade is faded over its whole length,
// and an empty one skips the loop, so there is no division by zero.
void FadeTail(Mono& m, double seconds) {
    const size_t f = std::min(m.size(), SecondsToFrames(seconds));
    for (size_t i = 0; i < f; ++i) m[m.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(f);
}

void Lowpass(Mono& m, double hz) {
    Svf f;
    f.Set(hz, 0.707);
    for (float& x : m) x = static_cast<float>(f.Lowpass(x));
}

}  // namespace

Mono Kick(const KickParams& p, uint32_t seed) {
    // The body decays with a time constant of 0.45 * ampDecay, so after 2.2 * ampDecay it is down
    // to exp(-4.9), under 1% of its level.
    Mono m = Alloc(p.ampDecay * 2.2 + 0.02);
    Noise noise(seed);
    Svf clickHp;
    clickHp.Set(3000.0, 0.7);
    double phase = 0.0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.pitchDecay);
        // Phase is accumulated in cycles because the pitch changes on every sample; sin(2 * pi * f
        // * t) with a moving f would give the wrong pitch. Sweeping from 150 to 50 Hz, f is about
        // 87 Hz at t = pitchDecay.
        phase += f / kSampleRate;
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / (p.ampDecay * 0.45));
        const double click = clickHp.Highpass(noise.Tick()) * std::exp(-t / 0.004) * p.click;
        const double attack = std::min(1.0, t / 0.0008);
        const double k = 1.0 + p.drive * 3.0;
        // Dividing by tanh(k) maps an input of 1 back to 1 whatever the drive, so drive changes
        // the shape more than the peak. The click added to the body can still push past 1, up to
        // 1.31 at zero drive, where k is 1.
        m[i] = static_cast<float>(std::tanh((body + click) * k) / std::tanh(k) * attack);
    }
    // Filtering after the saturation also tames the harmonics that tanh adds.
    Lowpass(m, p.tone);
    FadeTail(m, 0.01);
    return m;
}

Mono Snare(const SnareParams& p, uint32_t seed) {
    // The longer of the two decays sets the length, so neither the noise nor the tone is cut
    // early.
    Mono m = Alloc(std::max(p.noiseDecay, p.toneDecay) * 3.0 + 0.02);
    Noise noise(seed);
    Svf hp, lp;
    hp.Set(p.noiseHp, 0.7);
    lp.Set(p.tone, 0.7);
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Pitch starts 1.5 times high and settles within a few tens of milliseconds: 200 Hz begins
        // at 300. Both partials share the bend, so their 1.78 ratio holds throughout.
        const double bend = 1.0 + 0.5 * std::exp(-t / 0.01);
        p1 += p.toneHz * bend / kSampleRate;
        p2 += p.toneHz * 1.78 * bend / kSampleRate;
        const double tone = (std::sin(kTwoPi * p1) + 0.5 * std::sin(kTwoPi * p2)) * std::exp(-t / (p.toneDecay * 0.5));
        const double n = lp.Lowpass(hp.Highpass(noise.Tick())) * std::exp(-t / (p.noiseDecay * 0.4));
        const double attack = std::min(1.0, t / 0.0005);
        m[i] = static_cast<float>(std::tanh((tone * p.toneLevel + n * p.noiseLevel * 1.6) * 1.3) * attack);
    }
    FadeTail(m, 0.01);
    return m;
}

Mono Clap(const ClapParams& p, uint32_t seed) {
    Mono m = Alloc(p.decay * 3.0 + p.bursts * p.spacing);
    Noise noise(seed);
    Svf bp;
    bp.Set(p.centre, 1.4);
    // The last burst is the tail itself. With 4 bursts spaced 10 ms apart, short ones start at 0,
    // 10 and 20 ms and the long decay starts at 30 ms; a single burst gives only the tail.
    const double tailStart = (p.bursts - 1) * p.spacing;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env;
        if (t < tailStart) {
            const double local = std::fmod(t, p.spacing);
            env = std::exp(-local / 0.0025);
        } else {
            env = std::exp(-(t - tailStart) / (p.decay * 0.45));
        }
        m[i] = static_cast<float>(bp.Bandpass(noise.Tick()) * env * 2.2);
    }
    FadeTail(m, 0.01);
    return m;
}

Mono Hat(const HatParams& p, uint32_t seed) {
    Mono m = Alloc(p.decay * 4.0 + 0.01);
    Noise noise(seed);
    static constexpr double kRatios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    std::array<Oscillator, 6> bank{};
    Svf hp, hp2;
    // Two highpass stages in series cut the lows more steeply than one; the second sits 10% lower.
    hp.Set(p.hp, 0.8);
    hp2.Set(p.hp * 0.9, 0.7);
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double metal = 0.0;
        for (size_t k = 0; k < bank.size(); ++k) metal += bank[k].Tick(Wave::Square, 410.0 * kRatios[k]);
        // Dividing by the six oscillators keeps the bank at the level of a single one, so p.metal
        // crossfades evenly from pure noise at 0 to pure bank at 1.
        const double x = (1.0 - p.metal) * noise.Tick() + p.metal * metal / 6.0;
        const double env = std::exp(-t / (p.decay * 0.5)) * std::min(1.0, t / 0.0004);
        m[i] = static_cast<float>(hp2.Highpass(hp.Highpass(x)) * env * 1.4);
    }
    FadeTail(m, 0.005);
    return m;
}

Mono Cymbal(double decay, uint32_t seed) {
    Mono m = Alloc(decay * 2.5);
    Noise noise(seed);
    Svf hp, lp;
    hp.Set(4500.0, 0.6);
    lp.Set(14000.0, 0.7);
    static constexpr double kRatios[5] = {1.0, 1.34, 1.87, 2.41, 3.11};
    std::array<Oscillator, 5> bank{};
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double metal = 0.0;
        // The fundamentals run from 1130 to about 3514 Hz, all below the 4500 Hz highpass, so what
        // is heard is mainly their upper harmonics.
        for (size_t k = 0; k < bank.size(); ++k) metal += bank[k].Tick(Wave::Square, 1130.0 * kRatios[k]);
        const double x = noise.Tick() * 0.7 + metal * 0.06;
        const double env = std::exp(-t / (decay * 0.4)) * std::min(1.0, t / 0.001);
        m[i] = static_cast<float>(lp.Lowpass(hp.Highpass(x)) * env);
    }
    FadeTail(m, 0.05);
    return m;
}

Mono Shaker(uint32_t seed) {
    Mono m = Alloc(0.09);
    Noise noise(seed);
    Svf bp;
    bp.Set(6500.0, 1.2);
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The 12 ms ramp outlasts the early decay, so the level peaks at 12 ms, at about 0.62,
        // giving a soft onset instead of a hit.
        const double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.025);
        m[i] = static_cast<float>(bp.Bandpass(noise.Tick()) * env * 1.5);
    }
    FadeTail(m, 0.005);
    return m;
}

Mono Rim(double hz, uint32_t seed) {
    Mono m = Alloc(0.08);
    Noise noise(seed);
    Svf bp;
    bp.Set(hz * 2.5, 2.0);
    double ph = 0.0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        ph += hz / kSampleRate;
        // The noise dies twice as fast as the sine, leaving a brief tick on the front of the tone.
        const double x = std::sin(kTwoPi * ph) * std::exp(-t / 0.012) + bp.Bandpass(noise.Tick()) * std::exp(-t / 0.006);
        m[i] = static_cast<float>(x * std::min(1.0, t / 0.0003));
    }
    FadeTail(m, 0.005);
    return m;
}

Mono Tom(double hz, double decay, uint32_t seed) {
    Mono m = Alloc(decay * 2.5);
    Noise noise(seed);
    double ph = 0.0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch drops from 1.6 times hz: a 100 Hz tom starts at 160 and is near 122 after 30
        // ms.
        ph += hz * (1.0 + 0.6 * std::exp(-t / 0.03)) / kSampleRate;
        const double x = std::sin(kTwoPi * ph) * std::exp(-t / (decay * 0.45)) + noise.Tick() * 0.08 * std::exp(-t / 0.01);
        m[i] = static_cast<float>(std::tanh(x * 1.5) * std::min(1.0, t / 0.0005));
    }
    FadeTail(m, 0.01);
    return m;
}

Mono Riser(double seconds, uint32_t seed) {
    Mono m = Alloc(seconds);
    Noise noise(seed);
    Svf bp;
    for (size_t i = 0; i < m.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(m.size());
        // The centre rises exponentially over five octaves, from 300 towards 9600 Hz, passing
        // about 1697 halfway. Updating every 32 samples saves work, and i = 0 qualifies, so the
        // filter is set before its first use.
        if (i % 32 == 0) bp.Set(300.0 * std::pow(2.0, x * 5.0), 2.5);
        m[i] = static_cast<float>(bp.Bandpass(noise.Tick()) * x * x * 1.2);
    }
    // The swell is loudest at its end, so the fade is what stops it from breaking off abruptly.
    FadeTail(m, 0.03);
    return m;
}

// Adds to what is already in the buffer, so hits can overlap; nothing limits the sum.
void Place(const Mono& sample, double time, double gain, double pan, StereoBuffer& out) {
    const size_t start = SecondsToFrames(time);
    // This check must come before the subtraction below, which would wrap around for a start past
    // the end. A 300-frame sample placed at 900 in a 1000-frame buffer mixes only its first 100
    // frames.
    if (start >= out.Frames()) return;
    const size_t n = std::min(sample.size(), out.Frames() - start);
    float gl, gr;
    PanGains(pan, gl, gr);
    const float g = static_cast<float>(gain);
    for (size_t i = 0; i < n; ++i) {
        out.l[start + i] += sample[i] * g * gl;
        out.r[start + i] += sample[i] * g * gr;
    }
}

}  // namespace Synth
