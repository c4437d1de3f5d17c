#pragma once
// The rasteriser's colour kernels: one row of pixels filled flat or shaded, a glow's or a soft
// band's row, with the SSE2 and (chosen at run time) AVX2 and AVX-512 forms beside the plain
// one, and the pieces the textured kernels (software_spans_textured.h) build on. Only the
// rasteriser's own files include this; their triangle, glow and band set-up calls these per row.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backend/headless/software_simd.h"
#include "platform/render/draw_backend.h"

namespace Engine::RasterSpans {

constexpr float kFixed = 65536.f;

inline uint32_t Sat(uint32_t v) {
    return v > 255u ? 255u : v;
}

// Blends a premultiplied colour into an opaque pixel.
template <BlendMode B>
inline void Put(uint32_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t px = *d;
    uint32_t dr = (px >> 16) & 255u, dg = (px >> 8) & 255u, db = px & 255u;
    if constexpr (B == BlendMode::Additive) {
        dr = Sat(dr + r);
        dg = Sat(dg + g);
        db = Sat(db + b);
    } else {
        const uint32_t inv = 256u - (a + (a >> 7));
        dr = Sat(r + ((dr * inv) >> 8));
        dg = Sat(g + ((dg * inv) >> 8));
        db = Sat(b + ((db * inv) >> 8));
    }
    *d = 0xff000000u | dr << 16 | dg << 8 | db;
}

// Two 8-bit channels at a time, f in 0..255.
inline uint32_t Lerp32(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256u - f;
    const uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

struct TextureView {
    const uint32_t* texels;
    int w;               // row length
    int x0, y0, x1, y1;  // sampling stays within these texels
    bool opaque;         // every texel has full alpha
};

// u, v: 16.16 texel coordinates with the half-texel offset already taken off; clamped to the edge.
inline uint32_t Bilinear(const TextureView& t, int32_t u, int32_t v) {
    int x0 = u >> 16, y0 = v >> 16;
    const uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255u, fy = (static_cast<uint32_t>(v) >> 8) & 255u;
    int x1 = x0 + 1, y1 = y0 + 1;
    x0 = std::clamp(x0, t.x0, t.x1);
    x1 = std::clamp(x1, t.x0, t.x1);
    y0 = std::clamp(y0, t.y0, t.y1);
    y1 = std::clamp(y1, t.y0, t.y1);
    const uint32_t* r0 = t.texels + static_cast<size_t>(y0) * t.w;
    const uint32_t* r1 = t.texels + static_cast<size_t>(y1) * t.w;
    return Lerp32(Lerp32(r0[x0], r0[x1], fx), Lerp32(r1[x0], r1[x1], fx), fy);
}

// Channel value 0..255 to a multiplier 0..256.
inline uint32_t Mul256(uint32_t c) {
    return c + (c >> 7);
}

// One row of a triangle. Attributes are 16.16 fixed point and may stray a little outside their
// range at edge pixels (whose centres lie just past a corner); every use clamps them.
struct Span {
    uint32_t* dst;
    const uint32_t* rowEnd;  // the end of the picture's row
    int count;
    int32_t r, g, b, a, u, v;
    int32_t dr, dg, db, da, du, dv;
};

inline uint32_t Clamp255(int32_t fixed) {
    const int32_t v = fixed >> 16;
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

#if defined(__SSE2__)
// Four pixels at a time: saturating byte adds for light, 16-bit multiplies for paint.

// Four 16.16 colours to four opaque-less ARGB pixels, each channel clamped to 0..255.
inline __m128i PackPixels(__m128i r, __m128i g, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rg = _mm_packs_epi32(_mm_srai_epi32(r, 16), _mm_srai_epi32(g, 16));
    const __m128i bz = _mm_packs_epi32(_mm_srai_epi32(b, 16), zero);
    const __m128i bytes = _mm_packus_epi16(rg, bz);  // R0..R3 G0..G3 B0..B3 0 0 0 0
    const __m128i gBytes = _mm_srli_si128(bytes, 4), bBytes = _mm_srli_si128(bytes, 8);
    const __m128i bg = _mm_unpacklo_epi8(bBytes, gBytes);
    const __m128i r0 = _mm_unpacklo_epi8(bytes, zero);
    return _mm_unpacklo_epi16(bg, r0);
}

// 256 - alpha' for four 16.16 alphas, as 16-bit lanes 0..3.
inline __m128i InvAlpha16(__m128i a) {
    __m128i a16 = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_setzero_si128());
    a16 = _mm_min_epi16(_mm_max_epi16(a16, _mm_setzero_si128()), _mm_set1_epi16(255));
    return _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(a16, _mm_srli_epi16(a16, 7)));
}

// dst * (256 - alpha') / 256 per channel, inv16 from InvAlpha16.
inline __m128i Attenuate(__m128i d, __m128i inv16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi16(inv16, inv16);
    const __m128i m01 = _mm_unpacklo_epi32(pairs, pairs), m23 = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), m01), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), m23), 8);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i Opaque(__m128i d) {
    return _mm_or_si128(d, _mm_set1_epi32(static_cast<int>(0xff000000u)));
}
#endif

