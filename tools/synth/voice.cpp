/*
 * Renders single notes into a shared stereo buffer, either with unison oscillators through a
 * filter or with frequency modulation, and can add a short noise burst at the attack. The entry
 * point turns note times into a frame range that fits the buffer, and the renderers rely on that
 * range without checking it again. They add to the buffer, so overlapping notes mix. Envelopes and
 * pitch are recomputed every 16 samples, while the waveforms run at the full rate. Randomness
 * comes from the seed alone, so equal input renders equally.
 */
#include "synth/voice.h"

#include <array>

namespace Synth {
namespace {

constexpr int kMaxUnison = 9;
constexpr int kControlPeriod = 16;

// Mixes the bits so that neighbouring seeds give unrelated values in [0, 1).
double Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<double>(x) / 4294967296.0;
}

// Returns the shift in semitones at time t. The pitch envelope starts at its full amount and falls
// exponentially: 12 semitones with a time of 0.05 s are down to about 4.4 after 0.05 s.
double PitchOffset(const Patch& p, double t) {
    double semis = 0.0;
    if (p.pitchEnvSemis != 0.0) semis += p.pitchEnvSemis * std::exp(-t / std::max(p.pitchEnvTime, 1e-4));
    if (p.vibratoDepth > 0.0 && t > p.vibratoDelay) {
        // Vibrato fades in over 0.3 s, and its sine starts at zero when the delay ends, so the
        // pitch doesn't jump.
        const double fadeIn = std::min(1.0, (t - p.vibratoDelay) / 0.3);
        semis += p.vibratoDepth * fadeIn * std::sin(kTwoPi * p.vibratoRate * (t - p.vibratoDelay));
    }
    return semis;
}

// A 3 ms high-passed noise burst that marks the attack of a note.
void AddTransient(const Patch& p, const Note& n, StereoBuffer& out, size_t start, size_t len, uint32_t seed) {
    if (p.transient <= 0.0) return;
    // The changed seed gives the burst its own noise sequence.
    Noise noise(seed ^ 0x5bd1e995u);
    Svf hp;
    hp.Set(2500.0, 0.7);
    float gl, gr;
    PanGains(n.pan, gl, gr);
    // 12 ms are four time constants of the 3 ms decay, so about 2 % is left at the cut.
    const size_t count = std::min(len, SecondsToFrames(0.012));
    const double level = p.transient * n.velocity * p.gain;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The 0.3 ms ramp starts the burst from zero.
        const double x = hp.Highpass(noise.Tick()) * level * std::exp(-t / 0.003) * std::min(1.0, t / 0.0003);
        out.l[start + i] += static_cast<float>(x * gl);
        out.r[start + i] += static_cast<float>(x * gr);
    }
}

// Sums the detuned voices, adds sub and noise, then filters, saturates and finally applies the
// amplitude. Saturating before the amplitude keeps the distortion independent of velocity and
// envelope.
void RenderSubtractive(const Patch& p, const Note& n, StereoBuffer& out, size_t start, size_t len, uint32_t seed) {
    const int voices = std::clamp(p.unison, 1, kMaxUnison);
    std::array<Oscillator, kMaxUnison> osc1{}, osc2{};
    std::array<double, kMaxUnison> ratio{}, gl{}, gr{}, dt1{}, dt2{};
    for (int v = 0; v < voices; ++v) {
        // Voices are spaced evenly from -0.5 to 0.5. Three voices with 20 cents of detune sit at
        // -10, 0 and 10 cents; a single voice stays in tune and would otherwise divide by zero.
        const double spread = voices == 1 ? 0.0 : (static_cast<double>(v) / (voices - 1) - 0.5);
        ratio[v] = std::pow(2.0, spread * p.detuneCents / 1200.0);
        float l, r;
        PanGains(n.pan + spread * 2.0 * p.stereoSpread, l, r);
        // Voices with unrelated phases add in power, so the square root keeps the loudness about
        // equal for different voice counts.
        const double norm = 1.0 / std::sqrt(static_cast<double>(voices));
        gl[v] = l * norm;
        gr[v] = r * norm;
        // A single voice starts at phase zero for the same attack each time; several voices get
        // scattered phases so that they don't start in step.
        osc1[v].phase = voices == 1 ? 0.0 : Hash01(seed + v * 7919u);
        osc2[v].phase = Hash01(seed * 31u + v * 104729u);
    }
    Oscillator sub;
    Noise noise(seed * 2654435761u + 1u);
    Svf fl, fr;
    const double baseHz = MidiToHz(n.midi);
    const double osc2Ratio = std::pow(2.0, p.osc2Semis / 12.0);
    // Relative to key 60: full tracking doubles the cutoff per octave, and zero leaves it alone.
    const double keyFactor = std::pow(2.0, p.keyTrack * (n.midi - 60.0) / 12.0);
    // In octaves, zero at full velocity. An amount of 2 at velocity 0.5 lowers the cutoff by one
    // octave.
    const double velOct = p.velocityToCutoff * (n.velocity - 1.0);
    float panL, panR;
    PanGains(n.pan, panL, panR);

    double freq = baseHz;
    double amp = 0.0, ampStep = 0.0;
    const double gain = n.velocity * p.gain;
    for (size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (i % kControlPeriod == 0) {
            // Envelopes run at the control rate and are interpolated between.
            amp = p.amp.Level(t, n.length) * gain;
            // Aim for the level one control period ahead. Since amp is recomputed at each period,
            // rounding in the added steps can't build up.
            ampStep = (p.amp.Level(t + double(kControlPeriod) / kSampleRate, n.length) * gain - amp) / kControlPeriod;
            const double env = p.filterEnv.Level(t, n.length);
            const double fc = p.cutoff * keyFactor * std::pow(2.0, p.envOctaves * env + velOct);
            fl.Set(fc, p.resonance);
            fr.Set(fc, p.resonance);
            freq = baseHz * std::pow(2.0, PitchOffset(p, t) / 12.0);
            for (int v = 0; v < voices; ++v) {
                // Steps are limited to 0.45 cycles per sample, which keeps the oscillators below
                // half the sample rate.
                dt1[v] = std::min(freq * ratio[v] / kSampleRate, 0.45);
                dt2[v] = std::min(dt1[v] * osc2Ratio, 0.45);
            }
        }
        double l = 0.0, r = 0.0;
        for (int v = 0; v < voices; ++v) {
            double s = osc1[v].TickDt(p.wave, dt1[v]);
            if (p.osc2Mix > 0.0) s += p.osc2Mix * osc2[v].TickDt(p.wave2, dt2[v]);
            l += s * gl[v];
            r += s * gr[v];
        }
        // Sub and noise follow the note's pan and aren't spread with the unison voices.
        double mono = 0.0;
        if (p.subLevel > 0.0) mono += p.subLevel * sub.Tick(Wave::Sine, freq * 0.5);
        if (p.noiseLevel > 0.0) mono += p.noiseLevel * noise.Tick();
        l += mono * panL;
        r += mono * panR;
        l = fl.Lowpass(l);
        r = fr.Lowpass(r);
        if (p.drive > 0.0) {
            const double k = 1.0 + p.drive * 4.0;
            // Scaled so that an input of 1 still gives 1. A drive of 0.5 makes k = 3, and an input
            // of 0.5 comes out at about 0.93.
            const double norm = 1.0 / FastTanh(k);
            l = FastTanh(l * k) * norm;
            r = FastTanh(r * k) * norm;
        }
        out.l[start + i] += static_cast<float>(l * amp);
        out.r[start + i] += static_cast<float>(r * amp);
        amp += ampStep;
    }
}

