#pragma once
// The rasteriser's span kernels: one row of pixels filled flat, shaded, textured or as a glow,
// with the SSE2 and (chosen at run time) AVX2 forms beside the plain one. Only
// software_raster.cpp includes this; its triangle and copy set-up calls these per row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/backend/headless/software_texture.h"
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

#if defined(__x86_64__) && defined(__GNUC__)
#define TB_WIDE_VECTORS 1
// The same steps as the four-pixel code, eight pixels at a time where the processor has AVX2
// (chosen when the program starts): each 128-bit half holds four pixels, and every operation
// used works within its half, so the halves come out in the picture's order.
#define TB_AVX2 __attribute__((target("avx2")))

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
#undef TB_AVX2

// Glows sixteen lanes a vector where the processor has AVX-512 with 16-bit lanes (chosen when
// the program starts, as AVX2 is).
#define TB_WIDEST_VECTORS 1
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

inline bool& WideVectorsOn() {
#if defined(TB_WIDE_VECTORS)
    static bool on = __builtin_cpu_supports("avx2");
#else
    static bool on = false;
#endif
    return on;
}

inline bool& WidestVectorsOn() {
#if defined(TB_WIDEST_VECTORS)
    static bool on = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    static bool on = false;
#endif
    return on;
}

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

#if defined(__SSE2__)
// (a * (256 - f) + b * f) >> 8 in 16-bit lanes, f in 0..255: the same sums as Lerp32, which never
// reach 65536.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}

// Four 32-bit lanes of 0..256 to 16-bit lanes, each repeated over one pixel's four channels:
// pixels 0 and 1 in lo, 2 and 3 in hi.
inline void SpreadPerPixel(__m128i v, __m128i& lo, __m128i& hi) {
    const __m128i w = _mm_packs_epi32(v, _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(w, w);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Four 16.16 colours to their Mul256 multipliers, 0..256, as 16-bit lanes 0..3.
inline __m128i Multiplier16(__m128i c) {
    __m128i c16 = _mm_packs_epi32(_mm_srai_epi32(c, 16), _mm_setzero_si128());
    c16 = _mm_min_epi16(_mm_max_epi16(c16, _mm_setzero_si128()), _mm_set1_epi16(255));
    return _mm_add_epi16(c16, _mm_srli_epi16(c16, 7));
}

// Four pixels of a textured span: the texel fetches stay scalar (SSE2 has no gather), the
// filtering, tint and blend run in 16-bit lanes with the scalar path's integer steps, so both
// give the same bits. Texels are premultiplied, so a fully transparent sample has no colour
// either and blends to the pixel unchanged, as the scalar path's skip leaves it.
// Four finished pixels (16-bit premultiplied colour, two pixels per register) onto the picture.
// `covers`: every one has full alpha, so what is underneath need not be read.
template <BlendMode B>
inline void Blend4(uint32_t* dst, __m128i cLo, __m128i cHi, bool covers) {
    const __m128i zero = _mm_setzero_si128();
    if (B == BlendMode::Alpha && covers) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Opaque(_mm_packus_epi16(cLo, cHi)));
        return;
    }
    // Nothing to add and nothing to cover: the pixels stay as they are.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(cLo, cHi), zero)) == 0xffff) return;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    if constexpr (B == BlendMode::Alpha) {
        auto inverse = [](__m128i c) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
            return _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(a, _mm_srli_epi16(a, 7)));
        };
        dLo = _mm_srli_epi16(_mm_mullo_epi16(dLo, inverse(cLo)), 8);
        dHi = _mm_srli_epi16(_mm_mullo_epi16(dHi, inverse(cHi)), 8);
    }
    const __m128i out = _mm_packus_epi16(_mm_add_epi16(dLo, cLo), _mm_add_epi16(dHi, cHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Opaque(out));
}

