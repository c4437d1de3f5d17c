// SoftwareRaster's glows, soft bands and 1:1 copies: each drawn a row at a time from its own
// set-up (a glow and a band from each pixel's place in them), not as triangles.
#include "platform/backend/headless/software_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/backend/headless/software_simd.h"
#include "platform/backend/headless/software_spans.h"
#include "platform/backend/headless/software_spans_textured.h"
#include "platform/backend/headless/software_texture.h"

namespace Engine {
using namespace RasterSpans;

namespace {
bool cutGlowsShort = true;
}  // namespace

void SoftwareRaster::CutGlowsShort(bool on) {
    cutGlowsShort = on;
}

void SoftwareRaster::Glow(float cx, float cy, float rx, float ry, const RasterVertex& color, BlendMode blend) {
    if (!pixels) return;
    const float arx = std::fabs(rx), ary = std::fabs(ry);
    if (!(std::isfinite(cx) && std::isfinite(cy) && arx > 0.25f && ary > 0.25f && arx < 1e6f && ary < 1e6f)) return;
    if (!(std::fabs(cx) < 1e6f && std::fabs(cy) < 1e6f)) return;
    const bool add = blend == BlendMode::Additive;
    GlowRowArgs g{};
    g.c0 = 0.5f - cx;
    // Distances in 65536ths of the radius (scaling by a power of two changes no rounding).
    constexpr float kUnit = 65536.f;
    g.irx = kUnit / arx;
    const float channels[4] = {color.b, color.g, color.r, color.a};
    uint32_t brightest = 0;
    for (int k = 0; k < 4; ++k) {
        g.colour[k] = static_cast<uint16_t>(std::lround(std::clamp(channels[k], 0.f, 255.f) * 256.f));
        // Light adds no alpha; paint with none of it changes nothing.
        if (k < 3 || !add) brightest = std::max<uint32_t>(brightest, g.colour[k]);
    }
    if (!add && g.colour[3] == 0) return;
    const uint32_t first = GlowFirstLevel(brightest);
    if (first > 65535u) return;
    // Past this share of the radius no channel comes to a level: the pixels there stay as they
    // are, so they are left out (with a margin well above the float steps' error). A faint
    // light reaches only a little way from its centre.
    const float reach = cutGlowsShort ? std::min(1.f, GlowReach(first) + 0.01f) : 1.f;
    const float reach2 = reach * reach;
    const float iry = 1.f / ary;
    // Rows and spans a pixel wider than that ellipse: pixels past it get no light anyway.
    const int yStart = std::max({clipY0, scissorY0, static_cast<int>(std::floor(cy - ary * reach)) - 1});
    const int yEnd = std::min({clipY1, scissorY1, static_cast<int>(std::ceil(cy + ary * reach)) + 1});
    const int xLo = std::max(clipX0, scissorX0), xHi = std::min(clipX1, scissorX1);
    const bool wide = WideVectorsOn(), widest = wide && WidestVectorsOn();
    for (int y = yStart; y < yEnd; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - cy) * iry;
        const float dy2 = dy * dy;
        if (dy2 >= reach2) continue;
        g.dy2 = dy2 * (kUnit * kUnit);
        const float half = arx * std::sqrt(reach2 - dy2);
        g.x0 = std::max(xLo, static_cast<int>(std::floor(cx - half)) - 1);
        g.x1 = std::min(xHi, static_cast<int>(std::ceil(cx + half)) + 1);
        if (g.x0 >= g.x1) continue;
        g.row = pixels + static_cast<size_t>(y) * width;
        g.rowEnd = g.row + width;
#if defined(TB_WIDEST_VECTORS)
        if (widest) {
            if (add)
                GlowRow32<BlendMode::Additive>(g);
            else
                GlowRow32<BlendMode::Alpha>(g);
            continue;
        }
#endif
        (void)widest;
#if defined(TB_WIDE_VECTORS)
        if (wide) {
            if (add)
                GlowRow16<BlendMode::Additive>(g);
            else
                GlowRow16<BlendMode::Alpha>(g);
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

namespace {

using BandRowFn = void (*)(const BandRowArgs&);

template <BlendMode B, bool Taper, bool Ramp>
void BandRowFrom(const BandRowArgs& g) {
    BandRow<B, Taper, Ramp>(g, g.x0);
}

template <BlendMode B, bool Taper, bool Ramp>
BandRowFn BandRowFor(bool wide) {
#if defined(TB_WIDE_VECTORS)
    if (wide) return &BandRow8<B, Taper, Ramp>;
#endif
    (void)wide;
    return &BandRowFrom<B, Taper, Ramp>;
}

// floor for values well inside the int range, without a library call.
inline int FloorInt(float v) {
    const int i = static_cast<int>(v);
    return i - (static_cast<float>(i) > v);
}

template <BlendMode B>
BandRowFn BandRowFor(bool taper, bool ramp, bool wide) {
    if (taper) return ramp ? BandRowFor<B, true, true>(wide) : BandRowFor<B, true, false>(wide);
    return ramp ? BandRowFor<B, false, true>(wide) : BandRowFor<B, false, false>(wide);
}

}  // namespace

void SoftwareRaster::Band(const RasterVertex& va, const RasterVertex& vb, float ha, float hb, BlendMode blend) {
    if (!pixels) return;
    auto usable = [](float v) { return std::fabs(v) < 1e6f; };  // also false for NaN
    if (!(usable(va.x) && usable(va.y) && usable(vb.x) && usable(vb.y) && usable(ha) && usable(hb))) return;
    if (!(ha >= 0.f && hb >= 0.f)) return;
    // A pointed end stays a hair wide, so no pixel divides by nothing.
    ha = std::max(ha, 1e-3f);
    hb = std::max(hb, 1e-3f);
    const float wx = vb.x - va.x, wy = vb.y - va.y, len2 = wx * wx + wy * wy;
    if (!(len2 > 1e-8f)) return;
    const bool add = blend == BlendMode::Additive;
    BandRowArgs g{};
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 255.f)); };
    const float ends[2][4] = {{va.b, va.g, va.r, va.a}, {vb.b, vb.g, vb.r, vb.a}};
    bool ramp = false;
    for (int k = 0; k < 4; ++k) {
        g.ca[k] = channel(ends[0][k]);
        g.cb[k] = channel(ends[1][k]);
        ramp = ramp || g.ca[k] != g.cb[k];
    }
    // Light adds nothing without colour; paint changes nothing without alpha.
    if (add ? (g.ca[0] | g.ca[1] | g.ca[2] | g.cb[0] | g.cb[1] | g.cb[2]) == 0 : (g.ca[3] | g.cb[3]) == 0) return;
    const bool taper = ha != hb;
    const float len = std::sqrt(len2);
    const float nx = -wy / len, ny = wx / len;
    g.tdx = wx / len2;
    g.udx = nx;
    g.ha = ha;
    g.dh = hb - ha;
    g.m0 = kBandK0 / ha;
    g.m1 = kBandK1 / ha;
    const float tdy = wy / len2, udy = ny;
    // Pixel x's centre is x + 0.5.
    const float tx = (0.5f - va.x) * g.tdx, ux = (0.5f - va.x) * g.udx;
    // Its outline: the two sides and the two ends square to it.
    struct Edge {
        float y0, y1, x0, x1, slope;
    };
    const float px[4] = {va.x + nx * ha, vb.x + nx * hb, vb.x - nx * hb, va.x - nx * ha};
    const float py[4] = {va.y + ny * ha, vb.y + ny * hb, vb.y - ny * hb, va.y - ny * ha};
    Edge edges[4];
    float yMin = py[0], yMax = py[0];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const bool down = py[i] <= py[j];
        Edge& e = edges[i];
        e.y0 = down ? py[i] : py[j];
        e.y1 = down ? py[j] : py[i];
        e.x0 = down ? px[i] : px[j];
        e.x1 = down ? px[j] : px[i];
        e.slope = e.y1 - e.y0 > 1e-6f ? (e.x1 - e.x0) / (e.y1 - e.y0) : 0.f;
        yMin = std::min(yMin, py[i]);
        yMax = std::max(yMax, py[i]);
    }
    const int yStart = std::max({clipY0, scissorY0, static_cast<int>(std::floor(yMin)) - 1});
    const int yEnd = std::min({clipY1, scissorY1, static_cast<int>(std::ceil(yMax)) + 1});
    const int xLo = std::max(clipX0, scissorX0), xHi = std::min(clipX1, scissorX1);
    const BandRowFn row = add ? BandRowFor<BlendMode::Additive>(taper, ramp, WideVectorsOn())
                              : BandRowFor<BlendMode::Alpha>(taper, ramp, WideVectorsOn());
    auto draw = [&](int y, float lo, float hi) {
        // A pixel more each way: the pixels themselves decide whether they are inside.
        g.x0 = std::max(xLo, FloorInt(lo) - 1);
        g.x1 = std::min(xHi, CeilInt(hi) + 1);
        if (g.x0 >= g.x1) return;
        const float dy = static_cast<float>(y) + 0.5f - va.y;
        g.trow = tx + dy * tdy;
        g.urow = ux + dy * udy;
        g.row = pixels + static_cast<size_t>(y) * width;
        g.rowEnd = g.row + width;
        row(g);
    };
    // Running down the picture (the sides too): a row meets the two sides, between which the
    // pixels lie, and the ends bound the pixels at t from 0 to 1.
    const float sax = px[1] - px[0], say = py[1] - py[0], sbx = px[2] - px[3], sby = py[2] - py[3];
    if (std::fabs(say) > std::fabs(sax) && std::fabs(sby) > std::fabs(sbx)) {
        const float ka = sax / say, kb = sbx / sby;
        const float itdx = g.tdx != 0.f ? 1.f / g.tdx : 0.f;
        const float fLo = static_cast<float>(xLo) - 2.f, fHi = static_cast<float>(xHi) + 2.f;
        for (int y = yStart; y < yEnd; ++y) {
            const float yc = static_cast<float>(y) + 0.5f;
            // Pixel x's centre is x + 0.5.
            const float xa = px[0] + (yc - py[0]) * ka - 0.5f, xb = px[3] + (yc - py[3]) * kb - 0.5f;
            float lo = std::max(std::min(xa, xb), fLo), hi = std::min(std::max(xa, xb), fHi);
            const float t = tx + (yc - va.y) * tdy;  // at pixel 0
            if (g.tdx != 0.f) {
                const float x0 = -t * itdx, x1 = (1.f - t) * itdx;
                lo = std::max(lo, std::min(x0, x1));
                hi = std::min(hi, std::max(x0, x1));
            } else if (!(t >= 0.f && t < 1.f)) {
                continue;
            }
            if (lo <= hi) draw(y, lo, hi);
        }
        return;
    }
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // Where the row meets the outline, a hair generous.
        float lo = 1e9f, hi = -1e9f;
        for (const Edge& e : edges) {
            if (yc < e.y0 - 0.01f || yc > e.y1 + 0.01f) continue;
            if (e.y1 - e.y0 > 1e-6f) {
                const float x = e.x0 + std::clamp(yc - e.y0, 0.f, e.y1 - e.y0) * e.slope;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            } else {
                lo = std::min({lo, e.x0, e.x1});
                hi = std::max({hi, e.x0, e.x1});
            }
        }
        if (lo <= hi) draw(y, std::max(lo, -1e7f), std::min(hi, 1e7f));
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