#if defined(__SSE2__)
// The last 1 to 3 pixels of a span drawn as four, where the row has room for four: the pixels
// past the span are written back as they were read.
template <typename Compute>
inline void Tail4(uint32_t* dst, int rest, Compute compute) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i mask = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(rest));
    const __m128i out = compute(d);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(mask, out), _mm_andnot_si128(mask, d)));
}
#endif

template <BlendMode B>
void FlatSpan(const Span& s) {
    const uint32_t r = Clamp255(s.r), g = Clamp255(s.g), b = Clamp255(s.b), a = Clamp255(s.a);
    if (B == BlendMode::Alpha && a >= 255u) {
        std::fill(s.dst, s.dst + s.count, 0xff000000u | r << 16 | g << 8 | b);
        return;
    }
    if (B == BlendMode::Alpha ? a == 0 : (r | g | b) == 0) return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(r << 16 | g << 8 | b));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256u - (a + (a >> 7))));
    auto blend = [&](__m128i d) {
        if constexpr (B == BlendMode::Alpha) d = Attenuate(d, inv);
        return Opaque(_mm_adds_epu8(d, c));
    };
    for (; i + 4 <= s.count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.dst + i), blend(d));
    }
    if (i < s.count && s.dst + i + 4 <= s.rowEnd) {
        Tail4(s.dst + i, s.count - i, blend);
        return;
    }
#endif
    for (; i < s.count; ++i) Put<B>(s.dst + i, r, g, b, a);
}

// A glow's falloff at r (its share of the radius): the largest of the three lines through its
// levels (they bend upwards, so the largest is the one of the piece r lies in), never below 0.
constexpr float kGlowSlope0 = (kGlowLevels[0] - kGlowLevels[1]) / (kGlowRadii[1] - kGlowRadii[0]);
constexpr float kGlowSlope1 = (kGlowLevels[1] - kGlowLevels[2]) / (kGlowRadii[2] - kGlowRadii[1]);
constexpr float kGlowSlope2 = (kGlowLevels[2] - kGlowLevels[3]) / (kGlowRadii[3] - kGlowRadii[2]);
static_assert(kGlowSlope0 >= kGlowSlope1 && kGlowSlope1 >= kGlowSlope2, "the falloff must bend upwards");

// The same lines in integers, for r in 0.16 (65536 = the rim) and levels in 1/16384ths, as
// k - r * s: 16 bits hold them, so the level is worked out sixteen pixels at a time.
constexpr float kGlowQ = 16384.f;
constexpr uint16_t GlowQ(float v) {
    return static_cast<uint16_t>(v * kGlowQ + 0.5f);
}
constexpr uint16_t kGlowLine[3] = {GlowQ(kGlowLevels[0]), GlowQ(kGlowLevels[1] + kGlowRadii[1] * kGlowSlope1),
                                   GlowQ(kGlowLevels[2] + kGlowRadii[2] * kGlowSlope2)};
constexpr uint16_t kGlowStep[3] = {GlowQ(kGlowSlope0), GlowQ(kGlowSlope1), GlowQ(kGlowSlope2)};

// r (0..65535, the rim and past it 65535) to the level, 0..65535 (full light saturates to 65535).
inline uint32_t GlowLevel16(uint32_t r) {
    uint32_t level = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t down = (r * kGlowStep[k]) >> 16;
        level = std::max(level, kGlowLine[k] > down ? kGlowLine[k] - down : 0u);
    }
    return std::min(level * 4u, 65535u);
}

// A pixel's channel from its level and the channel's 8.8 value (0..65280): the product's high
// half, rounded up by two 256ths so a full level of 255 stays 255.
inline uint32_t GlowChannel(uint32_t level, uint32_t c88) {
    return (((level * c88) >> 16) + 2u) >> 8;
}

// The level a channel needs to come out at least 1 (65536: never).
inline uint32_t GlowFirstLevel(uint32_t c88) {
    if (c88 == 0) return 65536u;
    // ((level * c88) >> 16) >= 254
    return std::min<uint32_t>(65536u, (254u * 65536u + c88 - 1u) / c88);
}

// The share of the radius past which the level is below `level`: every line is, even with
// the product's truncation.
inline float GlowReach(uint32_t level) {
    float reach = 0.f;
    for (int k = 0; k < 3; ++k)
        reach = std::max(reach, (static_cast<float>(kGlowLine[k]) + 1.f - static_cast<float>(level) / 4.f) /
                                    static_cast<float>(kGlowStep[k]));
    return reach;
}

// One row of a glow, pixels [x0, x1): each pixel from its own distance to the centre, so where
// a row starts changes nothing. The distance is in 65536ths of the radius (irx and dy2 scaled so).
// colour: premultiplied channels in 8.8, in a pixel's byte order (blue, green, red, alpha).
struct GlowRowArgs {
    uint32_t* row;
    const uint32_t* rowEnd;
    int x0, x1;
    float c0, irx, dy2;  // c0: half a pixel less the centre
    uint16_t colour[4];
};

