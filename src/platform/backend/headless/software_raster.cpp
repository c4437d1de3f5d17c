// SoftwareRaster's set-up (the vector switches, the target, clip and scissor), its whole-picture
// fill and copies, and its triangles, row by row; glows, bands and 1:1 copies are in
// software_raster_effects.cpp.
#include "platform/backend/headless/software_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/backend/headless/software_simd.h"
#include "platform/backend/headless/software_spans.h"
#include "platform/backend/headless/software_spans_textured.h"
#include "platform/backend/headless/software_texture.h"

namespace Engine {
using namespace RasterSpans;

bool SoftwareRaster::WideVectors() {
    return WideVectorsOn();
}

bool SoftwareRaster::UseWideVectors(bool on) {
#if defined(TB_WIDE_VECTORS)
    WideVectorsOn() = on && __builtin_cpu_supports("avx2");
#else
    (void)on;
#endif
    return WideVectorsOn();
}

bool SoftwareRaster::UseWidestVectors(bool on) {
#if defined(TB_WIDEST_VECTORS)
    WidestVectorsOn() = on && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    (void)on;
#endif
    return WidestVectorsOn();
}

void SoftwareRaster::SetTarget(uint32_t* p, int w, int h) {
    pixels = p;
    width = w;
    height = h;
    ClearClip();
    ClearScissor();
}

void SoftwareRaster::SetScissor(int x0, int y0, int x1, int y1) {
    scissorX0 = std::clamp(x0, 0, width);
    scissorY0 = std::clamp(y0, 0, height);
    scissorX1 = std::clamp(x1, scissorX0, width);
    scissorY1 = std::clamp(y1, scissorY0, height);
}

void SoftwareRaster::SetClip(int x0, int y0, int x1, int y1) {
    clipX0 = std::clamp(x0, 0, width);
    clipY0 = std::clamp(y0, 0, height);
    clipX1 = std::clamp(x1, clipX0, width);
    clipY1 = std::clamp(y1, clipY0, height);
}

void SoftwareRaster::Fill(uint32_t argb) {
    if (!pixels) return;
    if (scissorX0 == 0 && scissorX1 == width) {
        std::fill(pixels + static_cast<size_t>(scissorY0) * width, pixels + static_cast<size_t>(scissorY1) * width,
                  argb | 0xff000000u);
        return;
    }
    for (int y = scissorY0; y < scissorY1; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * width;
        std::fill(row + scissorX0, row + scissorX1, argb | 0xff000000u);
    }
}

void SoftwareRaster::CopyIn(const uint32_t* from) {
    if (!pixels || !from) return;
    const size_t rowBytes = static_cast<size_t>(scissorX1 - scissorX0) * sizeof(uint32_t);
    for (int y = scissorY0; y < scissorY1; ++y) {
        const size_t at = static_cast<size_t>(y) * width + scissorX0;
        std::memcpy(pixels + at, from + at, rowBytes);
    }
}

void SoftwareRaster::CopyInTinted(const uint32_t* from, const RasterVertex& tint) {
    if (!pixels || !from) return;
    const uint32_t mr = Mul256(Clamp255(Fixed(tint.r))), mg = Mul256(Clamp255(Fixed(tint.g))),
                   mb = Mul256(Clamp255(Fixed(tint.b)));
#if defined(__SSE2__)
    const __m128i m = _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), 0,
                                     static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), 0);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = scissorY0; y < scissorY1; ++y) {
        const size_t at = static_cast<size_t>(y) * width;
        const uint32_t* src = from + at;
        uint32_t* dst = pixels + at;
        int x = scissorX0;
#if defined(TB_WIDE_VECTORS)
        if (WideVectorsOn())
            x += CopyRowTinted8(src + x, dst + x, scissorX1 - x,
                                static_cast<uint64_t>(mr) << 32 | static_cast<uint64_t>(mg) << 16 | mb);
#endif
#if defined(__SSE2__)
        for (; x + 4 <= scissorX1; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), m), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), m), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Opaque(_mm_packus_epi16(lo, hi)));
        }
#endif
        for (; x < scissorX1; ++x) {
            const uint32_t p = src[x];
            dst[x] = 0xff000000u | (((p >> 16) & 255u) * mr >> 8) << 16 | (((p >> 8) & 255u) * mg >> 8) << 8 |
                     ((p & 255u) * mb >> 8);
        }
    }
}