template <BlendMode B>
int TexturedSpan4(Span& s, const TextureView& t) {
    const __m128i zero = _mm_setzero_si128();
    auto start = [](int32_t v, int32_t d) { return _mm_setr_epi32(v, v + d, v + 2 * d, v + 3 * d); };
    __m128i R = start(s.r, s.dr), G = start(s.g, s.dg), Bl = start(s.b, s.db), A = start(s.a, s.da);
    const __m128i dR = _mm_set1_epi32(4 * s.dr), dG = _mm_set1_epi32(4 * s.dg), dB = _mm_set1_epi32(4 * s.db),
                  dA = _mm_set1_epi32(4 * s.da);
    int32_t u = s.u, v = s.v;
    int i = 0;
    for (; i + 4 <= s.count; i += 4) {
        alignas(16) uint32_t q00[4], q01[4], q10[4], q11[4];
        alignas(16) int32_t fx[4], fy[4];
        uint32_t seen = 0;
        for (int k = 0; k < 4; ++k) {
            int x0 = u >> 16, y0 = v >> 16;
            fx[k] = static_cast<int32_t>((static_cast<uint32_t>(u) >> 8) & 255u);
            fy[k] = static_cast<int32_t>((static_cast<uint32_t>(v) >> 8) & 255u);
            int x1 = x0 + 1, y1 = y0 + 1;
            x0 = std::clamp(x0, t.x0, t.x1);
            x1 = std::clamp(x1, t.x0, t.x1);
            y0 = std::clamp(y0, t.y0, t.y1);
            y1 = std::clamp(y1, t.y0, t.y1);
            const uint32_t* r0 = t.texels + static_cast<size_t>(y0) * t.w;
            const uint32_t* r1 = t.texels + static_cast<size_t>(y1) * t.w;
            q00[k] = r0[x0];
            q01[k] = r0[x1];
            q10[k] = r1[x0];
            q11[k] = r1[x1];
            seen |= q00[k] | q01[k] | q10[k] | q11[k];
            u += s.du;
            v += s.dv;
        }
        // Glows and sprites are mostly clear texels: nothing to draw over four pixels.
        if ((seen >> 24) == 0) {
            R = _mm_add_epi32(R, dR);
            G = _mm_add_epi32(G, dG);
            Bl = _mm_add_epi32(Bl, dB);
            A = _mm_add_epi32(A, dA);
            continue;
        }
        __m128i fxLo, fxHi, fyLo, fyHi;
        SpreadPerPixel(_mm_load_si128(reinterpret_cast<const __m128i*>(fx)), fxLo, fxHi);
        SpreadPerPixel(_mm_load_si128(reinterpret_cast<const __m128i*>(fy)), fyLo, fyHi);
        const __m128i a00 = _mm_load_si128(reinterpret_cast<const __m128i*>(q00)),
                      a01 = _mm_load_si128(reinterpret_cast<const __m128i*>(q01)),
                      a10 = _mm_load_si128(reinterpret_cast<const __m128i*>(q10)),
                      a11 = _mm_load_si128(reinterpret_cast<const __m128i*>(q11));
        auto filter = [&](auto unpack, __m128i wx, __m128i wy) {
            const __m128i top = Lerp16(unpack(a00, zero), unpack(a01, zero), wx);
            const __m128i bottom = Lerp16(unpack(a10, zero), unpack(a11, zero), wx);
            return Lerp16(top, bottom, wy);
        };
        const __m128i texLo =
            filter([](__m128i x, __m128i z) { return _mm_unpacklo_epi8(x, z); }, fxLo, fyLo);
        const __m128i texHi =
            filter([](__m128i x, __m128i z) { return _mm_unpackhi_epi8(x, z); }, fxHi, fyHi);

        // Tint multipliers laid out as the texels are: B, G, R, A per pixel.
        const __m128i bg = _mm_unpacklo_epi16(Multiplier16(Bl), Multiplier16(G));
        const __m128i ra = _mm_unpacklo_epi16(Multiplier16(R), Multiplier16(A));
        const __m128i mLo = _mm_unpacklo_epi32(bg, ra), mHi = _mm_unpackhi_epi32(bg, ra);
        const __m128i cLo = _mm_srli_epi16(_mm_mullo_epi16(texLo, mLo), 8);
        const __m128i cHi = _mm_srli_epi16(_mm_mullo_epi16(texHi, mHi), 8);

        Blend4<B>(s.dst + i, cLo, cHi, false);
        R = _mm_add_epi32(R, dR);
        G = _mm_add_epi32(G, dG);
        Bl = _mm_add_epi32(Bl, dB);
        A = _mm_add_epi32(A, dA);
    }
    s.r += i * s.dr;
    s.g += i * s.dg;
    s.b += i * s.db;
    s.a += i * s.da;
    s.u = u;
    s.v = v;
    return i;
}

