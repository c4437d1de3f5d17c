#include "platform/backend/headless/software_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/backend/headless/software_spans.h"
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

void SoftwareRaster::Triangle(const RasterVertex& va, const RasterVertex& vb, const RasterVertex& vc,
                              const SoftwareTexture* texture, BlendMode blend, const int* region) {
    if (!pixels) return;
    const float area = (vb.x - va.x) * (vc.y - va.y) - (vc.x - va.x) * (vb.y - va.y);
    // Also rejects NaN corners.
    if (!(std::fabs(area) > 1e-6f)) return;
    const RasterVertex* v[3] = {&va, &vb, &vc};
    std::sort(v, v + 3, [](const RasterVertex* p, const RasterVertex* q) { return p->y < q->y; });
    const RasterVertex &top = *v[0], &mid = *v[1], &bot = *v[2];
    const float minX = std::min({va.x, vb.x, vc.x}), maxX = std::max({va.x, vb.x, vc.x});
    if (!(minX < static_cast<float>(clipX1) + 1.f && maxX > static_cast<float>(clipX0) - 1.f)) return;
    // Rows are independent of each other: the scissor only takes some away.
    const int yStart = std::max({clipY0, scissorY0, static_cast<int>(std::ceil(std::max(top.y, -1e6f) - 0.5f))});
    const int yEnd = std::min({clipY1, scissorY1, static_cast<int>(std::ceil(std::min(bot.y, 1e6f) - 0.5f))});
    if (yStart >= yEnd) return;

    const float inv = 1.f / area;
    auto gradient = [&](float fa, float fb, float fc, float& ddx, float& ddy) {
        ddx = ((fb - fa) * (vc.y - va.y) - (fc - fa) * (vb.y - va.y)) * inv;
        ddy = ((fc - fa) * (vb.x - va.x) - (fb - fa) * (vc.x - va.x)) * inv;
    };
    float drx, dry, dgx, dgy, dbx, dby, dax, day, dux = 0, duy = 0, dvx = 0, dvy = 0;
    gradient(va.r, vb.r, vc.r, drx, dry);
    gradient(va.g, vb.g, vc.g, dgx, dgy);
    gradient(va.b, vb.b, vc.b, dbx, dby);
    gradient(va.a, vb.a, vc.a, dax, day);
    if (texture) {
        gradient(va.u, vb.u, vc.u, dux, duy);
        gradient(va.v, vb.v, vc.v, dvx, dvy);
    }
    // Colour that does not change along a row (vertical gradients, flat faces) fills each row
    // with one colour.
    const bool flat = !texture && std::fabs(drx) + std::fabs(dgx) + std::fabs(dbx) + std::fabs(dax) < 1e-3f;
    TextureView tv{nullptr, 0, 0, 0, 0, 0, false};
    if (texture) {
        const int tw = texture->TexelWidth(), th = texture->TexelHeight();
        tv = {texture->Texels(), tw, 0, 0, tw - 1, th - 1, texture->Opaque()};
        if (region) {
            tv.x0 = std::clamp(region[0], 0, tw - 1);
            tv.y0 = std::clamp(region[1], 0, th - 1);
            tv.x1 = std::clamp(region[2], tv.x0, tw - 1);
            tv.y1 = std::clamp(region[3], tv.y0, th - 1);
        }
    }

    const int32_t fdr = Fixed(drx), fdg = Fixed(dgx), fdb = Fixed(dbx), fda = Fixed(dax), fdu = Fixed(dux),
                  fdv = Fixed(dvx);
    const float longSlope = (bot.x - top.x) / (bot.y - top.y);
    const float upperSlope = mid.y > top.y ? (mid.x - top.x) / (mid.y - top.y) : 0.f;
    const float lowerSlope = bot.y > mid.y ? (bot.x - mid.x) / (bot.y - mid.y) : 0.f;
    const float lo = static_cast<float>(clipX0) - 1.f, hi = static_cast<float>(clipX1) + 1.f;
#if defined(TB_WIDE_VECTORS)
    const bool wide = !texture && !flat && WideVectorsOn();
    LaneSteps steps;
    if (wide) MakeLaneSteps(steps, fdr, fdg, fdb, fda);
#endif
    auto drawSpan = [&](const Span& s) {
        if (texture) {
            if (blend == BlendMode::Additive)
                TexturedSpan<BlendMode::Additive>(s, tv);
            else
                TexturedSpan<BlendMode::Alpha>(s, tv);
        } else if (flat) {
            if (blend == BlendMode::Additive)
                FlatSpan<BlendMode::Additive>(s);
            else
                FlatSpan<BlendMode::Alpha>(s);
#if defined(TB_WIDE_VECTORS)
        } else if (wide) {
            if (blend == BlendMode::Additive)
                ShadedSpan8<BlendMode::Additive>(s, steps);
            else
                ShadedSpan8<BlendMode::Alpha>(s, steps);
#endif
        } else {
            if (blend == BlendMode::Additive)
                ShadedSpanNarrow<BlendMode::Additive>(s);
            else
                ShadedSpanNarrow<BlendMode::Alpha>(s);
        }
    };
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = top.x + (yc - top.y) * longSlope;
        const float xShort =
            yc < mid.y ? top.x + (yc - top.y) * upperSlope : mid.x + (yc - mid.y) * lowerSlope;
        const float xl = std::clamp(std::min(xLong, xShort), lo, hi),
                    xr = std::clamp(std::max(xLong, xShort), lo, hi);
        const int xs = std::max(clipX0, CeilInt(xl - 0.5f));
        const int xe = std::min(clipX1, CeilInt(xr - 0.5f));
        // The span's values start where the clip starts it; the scissor cuts it after that.
        const int cs = std::max(xs, scissorX0), ce = std::min(xe, scissorX1);
        if (cs >= ce) continue;
        const float px = static_cast<float>(xs) + 0.5f - va.x, py = yc - va.y;
        Span s;
        s.dst = pixels + static_cast<size_t>(y) * width + cs;
        s.rowEnd = pixels + static_cast<size_t>(y) * width + width;
        s.count = ce - cs;
        s.r = Fixed(va.r + drx * px + dry * py);
        s.g = Fixed(va.g + dgx * px + dgy * py);
        s.b = Fixed(va.b + dbx * px + dby * py);
        s.a = Fixed(va.a + dax * px + day * py);
        s.dr = fdr;
        s.dg = fdg;
        s.db = fdb;
        s.da = fda;
        // The same sums a span from xs reaches at cs, step by step (wrapping as those adds do).
        const uint32_t skip = static_cast<uint32_t>(cs - xs);
        auto advance = [skip](int32_t& v, int32_t d) {
            v = static_cast<int32_t>(static_cast<uint32_t>(v) + skip * static_cast<uint32_t>(d));
        };
        // A flat span takes its colour at its start, which stays where the clip put it.
        if (skip && !flat) {
            advance(s.r, s.dr);
            advance(s.g, s.dg);
            advance(s.b, s.db);
            advance(s.a, s.da);
        }
        if (texture) {
            s.u = Fixed(va.u + dux * px + duy * py);
            s.v = Fixed(va.v + dvx * px + dvy * py);
            s.du = fdu;
            s.dv = fdv;
            if (skip) {
                advance(s.u, s.du);
                advance(s.v, s.dv);
            }
        }
        drawSpan(s);
    }
}