namespace {

// One triangle as its rows take it: the edges, the clip and scissor across, and the planes of
// its colour. Each row's span and values come from the row's own index, never from the row
// above, so a band or scissor starting anywhere gives every row the same pixels.
struct TriangleRows {
    uint32_t* pixels;
    int width;
    int yStart, yEnd;
    int clipX0, clipX1, scissorX0, scissorX1;
    float lo, hi;  // edge x's are kept within a pixel of the clip
    float topX, topY, midX, midY, longSlope, upperSlope, lowerSlope;
    float ax, ay;  // the first vertex, where the planes start
    alignas(16) float base[4];  // r, g, b, a at the first vertex
    alignas(16) float ddx[4];   // and their steps across and down
    alignas(16) float ddy[4];
    int32_t step[4];            // the steps across in 16.16
};

// One row's span: pixels [cs, cs + count) of the row, whose values start at xs (where the clip
// starts the span; the scissor only cuts it) and pixel centre (px, py) from the first vertex.
struct RowSpan {
    uint32_t* row;
    int xs, cs, count;
    float px, py;
};

// std::clamp without branches, NaN passing through as it does there.
inline float ClampF(float v, float lo, float hi) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(hi), _mm_max_ss(_mm_set_ss(lo), _mm_set_ss(v))));
#else
    return std::clamp(v, lo, hi);
#endif
}

inline __attribute__((always_inline)) bool RowAt(const TriangleRows& t, int y, RowSpan& out) {
    const float yc = static_cast<float>(y) + 0.5f;
    const float xLong = t.topX + (yc - t.topY) * t.longSlope;
    const float xShort = yc < t.midY ? t.topX + (yc - t.topY) * t.upperSlope : t.midX + (yc - t.midY) * t.lowerSlope;
    const float xl = ClampF(std::min(xLong, xShort), t.lo, t.hi), xr = ClampF(std::max(xLong, xShort), t.lo, t.hi);
    const int xs = std::max(t.clipX0, CeilInt(xl - 0.5f));
    const int xe = std::min(t.clipX1, CeilInt(xr - 0.5f));
    const int cs = std::max(xs, t.scissorX0), ce = std::min(xe, t.scissorX1);
    if (cs >= ce) return false;
    out.row = t.pixels + static_cast<size_t>(y) * t.width;
    out.xs = xs;
    out.cs = cs;
    out.count = ce - cs;
    out.px = static_cast<float>(xs) + 0.5f - t.ax;
    out.py = yc - t.ay;
    return true;
}

// r, g, b, a at the span's start in 16.16: Fixed of each plane, four at once.
inline __attribute__((always_inline)) void ColourAt(const TriangleRows& t, const RowSpan& r, int32_t c[4]) {
#if defined(__SSE2__)
    const __m128 v = _mm_add_ps(_mm_add_ps(_mm_load_ps(t.base), _mm_mul_ps(_mm_load_ps(t.ddx), _mm_set1_ps(r.px))),
                                _mm_mul_ps(_mm_load_ps(t.ddy), _mm_set1_ps(r.py)));
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(30000.f), _mm_max_ps(_mm_set1_ps(-30000.f), v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c), _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(kFixed))));
#else
    for (int k = 0; k < 4; ++k) c[k] = Fixed(t.base[k] + t.ddx[k] * r.px + t.ddy[k] * r.py);
#endif
}

// The same sum a span from xs reaches at cs, step by step (wrapping as those adds do).
inline int32_t Advance(int32_t v, int32_t d, int n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(n) * static_cast<uint32_t>(d));
}

// A shaded span's values where the scissor starts it.
inline __attribute__((always_inline)) void ShadedAt(const TriangleRows& t, const RowSpan& r, int32_t c[4]) {
    ColourAt(t, r, c);
    if (const int skip = r.cs - r.xs)
        for (int k = 0; k < 4; ++k) c[k] = Advance(c[k], t.step[k], skip);
}