template <BlendMode B>
inline void GlowPixel(const GlowRowArgs& g, int x) {
    const float dx = (static_cast<float>(x) + g.c0) * g.irx;
    const float r = std::min(std::sqrt(dx * dx + g.dy2), 65535.f);
    const uint32_t l = GlowLevel16(static_cast<uint32_t>(static_cast<int32_t>(r)));
    Put<B>(g.row + x, GlowChannel(l, g.colour[2]), GlowChannel(l, g.colour[1]), GlowChannel(l, g.colour[0]),
           GlowChannel(l, g.colour[3]));
}

template <BlendMode B>
void GlowRow(const GlowRowArgs& g, int from) {
    for (int x = from; x < g.x1; ++x) GlowPixel<B>(g, x);
}

// A soft band's level at s, the distance from its middle as a share of its half width, in
// 256ths: the larger of the two lines through its levels (they bend upwards), never below 0.
constexpr float kBandSlope0 = (kBandLevels[0] - kBandLevels[1]) / (kBandOffsets[1] - kBandOffsets[0]);
constexpr float kBandSlope1 = (kBandLevels[1] - kBandLevels[2]) / (kBandOffsets[2] - kBandOffsets[1]);
static_assert(kBandOffsets[0] == 0.f && kBandLevels[0] == 1.f && kBandSlope0 >= kBandSlope1,
              "the profile must fall from 1 in the middle and bend upwards");
constexpr float kBandK0 = 256.f * kBandSlope0, kBandK1 = 256.f * kBandSlope1;
constexpr float kBandA1 = 256.f * (kBandLevels[1] + kBandOffsets[1] * kBandSlope1);

// One row of a soft band, pixels [x0, x1). Pixel x lies at t = x * tdx + trow along the band (0
// at its start, 1 at its end; outside [0, 1) it gets nothing) and u = x * udx + urow pixels from
// its middle, where the band is ha + dh * t wide each way (Taper), or k0 / m0 = k1 / m1 wide
// (scales of the two lines). Each pixel from its own place, so where a row starts changes
// nothing. Its level in 256ths weighs the colours at the two ends (channels b, g, r, a of
// premultiplied 0..255; Ramp: they differ).
struct BandRowArgs {
    uint32_t* row;
    const uint32_t* rowEnd;
    int x0, x1;
    float tdx, trow, udx, urow;
    float ha, dh, m0, m1;
    uint32_t ca[4], cb[4];
};

template <bool Taper>
inline float BandLevel256(const BandRowArgs& g, float t, float au) {
    if constexpr (Taper) {
        const float s = au / (g.ha + g.dh * t);
        return std::max(std::max(256.f - s * kBandK0, kBandA1 - s * kBandK1), 0.f);
    } else {
        return std::max(std::max(256.f - au * g.m0, kBandA1 - au * g.m1), 0.f);
    }
}

template <BlendMode B, bool Taper, bool Ramp>
void BandRow(const BandRowArgs& g, int from) {
    for (int x = from; x < g.x1; ++x) {
        const float fx = static_cast<float>(x);
        const float t = fx * g.tdx + g.trow;
        if (!(t >= 0.f && t < 1.f)) continue;
        const float level = BandLevel256<Taper>(g, t, std::fabs(fx * g.udx + g.urow));
        const uint32_t w = static_cast<uint32_t>(static_cast<int32_t>(level));
        uint32_t c[4];
        if constexpr (Ramp) {
            const uint32_t wb = static_cast<uint32_t>(static_cast<int32_t>(level * t)), wa = w - wb;
            for (int k = 0; k < 4; ++k) c[k] = (g.ca[k] * wa + g.cb[k] * wb) >> 8;
        } else {
            for (int k = 0; k < 4; ++k) c[k] = (g.ca[k] * w) >> 8;
        }
        Put<B>(g.row + x, c[2], c[1], c[0], c[3]);
    }
}

#if defined(TB_WIDE_VECTORS)
// The same steps as the four-pixel code, eight pixels at a time where the processor has AVX2
// (chosen when the program starts): each 128-bit half holds four pixels, and every operation
// used works within its half, so the halves come out in the picture's order.

TB_AVX2 inline __m256i PackPixels8(__m256i r, __m256i g, __m256i b) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rg = _mm256_packs_epi32(_mm256_srai_epi32(r, 16), _mm256_srai_epi32(g, 16));
    const __m256i bz = _mm256_packs_epi32(_mm256_srai_epi32(b, 16), zero);
    const __m256i bytes = _mm256_packus_epi16(rg, bz);  // R0..R3 G0..G3 B0..B3 0 0 0 0 in each half
    // One byte shuffle to B, G, R, 0 per pixel.
    const __m256i order = _mm256_setr_epi8(8, 4, 0, -128, 9, 5, 1, -128, 10, 6, 2, -128, 11, 7, 3, -128, 8, 4, 0, -128,
                                           9, 5, 1, -128, 10, 6, 2, -128, 11, 7, 3, -128);
    return _mm256_shuffle_epi8(bytes, order);
}