// One row of a texture drawn upright with one tint along the row (sprites, backgrounds,
// panels): the two texel rows, their weight and the tint hold for the whole row, and away from
// the texture's edges no texel index needs clamping. The same integer steps as Bilinear and Put,
// so the same bits as pixel by pixel.
template <BlendMode B>
void TexturedRow(Span s, const TextureView& t) {
    const __m128i zero = _mm_setzero_si128();
    const int yr = s.v >> 16;
    const uint32_t* r0 = t.texels + static_cast<size_t>(std::clamp(yr, t.y0, t.y1)) * t.w;
    const uint32_t* r1 = t.texels + static_cast<size_t>(std::clamp(yr + 1, t.y0, t.y1)) * t.w;
    const __m128i fy = _mm_set1_epi16(static_cast<short>((static_cast<uint32_t>(s.v) >> 8) & 255u));
    const uint32_t mr = Mul256(Clamp255(s.r)), mg = Mul256(Clamp255(s.g)), mb = Mul256(Clamp255(s.b)),
                   ma = Mul256(Clamp255(s.a));
    const bool untinted = (mr & mg & mb & ma) == 256u;
    const bool covers = t.opaque && ma == 256u;
    const __m128i tint = _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr),
                                        static_cast<short>(ma), static_cast<short>(mb), static_cast<short>(mg),
                                        static_cast<short>(mr), static_cast<short>(ma));
    // Two pixels, filtered and tinted.
    auto two = [&](int32_t ua, int32_t ub) {
        const int xa = ua >> 16, xb = ub >> 16;
        auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
        // Left texels of both pixels, then right texels.
        const __m128i top = _mm_unpacklo_epi32(pair(r0 + xa), pair(r0 + xb));
        const __m128i bottom = _mm_unpacklo_epi32(pair(r1 + xa), pair(r1 + xb));
        const short fa = static_cast<short>((static_cast<uint32_t>(ua) >> 8) & 255u),
                    fb = static_cast<short>((static_cast<uint32_t>(ub) >> 8) & 255u);
        const __m128i fx = _mm_setr_epi16(fa, fa, fa, fa, fb, fb, fb, fb);
        const __m128i h0 = Lerp16(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero), fx);
        const __m128i h1 = Lerp16(_mm_unpacklo_epi8(bottom, zero), _mm_unpackhi_epi8(bottom, zero), fx);
        const __m128i c = Lerp16(h0, h1, fy);
        return untinted ? c : _mm_srli_epi16(_mm_mullo_epi16(c, tint), 8);
    };
    // Both texel columns of the pixel at u lie inside the sampled rectangle.
    auto inside = [&](int64_t u) {
        const int64_t x = u >> 16;
        return x >= t.x0 && x < t.x1;
    };
    const int64_t du = s.du;
    uint32_t u = static_cast<uint32_t>(s.u);
    for (int i = 0; i < s.count;) {
        const int32_t ui = static_cast<int32_t>(u);
        if (i + 4 <= s.count && inside(ui) && inside(ui + 3 * du)) {
            const int32_t u1 = static_cast<int32_t>(u + static_cast<uint32_t>(s.du)),
                          u2 = static_cast<int32_t>(u + 2u * static_cast<uint32_t>(s.du)),
                          u3 = static_cast<int32_t>(u + 3u * static_cast<uint32_t>(s.du));
            Blend4<B>(s.dst + i, two(ui, u1), two(u2, u3), covers);
            u += 4u * static_cast<uint32_t>(s.du);
            i += 4;
            continue;
        }
        const uint32_t texel = Bilinear(t, ui, s.v);
        const uint32_t ta = texel >> 24;
        if (ta != 0)
            Put<B>(s.dst + i, (((texel >> 16) & 255u) * mr) >> 8, (((texel >> 8) & 255u) * mg) >> 8,
                   ((texel & 255u) * mb) >> 8, (ta * ma) >> 8);
        u += static_cast<uint32_t>(s.du);
        ++i;
    }
}
#endif

#if defined(TB_WIDE_VECTORS)
#define TB_AVX2 __attribute__((target("avx2")))
// TexturedRow eight pixels at a time where the processor has AVX2: the texels are gathered
// eight at a time with their indices clamped as Bilinear clamps them (so rows over the
// texture's edges need no pixel-by-pixel part), the filtering, tint and blend run in 16-bit
// lanes with the same integer steps. A register of 16-bit lanes holds four pixels: unpacking
// the low bytes of eight pixels gives pixels 0, 1 | 4, 5, the high bytes 2, 3 | 6, 7, and
// packing the two back gives the eight in order.

TB_AVX2 inline __m256i Lerp16x8Sum(__m256i a, __m256i b, __m256i f) {
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f));
}
TB_AVX2 inline __m256i Lerp16x8(__m256i a, __m256i b, __m256i f) {
    return _mm256_srli_epi16(Lerp16x8Sum(a, b, f), 8);
}
// A Lerp16x8 sum's result times m, shifted down by 8: the high half of (result << 8) * m, the
// result << 8 being the sum with its low byte cleared.
TB_AVX2 inline __m256i LerpTimes16x8(__m256i sum, __m256i m) {
    return _mm256_mulhi_epu16(_mm256_and_si256(sum, _mm256_set1_epi16(static_cast<short>(0xff00))), m);
}

// 256 - alpha' for each pixel's four channels, from its 16-bit premultiplied colour.
TB_AVX2 inline __m256i InverseAlpha16x8(__m256i c) {
    const __m256i alphas = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6, -1,
                                            6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
    const __m256i a = _mm256_shuffle_epi8(c, alphas);
    return _mm256_sub_epi16(_mm256_set1_epi16(256), _mm256_add_epi16(a, _mm256_srli_epi16(a, 7)));
}