Span MakeSpan(const TriangleRows& t, const RowSpan& r, const int32_t c[4]) {
    Span s;
    s.dst = r.row + r.cs;
    s.rowEnd = r.row + t.width;
    s.count = r.count;
    s.r = c[0];
    s.g = c[1];
    s.b = c[2];
    s.a = c[3];
    s.dr = t.step[0];
    s.dg = t.step[1];
    s.db = t.step[2];
    s.da = t.step[3];
    s.u = s.v = s.du = s.dv = 0;
    return s;
}

// A flat span takes its colour at its start, which stays where the clip put it.
template <BlendMode B>
void FlatRows(const TriangleRows& t) {
    RowSpan r;
    for (int y = t.yStart; y < t.yEnd; ++y) {
        if (!RowAt(t, y, r)) continue;
        int32_t c[4];
        ColourAt(t, r, c);
        FlatSpan<B>(MakeSpan(t, r, c));
    }
}

template <BlendMode B>
void ShadedRows(const TriangleRows& t) {
    RowSpan r;
    for (int y = t.yStart; y < t.yEnd; ++y) {
        if (!RowAt(t, y, r)) continue;
        int32_t c[4];
        ShadedAt(t, r, c);
        ShadedSpanNarrow<B>(MakeSpan(t, r, c));
    }
}

// u, v: the texture's planes, as the colour's.
struct TexturePlanes {
    float u, v, dux, duy, dvx, dvy;
    int32_t du, dv;
};

template <BlendMode B>
void TexturedRows(const TriangleRows& t, const TexturePlanes& p, const TextureView& tv) {
    RowSpan r;
    for (int y = t.yStart; y < t.yEnd; ++y) {
        if (!RowAt(t, y, r)) continue;
        int32_t c[4];
        ShadedAt(t, r, c);
        Span s = MakeSpan(t, r, c);
        s.u = Fixed(p.u + p.dux * r.px + p.duy * r.py);
        s.v = Fixed(p.v + p.dvx * r.px + p.dvy * r.py);
        s.du = p.du;
        s.dv = p.dv;
        if (const int skip = r.cs - r.xs) {
            s.u = Advance(s.u, s.du, skip);
            s.v = Advance(s.v, s.dv, skip);
        }
        TexturedSpan<B>(s, tv);
    }
}

#if defined(TB_WIDE_VECTORS)
// The row loops with the eight-pixel kernels inlined: the lanes' steps stay in registers from
// row to row, and the rows' spans and colours are found eight rows at a time.
#define TB_ROWS_AVX2 __attribute__((target("avx2")))

// Eight rows at once, lane j for row y0 + j: what RowAt and ColourAt (and the textured rows'
// u, v) give each row, with the same float steps lane by lane. count 0: the row draws nothing
// (or lies past the triangle).
struct RowBatch {
    alignas(32) int32_t xs[8], cs[8], count[8];
    alignas(32) int32_t c[4][8];  // r, g, b, a: at cs where Advanced (stepped on from xs), else at xs
    alignas(32) int32_t u[8], v[8];
    alignas(32) int32_t m[8];  // 256 - alpha' of paint whose alpha holds along the row
};

TB_ROWS_AVX2 inline __m256i CeilInt8(__m256 v) {
    const __m256i i = _mm256_cvttps_epi32(v);
    return _mm256_sub_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), v, _CMP_LT_OQ)));
}

TB_ROWS_AVX2 inline __m256i Fixed8(__m256 v) {
    const __m256 clamped = _mm256_min_ps(_mm256_set1_ps(30000.f), _mm256_max_ps(_mm256_set1_ps(-30000.f), v));
    return _mm256_cvttps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(kFixed)));
}

// base + ddx * px + ddy * py in 16.16, as ColourAt sums it.
TB_ROWS_AVX2 inline __m256i Plane8(float base, float ddx, float ddy, __m256 px, __m256 py) {
    return Fixed8(_mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(base), _mm256_mul_ps(_mm256_set1_ps(ddx), px)),
                                _mm256_mul_ps(_mm256_set1_ps(ddy), py)));
}