TB_AVX2 inline __m256i InvAlpha8(__m256i a) {
    __m256i a16 = _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_setzero_si256());
    a16 = _mm256_min_epi16(_mm256_max_epi16(a16, _mm256_setzero_si256()), _mm256_set1_epi16(255));
    return _mm256_sub_epi16(_mm256_set1_epi16(256), _mm256_add_epi16(a16, _mm256_srli_epi16(a16, 7)));
}

TB_AVX2 inline __m256i Attenuate8(__m256i d, __m256i inv16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pairs = _mm256_unpacklo_epi16(inv16, inv16);
    const __m256i m01 = _mm256_unpacklo_epi32(pairs, pairs), m23 = _mm256_unpackhi_epi32(pairs, pairs);
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), m01), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), m23), 8);
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels of a shaded span onto d.
template <BlendMode B>
TB_AVX2 inline __m256i Shade8(__m256i d, __m256i R, __m256i G, __m256i Bl, __m256i A, bool covers) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i c = PackPixels8(R, G, Bl);
    if (covers) return _mm256_or_si256(c, opaque);
    if constexpr (B == BlendMode::Alpha) d = Attenuate8(d, InvAlpha8(A));
    return _mm256_or_si256(_mm256_adds_epu8(d, c), opaque);
}

// A shaded span's values at its first eight pixels (k * step added in lane k), and their steps
// over eight pixels. m: 256 - alpha' in every 16-bit lane, where one alpha holds along the row.
struct ShadeLanes {
    __m256i r, g, b, a;
    __m256i dr, dg, db, da;
    __m256i m;
};

// dst * m / 256 per channel, m (0..256) the same in every 16-bit lane: d's bytes go in the high
// halves of 16-bit lanes, so the high half of the product is (d * m) >> 8, as Attenuate8's.
TB_AVX2 inline __m256i AttenuateBy8(__m256i d, __m256i m) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, d), m);
    const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, d), m);
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels of a shaded span whose alpha is one along the row (l.m), onto d.
TB_AVX2 inline __m256i ShadeOneAlpha8(__m256i d, const ShadeLanes& l, bool covers) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i c = PackPixels8(l.r, l.g, l.b);
    if (covers) return _mm256_or_si256(c, opaque);
    return _mm256_or_si256(_mm256_adds_epu8(AttenuateBy8(d, l.m), c), opaque);
}

template <BlendMode B, bool OneAlpha>
TB_AVX2 inline __m256i ShadeLanes8(__m256i d, const ShadeLanes& l, bool covers) {
    if constexpr (OneAlpha)
        return ShadeOneAlpha8(d, l, covers);
    else
        return Shade8<B>(d, l.r, l.g, l.b, l.a, covers);
}

// A shaded span eight pixels at a time; its last 1 to 7 pixels as eight under a mask where the
// row has room for eight (the pixels past the span are written back as they were read). Returns
// the pixels drawn: fewer than count only at the picture's right edge, where the rest go four
// and one at a time (ShadedSpanNarrow). OneAlpha: paint whose alpha does not change along the
// row, its 256 - alpha' made once (l.m) instead of for every eight pixels.
template <BlendMode B, bool OneAlpha = false>
TB_AVX2 inline int ShadedSpan8(uint32_t* dst, const uint32_t* rowEnd, int count, ShadeLanes l, bool covers) {
    static_assert(!OneAlpha || B == BlendMode::Alpha, "light takes no alpha");
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = covers ? _mm256_setzero_si256() : _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, ShadeLanes8<B, OneAlpha>(d, l, covers));
        l.r = _mm256_add_epi32(l.r, l.dr);
        l.g = _mm256_add_epi32(l.g, l.dg);
        l.b = _mm256_add_epi32(l.b, l.db);
        if constexpr (!OneAlpha) l.a = _mm256_add_epi32(l.a, l.da);
    }
    if (i == count || dst + i + 8 > rowEnd) return i;
    __m256i* at = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(at);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_storeu_si256(at, _mm256_blendv_epi8(d, ShadeLanes8<B, OneAlpha>(d, l, covers), mask));
    return count;
}

// Eight pixels of a flat span onto d: c is the colour (no alpha byte), m its 256 - alpha' in
// every 16-bit lane.
template <BlendMode B>
TB_AVX2 inline __m256i Flat8(__m256i d, __m256i c, __m256i m) {
    if constexpr (B == BlendMode::Alpha) d = AttenuateBy8(d, m);
    return _mm256_or_si256(_mm256_adds_epu8(d, c), _mm256_set1_epi32(static_cast<int>(0xff000000u)));
}