void RenderFm(const Patch& p, const Note& n, StereoBuffer& out, size_t start, size_t len) {
    const double baseHz = MidiToHz(n.midi);
    const double detune = std::pow(2.0, p.fmDetuneCents / 1200.0);
    const bool pair = p.fmDetuneCents != 0.0;
    float gl, gr;
    PanGains(n.pan, gl, gr);
    // The second pair starts at other phases, so the two don't begin as copies of each other.
    double pc1 = 0.0, pm1 = 0.0, pc2 = 0.25, pm2 = 0.5;
    double freq = baseHz;
    double amp = 0.0, ampStep = 0.0, idx = 0.0;
    const double gain = n.velocity * p.gain;
    for (size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (i % kControlPeriod == 0) {
            freq = baseHz * std::pow(2.0, PitchOffset(p, t) / 12.0);
            amp = p.amp.Level(t, n.length) * gain;
            ampStep = (p.amp.Level(t + double(kControlPeriod) / kSampleRate, n.length) * gain - amp) / kControlPeriod;
            const double index =
                p.fmSustainIndex + (p.fmIndex - p.fmSustainIndex) * std::exp(-t / std::max(p.fmDecay, 1e-4));
            // Softer notes are also duller: velocity 0.5 scales the modulation index by 0.8.
            idx = index * (0.6 + 0.4 * n.velocity);
        }
        double s = std::sin(kTwoPi * pc1 + idx * std::sin(kTwoPi * pm1));
        pc1 += freq / kSampleRate;
        pm1 += freq * p.fmRatio / kSampleRate;
        // Phases are counted in cycles. With a high modulator ratio a step can exceed one cycle,
        // so floor is used instead of a single subtraction.
        pc1 -= std::floor(pc1);
        pm1 -= std::floor(pm1);
        double s2 = 0.0;
        if (pair) {
            s2 = std::sin(kTwoPi * pc2 + idx * std::sin(kTwoPi * pm2));
            pc2 += freq * detune / kSampleRate;
            pm2 += freq * detune * p.fmRatio / kSampleRate;
            pc2 -= std::floor(pc2);
            pm2 -= std::floor(pm2);
        }
        const double a = amp;
        amp += ampStep;
        if (pair) {
            // The detuned pair is spread apart for width.
            out.l[start + i] += static_cast<float>((s * 0.8 + s2 * 0.4) * a * gl);
            // Mirrors the left mix, where the first tone is the stronger one.
            out.r[start + i] += static_cast<float>((s * 0.4 + s2 * 0.8) * a * gr);
        } else {
            out.l[start + i] += static_cast<float>(s * a * gl);
            out.r[start + i] += static_cast<float>(s * a * gr);
        }
    }
}

}  // namespace

void RenderNote(const Patch& patch, const Note& note, StereoBuffer& out, uint32_t seed) {
    const size_t start = SecondsToFrames(note.time);
    if (start >= out.Frames()) return;
    // The release tail is part of the length: 0.5 s with a release of 0.2 s gives 0.78 s. The
    // buffer end cuts it, which keeps start + i in range for the renderers.
    const size_t len = std::min(SecondsToFrames(note.length + patch.amp.Tail()), out.Frames() - start);
    if (patch.kind == VoiceKind::Fm)
        RenderFm(patch, note, out, start, len);
    else
        RenderSubtractive(patch, note, out, start, len, seed);
    AddTransient(patch, note, out, start, len, seed);
}

}  // namespace Synth