void SoftwareRaster::Glow(float cx, float cy, float rx, float ry, const RasterVertex& color, BlendMode blend) {
    if (!pixels) return;
    const float arx = std::fabs(rx), ary = std::fabs(ry);
    if (!(std::isfinite(cx) && std::isfinite(cy) && arx > 0.25f && ary > 0.25f && arx < 1e6f && ary < 1e6f)) return;
    if (!(std::fabs(cx) < 1e6f && std::fabs(cy) < 1e6f)) return;
    const bool add = blend == BlendMode::Additive;
    GlowRowArgs g{};
    g.cx = cx;
    g.irx = 1.f / arx;
    g.r = std::clamp(color.r, 0.f, 255.f) * kFixed;
    g.g = std::clamp(color.g, 0.f, 255.f) * kFixed;
    g.b = std::clamp(color.b, 0.f, 255.f) * kFixed;
    g.a = std::clamp(color.a, 0.f, 255.f) * kFixed;
    // Light adds nothing without colour; paint changes nothing without alpha.
    if (add ? (g.r == 0.f && g.g == 0.f && g.b == 0.f) : g.a == 0.f) return;
    const float iry = 1.f / ary;
    // Rows and spans a pixel wider than the ellipse: pixels past its rim get no light anyway.
    const int yStart = std::max({clipY0, scissorY0, static_cast<int>(std::floor(cy - ary)) - 1});
    const int yEnd = std::min({clipY1, scissorY1, static_cast<int>(std::ceil(cy + ary)) + 1});
    const int xLo = std::max(clipX0, scissorX0), xHi = std::min(clipX1, scissorX1);
    const bool wide = WideVectorsOn();
    for (int y = yStart; y < yEnd; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - cy) * iry;
        g.dy2 = dy * dy;
        if (g.dy2 >= 1.f) continue;
        const float half = arx * std::sqrt(1.f - g.dy2);
        g.x0 = std::max(xLo, static_cast<int>(std::floor(cx - half)) - 1);
        g.x1 = std::min(xHi, static_cast<int>(std::ceil(cx + half)) + 1);
        if (g.x0 >= g.x1) continue;
        g.row = pixels + static_cast<size_t>(y) * width;
        g.rowEnd = g.row + width;
#if defined(TB_WIDE_VECTORS)
        if (wide) {
            if (add)
                GlowRow8<BlendMode::Additive>(g);
            else
                GlowRow8<BlendMode::Alpha>(g);
            continue;
        }
#endif
        (void)wide;
        if (add)
            GlowRow<BlendMode::Additive>(g, g.x0);
        else
            GlowRow<BlendMode::Alpha>(g, g.x0);
    }
}