// FlatSpan eight pixels at a time, with the same steps; the last 1 to 7 as eight under a mask
// where the row has room. Returns the pixels drawn, as ShadedSpan8 does.
template <BlendMode B>
TB_AVX2 inline int FlatSpan8(uint32_t* dst, const uint32_t* rowEnd, int count, uint32_t r, uint32_t g, uint32_t b,
                             uint32_t a) {
    const __m256i c = _mm256_set1_epi32(static_cast<int>(r << 16 | g << 8 | b));
    // Opaque paint needs no read of what is underneath.
    const bool covers = B == BlendMode::Alpha && a >= 255u;
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(256u - (a + (a >> 7))));
    const __m256i solid = _mm256_or_si256(c, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(at, covers ? solid : Flat8<B>(_mm256_loadu_si256(at), c, inv));
    }
    if (i == count || dst + i + 8 > rowEnd) return i;
    __m256i* at = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(at);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_storeu_si256(at, _mm256_blendv_epi8(d, covers ? solid : Flat8<B>(d, c, inv), mask));
    return count;
}
// Eight glow pixels onto d, their channels in 16-bit lanes (pixels 0, 1 / 4, 5 and 2, 3 / 6, 7)
// as the picture's bytes unpack: light adds, paint first takes its alpha off what is under it.
template <BlendMode B>
TB_AVX2 inline __m256i GlowBlend8(__m256i d, __m256i c01, __m256i c23) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    if constexpr (B == BlendMode::Additive) {
        return _mm256_or_si256(_mm256_adds_epu8(d, _mm256_packus_epi16(c01, c23)), opaque);
    } else {
        const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
        const __m256i a01 = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c01, 0xff), 0xff);
        const __m256i a23 = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c23, 0xff), 0xff);
        const __m256i inv01 = _mm256_sub_epi16(full, _mm256_add_epi16(a01, _mm256_srli_epi16(a01, 7)));
        const __m256i inv23 = _mm256_sub_epi16(full, _mm256_add_epi16(a23, _mm256_srli_epi16(a23, 7)));
        const __m256i d01 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), inv01), 8);
        const __m256i d23 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), inv23), 8);
        return _mm256_or_si256(_mm256_packus_epi16(_mm256_add_epi16(d01, c01), _mm256_add_epi16(d23, c23)), opaque);
    }
}

// The distances (0.16) of eight pixels from x on.
TB_AVX2 inline __m256i GlowDistance8(__m256 fx, __m256 c0, __m256 irx, __m256 dy2) {
    const __m256 dx = _mm256_mul_ps(_mm256_add_ps(fx, c0), irx);
    return _mm256_cvttps_epi32(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2)));
}

// Two pixels' levels (each over its four 16-bit lanes) times the colour: GlowChannel.
TB_AVX2 inline __m256i GlowChannels8(__m256i level, __m256i colour) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(level, colour), _mm256_set1_epi16(2)), 8);
}

// GlowRow sixteen pixels at a time, with the same steps in each lane: distances as floats, eight
// a vector, then levels and channels in 16-bit lanes; the last 1 to 15 as sixteen under a mask
// where the row has room.
template <BlendMode B>
TB_AVX2 void GlowRow16(const GlowRowArgs& g) {
    const __m256 c0 = _mm256_set1_ps(g.c0), irx = _mm256_set1_ps(g.irx), dy2 = _mm256_set1_ps(g.dy2),
                 sixteen = _mm256_set1_ps(16.f), eight = _mm256_set1_ps(8.f);
    const __m256i k0 = _mm256_set1_epi16(static_cast<short>(kGlowLine[0])),
                  k1 = _mm256_set1_epi16(static_cast<short>(kGlowLine[1])),
                  k2 = _mm256_set1_epi16(static_cast<short>(kGlowLine[2])),
                  s0 = _mm256_set1_epi16(static_cast<short>(kGlowStep[0])),
                  s1 = _mm256_set1_epi16(static_cast<short>(kGlowStep[1])),
                  s2 = _mm256_set1_epi16(static_cast<short>(kGlowStep[2]));
    uint64_t packed = 0;
    for (int k = 3; k >= 0; --k) packed = packed << 16 | g.colour[k];
    const __m256i colour = _mm256_set1_epi64x(static_cast<long long>(packed));
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(g.x0), iota));
    for (int x = g.x0; x < g.x1; x += 16, fx = _mm256_add_ps(fx, sixteen)) {
        // Lanes: pixels 0-3, 8-11 | 4-7, 12-15 (the pack works within each half).
        const __m256i r = _mm256_packus_epi32(GlowDistance8(fx, c0, irx, dy2),
                                              GlowDistance8(_mm256_add_ps(fx, eight), c0, irx, dy2));
        __m256i level = _mm256_subs_epu16(k0, _mm256_mulhi_epu16(r, s0));
        level = _mm256_max_epu16(level, _mm256_subs_epu16(k1, _mm256_mulhi_epu16(r, s1)));
        level = _mm256_max_epu16(level, _mm256_subs_epu16(k2, _mm256_mulhi_epu16(r, s2)));
        level = _mm256_adds_epu16(level, level);
        level = _mm256_adds_epu16(level, level);
        const __m256i lo = _mm256_unpacklo_epi16(level, level), hi = _mm256_unpackhi_epi16(level, level);
        // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7; then 8, 9 | 12, 13 and 10, 11 | 14, 15.
        const __m256i c01 = GlowChannels8(_mm256_unpacklo_epi32(lo, lo), colour),
                      c23 = GlowChannels8(_mm256_unpackhi_epi32(lo, lo), colour),
                      c89 = GlowChannels8(_mm256_unpacklo_epi32(hi, hi), colour),
                      cab = GlowChannels8(_mm256_unpackhi_epi32(hi, hi), colour);
        __m256i* at = reinterpret_cast<__m256i*>(g.row + x);
        const int n = g.x1 - x;
        if (n >= 16) {
            _mm256_storeu_si256(at, GlowBlend8<B>(_mm256_loadu_si256(at), c01, c23));
            _mm256_storeu_si256(at + 1, GlowBlend8<B>(_mm256_loadu_si256(at + 1), c89, cab));
            continue;
        }
        if (g.row + x + 16 > g.rowEnd) {
            GlowRow<B>(g, x);
            return;
        }
        const __m256i d0 = _mm256_loadu_si256(at), d1 = _mm256_loadu_si256(at + 1);
        const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota),
                      m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), iota);
        _mm256_storeu_si256(at, _mm256_blendv_epi8(d0, GlowBlend8<B>(d0, c01, c23), m0));
        _mm256_storeu_si256(at + 1, _mm256_blendv_epi8(d1, GlowBlend8<B>(d1, c89, cab), m1));
    }
}
// Channels b, g, r, a of one colour in the 16-bit lanes of four pixels.
TB_AVX2 inline __m256i BandChannels8(const uint32_t* c) {
    const short b = static_cast<short>(c[0]), g = static_cast<short>(c[1]), r = static_cast<short>(c[2]),
                a = static_cast<short>(c[3]);
    return _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
}