// Eight finished pixels (16-bit premultiplied colour, as unpacked above, each channel at most
// 255) onto d, the eight pixels underneath (not read when `covers`). The sums saturate as the
// four-pixel code's 16-bit sums packed to bytes do.
template <BlendMode B>
TB_AVX2 inline __m256i Blend8(__m256i d, __m256i cLo, __m256i cHi, bool covers) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i c = _mm256_packus_epi16(cLo, cHi);
    if (B == BlendMode::Alpha && covers) return _mm256_or_si256(c, opaque);
    if constexpr (B == BlendMode::Alpha) {
        const __m256i zero = _mm256_setzero_si256();
        // (d * inverse) >> 8 as the high half of (d << 8) * inverse.
        const __m256i dLo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, d), InverseAlpha16x8(cLo));
        const __m256i dHi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, d), InverseAlpha16x8(cHi));
        d = _mm256_packus_epi16(dLo, dHi);
    }
    return _mm256_or_si256(_mm256_adds_epu8(d, c), opaque);
}

// What a row of TexturedRow8 holds for all its pixels.
struct TexturedRow8Setup {
    const int* r0;  // the two texel rows
    const int* r1;
    __m256i fy, tint, xLo, xHi, spreadLo, spreadHi;
    bool untinted, covers;
};

// How a row's texels are fetched: eight or sixteen texels of each texel row loaded at once and
// picked by lane (where eight pixels never reach further along the texture: magnified, or about
// its size); or each pixel's two texels loaded together where eight pixels lie inside the
// texture (minified), gathered one by one at its edges; or only gathered (a row whose u wraps).
enum class TexelFetch { Load8, Load16, Pairs, Gather };

// The two texels (left, right) at a, b, c and d of a row: La Ra Lb Rb | Lc Rc Ld Rd.
TB_AVX2 inline __m256i TexelPairs4(const int* row, int a, int b, int c, int d) {
    auto two = [](const int* p, const int* q) {
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                                             reinterpret_cast<const double*>(q)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(two(row + a, row + b)), two(row + c, row + d), 1);
}

TB_AVX2 inline TexturedRow8Setup MakeTexturedRow8Setup(const Span& s, const TextureView& t) {
    TexturedRow8Setup r;
    const int yr = s.v >> 16;
    r.r0 = reinterpret_cast<const int*>(t.texels + static_cast<size_t>(std::clamp(yr, t.y0, t.y1)) * t.w);
    r.r1 = reinterpret_cast<const int*>(t.texels + static_cast<size_t>(std::clamp(yr + 1, t.y0, t.y1)) * t.w);
    r.fy = _mm256_set1_epi16(static_cast<short>((static_cast<uint32_t>(s.v) >> 8) & 255u));
    const uint32_t mr = Mul256(Clamp255(s.r)), mg = Mul256(Clamp255(s.g)), mb = Mul256(Clamp255(s.b)),
                   ma = Mul256(Clamp255(s.a));
    r.untinted = (mr & mg & mb & ma) == 256u;
    r.covers = t.opaque && ma == 256u;
    r.tint = _mm256_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(ma) << 48 |
                                                       static_cast<uint64_t>(mr) << 32 |
                                                       static_cast<uint64_t>(mg) << 16 | mb));
    r.xLo = _mm256_set1_epi32(t.x0);
    r.xHi = _mm256_set1_epi32(t.x1);
    // Each pixel's weight (the low byte of a 32-bit lane) over its four channels.
    r.spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0, -1, 0, -1,
                                  4, -1, 4, -1, 4, -1, 4, -1);
    r.spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8, -1, 8, -1, 8,
                                  -1, 12, -1, 12, -1, 12, -1, 12, -1);
    return r;
}