void SoftwareRaster::Copy(const SoftwareTexture& texture, int srcX, int srcY, int w, int h, int dstX,
                          int dstY, const uint32_t m[4], BlendMode blend) {
    if (!pixels) return;
    // Clip the source to the texture and the destination to the clip rectangle, in step.
    if (srcX < 0) {
        w += srcX;
        dstX -= srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        h += srcY;
        dstY -= srcY;
        srcY = 0;
    }
    w = std::min(w, texture.TexelWidth() - srcX);
    h = std::min(h, texture.TexelHeight() - srcY);
    if (dstX < clipX0) {
        const int d = clipX0 - dstX;
        w -= d;
        srcX += d;
        dstX = clipX0;
    }
    if (dstY < clipY0) {
        const int d = clipY0 - dstY;
        h -= d;
        srcY += d;
        dstY = clipY0;
    }
    w = std::min(w, clipX1 - dstX);
    h = std::min(h, clipY1 - dstY);
    // Texel for pixel: the scissor cuts like the clip.
    if (dstX < scissorX0) {
        const int d = scissorX0 - dstX;
        w -= d;
        srcX += d;
        dstX = scissorX0;
    }
    if (dstY < scissorY0) {
        const int d = scissorY0 - dstY;
        h -= d;
        srcY += d;
        dstY = scissorY0;
    }
    w = std::min(w, scissorX1 - dstX);
    h = std::min(h, scissorY1 - dstY);
    if (w <= 0 || h <= 0) return;
    const uint32_t mr = Mul256(m[0]), mg = Mul256(m[1]), mb = Mul256(m[2]), ma = Mul256(m[3]);
#if defined(__SSE2__)
    const bool untinted = (mr & mg & mb & ma) == 256u;
    const bool covers = texture.Opaque() && ma == 256u;
    const __m128i tint = _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr),
                                        static_cast<short>(ma), static_cast<short>(mb), static_cast<short>(mg),
                                        static_cast<short>(mr), static_cast<short>(ma));
#endif
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = texture.Texels() + static_cast<size_t>(srcY + y) * texture.TexelWidth() + srcX;
        uint32_t* dst = pixels + static_cast<size_t>(dstY + y) * width + dstX;
        int x = 0;
#if defined(TB_WIDE_VECTORS)
        if (WideVectorsOn()) {
            const uint32_t mBgra[4] = {mb, mg, mr, ma};
            x = blend == BlendMode::Additive ? CopyRow8<BlendMode::Additive>(src, dst, w, mBgra, false)
                                             : CopyRow8<BlendMode::Alpha>(src, dst, w, mBgra, covers);
        }
#endif
#if defined(__SSE2__)
        // Four texels at a time, with the steps of the pixel by pixel code below.
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            __m128i lo = _mm_unpacklo_epi8(t, zero), hi = _mm_unpackhi_epi8(t, zero);
            if (!untinted) {
                lo = _mm_srli_epi16(_mm_mullo_epi16(lo, tint), 8);
                hi = _mm_srli_epi16(_mm_mullo_epi16(hi, tint), 8);
            }
            if (blend == BlendMode::Additive)
                Blend4<BlendMode::Additive>(dst + x, lo, hi, false);
            else
                Blend4<BlendMode::Alpha>(dst + x, lo, hi, covers);
        }
#endif
        for (; x < w; ++x) {
            const uint32_t t = src[x];
            const uint32_t ta = t >> 24;
            if (ta == 0) continue;
            const uint32_t r = (((t >> 16) & 255u) * mr) >> 8, g = (((t >> 8) & 255u) * mg) >> 8,
                           b = ((t & 255u) * mb) >> 8, a = (ta * ma) >> 8;
            if (blend == BlendMode::Additive)
                Put<BlendMode::Additive>(dst + x, r, g, b, a);
            else
                Put<BlendMode::Alpha>(dst + x, r, g, b, a);
        }
    }
}

}  // namespace Engine