// Eight weights to one per channel: pixels 0, 1 (and 4, 5) in lo, 2, 3 (6, 7) in hi.
TB_AVX2 inline void Spread8(__m256i w, __m256i& lo, __m256i& hi) {
    const __m256i p = _mm256_packs_epi32(w, w);
    const __m256i q = _mm256_unpacklo_epi16(p, p);
    lo = _mm256_unpacklo_epi32(q, q);
    hi = _mm256_unpackhi_epi32(q, q);
}

// 256 - alpha' for the alpha lane of each pixel, in all four of its lanes.
TB_AVX2 inline __m256i InverseAlpha16(__m256i c) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xff), 0xff);
    return _mm256_sub_epi16(_mm256_set1_epi16(256), _mm256_add_epi16(a, _mm256_srli_epi16(a, 7)));
}

// Eight premultiplied colours in 16-bit lanes (as Spread8 orders them) onto d.
template <BlendMode B>
TB_AVX2 inline __m256i Blend16x8(__m256i d, __m256i cLo, __m256i cHi) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    if constexpr (B == BlendMode::Additive) {
        return _mm256_or_si256(_mm256_adds_epu8(d, _mm256_packus_epi16(cLo, cHi)), opaque);
    } else {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i dLo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), InverseAlpha16(cLo)), 8);
        const __m256i dHi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), InverseAlpha16(cHi)), 8);
        return _mm256_or_si256(_mm256_packus_epi16(_mm256_add_epi16(dLo, cLo), _mm256_add_epi16(dHi, cHi)), opaque);
    }
}

// BandRow eight pixels at a time, with the same steps in each lane; the last 1 to 7 as eight
// under a mask where the row has room. Colours are weighed in 16-bit lanes, one per channel.
template <BlendMode B, bool Taper, bool Ramp>
TB_AVX2 void BandRow8(const BandRowArgs& g) {
    const __m256 tdx = _mm256_set1_ps(g.tdx), trow = _mm256_set1_ps(g.trow), udx = _mm256_set1_ps(g.udx),
                 urow = _mm256_set1_ps(g.urow), ha = _mm256_set1_ps(g.ha), dh = _mm256_set1_ps(g.dh),
                 m0 = _mm256_set1_ps(Taper ? kBandK0 : g.m0), m1 = _mm256_set1_ps(Taper ? kBandK1 : g.m1),
                 full = _mm256_set1_ps(256.f), a1 = _mm256_set1_ps(kBandA1), zero = _mm256_setzero_ps(),
                 one = _mm256_set1_ps(1.f), eight = _mm256_set1_ps(8.f);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256i cA = BandChannels8(g.ca), cB = BandChannels8(g.cb);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 xf = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(g.x0), iota));
    for (int x = g.x0; x < g.x1; x += 8, xf = _mm256_add_ps(xf, eight)) {
        const __m256 t = _mm256_add_ps(_mm256_mul_ps(xf, tdx), trow);
        const __m256 au = _mm256_and_ps(_mm256_add_ps(_mm256_mul_ps(xf, udx), urow), absMask);
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(t, zero, _CMP_GE_OQ), _mm256_cmp_ps(t, one, _CMP_LT_OQ));
        const __m256 s = Taper ? _mm256_div_ps(au, _mm256_add_ps(ha, _mm256_mul_ps(dh, t))) : au;
        const __m256 level = _mm256_and_ps(
            _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(full, _mm256_mul_ps(s, m0)), _mm256_sub_ps(a1, _mm256_mul_ps(s, m1))),
                          zero),
            inside);
        const __m256i w = _mm256_cvttps_epi32(level);
        // Nothing to add and nothing to cover: the pixels stay as they are.
        if (_mm256_testz_si256(w, w)) continue;
        __m256i cLo, cHi;
        if constexpr (Ramp) {
            const __m256i wb = _mm256_cvttps_epi32(_mm256_mul_ps(level, t)), wa = _mm256_sub_epi32(w, wb);
            __m256i aLo, aHi, bLo, bHi;
            Spread8(wa, aLo, aHi);
            Spread8(wb, bLo, bHi);
            cLo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cA, aLo), _mm256_mullo_epi16(cB, bLo)), 8);
            cHi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cA, aHi), _mm256_mullo_epi16(cB, bHi)), 8);
        } else {
            __m256i wLo, wHi;
            Spread8(w, wLo, wHi);
            cLo = _mm256_srli_epi16(_mm256_mullo_epi16(cA, wLo), 8);
            cHi = _mm256_srli_epi16(_mm256_mullo_epi16(cA, wHi), 8);
        }
        __m256i* at = reinterpret_cast<__m256i*>(g.row + x);
        const int n = g.x1 - x;
        if (n >= 8) {
            _mm256_storeu_si256(at, Blend16x8<B>(_mm256_loadu_si256(at), cLo, cHi));
        } else if (g.row + x + 8 <= g.rowEnd) {
            const __m256i d = _mm256_loadu_si256(at);
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota);
            _mm256_storeu_si256(at, _mm256_blendv_epi8(d, Blend16x8<B>(d, cLo, cHi), mask));
        } else {
            BandRow<B, Taper, Ramp>(g, x);
        }
    }
}
#endif