template <bool Advanced, bool Textured>
TB_ROWS_AVX2 inline void RowsAt8(const TriangleRows& t, const TexturePlanes* p, int y0, RowBatch& b) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i y = _mm256_add_epi32(_mm256_set1_epi32(y0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 yc = _mm256_add_ps(_mm256_cvtepi32_ps(y), half);
    const __m256 fromTop = _mm256_sub_ps(yc, _mm256_set1_ps(t.topY));
    const __m256 xLong = _mm256_add_ps(_mm256_set1_ps(t.topX), _mm256_mul_ps(fromTop, _mm256_set1_ps(t.longSlope)));
    const __m256 upper = _mm256_add_ps(_mm256_set1_ps(t.topX), _mm256_mul_ps(fromTop, _mm256_set1_ps(t.upperSlope)));
    const __m256 lower = _mm256_add_ps(_mm256_set1_ps(t.midX), _mm256_mul_ps(_mm256_sub_ps(yc, _mm256_set1_ps(t.midY)),
                                                                            _mm256_set1_ps(t.lowerSlope)));
    const __m256 xShort = _mm256_blendv_ps(lower, upper, _mm256_cmp_ps(yc, _mm256_set1_ps(t.midY), _CMP_LT_OQ));
    // std::min, std::max and ClampF's operand orders, NaN included.
    const __m256 lo = _mm256_set1_ps(t.lo), hi = _mm256_set1_ps(t.hi);
    const __m256 xl = _mm256_min_ps(hi, _mm256_max_ps(lo, _mm256_min_ps(xShort, xLong)));
    const __m256 xr = _mm256_min_ps(hi, _mm256_max_ps(lo, _mm256_max_ps(xShort, xLong)));
    const __m256i xs = _mm256_max_epi32(_mm256_set1_epi32(t.clipX0), CeilInt8(_mm256_sub_ps(xl, half)));
    const __m256i xe = _mm256_min_epi32(_mm256_set1_epi32(t.clipX1), CeilInt8(_mm256_sub_ps(xr, half)));
    const __m256i cs = _mm256_max_epi32(xs, _mm256_set1_epi32(t.scissorX0));
    const __m256i ce = _mm256_min_epi32(xe, _mm256_set1_epi32(t.scissorX1));
    const __m256i count = _mm256_and_si256(_mm256_max_epi32(_mm256_sub_epi32(ce, cs), _mm256_setzero_si256()),
                                           _mm256_cmpgt_epi32(_mm256_set1_epi32(t.yEnd), y));
    _mm256_store_si256(reinterpret_cast<__m256i*>(b.xs), xs);
    _mm256_store_si256(reinterpret_cast<__m256i*>(b.cs), cs);
    _mm256_store_si256(reinterpret_cast<__m256i*>(b.count), count);
    const __m256 px = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xs), half), _mm256_set1_ps(t.ax));
    const __m256 py = _mm256_sub_ps(yc, _mm256_set1_ps(t.ay));
    // The same sums a span from xs reaches at cs, step by step (wrapping as those adds do).
    const __m256i skip = _mm256_sub_epi32(cs, xs);
    for (int k = 0; k < 4; ++k) {
        __m256i v = Plane8(t.base[k], t.ddx[k], t.ddy[k], px, py);
        if constexpr (Advanced) v = _mm256_add_epi32(v, _mm256_mullo_epi32(skip, _mm256_set1_epi32(t.step[k])));
        _mm256_store_si256(reinterpret_cast<__m256i*>(b.c[k]), v);
    }
    if constexpr (Textured) {
        const __m256i u = Plane8(p->u, p->dux, p->duy, px, py), v = Plane8(p->v, p->dvx, p->dvy, px, py);
        _mm256_store_si256(reinterpret_cast<__m256i*>(b.u), _mm256_add_epi32(u, _mm256_mullo_epi32(skip, _mm256_set1_epi32(p->du))));
        _mm256_store_si256(reinterpret_cast<__m256i*>(b.v), _mm256_add_epi32(v, _mm256_mullo_epi32(skip, _mm256_set1_epi32(p->dv))));
    }
}

// Row j of a batch as RowAt gives it, and its colour.
inline RowSpan BatchRow(const TriangleRows& t, const RowBatch& b, int y0, int j, int32_t c[4]) {
    for (int k = 0; k < 4; ++k) c[k] = b.c[k][j];
    return {t.pixels + static_cast<size_t>(y0 + j) * t.width, b.xs[j], b.cs[j], b.count[j], 0.f, 0.f};
}

