#pragma once
// The rasteriser's textured kernels: rows of bilinear texels tinted and blended onto the
// picture, and the rows of its 1:1 and tinted copies, four pixels at a time with SSE2 and eight
// with AVX2 (chosen at run time) beside the plain one. Built on software_spans.h.
#include <algorithm>
#include <cstdint>

#include "platform/backend/headless/software_simd.h"
#include "platform/backend/headless/software_spans.h"
#include "platform/render/draw_backend.h"

namespace Engine::RasterSpans {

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

}  // namespace Engine::RasterSpans