#if defined(TB_WIDEST_VECTORS)
// Glows sixteen lanes a vector where the processor has AVX-512 with 16-bit lanes (chosen when
// the program starts, as AVX2 is).
#define TB_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's AVX-512 headers start some results from an undefined vector and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// GlowBlend8 on sixteen pixels (each 128-bit quarter as a half there).
template <BlendMode B>
TB_AVX512 inline __m512i GlowBlend16(__m512i d, __m512i c01, __m512i c23) {
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    if constexpr (B == BlendMode::Additive) {
        return _mm512_or_si512(_mm512_adds_epu8(d, _mm512_packus_epi16(c01, c23)), opaque);
    } else {
        const __m512i z = _mm512_setzero_si512(), full = _mm512_set1_epi16(256);
        const __m512i a01 = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(c01, 0xff), 0xff);
        const __m512i a23 = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(c23, 0xff), 0xff);
        const __m512i inv01 = _mm512_sub_epi16(full, _mm512_add_epi16(a01, _mm512_srli_epi16(a01, 7)));
        const __m512i inv23 = _mm512_sub_epi16(full, _mm512_add_epi16(a23, _mm512_srli_epi16(a23, 7)));
        const __m512i d01 = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, z), inv01), 8);
        const __m512i d23 = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, z), inv23), 8);
        return _mm512_or_si512(_mm512_packus_epi16(_mm512_add_epi16(d01, c01), _mm512_add_epi16(d23, c23)), opaque);
    }
}
// GlowDistance8 on sixteen pixels, each step rounded as the plain path rounds it (these
// processors could fuse the multiply and add, which rounds once).
TB_AVX512 inline __m512i GlowDistance16(__m512 fx, __m512 c0, __m512 irx, __m512 dy2) {
    constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512 dx = _mm512_mul_round_ps(_mm512_add_round_ps(fx, c0, kNearest), irx, kNearest);
    return _mm512_cvttps_epi32(_mm512_sqrt_ps(_mm512_add_round_ps(_mm512_mul_round_ps(dx, dx, kNearest), dy2, kNearest)));
}
TB_AVX512 inline __m512i GlowChannels16(__m512i level, __m512i colour) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mulhi_epu16(level, colour), _mm512_set1_epi16(2)), 8);
}
// GlowRow16 thirty-two pixels at a time where the processor has AVX-512 (BW): the same steps in
// each lane, and the last 1 to 31 pixels under the store's own mask.
template <BlendMode B>
TB_AVX512 void GlowRow32(const GlowRowArgs& g) {
    const __m512 c0 = _mm512_set1_ps(g.c0), irx = _mm512_set1_ps(g.irx), dy2 = _mm512_set1_ps(g.dy2),
                 step = _mm512_set1_ps(32.f), sixteen = _mm512_set1_ps(16.f);
    const __m512i k0 = _mm512_set1_epi16(static_cast<short>(kGlowLine[0])),
                  k1 = _mm512_set1_epi16(static_cast<short>(kGlowLine[1])),
                  k2 = _mm512_set1_epi16(static_cast<short>(kGlowLine[2])),
                  s0 = _mm512_set1_epi16(static_cast<short>(kGlowStep[0])),
                  s1 = _mm512_set1_epi16(static_cast<short>(kGlowStep[1])),
                  s2 = _mm512_set1_epi16(static_cast<short>(kGlowStep[2]));
    uint64_t packed = 0;
    for (int k = 3; k >= 0; --k) packed = packed << 16 | g.colour[k];
    const __m512i colour = _mm512_set1_epi64(static_cast<long long>(packed));
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512 fx = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(g.x0), iota));
    for (int x = g.x0; x < g.x1; x += 32, fx = _mm512_add_ps(fx, step)) {
        const __m512i r = _mm512_packus_epi32(GlowDistance16(fx, c0, irx, dy2),
                                              GlowDistance16(_mm512_add_ps(fx, sixteen), c0, irx, dy2));
        __m512i level = _mm512_subs_epu16(k0, _mm512_mulhi_epu16(r, s0));
        level = _mm512_max_epu16(level, _mm512_subs_epu16(k1, _mm512_mulhi_epu16(r, s1)));
        level = _mm512_max_epu16(level, _mm512_subs_epu16(k2, _mm512_mulhi_epu16(r, s2)));
        level = _mm512_adds_epu16(level, level);
        level = _mm512_adds_epu16(level, level);
        const __m512i lo = _mm512_unpacklo_epi16(level, level), hi = _mm512_unpackhi_epi16(level, level);
        const __m512i c01 = GlowChannels16(_mm512_unpacklo_epi32(lo, lo), colour),
                      c23 = GlowChannels16(_mm512_unpackhi_epi32(lo, lo), colour),
                      c89 = GlowChannels16(_mm512_unpacklo_epi32(hi, hi), colour),
                      cab = GlowChannels16(_mm512_unpackhi_epi32(hi, hi), colour);
        uint32_t* at = g.row + x;
        const int n = g.x1 - x;
        const __mmask16 m0 = n >= 16 ? __mmask16(0xffff) : __mmask16((1u << n) - 1u);
        const __mmask16 m1 = n >= 32 ? __mmask16(0xffff) : (n <= 16 ? __mmask16(0) : __mmask16((1u << (n - 16)) - 1u));
        const __m512i d0 = _mm512_maskz_loadu_epi32(m0, at), d1 = _mm512_maskz_loadu_epi32(m1, at + 16);
        _mm512_mask_storeu_epi32(at, m0, GlowBlend16<B>(d0, c01, c23));
        _mm512_mask_storeu_epi32(at + 16, m1, GlowBlend16<B>(d1, c89, cab));
    }
}