// A span written sixteen bytes at a time, as a copy of it (a call taking it by value) reads it:
// written field by field, the copy's wider reads could not take the fields from the writes in
// flight and would stall. from16: count, r, g, b; from32: a, u, v, dr; from48: dg, db, da, du.
static_assert(offsetof(Span, count) == 16 && offsetof(Span, a) == 32 && offsetof(Span, dg) == 48 &&
                  offsetof(Span, dv) == 64 && sizeof(Span) == 72,
              "SpanOf writes a span's fields by their places");
TB_ROWS_AVX2 inline Span SpanOf(uint32_t* dst, const uint32_t* rowEnd, __m128i from16, __m128i from32, __m128i from48,
                                int32_t dv) {
    alignas(16) unsigned char bytes[80];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                    _mm_set_epi64x(static_cast<long long>(reinterpret_cast<uintptr_t>(rowEnd)),
                                   static_cast<long long>(reinterpret_cast<uintptr_t>(dst))));
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 16), from16);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 32), from32);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 48), from48);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 64), _mm_cvtsi32_si128(dv));
    Span s;
    std::memcpy(&s, bytes, sizeof s);
    return s;
}

// OneAlpha: paint whose alpha does not change along a row (no step across).
template <BlendMode B, bool OneAlpha>
TB_ROWS_AVX2 void ShadedRows8(const TriangleRows& t) {
    const int32_t dr = t.step[0], dg = t.step[1], db = t.step[2], da = t.step[3];
    // k * step in lane k, wrapping as adds one step at a time wrap.
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i kr = _mm256_mullo_epi32(k, _mm256_set1_epi32(dr)), kg = _mm256_mullo_epi32(k, _mm256_set1_epi32(dg)),
                  kb = _mm256_mullo_epi32(k, _mm256_set1_epi32(db)), ka = _mm256_mullo_epi32(k, _mm256_set1_epi32(da));
    auto times8 = [](int32_t d) { return static_cast<int>(8u * static_cast<uint32_t>(d)); };
    ShadeLanes l;
    l.dr = _mm256_set1_epi32(times8(dr));
    l.dg = _mm256_set1_epi32(times8(dg));
    l.db = _mm256_set1_epi32(times8(db));
    l.da = _mm256_set1_epi32(times8(da));
    l.m = _mm256_setzero_si256();
    RowBatch b;
    for (int y0 = t.yStart; y0 < t.yEnd; y0 += 8) {
        RowsAt8<true, false>(t, nullptr, y0, b);
        if constexpr (OneAlpha) {
            // For the eight rows at once: alpha' = Clamp255(a), then 256 - (alpha' + alpha' >> 7).
            const __m256i a = _mm256_min_epi32(
                _mm256_max_epi32(_mm256_srai_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(b.c[3])), 16),
                                 _mm256_setzero_si256()),
                _mm256_set1_epi32(255));
            _mm256_store_si256(reinterpret_cast<__m256i*>(b.m),
                               _mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_add_epi32(a, _mm256_srli_epi32(a, 7))));
        }
        for (int j = 0; j < 8; ++j) {
            if (b.count[j] <= 0) continue;
            int32_t c[4];
            const RowSpan r = BatchRow(t, b, y0, j, c);
            // Opaque paint needs no read of what is underneath.
            const bool covers = B == BlendMode::Alpha && c[3] >= (255 << 16) && da >= 0;
            l.r = _mm256_add_epi32(_mm256_set1_epi32(c[0]), kr);
            l.g = _mm256_add_epi32(_mm256_set1_epi32(c[1]), kg);
            l.b = _mm256_add_epi32(_mm256_set1_epi32(c[2]), kb);
            if constexpr (OneAlpha) {
                l.m = _mm256_set1_epi16(static_cast<short>(b.m[j]));
            } else {
                l.a = _mm256_add_epi32(_mm256_set1_epi32(c[3]), ka);
            }
            const int done = ShadedSpan8<B, OneAlpha>(r.row + r.cs, r.row + t.width, r.count, l, covers);
            if (done == r.count) continue;
            // At the picture's right edge: the rest as four and one at a time.
            for (int i = 0; i < 4; ++i) c[i] = Advance(c[i], t.step[i], done);
            Span rest = MakeSpan(t, r, c);
            rest.dst += done;
            rest.count -= done;
            ShadedSpanNarrow<B>(rest);
        }
    }
}