template <BlendMode B, TexelFetch F>
TB_AVX2 inline int TexturedRow8Run(const Span& s, const TextureView& t) {
    // Made here, inlined, so the row's constants stay in registers.
    const TexturedRow8Setup r = MakeTexturedRow8Setup(s, t);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // u + k * du, wrapping as the one-at-a-time adds wrap.
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(s.u), _mm256_mullo_epi32(iota, _mm256_set1_epi32(s.du)));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(s.du)));
    uint32_t uFirst = static_cast<uint32_t>(s.u);
    const uint32_t du7 = 7u * static_cast<uint32_t>(s.du), du8s = 8u * static_cast<uint32_t>(s.du);
    int i = 0;
    for (; i < s.count; i += 8) {
        const int n = s.count - i;
        // At the picture's right edge: the rest four and one at a time.
        if (n < 8 && s.dst + i + 8 > s.rowEnd) break;
        __m256i* at = reinterpret_cast<__m256i*>(s.dst + i);
        const __m256i x = _mm256_srai_epi32(u, 16);
        __m256i tl, tr, bl, br;
        if constexpr (F == TexelFetch::Pairs || F == TexelFetch::Gather) {
            const int xa = static_cast<int32_t>(uFirst) >> 16, xz = static_cast<int32_t>(uFirst + du7) >> 16;
            if (F == TexelFetch::Pairs && std::min(xa, xz) >= t.x0 && std::max(xa, xz) < t.x1) {
                int xs[8];
                uint32_t uk = uFirst;
                for (int k = 0; k < 8; ++k, uk += static_cast<uint32_t>(s.du)) xs[k] = static_cast<int32_t>(uk) >> 16;
                const __m256 t01 = _mm256_castsi256_ps(TexelPairs4(r.r0, xs[0], xs[1], xs[4], xs[5]));
                const __m256 t23 = _mm256_castsi256_ps(TexelPairs4(r.r0, xs[2], xs[3], xs[6], xs[7]));
                const __m256 b01 = _mm256_castsi256_ps(TexelPairs4(r.r1, xs[0], xs[1], xs[4], xs[5]));
                const __m256 b23 = _mm256_castsi256_ps(TexelPairs4(r.r1, xs[2], xs[3], xs[6], xs[7]));
                tl = _mm256_castps_si256(_mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(2, 0, 2, 0)));
                tr = _mm256_castps_si256(_mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 1, 3, 1)));
                bl = _mm256_castps_si256(_mm256_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
                br = _mm256_castps_si256(_mm256_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
            } else {
                // Each pixel's two texel columns, clamped to the texture as Bilinear clamps them.
                const __m256i left = _mm256_min_epi32(_mm256_max_epi32(x, r.xLo), r.xHi);
                const __m256i right = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x, one), r.xLo), r.xHi);
                tl = _mm256_i32gather_epi32(r.r0, left, 4);
                tr = _mm256_i32gather_epi32(r.r0, right, 4);
                bl = _mm256_i32gather_epi32(r.r1, left, 4);
                br = _mm256_i32gather_epi32(r.r1, right, 4);
            }
        } else {
            // The row's u does not wrap, so the first and last lanes bound the texels used.
            constexpr int kWindow = F == TexelFetch::Load8 ? 8 : 16;
            const int xa = static_cast<int32_t>(uFirst) >> 16, xz = static_cast<int32_t>(uFirst + du7) >> 16;
            const int lo = std::min(xa, xz), hi = std::max(xa, xz);
            // No column clamped: each pixel's right texel is the one after its left.
            const bool inside = lo >= t.x0 && hi < t.x1;
            if (F == TexelFetch::Load16 && inside && hi - lo <= 7 && t.w >= 9) {
                // About the texture's size and inside it: every right texel is the one after the
                // left, so eight texels from the first left and eight from the one after serve.
                const int base = std::min(lo, t.w - 9);
                const __m256i il = _mm256_sub_epi32(x, _mm256_set1_epi32(base));
                tl = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.r0 + base)), il);
                tr = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.r0 + base + 1)), il);
                bl = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.r1 + base)), il);
                br = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.r1 + base + 1)), il);
            } else {
                const int base = std::min(std::clamp(lo, t.x0, t.x1), t.w - kWindow);
                const __m256i b = _mm256_set1_epi32(base);
                __m256i il, ir;
                if (inside) {
                    il = _mm256_sub_epi32(x, b);
                    ir = _mm256_add_epi32(il, one);
                } else {
                    // Each pixel's two texel columns, clamped to the texture as Bilinear clamps them.
                    il = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(x, r.xLo), r.xHi), b);
                    ir = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x, one), r.xLo), r.xHi), b);
                }
                const __m256i* p0 = reinterpret_cast<const __m256i*>(r.r0 + base);
                const __m256i* p1 = reinterpret_cast<const __m256i*>(r.r1 + base);
                const __m256i t0 = _mm256_loadu_si256(p0), b0 = _mm256_loadu_si256(p1);
                tl = _mm256_permutevar8x32_epi32(t0, il);
                tr = _mm256_permutevar8x32_epi32(t0, ir);
                bl = _mm256_permutevar8x32_epi32(b0, il);
                br = _mm256_permutevar8x32_epi32(b0, ir);
                if constexpr (F == TexelFetch::Load16) {
                    const __m256i t1 = _mm256_loadu_si256(p0 + 1), b1 = _mm256_loadu_si256(p1 + 1);
                    const __m256i seven = _mm256_set1_epi32(7);
                    const __m256i fl = _mm256_cmpgt_epi32(il, seven), fr = _mm256_cmpgt_epi32(ir, seven);
                    tl = _mm256_blendv_epi8(tl, _mm256_permutevar8x32_epi32(t1, il), fl);
                    tr = _mm256_blendv_epi8(tr, _mm256_permutevar8x32_epi32(t1, ir), fr);
                    bl = _mm256_blendv_epi8(bl, _mm256_permutevar8x32_epi32(b1, il), fl);
                    br = _mm256_blendv_epi8(br, _mm256_permutevar8x32_epi32(b1, ir), fr);
                }
            }
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), _mm256_set1_epi32(255));
        u = _mm256_add_epi32(u, du8);
        uFirst += du8s;
        // Clear texels give clear pixels, which leave the picture as it is (an opaque texture
        // has none).
        if (!t.opaque) {
            const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
            if (_mm256_testz_si256(any, any)) continue;
        }
        const __m256i fxLo = _mm256_shuffle_epi8(fx, r.spreadLo), fxHi = _mm256_shuffle_epi8(fx, r.spreadHi);
        const __m256i topLo = Lerp16x8(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero), fxLo);
        const __m256i topHi = Lerp16x8(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero), fxHi);
        const __m256i botLo = Lerp16x8(_mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), fxLo);
        const __m256i botHi = Lerp16x8(_mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), fxHi);
        const __m256i sumLo = Lerp16x8Sum(topLo, botLo, r.fy), sumHi = Lerp16x8Sum(topHi, botHi, r.fy);
        __m256i cLo, cHi;
        if (r.untinted) {
            cLo = _mm256_srli_epi16(sumLo, 8);
            cHi = _mm256_srli_epi16(sumHi, 8);
        } else {
            cLo = LerpTimes16x8(sumLo, r.tint);
            cHi = LerpTimes16x8(sumHi, r.tint);
        }
        if (n >= 8) {
            const __m256i d = B == BlendMode::Alpha && r.covers ? zero : _mm256_loadu_si256(at);
            _mm256_storeu_si256(at, Blend8<B>(d, cLo, cHi, r.covers));
        } else {
            // The last 1 to 7 as eight: the pixels past the span are written back as they were.
            const __m256i d = _mm256_loadu_si256(at);
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota);
            _mm256_storeu_si256(at, _mm256_blendv_epi8(d, Blend8<B>(d, cLo, cHi, r.covers), mask));
        }
    }
    return i;
}