#pragma GCC diagnostic pop
#undef TB_AVX512
#endif

// Four pixels at a time (or one at a time without SSE2).
template <BlendMode B>
void ShadedSpanNarrow(Span s) {
    int i = 0;
#if defined(__SSE2__)
    if (s.count >= 4) {
        // Opaque paint needs no read of what is underneath.
        const bool covers = B == BlendMode::Alpha && s.a >= (255 << 16) && s.da >= 0;
        // v + k * d for k = 0..3 (SSE2 has no 32-bit multiply).
        auto start = [](int32_t v, int32_t d) { return _mm_setr_epi32(v, v + d, v + 2 * d, v + 3 * d); };
        __m128i R = start(s.r, s.dr), G = start(s.g, s.dg), Bl = start(s.b, s.db), A = start(s.a, s.da);
        const __m128i dR = _mm_set1_epi32(4 * s.dr), dG = _mm_set1_epi32(4 * s.dg),
                      dB = _mm_set1_epi32(4 * s.db), dA = _mm_set1_epi32(4 * s.da);
        auto blend = [&](__m128i d) {
            const __m128i c = PackPixels(R, G, Bl);
            if (covers) return Opaque(c);
            if constexpr (B == BlendMode::Alpha) d = Attenuate(d, InvAlpha16(A));
            return Opaque(_mm_adds_epu8(d, c));
        };
        for (; i + 4 <= s.count; i += 4) {
            if (covers) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(s.dst + i), Opaque(PackPixels(R, G, Bl)));
            } else {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dst + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(s.dst + i), blend(d));
            }
            R = _mm_add_epi32(R, dR);
            G = _mm_add_epi32(G, dG);
            Bl = _mm_add_epi32(Bl, dB);
            A = _mm_add_epi32(A, dA);
        }
        if (i < s.count && s.dst + i + 4 <= s.rowEnd) {
            Tail4(s.dst + i, s.count - i, blend);
            return;
        }
        s.r += i * s.dr;
        s.g += i * s.dg;
        s.b += i * s.db;
        s.a += i * s.da;
    }
#endif
    // Opaque paint needs no read of what is underneath.
    if (B == BlendMode::Alpha && s.a >= (255 << 16) && s.da >= 0) {
        for (; i < s.count; ++i) {
            s.dst[i] = 0xff000000u | Clamp255(s.r) << 16 | Clamp255(s.g) << 8 | Clamp255(s.b);
            s.r += s.dr;
            s.g += s.dg;
            s.b += s.db;
        }
        return;
    }
    for (; i < s.count; ++i) {
        Put<B>(s.dst + i, Clamp255(s.r), Clamp255(s.g), Clamp255(s.b), Clamp255(s.a));
        s.r += s.dr;
        s.g += s.dg;
        s.b += s.db;
        s.a += s.da;
    }
}

inline int32_t Fixed(float v) {
    return static_cast<int32_t>(std::clamp(v, -30000.f, 30000.f) * kFixed);
}

// ceil for values well inside the int range, without a library call.
inline int CeilInt(float v) {
    const int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v);
}

}  // namespace Engine::RasterSpans
