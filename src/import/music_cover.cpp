#include "import/music_cover.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

struct Rgb {
    float r, g, b;
};

Rgb Hsv(float h, float s, float v) {
    h = std::fmod(std::fmod(h, 360.f) + 360.f, 360.f) / 60.f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.f) - 1)), m = v - c;
    Rgb o{0, 0, 0};
    if (h < 1) o = {c, x, 0};
    else if (h < 2) o = {x, c, 0};
    else if (h < 3) o = {0, c, x};
    else if (h < 4) o = {0, x, c};
    else if (h < 5) o = {x, 0, c};
    else o = {c, 0, x};
    return {o.r + m, o.g + m, o.b + m};
}

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

std::vector<float> CoverContour(const std::vector<float>& energyDb) {
    std::vector<float> out(kCoverContour, 0.f);
    if (energyDb.empty()) return out;
    const size_t per = std::max<size_t>(1, energyDb.size() / kCoverContour);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < kCoverContour; ++i) {
        const size_t b = std::min(energyDb.size() - 1, static_cast<size_t>(i) * energyDb.size() / kCoverContour);
        double sum = 0;
        size_t n = 0;
        for (size_t k = b; k < std::min(energyDb.size(), b + per); ++k, ++n) sum += std::max(-80.f, energyDb[k]);
        out[i] = static_cast<float>(sum / std::max<size_t>(1, n));
        lo = std::min(lo, out[i]);
        hi = std::max(hi, out[i]);
    }
    for (float& v : out) v = hi - lo > 1e-3f ? (v - lo) / (hi - lo) : 0.5f;
    return out;
}

std::vector<uint8_t> DrawMusicCover(const CoverTraits& t, int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const uint32_t seed = Fnv(t.hash);
    // Bass-heavy music is warm, bright music cool; mids sit in the greens and teals. Nearly every
    // mix puts half its energy or more under 250 Hz, so the share above it (the highs counted
    // twice) is spread over where songs fall, about 0.2 to 0.7, to reach from red to violet;
    // taken as it is, every song came out yellow-green.
    const float mid = t.bandShare[1], high = t.bandShare[2];
    const float bright = std::clamp((mid + 2.f * high - 0.2f) / 0.5f, 0.f, 1.f);
    const float hue = std::fmod(360.f + 10.f + 240.f * bright + static_cast<float>(seed % 30) - 15.f, 360.f);
    const Rgb deep = Hsv(hue + 200.f, 0.65f, 0.16f);
    const Rgb base = Hsv(hue, 0.75f, 0.55f);
    const Rgb light = Hsv(hue + 35.f + 60.f * high, 0.45f, 1.0f);
    const Rgb accent = Hsv(hue + 180.f, 0.7f, 1.0f);

    // The figure: slow songs ripple, mid-tempo songs bloom, fast songs burst.
    const float bpm = std::clamp(t.bpm, 50.f, 220.f);
    const int points = std::clamp(static_cast<int>(std::lround(bpm / (bpm < 130 ? 20.f : 12.f))), 3, 16);
    const float sharp = bpm < 90 ? 0.f : (bpm < 130 ? 0.5f : 1.f);
    const float turn = static_cast<float>(seed % 628) / 100.f;
    const float weight = std::clamp(0.012f + 0.004f * t.tilesPerSecond, 0.012f, 0.03f);
    const std::vector<float>& contour = t.contour;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2.f - 1.f, v = (y + 0.5f) / size * 2.f - 1.f;
            const float r = std::sqrt(u * u + v * v);
            float a = std::atan2(v, u);
            // Background: a diagonal gradient with a soft light behind the figure.
            Rgb c = Mix(deep, base, Smooth(-1.2f, 1.6f, 0.6f * (u - v) + 0.3f));
            c = Mix(c, light, 0.35f * (1.f - Smooth(0.f, 0.9f, r)));
            // The song's loudness as a ring: louder parts push it out.
            if (!contour.empty()) {
                float f = (a + kPi) / (2 * kPi) * static_cast<float>(contour.size());
                const size_t i0 = static_cast<size_t>(f) % contour.size(), i1 = (i0 + 1) % contour.size();
                f -= std::floor(f);
                const float level = contour[i0] + (contour[i1] - contour[i0]) * f;
                const float ringR = 0.52f + 0.28f * level;
                const float d = std::fabs(r - ringR);
                c = Mix(c, light, 0.9f * (1.f - Smooth(weight, weight + 0.02f, d)));
                c = Mix(c, light, 0.25f * (1.f - Smooth(0.f, 0.12f, d)) * (r < ringR ? 1.f : 0.5f));
            }
            // The tempo figure.
            a += turn;
            const float wave = 0.5f + 0.5f * std::cos(points * a);
            const float petal = 0.18f + 0.22f * std::pow(wave, 1.f + 6.f * sharp);
            if (sharp <= 0.f) {
                // Ripples: rings spaced by the beat, three or four of them fading outwards.
                const float ripple = std::fabs(std::sin(r * static_cast<float>(points + 3) * kPi));
                if (r < 0.5f) c = Mix(c, accent, 0.9f * (1.f - Smooth(0.15f, 0.65f, ripple)) * (1.f - r / 0.5f));
            } else {
                const float edge = Smooth(petal - 0.015f, petal + 0.015f, r);
                c = Mix(c, Mix(accent, light, 0.4f * (1 - r / 0.45f)), 0.85f * (1.f - edge));
            }
            c = Mix(c, light, 1.f - Smooth(0.03f, 0.05f, r));
            // A gentle vignette keeps the edge of the card calm.
            c = Mix(c, deep, 0.5f * Smooth(1.0f, 1.45f, r));
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
            p[3] = 255;
        }
    return px;
}
