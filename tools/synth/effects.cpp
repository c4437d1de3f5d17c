/*
 * Processes whole stereo buffers with a reverb, a feedback delay, a chorus and two filters. The
 * reverb and the delay return a new wet buffer as long as the input, so a tail needs silence at
 * the end of the input to ring into. The chorus and the filters overwrite their argument. The
 * effects are built on ring buffers that are read before or after the write as the delay requires,
 * and their state lives for one call only.
 */
#include "synth/effects.h"

#include <array>

namespace Synth {
namespace {

// A feedback delay line with a one-pole low-pass in the loop. The low-pass passes a constant
// signal at unity, so feedback alone sets how long low frequencies ring, and it must stay below 1.
class Comb {
public:
    explicit Comb(size_t size) : buf(size, 0.0f) {}
    float Process(float x, float feedback, float damp) {
        // Read before writing: the slot holds what was stored one full buffer length ago.
        const float y = buf[idx];
        store = y * (1.0f - damp) + store * damp;
        buf[idx] = x + store * feedback;
        if (++idx >= buf.size()) idx = 0;
        return y;
    }

private:
    std::vector<float> buf;
    size_t idx = 0;
    float store = 0.0f;
};

// Smears the echoes in time with a fixed coefficient of 0.5. The size must be at least one, since
// the slot is read before the index is checked.
class Allpass {
public:
    explicit Allpass(size_t size) : buf(size, 0.0f) {}
    float Process(float x) {
        const float b = buf[idx];
        const float y = -x + b;
        buf[idx] = x + b * 0.5f;
        if (++idx >= buf.size()) idx = 0;
        return y;
    }

private:
    std::vector<float> buf;
    size_t idx = 0;
};

// Delay lengths are given for 44.1 kHz and stretched to keep their duration: 1116 becomes 1214
// samples at 48 kHz.
size_t Scaled(int samples44k) { return static_cast<size_t>(samples44k * (kSampleRate / 44100.0)); }

}  // namespace

StereoBuffer Reverb(const StereoBuffer& in, const ReverbSettings& s) {
    static constexpr std::array<int, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<int, 4> kAllpasses = {556, 441, 341, 225};
    // The right channel's lines are slightly longer, so the two sides decorrelate although they
    // receive the same mono input.
    constexpr int kSpread = 23;

    std::vector<Comb> combL, combR;
    std::vector<Allpass> apL, apR;
    for (int c : kCombs) {
        combL.emplace_back(Scaled(c));
        combR.emplace_back(Scaled(c + kSpread));
    }
    for (int a : kAllpasses) {
        apL.emplace_back(Scaled(a));
        apR.emplace_back(Scaled(a + kSpread));
    }
    // Even a room size of 1 gives 0.98, so the combs still decay. Larger values than that would
    // bring the loop to unity gain.
    const float feedback = static_cast<float>(0.7 + 0.28 * s.roomSize);
    const float damp = static_cast<float>(s.damping * 0.4);
    const size_t pre = SecondsToFrames(s.preDelay);
    // A width of 1 keeps the sides apart (1 and 0); a width of 0 gives 0.5 and 0.5, which is mono.
    const float wet1 = static_cast<float>(0.5 * (1.0 + s.width));
    const float wet2 = static_cast<float>(0.5 * (1.0 - s.width));

    const size_t n = in.Frames();
    StereoBuffer out(n);
    OnePole inputHp;
    inputHp.SetCutoff(180.0);
    for (size_t i = 0; i < n; ++i) {
        float x = 0.0f;
        // Eight combs with high feedback add up, so the input is scaled down first. The high-pass
        // keeps low rumble out of the tail.
        if (i >= pre) x = static_cast<float>(inputHp.Highpass((in.l[i - pre] + in.r[i - pre]) * 0.5)) * 0.05f;
        float l = 0.0f, r = 0.0f;
        for (size_t c = 0; c < combL.size(); ++c) {
            l += combL[c].Process(x, feedback, damp);
            r += combR[c].Process(x, feedback, damp);
        }
        for (size_t a = 0; a < apL.size(); ++a) {
            l = apL[a].Process(l);
            r = apR[a].Process(r);
        }
        out.l[i] = l * wet1 + r * wet2;
        out.r[i] = r * wet1 + l * wet2;
    }
    return out;
}

StereoBuffer Delay(const StereoBuffer& in, const DelaySettings& s) {
    const size_t n = in.Frames();
    StereoBuffer out(n);
    // At least one sample, because the loop reads slot 0 even for a delay time of zero.
    const size_t dl = std::max<size_t>(1, SecondsToFrames(s.timeL));
    const size_t dr = std::max<size_t>(1, SecondsToFrames(s.timeR));
    std::vector<float> lineL(dl, 0.0f), lineR(dr, 0.0f);
    size_t il = 0, ir = 0;
    OnePole dampL, dampR;
    dampL.SetCutoff(s.damping);
    dampR.SetCutoff(s.damping);
    const float fb = static_cast<float>(s.feedback);
    for (size_t i = 0; i < n; ++i) {
        const float yl = lineL[il];
        const float yr = lineR[ir];
        const float fl = static_cast<float>(dampL.Lowpass(yl));
        const float fr = static_cast<float>(dampR.Lowpass(yr));
        if (s.pingPong) {
            // Input enters the left line only, and each line feeds the other. With times of 0.375
            // and 0.5 s the first echo comes left at 0.375 s and the next right at 0.875 s.
            lineL[il] = (in.l[i] + in.r[i]) * 0.5f + fr * fb;
            lineR[ir] = fl * fb;
        } else {
            lineL[il] = in.l[i] + fl * fb;
            lineR[ir] = in.r[i] + fr * fb;
        }
        // The output is taken before damping, so the first echo is unfiltered and later ones get
        // darker with each pass.
        out.l[i] = yl;
        out.r[i] = yr;
        if (++il >= dl) il = 0;
        if (++ir >= dr) ir = 0;
    }
    return out;
}

void Chorus(StereoBuffer& b, double depthMs, double rateHz, double mix) {
    const size_t n = b.Frames();
    // The ring must be longer than the largest delay of 10 ms plus the depth. A depth of 3 ms
    // gives 868 slots for a delay of at most 624 samples.
    const size_t maxDelay = SecondsToFrames((depthMs * 2.0 + 12.0) / 1000.0) + 4;
    std::vector<float> histL(maxDelay, 0.0f), histR(maxDelay, 0.0f);
    size_t w = 0;
    const double base = 10.0 / 1000.0 * kSampleRate;
    const double depth = depthMs / 1000.0 * kSampleRate;
    const double inc = kTwoPi * rateHz / kSampleRate;
    double ph = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Store the dry samples before the output overwrites them in the buffer.
        histL[w] = b.l[i];
        histR[w] = b.r[i];
        auto tap = [&](const std::vector<float>& h, double d) {
            double pos = static_cast<double>(w) - d;
            while (pos < 0) pos += static_cast<double>(maxDelay);
            // Adding the ring length to a tiny negative position can round to the length itself,
            // hence the modulo on i0 below.
            const size_t i0 = static_cast<size_t>(pos);
            const size_t i1 = (i0 + 1) % maxDelay;
            const double f = pos - static_cast<double>(i0);
            return h[i0 % maxDelay] * (1.0 - f) + h[i1] * f;
        };
        // Sine and cosine sweep the two delays a quarter cycle apart, and each side takes its tap
        // from the opposite channel.
        const double dl = base + depth * (1.0 + std::sin(ph)) * 0.5;
        const double dr = base + depth * (1.0 + std::cos(ph)) * 0.5;
        const double wl = tap(histR, dl);
        const double wr = tap(histL, dr);
        b.l[i] = static_cast<float>(b.l[i] * (1.0 - mix * 0.5) + wl * mix);
        b.r[i] = static_cast<float>(b.r[i] * (1.0 - mix * 0.5) + wr * mix);
        ph += inc;
        if (ph > kTwoPi) ph -= kTwoPi;
        if (++w >= maxDelay) w = 0;
    }
}

void HighpassInPlace(StereoBuffer& b, double hz) {
    // One filter per channel, since the state must not mix left and right. A Q of 0.707 gives a
    // flat passband without a peak at the cutoff.
    Svf fl, fr;
    fl.Set(hz, 0.707);
    fr.Set(hz, 0.707);
    for (size_t i = 0; i < b.Frames(); ++i) {
        b.l[i] = static_cast<float>(fl.Highpass(b.l[i]));
        b.r[i] = static_cast<float>(fr.Highpass(b.r[i]));
    }
}

void LowpassInPlace(StereoBuffer& b, double hz) {
    Svf fl, fr;
    fl.Set(hz, 0.707);
    fr.Set(hz, 0.707);
    for (size_t i = 0; i < b.Frames(); ++i) {
        b.l[i] = static_cast<float>(fl.Lowpass(b.l[i]));
        b.r[i] = static_cast<float>(fr.Lowpass(b.r[i]));
    }
}

}  // namespace Synth