template <BlendMode B>
TB_ROWS_AVX2 void FlatRows8(const TriangleRows& t) {
    RowBatch b;
    for (int y0 = t.yStart; y0 < t.yEnd; y0 += 8) {
        RowsAt8<false, false>(t, nullptr, y0, b);
        for (int j = 0; j < 8; ++j) {
            if (b.count[j] <= 0) continue;
            int32_t c[4];
            const RowSpan r = BatchRow(t, b, y0, j, c);
            const uint32_t cr = Clamp255(c[0]), cg = Clamp255(c[1]), cb = Clamp255(c[2]), ca = Clamp255(c[3]);
            // Light adds nothing without colour; paint changes nothing without alpha.
            if (B == BlendMode::Alpha ? ca == 0 : (cr | cg | cb) == 0) continue;
            const int done = FlatSpan8<B>(r.row + r.cs, r.row + t.width, r.count, cr, cg, cb, ca);
            if (done == r.count) continue;
            Span rest = MakeSpan(t, r, c);
            rest.dst += done;
            rest.count -= done;
            FlatSpan<B>(rest);
        }
    }
}

template <BlendMode B>
TB_ROWS_AVX2 void TexturedRows8(const TriangleRows& t, const TexturePlanes& p, const TextureView& tv) {
    RowBatch b;
    for (int y0 = t.yStart; y0 < t.yEnd; y0 += 8) {
        RowsAt8<true, true>(t, &p, y0, b);
        for (int j = 0; j < 8; ++j) {
            if (b.count[j] <= 0) continue;
            uint32_t* row = t.pixels + static_cast<size_t>(y0 + j) * t.width;
            TexturedSpan<B>(SpanOf(row + b.cs[j], row + t.width, _mm_setr_epi32(b.count[j], b.c[0][j], b.c[1][j], b.c[2][j]),
                                   _mm_setr_epi32(b.c[3][j], b.u[j], b.v[j], t.step[0]),
                                   _mm_setr_epi32(t.step[1], t.step[2], t.step[3], p.du), p.dv),
                            tv);
        }
    }
}
#undef TB_ROWS_AVX2
#endif

}  // namespace