template <BlendMode B>
TB_AVX2 void TexturedRow8(const Span& s, const TextureView& t) {
    // Eight pixels reach at most 7 |du| along the texture, plus the right texel and a column
    // where the first lane's u sits just below a texel's start.
    const int64_t du = s.du, reach = 7 * (du < 0 ? -du : du);
    const int64_t uEnd = static_cast<int64_t>(s.u) + (static_cast<int64_t>(s.count) + 7) * du;
    const bool noWrap = uEnd >= INT32_MIN && uEnd <= INT32_MAX;
    int i;
    if (noWrap && t.w >= 8 && reach < 6 * 65536)
        i = TexturedRow8Run<B, TexelFetch::Load8>(s, t);
    else if (noWrap && t.w >= 16 && reach < 14 * 65536)
        i = TexturedRow8Run<B, TexelFetch::Load16>(s, t);
    else if (noWrap)
        i = TexturedRow8Run<B, TexelFetch::Pairs>(s, t);
    else
        i = TexturedRow8Run<B, TexelFetch::Gather>(s, t);
    if (i >= s.count) return;
    Span rest = s;
    rest.u = static_cast<int32_t>(static_cast<uint32_t>(s.u) + static_cast<uint32_t>(i) * static_cast<uint32_t>(s.du));
    rest.dst += i;
    rest.count -= i;
    TexturedRow<B>(rest, t);
}

// The first w / 8 * 8 texels of a row of SoftwareRaster::Copy, eight at a time with the steps of
// its four-at-a-time code; returns how many it drew. m: the tint's multipliers (B, G, R, A).
template <BlendMode B>
TB_AVX2 int CopyRow8(const uint32_t* src, uint32_t* dst, int w, const uint32_t m[4], bool covers) {
    const bool untinted = (m[0] & m[1] & m[2] & m[3]) == 256u;
    const __m256i tint = _mm256_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(m[3]) << 48 |
                                                                   static_cast<uint64_t>(m[2]) << 32 |
                                                                   static_cast<uint64_t>(m[1]) << 16 | m[0]));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        // Clear texels (the space around a label's letters) leave the picture as it is.
        if (_mm256_testz_si256(t, t)) continue;
        __m256i lo, hi;
        if (untinted) {
            lo = _mm256_unpacklo_epi8(t, zero);
            hi = _mm256_unpackhi_epi8(t, zero);
        } else {
            // (texel * m) >> 8 as the high half of (texel << 8) * m.
            lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, t), tint);
            hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, t), tint);
        }
        __m256i* at = reinterpret_cast<__m256i*>(dst + x);
        const __m256i d = B == BlendMode::Alpha && covers ? zero : _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, Blend8<B>(d, lo, hi, covers));
    }
    return x;
}

// A row of SoftwareRaster::CopyInTinted, eight pixels at a time: each channel times its
// multiplier (m: B, G, R, 0 as 16-bit lanes of one pixel), opaque. Returns how many it drew.
TB_AVX2 inline int CopyRowTinted8(const uint32_t* src, uint32_t* dst, int n, uint64_t m) {
    const __m256i mul = _mm256_set1_epi64x(static_cast<long long>(m));
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        // (c * m) >> 8 as the high half of (c << 8) * m, the unpack putting each channel in the
        // high byte of its lane.
        const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, p), mul);
        const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, p), mul);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    return x;
}

