/*
 * Building blocks for sample-by-sample synthesis at a fixed 48 kHz: unit conversions, a stereo
 * buffer, oscillators, an envelope, filters and noise. The oscillator, the filters and the noise
 * source carry state from one call to the next, so separate signals need separate instances,
 * advanced once per sample. The envelope keeps no running state and is evaluated from the time
 * within the note. The filters need their cutoff set before they are fed.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Synth {

constexpr int kSampleRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

inline double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
// The floor of 1e-12 keeps log10 away from zero, so silence reads as -240 dB instead of minus
// infinity.
inline double GainToDb(double g) { return 20.0 * std::log10(std::max(g, 1e-12)); }

// Both channels must have the same length, because Frames() looks at l alone.
struct StereoBuffer {
    std::vector<float> l, r;
    StereoBuffer() = default;
    explicit StereoBuffer(size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t Frames() const { return l.size(); }
    void Add(const StereoBuffer& other, float gain) {
        // Only the overlapping part is mixed; this buffer never grows.
        const size_t n = std::min(Frames(), other.Frames());
        for (size_t i = 0; i < n; ++i) {
            l[i] += other.l[i] * gain;
            r[i] += other.r[i] * gain;
        }
    }
};

// Equal-power pan, -1 left .. 1 right.
inline void PanGains(double pan, float& gl, float& gr) {
    // The pan maps to an angle from 0 to pi/2. Centre gives pi/4 and a gain of 1 on both sides;
    // hard left gives about 1.414 and 0.
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
    gl = static_cast<float>(std::cos(a) * 1.41421356);
    gr = static_cast<float>(std::sin(a) * 1.41421356);
}

// Smooths the discontinuity of a naive waveform over one sample on each side.
inline double PolyBlep(double t, double dt) {
    // t is the phase since the edge, in cycles. The correction runs from -1 at the edge to 0 one
    // step later; with dt = 0.01 and t = 0.005 it is -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

enum class Wave { Sine, Saw, Square, Triangle, Pulse25, Pulse12 };

struct Oscillator {
    double phase = 0.0;

    double Tick(Wave wave, double freq) { return TickDt(wave, std::min(freq * (1.0 / kSampleRate), 0.45)); }

    // One sample with the phase increment given directly (cycles per sample).
    double TickDt(Wave wave, double dt) {
        double v = 0.0;
        switch (wave) {
        case Wave::Sine: v = std::sin(kTwoPi * phase); break;
        case Wave::Saw: v = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
        case Wave::Square: v = Pulse(0.5, dt); break;
        case Wave::Pulse25: v = Pulse(0.25, dt); break;
        case Wave::Pulse12: v = Pulse(0.125, dt); break;
        case Wave::Triangle: v = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
        }
        phase += dt;
        // One subtraction is enough to keep the phase in [0, 1), because the step stays below one
        // cycle.
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }

private:
    double Pulse(double width, double dt) const {
        double v = phase < width ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        // Shift the phase so that the falling edge lies at zero: at width 0.25 and phase 0.25, t
        // wraps from 1 to 0. A 0.125 pulse then swings between 1.75 and -0.25 once its mean of
        // -0.75 is removed.
        double t = phase + 1.0 - width;
        if (t >= 1.0) t -= 1.0;
        v -= PolyBlep(t, dt);
        // Keep the mean at zero for narrow pulses.
        return v - (2.0 * width - 1.0);
    }
};

// Linear attack, exponential decay and release; times in seconds.
struct Adsr {
    double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.2;

    double HeldLevel(double t) const {
        if (t < attack) return t / attack;
        const double x = t - attack;
        // The distance to the sustain level shrinks by e^-4 over the decay time, leaving about 2
        // %.
        return sustain + (1.0 - sustain) * std::exp(-x * 4.0 / std::max(decay, 1e-4));
    }
    // Level at time t after note-on, with the gate released at gate seconds.
    double Level(double t, double gate) const {
        if (t < gate) return HeldLevel(t);
        const double x = t - gate;
        // The release starts from the level reached at the gate, so letting go during the attack
        // causes no jump.
        return HeldLevel(gate) * std::exp(-x * 5.0 / std::max(release, 1e-4));
    }
    // After 1.4 release times the level has fallen by e^-7, to about 0.1 %, so a note can be cut
    // there.
    double Tail() const { return release * 1.4; }
};

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;

    void Set(double cutoff, double q) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff stops
        // at 21600 Hz.
        cutoff = std::clamp(cutoff, 20.0, kSampleRate * 0.45);
        const double g = std::tan(kPi * cutoff / kSampleRate);
        k = 1.0 / std::max(q, 0.3);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Process(double v0, double& lp, double& bp, double& hp) {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // The two integrator states advance here, so calling two of the output helpers for the
        // same sample would run the filter twice.
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = v0 - k * v1 - v2;
    }
    double Lowpass(double v) {
        double lp, bp, hp;
        Process(v, lp, bp, hp);
        return lp;
    }
    double Bandpass(double v) {
        double lp, bp, hp;
        Process(v, lp, bp, hp);
        return bp;
    }
    double Highpass(double v) {
        double lp, bp, hp;
        Process(v, lp, bp, hp);
        return hp;
    }
};

struct OnePole {
    double z = 0.0, a = 0.0;
    void SetCutoff(double hz) { a = std::exp(-kTwoPi * hz / kSampleRate); }
    double Lowpass(double x) { return z = x * (1.0 - a) + z * a; }
    double Highpass(double x) { return x - Lowpass(x); }
};

class Noise {
public:
    // Zero is a fixed point of the xorshift steps and would give a constant output, so a zero seed
    // is replaced.
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x12345u) {}
    // White noise in [-1, 1).
    double Tick() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) * (2.0 / 4294967296.0) - 1.0;
    }

private:
    uint32_t s;
};

// Rational tanh: close to tanh up to |x| = 3, then flat; much cheaper.
inline double FastTanh(double x) {
    // The rational curve reaches exactly 1 at x = 3 (3 * 36 / 108), so the flat part joins without
    // a step.
    if (x > 3.0) return 1.0;
    if (x < -3.0) return -1.0;
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

inline size_t SecondsToFrames(double s) { return static_cast<size_t>(std::max(0.0, std::llround(s * kSampleRate) * 1.0)); }

}  // namespace Synth