void SoftwareRaster::Triangle(const RasterVertex& va, const RasterVertex& vb, const RasterVertex& vc,
                              const SoftwareTexture* texture, BlendMode blend, const int* region) {
    if (!pixels) return;
    // Rows are independent of each other: the clip and scissor only take some away. A triangle
    // wholly above or below them has none (NaN corners go on to be rejected below).
    const int rowLo = std::max(clipY0, scissorY0), rowHi = std::min(clipY1, scissorY1);
    if (std::max({va.y, vb.y, vc.y}) - 0.5f <= static_cast<float>(rowLo) ||
        std::min({va.y, vb.y, vc.y}) - 0.5f >= static_cast<float>(rowHi))
        return;
    const float area = (vb.x - va.x) * (vc.y - va.y) - (vc.x - va.x) * (vb.y - va.y);
    // Also rejects NaN corners.
    if (!(std::fabs(area) > 1e-6f)) return;
    const RasterVertex* v[3] = {&va, &vb, &vc};
    std::sort(v, v + 3, [](const RasterVertex* p, const RasterVertex* q) { return p->y < q->y; });
    const RasterVertex &top = *v[0], &mid = *v[1], &bot = *v[2];
    const float minX = std::min({va.x, vb.x, vc.x}), maxX = std::max({va.x, vb.x, vc.x});
    const int colLo = std::max(clipX0, scissorX0), colHi = std::min(clipX1, scissorX1);
    if (!(minX < static_cast<float>(colHi) + 1.f && maxX > static_cast<float>(colLo) - 1.f)) return;
    const int yStart = std::max(rowLo, static_cast<int>(std::ceil(std::max(top.y, -1e6f) - 0.5f)));
    const int yEnd = std::min(rowHi, static_cast<int>(std::ceil(std::min(bot.y, 1e6f) - 0.5f)));
    if (yStart >= yEnd) return;

    const float inv = 1.f / area;
    auto gradient = [&](float fa, float fb, float fc, float& ddx, float& ddy) {
        ddx = ((fb - fa) * (vc.y - va.y) - (fc - fa) * (vb.y - va.y)) * inv;
        ddy = ((fc - fa) * (vb.x - va.x) - (fb - fa) * (vc.x - va.x)) * inv;
    };
    TriangleRows t;
    gradient(va.r, vb.r, vc.r, t.ddx[0], t.ddy[0]);
    gradient(va.g, vb.g, vc.g, t.ddx[1], t.ddy[1]);
    gradient(va.b, vb.b, vc.b, t.ddx[2], t.ddy[2]);
    gradient(va.a, vb.a, vc.a, t.ddx[3], t.ddy[3]);
    t.base[0] = va.r;
    t.base[1] = va.g;
    t.base[2] = va.b;
    t.base[3] = va.a;
    for (int k = 0; k < 4; ++k) t.step[k] = Fixed(t.ddx[k]);
    t.pixels = pixels;
    t.width = width;
    t.yStart = yStart;
    t.yEnd = yEnd;
    t.clipX0 = clipX0;
    t.clipX1 = clipX1;
    t.scissorX0 = scissorX0;
    t.scissorX1 = scissorX1;
    t.lo = static_cast<float>(clipX0) - 1.f;
    t.hi = static_cast<float>(clipX1) + 1.f;
    t.topX = top.x;
    t.topY = top.y;
    t.midX = mid.x;
    t.midY = mid.y;
    t.longSlope = (bot.x - top.x) / (bot.y - top.y);
    t.upperSlope = mid.y > top.y ? (mid.x - top.x) / (mid.y - top.y) : 0.f;
    t.lowerSlope = bot.y > mid.y ? (bot.x - mid.x) / (bot.y - mid.y) : 0.f;
    t.ax = va.x;
    t.ay = va.y;
    const bool add = blend == BlendMode::Additive;

    if (texture) {
        const int tw = texture->TexelWidth(), th = texture->TexelHeight();
        TextureView tv{texture->Texels(), tw, 0, 0, tw - 1, th - 1, texture->Opaque()};
        if (region) {
            tv.x0 = std::clamp(region[0], 0, tw - 1);
            tv.y0 = std::clamp(region[1], 0, th - 1);
            tv.x1 = std::clamp(region[2], tv.x0, tw - 1);
            tv.y1 = std::clamp(region[3], tv.y0, th - 1);
        }
        TexturePlanes p;
        p.u = va.u;
        p.v = va.v;
        gradient(va.u, vb.u, vc.u, p.dux, p.duy);
        gradient(va.v, vb.v, vc.v, p.dvx, p.dvy);
        p.du = Fixed(p.dux);
        p.dv = Fixed(p.dvx);
#if defined(TB_WIDE_VECTORS)
        if (WideVectorsOn()) {
            if (add)
                TexturedRows8<BlendMode::Additive>(t, p, tv);
            else
                TexturedRows8<BlendMode::Alpha>(t, p, tv);
            return;
        }
#endif
        if (add)
            TexturedRows<BlendMode::Additive>(t, p, tv);
        else
            TexturedRows<BlendMode::Alpha>(t, p, tv);
        return;
    }
    // Colour that does not change along a row (vertical gradients, flat faces) fills each row
    // with one colour.
    const bool flat = std::fabs(t.ddx[0]) + std::fabs(t.ddx[1]) + std::fabs(t.ddx[2]) + std::fabs(t.ddx[3]) < 1e-3f;
#if defined(TB_WIDE_VECTORS)
    if (WideVectorsOn()) {
        if (flat)
            add ? FlatRows8<BlendMode::Additive>(t) : FlatRows8<BlendMode::Alpha>(t);
        else if (add)
            ShadedRows8<BlendMode::Additive, false>(t);
        else if (t.step[3] == 0)
            ShadedRows8<BlendMode::Alpha, true>(t);
        else
            ShadedRows8<BlendMode::Alpha, false>(t);
        return;
    }
#endif
    if (flat)
        add ? FlatRows<BlendMode::Additive>(t) : FlatRows<BlendMode::Alpha>(t);
    else
        add ? ShadedRows<BlendMode::Additive>(t) : ShadedRows<BlendMode::Alpha>(t);
}

}  // namespace Engine