// v + k * d in lane k, and 8 d, wrapping as the one-at-a-time adds wrap.
TB_AVX2 inline __m256i Lanes8x(int32_t v, int32_t d, __m256i iota) {
    return _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(iota, _mm256_set1_epi32(d)));
}
TB_AVX2 inline __m256i Step8x(int32_t d) {
    return _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(d)));
}
// A 16.16 channel to its Mul256 multiplier, 0..256, in 32-bit lanes.
TB_AVX2 inline __m256i Mul8(__m256i c, __m256i zero, __m256i top) {
    c = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(c, 16), zero), top);
    return _mm256_add_epi32(c, _mm256_srli_epi32(c, 7));
}

// Eight pixels' 16.16 colours (a register a channel) to their Mul256 multipliers laid out as the
// texels are, B, G, R, A per pixel: pixels 0, 1 | 4, 5 in lo, 2, 3 | 6, 7 in hi.
TB_AVX2 inline void Multipliers8(__m256i r, __m256i g, __m256i b, __m256i a, __m256i& lo, __m256i& hi) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(255);
    const __m256i bg = _mm256_packs_epi32(Mul8(b, zero, top), Mul8(g, zero, top));
    const __m256i ra = _mm256_packs_epi32(Mul8(r, zero, top), Mul8(a, zero, top));
    const __m256i br = _mm256_unpacklo_epi16(bg, ra), ga = _mm256_unpackhi_epi16(bg, ra);
    lo = _mm256_unpacklo_epi16(br, ga);
    hi = _mm256_unpackhi_epi16(br, ga);
}

