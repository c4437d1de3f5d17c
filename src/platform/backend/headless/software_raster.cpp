#include "platform/backend/headless/software_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/headless/software_texture.h"

namespace Engine {
namespace {

constexpr float kFixed = 65536.f;

inline uint32_t Sat(uint32_t v) { return v > 255u ? 255u : v; }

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
    int w, h;
};

// u, v: 16.16 texel coordinates with the half-texel offset already taken off; clamped to the edge.
inline uint32_t Bilinear(const TextureView& t, int32_t u, int32_t v) {
    int x0 = u >> 16, y0 = v >> 16;
    const uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255u, fy = (static_cast<uint32_t>(v) >> 8) & 255u;
    int x1 = x0 + 1, y1 = y0 + 1;
    x0 = std::clamp(x0, 0, t.w - 1);
    x1 = std::clamp(x1, 0, t.w - 1);
    y0 = std::clamp(y0, 0, t.h - 1);
    y1 = std::clamp(y1, 0, t.h - 1);
    const uint32_t* r0 = t.texels + static_cast<size_t>(y0) * t.w;
    const uint32_t* r1 = t.texels + static_cast<size_t>(y1) * t.w;
    return Lerp32(Lerp32(r0[x0], r0[x1], fx), Lerp32(r1[x0], r1[x1], fx), fy);
}

// Channel value 0..255 to a multiplier 0..256.
inline uint32_t Mul256(uint32_t c) { return c + (c >> 7); }

struct Span {
    uint32_t* dst;
    int count;
    int32_t r, g, b, a, u, v;
    int32_t dr, dg, db, da, du, dv;
};

template <BlendMode B>
void FlatSpan(const Span& s) {
    const uint32_t r = static_cast<uint32_t>(s.r >> 16), g = static_cast<uint32_t>(s.g >> 16),
                   b = static_cast<uint32_t>(s.b >> 16), a = static_cast<uint32_t>(s.a >> 16);
    if (B == BlendMode::Alpha && a >= 255u) {
        std::fill(s.dst, s.dst + s.count, 0xff000000u | r << 16 | g << 8 | b);
        return;
    }
    for (int i = 0; i < s.count; ++i) Put<B>(s.dst + i, r, g, b, a);
}

template <BlendMode B>
void ShadedSpan(Span s) {
    // Opaque paint needs no read of what is underneath.
    if (B == BlendMode::Alpha && s.a >= (255 << 16) && s.da >= 0) {
        for (int i = 0; i < s.count; ++i) {
            s.dst[i] = 0xff000000u | static_cast<uint32_t>(s.r >> 16) << 16 | static_cast<uint32_t>(s.g >> 16) << 8 |
                       static_cast<uint32_t>(s.b >> 16);
            s.r += s.dr;
            s.g += s.dg;
            s.b += s.db;
        }
        return;
    }
    for (int i = 0; i < s.count; ++i) {
        Put<B>(s.dst + i, static_cast<uint32_t>(s.r >> 16), static_cast<uint32_t>(s.g >> 16),
               static_cast<uint32_t>(s.b >> 16), static_cast<uint32_t>(s.a >> 16));
        s.r += s.dr;
        s.g += s.dg;
        s.b += s.db;
        s.a += s.da;
    }
}

template <BlendMode B>
void TexturedSpan(Span s, const TextureView& t) {
    for (int i = 0; i < s.count; ++i) {
        const uint32_t texel = Bilinear(t, s.u, s.v);
        const uint32_t ta = texel >> 24;
        if (ta != 0) {
            const uint32_t mr = Mul256(static_cast<uint32_t>(s.r >> 16)), mg = Mul256(static_cast<uint32_t>(s.g >> 16)),
                           mb = Mul256(static_cast<uint32_t>(s.b >> 16)), ma = Mul256(static_cast<uint32_t>(s.a >> 16));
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

// A linear attribute over a span, clamped at both ends so that edge pixels (whose centres may
// lie just outside the triangle's corners) never step outside the range.
inline void Channel(float start, float step, int count, float lo, float hi, int32_t& value, int32_t& delta) {
    float end = start + step * static_cast<float>(count - 1);
    start = std::clamp(start, lo, hi);
    end = std::clamp(end, lo, hi);
    value = static_cast<int32_t>(start * kFixed);
    delta = count > 1 ? static_cast<int32_t>((end - start) * kFixed / static_cast<float>(count - 1)) : 0;
}

}  // namespace

void SoftwareRaster::SetTarget(uint32_t* p, int w, int h) {
    pixels = p;
    width = w;
    height = h;
    ClearClip();
}

void SoftwareRaster::SetClip(int x0, int y0, int x1, int y1) {
    clipX0 = std::clamp(x0, 0, width);
    clipY0 = std::clamp(y0, 0, height);
    clipX1 = std::clamp(x1, clipX0, width);
    clipY1 = std::clamp(y1, clipY0, height);
}

void SoftwareRaster::Fill(uint32_t argb) {
    if (pixels) std::fill(pixels, pixels + static_cast<size_t>(width) * height, argb | 0xff000000u);
}

void SoftwareRaster::Triangle(const RasterVertex& va, const RasterVertex& vb, const RasterVertex& vc,
                              const SoftwareTexture* texture, BlendMode blend) {
    if (!pixels) return;
    const float area = (vb.x - va.x) * (vc.y - va.y) - (vc.x - va.x) * (vb.y - va.y);
    // Also rejects NaN corners.
    if (!(std::fabs(area) > 1e-6f)) return;
    const RasterVertex* v[3] = {&va, &vb, &vc};
    std::sort(v, v + 3, [](const RasterVertex* p, const RasterVertex* q) { return p->y < q->y; });
    const RasterVertex &top = *v[0], &mid = *v[1], &bot = *v[2];
    const float minX = std::min({va.x, vb.x, vc.x}), maxX = std::max({va.x, vb.x, vc.x});
    if (!(minX < static_cast<float>(clipX1) + 1.f && maxX > static_cast<float>(clipX0) - 1.f)) return;
    const int yStart = std::max(clipY0, static_cast<int>(std::ceil(std::max(top.y, -1e6f) - 0.5f)));
    const int yEnd = std::min(clipY1, static_cast<int>(std::ceil(std::min(bot.y, 1e6f) - 0.5f)));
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
    const TextureView tv = texture ? TextureView{texture->Texels(), texture->width(), texture->height()}
                                   : TextureView{nullptr, 0, 0};

    const float longSlope = (bot.x - top.x) / (bot.y - top.y);
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = top.x + (yc - top.y) * longSlope;
        float xShort;
        if (yc < mid.y) {
            const float dy = mid.y - top.y;
            xShort = dy > 0.f ? top.x + (yc - top.y) * (mid.x - top.x) / dy : mid.x;
        } else {
            const float dy = bot.y - mid.y;
            xShort = dy > 0.f ? mid.x + (yc - mid.y) * (bot.x - mid.x) / dy : mid.x;
        }
        const float xl = std::min(xLong, xShort), xr = std::max(xLong, xShort);
        const int xs = std::max(clipX0, static_cast<int>(std::ceil(std::max(xl, -1e6f) - 0.5f)));
        const int xe = std::min(clipX1, static_cast<int>(std::ceil(std::min(xr, 1e6f) - 0.5f)));
        if (xs >= xe) continue;
        const int count = xe - xs;
        const float px = static_cast<float>(xs) + 0.5f - va.x, py = yc - va.y;
        Span s;
        s.dst = pixels + static_cast<size_t>(y) * width + xs;
        s.count = count;
        Channel(va.r + drx * px + dry * py, drx, count, 0.f, 255.f, s.r, s.dr);
        Channel(va.g + dgx * px + dgy * py, dgx, count, 0.f, 255.f, s.g, s.dg);
        Channel(va.b + dbx * px + dby * py, dbx, count, 0.f, 255.f, s.b, s.db);
        Channel(va.a + dax * px + day * py, dax, count, 0.f, 255.f, s.a, s.da);
        if (texture) {
            Channel(va.u + dux * px + duy * py, dux, count, -2.f, static_cast<float>(tv.w) + 1.f, s.u, s.du);
            Channel(va.v + dvx * px + dvy * py, dvx, count, -2.f, static_cast<float>(tv.h) + 1.f, s.v, s.dv);
            if (blend == BlendMode::Additive)
                TexturedSpan<BlendMode::Additive>(s, tv);
            else
                TexturedSpan<BlendMode::Alpha>(s, tv);
        } else if (flat) {
            if (blend == BlendMode::Additive)
                FlatSpan<BlendMode::Additive>(s);
            else
                FlatSpan<BlendMode::Alpha>(s);
        } else {
            if (blend == BlendMode::Additive)
                ShadedSpan<BlendMode::Additive>(s);
            else
                ShadedSpan<BlendMode::Alpha>(s);
        }
    }
}

void SoftwareRaster::Copy(const SoftwareTexture& texture, int srcX, int srcY, int w, int h, int dstX, int dstY,
                          const uint32_t m[4], BlendMode blend) {
    if (!pixels) return;
    // Clip the source to the texture and the destination to the clip rectangle, in step.
    if (srcX < 0) { w += srcX; dstX -= srcX; srcX = 0; }
    if (srcY < 0) { h += srcY; dstY -= srcY; srcY = 0; }
    w = std::min(w, texture.width() - srcX);
    h = std::min(h, texture.height() - srcY);
    if (dstX < clipX0) { const int d = clipX0 - dstX; w -= d; srcX += d; dstX = clipX0; }
    if (dstY < clipY0) { const int d = clipY0 - dstY; h -= d; srcY += d; dstY = clipY0; }
    w = std::min(w, clipX1 - dstX);
    h = std::min(h, clipY1 - dstY);
    if (w <= 0 || h <= 0) return;
    const uint32_t mr = Mul256(m[0]), mg = Mul256(m[1]), mb = Mul256(m[2]), ma = Mul256(m[3]);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = texture.Texels() + static_cast<size_t>(srcY + y) * texture.width() + srcX;
        uint32_t* dst = pixels + static_cast<size_t>(dstY + y) * width + dstX;
        for (int x = 0; x < w; ++x) {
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
