#include "platform/audio/analysis/pitch_salience.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace AudioAnalysis {

PitchSalience::PitchSalience(double sampleRate) {
    constexpr size_t n = kWindow;
    window_.resize(n);
    for (size_t i = 0; i < n; ++i) window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    twiddleRe_.resize(n / 2);
    twiddleIm_.resize(n / 2);
    for (size_t i = 0; i < n / 2; ++i) {
        const std::complex<float> w = std::polar(1.f, static_cast<float>(-2.0 * M_PI * i / n));
        twiddleRe_[i] = w.real();
        twiddleIm_[i] = w.imag();
    }
    bitReverse_.resize(n);
    for (size_t i = 0, j = 0; i < n; ++i) {
        bitReverse_[i] = j;
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
    }
    re_.resize(n);
    im_.resize(n);
    magnitude_.resize(n / 2);
    const double semitoneHalf = std::pow(2.0, 0.5 / 12.0);
    for (size_t s = 0; s < Steps(); ++s) {
        const double f0 = 440.0 * std::pow(2.0, (kLowMidi + s / 3.0 - 69.0) / 12.0);
        for (int h = 1; h <= kHarmonics; ++h) {
            const double bin = f0 * h / sampleRate * n;
            unsigned first = static_cast<unsigned>(std::floor(bin / semitoneHalf));
            unsigned last = static_cast<unsigned>(std::ceil(bin * semitoneHalf));
            if (f0 * h > sampleRate * 0.45) last = 0, first = 1;
            last = std::min<unsigned>(last, n / 2 - 1);
            bins_.emplace_back(first, last);
        }
    }
}

void PitchSalience::Measure(const float* samples, std::vector<float>& salience) {
    constexpr size_t n = kWindow;
    float* re = re_.data();
    float* im = im_.data();
    for (size_t i = 0; i < n; ++i) {
        re[bitReverse_[i]] = samples[i] * window_[i];
        im[i] = 0.f;
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t stride = n / len, half = len / 2;
        for (size_t i = 0; i < n; i += len)
            for (size_t j = 0; j < half; ++j) {
                // The product as std::complex forms it for finite values, so the spectrum is the
                // same to the bit.
                const float wr = twiddleRe_[j * stride], wi = twiddleIm_[j * stride];
                const float xr = re[i + j + half], xi = im[i + j + half];
                const float vr = xr * wr - xi * wi, vi = xr * wi + xi * wr;
                const float ur = re[i + j], ui = im[i + j];
                re[i + j] = ur + vr;
                im[i + j] = ui + vi;
                re[i + j + half] = ur - vr;
                im[i + j + half] = ui - vi;
            }
    }
    for (size_t i = 0; i < n / 2; ++i) magnitude_[i] = std::hypot(re[i], im[i]);
    salience.assign(Steps(), 0.f);
    for (size_t s = 0; s < Steps(); ++s) {
        float sum = 0, weight = 1;
        for (int h = 0; h < kHarmonics; ++h, weight *= 0.8f) {
            const auto [first, last] = bins_[s * kHarmonics + static_cast<size_t>(h)];
            float peak = 0;
            for (unsigned k = first; k <= last; ++k) peak = std::max(peak, magnitude_[k]);
            sum += weight * peak;
        }
        salience[s] = sum;
    }
}

std::pair<float, float> PitchSalience::NewPitchRise(const float* before, const float* after) {
    Measure(before, before_);
    Measure(after, after_);
    const float strongest = *std::max_element(after_.begin(), after_.end());
    // Of the pitches that stand out after the attack (half as salient as the strongest, or more),
    // the one that rose most: a new note over a held chord, even where the chord's root is the
    // more salient. What sounded before is floored 60 dB under what sounds after, so an attack
    // out of silence reads as a large rise, not an infinite one.
    const auto riseAt = [&](size_t s) {
        return 20.f * std::log10((after_[s] + 1e-9f) / (before_[s] + 1e-3f * after_[s] + 1e-9f));
    };
    float bestRise = -1e9f;
    for (size_t s = 0; s < after_.size(); ++s)
        if (after_[s] >= 0.5f * strongest) bestRise = std::max(bestRise, riseAt(s));
    // The pitch heard is the most salient of those that rose about as much (after silence, all
    // of them did).
    float bestMidi = 0, bestSalience = -1;
    for (size_t s = 0; s < after_.size(); ++s)
        if (after_[s] >= 0.5f * strongest && riseAt(s) >= bestRise - 1.f && after_[s] > bestSalience) {
            bestSalience = after_[s];
            bestMidi = static_cast<float>(kLowMidi + s / 3.0);
        }
    return {bestRise, bestMidi};
}

}  // namespace AudioAnalysis