// A textured span of any slope and shading eight pixels at a time, with the steps of the four-
// at-a-time code: each pixel's four texels gathered with their indices clamped as Bilinear
// clamps them (or, where all eight pixels' texels lie inside the texture, each pixel's two
// texels of a row loaded together), its own weights and tint. The last 1 to 7 pixels go as
// eight under a mask where the row has room. Returns how many pixels it drew and moves s's
// values on by as many steps.
template <BlendMode B>
TB_AVX2 int TexturedSpan8(Span& s, const TextureView& t) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), byte = _mm256_set1_epi32(255);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i xLo = _mm256_set1_epi32(t.x0), xHi = _mm256_set1_epi32(t.x1), yLo = _mm256_set1_epi32(t.y0),
                  yHi = _mm256_set1_epi32(t.y1), w = _mm256_set1_epi32(t.w);
    const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0,
                                              -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8,
                                              -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    __m256i U = Lanes8x(s.u, s.du, iota), V = Lanes8x(s.v, s.dv, iota), R = Lanes8x(s.r, s.dr, iota),
            G = Lanes8x(s.g, s.dg, iota), Bl = Lanes8x(s.b, s.db, iota), A = Lanes8x(s.a, s.da, iota);
    const __m256i dU = Step8x(s.du), dV = Step8x(s.dv), dR = Step8x(s.dr), dG = Step8x(s.dg), dB = Step8x(s.db),
                  dA = Step8x(s.da);
    const int* texels = reinterpret_cast<const int*>(t.texels);
    int i = 0;
    for (; i < s.count; i += 8) {
        const int n = s.count - i;
        if (n < 8 && s.dst + i + 8 > s.rowEnd) break;
        const __m256i x = _mm256_srai_epi32(U, 16), y = _mm256_srai_epi32(V, 16);
        const __m256i x0 = _mm256_min_epi32(_mm256_max_epi32(x, xLo), xHi);
        const __m256i x1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x, one), xLo), xHi);
        const __m256i y0 = _mm256_min_epi32(_mm256_max_epi32(y, yLo), yHi);
        const __m256i y1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y, one), yLo), yHi);
        const __m256i row0 = _mm256_mullo_epi32(y0, w);
        const __m256i at00 = _mm256_add_epi32(row0, x0);
        __m256i tl, tr, bl, br;
        // Both columns and both rows unclamped in every lane: the texels come in pairs.
        const __m256i inside = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(x0, x), _mm256_cmpeq_epi32(x1, _mm256_add_epi32(x, one))),
                                                _mm256_and_si256(_mm256_cmpeq_epi32(y0, y), _mm256_cmpeq_epi32(y1, _mm256_add_epi32(y, one))));
        if (_mm256_movemask_epi8(inside) == -1) {
            alignas(32) int at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), at00);
            const __m256 t01 = _mm256_castsi256_ps(TexelPairs4(texels, at[0], at[1], at[4], at[5]));
            const __m256 t23 = _mm256_castsi256_ps(TexelPairs4(texels, at[2], at[3], at[6], at[7]));
            const __m256 b01 = _mm256_castsi256_ps(TexelPairs4(texels + t.w, at[0], at[1], at[4], at[5]));
            const __m256 b23 = _mm256_castsi256_ps(TexelPairs4(texels + t.w, at[2], at[3], at[6], at[7]));
            tl = _mm256_castps_si256(_mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(2, 0, 2, 0)));
            tr = _mm256_castps_si256(_mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 1, 3, 1)));
            bl = _mm256_castps_si256(_mm256_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
            br = _mm256_castps_si256(_mm256_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
        } else {
            const __m256i row1 = _mm256_mullo_epi32(y1, w);
            tl = _mm256_i32gather_epi32(texels, at00, 4);
            tr = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row0, x1), 4);
            bl = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, x0), 4);
            br = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, x1), 4);
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(U, 8), byte), fy = _mm256_and_si256(_mm256_srli_epi32(V, 8), byte);
        const __m256i r = R, g = G, b = Bl, a = A;
        U = _mm256_add_epi32(U, dU);
        V = _mm256_add_epi32(V, dV);
        R = _mm256_add_epi32(R, dR);
        G = _mm256_add_epi32(G, dG);
        Bl = _mm256_add_epi32(Bl, dB);
        A = _mm256_add_epi32(A, dA);
        // Glows and sprites are mostly clear texels: nothing to draw over eight pixels.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
        if (_mm256_testz_si256(any, alphas)) continue;
        const __m256i fxLo = _mm256_shuffle_epi8(fx, spreadLo), fxHi = _mm256_shuffle_epi8(fx, spreadHi);
        const __m256i fyLo = _mm256_shuffle_epi8(fy, spreadLo), fyHi = _mm256_shuffle_epi8(fy, spreadHi);
        const __m256i topLo = Lerp16x8(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero), fxLo);
        const __m256i topHi = Lerp16x8(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero), fxHi);
        const __m256i botLo = Lerp16x8(_mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), fxLo);
        const __m256i botHi = Lerp16x8(_mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), fxHi);
        __m256i mLo, mHi;
        Multipliers8(r, g, b, a, mLo, mHi);
        const __m256i cLo = LerpTimes16x8(Lerp16x8Sum(topLo, botLo, fyLo), mLo);
        const __m256i cHi = LerpTimes16x8(Lerp16x8Sum(topHi, botHi, fyHi), mHi);
        __m256i* to = reinterpret_cast<__m256i*>(s.dst + i);
        const __m256i d = _mm256_loadu_si256(to);
        if (n >= 8) {
            _mm256_storeu_si256(to, Blend8<B>(d, cLo, cHi, false));
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota);
            _mm256_storeu_si256(to, _mm256_blendv_epi8(d, Blend8<B>(d, cLo, cHi, false), mask));
        }
    }
    const int done = std::min(i, s.count);
    auto advance = [done](int32_t& v, int32_t d) {
        v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(done) * static_cast<uint32_t>(d));
    };
    advance(s.r, s.dr);
    advance(s.g, s.dg);
    advance(s.b, s.db);
    advance(s.a, s.da);
    advance(s.u, s.du);
    advance(s.v, s.dv);
    return done;
}
#undef TB_AVX2
#endif

template <BlendMode B>
void TexturedSpan(Span s, const TextureView& t) {
    int i = 0;
#if defined(__SSE2__)
    // Upright, one tint along the row.
    if (s.dv == 0 && (s.dr | s.dg | s.db | s.da) == 0) {
#if defined(TB_WIDE_VECTORS)
        if (WideVectorsOn()) {
            TexturedRow8<B>(s, t);
            return;
        }
#endif
        TexturedRow<B>(s, t);
        return;
    }
#if defined(TB_WIDE_VECTORS)
    if (WideVectorsOn())
        i = TexturedSpan8<B>(s, t);
    else if (s.count >= 8)
        i = TexturedSpan4<B>(s, t);
#else
    if (s.count >= 8) i = TexturedSpan4<B>(s, t);
#endif
#endif
    for (; i < s.count; ++i) {
        const uint32_t texel = Bilinear(t, s.u, s.v);
        const uint32_t ta = texel >> 24;
        if (ta != 0) {
            const uint32_t mr = Mul256(Clamp255(s.r)), mg = Mul256(Clamp255(s.g)), mb = Mul256(Clamp255(s.b)),
                           ma = Mul256(Clamp255(s.a));
            Put<B>(s.dst + i, (((texel >> 16) & 255u) * mr) >> 8, (((texel >> 8) & 255u) * mg) >> 8,
                   ((texel & 255u) * mb) >> 8, (ta * ma) >> 8);
        }
        s.r += s.dr;
        s.g += s.dg;
        s.b += s.db;
        s.a += s.da;
        s.u += s.du;
        s.v += s.dv;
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
