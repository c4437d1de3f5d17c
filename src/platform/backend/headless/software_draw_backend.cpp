/*
 * Turns draw calls into triangles, glows, bands and copies for a CPU rasteriser, with colours
 * premultiplied by alpha on the way. The picture lives either in the backend's own vector or in
 * memory lent through DrawInto, and the rasteriser must be given the address and size again
 * whenever one of them changes. Calls that may alter the picture take a fresh stamp, which lets a
 * caller see whether anything was drawn since it last looked. A copy of the picture can be kept
 * and later put back, plain or tinted, instead of being drawn again.
 */
#include "platform/backend/headless/software_draw_backend.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/backend/headless/software_texture.h"
#include "platform/core/log.h"

namespace Engine {
namespace {

// Clamps but does not round: 0.5 gives 127.5, and callers that need whole numbers round it
// themselves.
float Byte(float v) {
    return Mathf::Clamp01(v) * 255.f;
}

// Premultiplied 0..255 colour of a vertex.
void SetColor(RasterVertex& rv, Color c) {
    // Clamped before it multiplies the channels, so no channel exceeds alpha: red (1, 0, 0) at
    // alpha 0.5 gives r 127.5 and a 127.5.
    const float a = Mathf::Clamp01(c.a);
    rv.r = Byte(c.r) * a;
    rv.g = Byte(c.g) * a;
    rv.b = Byte(c.b) * a;
    rv.a = a * 255.f;
}

// The colour's own alpha is ignored. Grey 0.5 rounds from 127.5 up to 128 and gives 0xff808080.
uint32_t Opaque(Color c) {
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(Byte(v))); };
    return 0xff000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Stamps are unique across backends, so a new picture never passes for an old one.
uint64_t NextStamp() {
    // Starts at 1 because Display::Present accepts 0 without comparing. Relaxed order is enough:
    // the number only has to be unique and publishes no other data.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// Members are initialised in declaration order, so pixels must stay declared before target, which
// takes its address.
SoftwareDrawBackend::SoftwareDrawBackend(int w, int h)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xff000000u), target(pixels.data()), stamp(NextStamp()) {
    raster.SetTarget(target, width, height);
    scratch.reserve(4096);
}

void SoftwareDrawBackend::Changed() {
    stamp = NextStamp();
}

void SoftwareDrawBackend::SetScissor(const PixelRect* r) {
    if (r)
        raster.SetScissor(r->x0, r->y0, r->x1, r->y1);
    else
        raster.ClearScissor();
}

void SoftwareDrawBackend::Resize(int w, int h) {
    // An unchanged size keeps the picture, the stamp and the kept copy.
    if (w == width && h == height) return;
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, 0xff000000u);
    // The assignment may have moved the storage, and lent memory has the old size, so drawing
    // returns to the backend's own picture.
    target = pixels.data();
    raster.SetTarget(target, width, height);
    // A copy of 200x100 has as many pixels as a 100x200 picture and would pass the size test in
    // RestoreCopy with its rows broken, so it must go here.
    DropCopy();
    Changed();
}

void SoftwareDrawBackend::DrawInto(uint32_t* memory, bool keepPicture) {
    const size_t n = static_cast<size_t>(width) * height;
    // Memory already drawn into is left as it is, whatever keepPicture says.
    if (memory == target) return;
    if (memory) {
        // Must come before the vector is released, since target may still point into it.
        if (keepPicture) std::copy_n(target, n, memory);
        // Its own picture is not needed while it draws elsewhere: a whole picture of memory.
        std::vector<uint32_t>().swap(pixels);
        target = memory;
    } else {
        pixels.assign(n, 0xff000000u);
        // This still reads the lent memory, so keepPicture may be true only while that memory
        // exists.
        if (keepPicture) std::copy_n(target, n, pixels.data());
        target = pixels.data();
    }
    raster.SetTarget(target, width, height);
    Changed();
}

bool SoftwareDrawBackend::KeepCopy() {
    copy.assign(target, target + static_cast<size_t>(width) * height);
    return true;
}

bool SoftwareDrawBackend::RestoreCopy() {
    // An empty copy fails this test too, so after DropCopy the caller gets false and the picture
    // is untouched.
    if (copy.size() != static_cast<size_t>(width) * height) return false;
    Changed();
    raster.CopyIn(copy.data());
    return true;
}

// True only when this one quad decides each pixel whatever lay beneath it. The tests are strict: a
// shape or colour that does not fit exactly answers false.
bool SoftwareDrawBackend::CoversUntinted(const Texture* t, std::span<const Vertex2D> v,
                                         std::span<const int> indices, BlendMode b) const {
    const auto* st = dynamic_cast<const SoftwareTexture*>(t);
    if (!st || !st->Opaque() || b != BlendMode::Alpha || v.size() != 4 || indices.size() != 6) return false;
    // Untinted: every channel at full strength, so each pixel is its filtered texel.
    for (const Vertex2D& p : v)
        if (!(p.color.r >= 1.f && p.color.g >= 1.f && p.color.b >= 1.f && p.color.a >= 1.f)) return false;
    // An upright rectangle over the whole picture...
    const float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x}), x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    const float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y}), y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    // Edges may lie beyond the picture: at width 1080, x from -5 to 1090 is accepted. NaN and
    // infinity are refused.
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x0 <= 0.f &&
          y0 <= 0.f && x1 >= static_cast<float>(width) && y1 >= static_cast<float>(height)))
        return false;
    // One bit per corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right. All four give
    // 0xf; two vertices on the same corner leave a bit unset and fail.
    int corners = 0;
    for (const Vertex2D& p : v) {
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        corners |= 1 << ((p.x == x1 ? 1 : 0) + (p.y == y1 ? 2 : 0));
    }
    if (corners != 0xf) return false;
    // ...cut along a diagonal into two triangles: both compute the diagonal the same way (it is
    // each one's edge from top to bottom), so every row's two spans meet without a gap.
    auto corner = [&](int i) { return (v[i].x == x1 ? 1 : 0) + (v[i].y == y1 ? 2 : 0); };
    int inFirst = 0, inSecond = 0;
    for (int k = 0; k < 3; ++k) {
        // Checked before corner() uses the indices to read v.
        if (indices[k] < 0 || indices[k] > 3 || indices[3 + k] < 0 || indices[3 + k] > 3) return false;
        inFirst |= 1 << corner(indices[k]);
        inSecond |= 1 << corner(indices[3 + k]);
    }
    // The shared corners must form a diagonal: 0 and 3 (0b1001) or 1 and 2 (0b0110). For vertices
    // going clockwise from the top left, triangles 0,1,2 and 0,2,3 give 0b1011 and 0b1101, which
    // share 0b1001. Requiring three bits in each mask rules out a triangle that repeats a corner.
    const int shared = inFirst & inSecond;
    auto bits = [](int m) { return (m & 1) + (m >> 1 & 1) + (m >> 2 & 1) + (m >> 3 & 1); };
    return bits(inFirst) == 3 && bits(inSecond) == 3 && (shared == 0b1001 || shared == 0b0110);
}

bool SoftwareDrawBackend::RestoreCopyTinted(Color tint) {
    // A tint below full alpha is refused, because the result would then depend on more than the
    // copy.
    if (copy.size() != static_cast<size_t>(width) * height || tint.a < 1.f) return false;
    Changed();
    // Serves only to carry the premultiplied tint; its position and texture coordinates stay zero.
    RasterVertex v{};
    SetColor(v, tint);
    raster.CopyInTinted(copy.data(), v);
    return true;
}

void SoftwareDrawBackend::DropCopy() {
    copy.clear();
    // Clearing alone would keep the capacity, a whole picture of memory.
    copy.shrink_to_fit();
}

void SoftwareDrawBackend::Clear(Color c) {
    Changed();
    raster.Fill(Opaque(c));
}

void SoftwareDrawBackend::FillRect(const RectF& r, Color c, BlendMode b) {
    Changed();
    RasterVertex v[4];
    // Corners run clockwise from the top left, so the two triangles below meet along the diagonal
    // from corner 0 to corner 2.
    const float xs[4] = {r.x, r.x + r.w, r.x + r.w, r.x}, ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].u = v[i].v = 0.f;
        SetColor(v[i], c);
    }
    raster.Triangle(v[0], v[1], v[2], nullptr, b);
    raster.Triangle(v[0], v[2], v[3], nullptr, b);
}

void SoftwareDrawBackend::DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint,
                                      float angleDegrees, BlendMode b) {
    // Comes before the type test, so a texture of another backend draws nothing yet still moves
    // the stamp.
    Changed();
    const auto* st = dynamic_cast<const SoftwareTexture*>(&t);
    if (!st) return;
    RectF s = src ? *src : RectF{0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
    if (st->Reduced()) {
        // The source is in the picture's texels; the texels kept are fewer.
        const float kx = static_cast<float>(st->TexelWidth()) / static_cast<float>(t.width()),
                    ky = static_cast<float>(st->TexelHeight()) / static_cast<float>(t.height());
        // A picture 100 wide kept as 25 texels has kx 0.25: a source at x 40 and width 20 becomes
        // x 10 and width 5.
        s = {s.x * kx, s.y * ky, s.w * kx, s.h * ky};
    }
    // Text and icons at their own size are copied texel for texel: sharp and cheap.
    const bool whole = [&] {
        // The tolerance absorbs float rounding; a position such as 10.5 fails and takes the
        // filtered path below.
        auto integral = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        return angleDegrees == 0.f && std::fabs(dst.w - s.w) < 1e-3f && std::fabs(dst.h - s.h) < 1e-3f &&
               integral(dst.x) && integral(dst.y) && integral(s.x) && integral(s.y) && integral(s.w) &&
               integral(s.h);
    }();
    if (whole) {
        const float a = Mathf::Clamp01(tint.a);
        // Premultiplied like the texels: a white tint at alpha 0.5 gives 128 in all four places.
        const uint32_t m[4] = {static_cast<uint32_t>(std::lround(Byte(tint.r) * a)),
                               static_cast<uint32_t>(std::lround(Byte(tint.g) * a)),
                               static_cast<uint32_t>(std::lround(Byte(tint.b) * a)),
                               static_cast<uint32_t>(std::lround(a * 255.f))};
        raster.Copy(*st, static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                    static_cast<int>(std::lround(s.w)), static_cast<int>(std::lround(s.h)),
                    static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), m, b);
        return;
    }
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    // The corners turn about the centre of dst. With y pointing down, 90 degrees takes the top
    // left offset (-10, -5) of a 20x10 box to (5, -10), the top right of the turned box.
    const float a = angleDegrees * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
    const float hx[4] = {-dst.w * 0.5f, dst.w * 0.5f, dst.w * 0.5f, -dst.w * 0.5f};
    const float hy[4] = {-dst.h * 0.5f, -dst.h * 0.5f, dst.h * 0.5f, dst.h * 0.5f};
    const float us[4] = {s.x, s.x + s.w, s.x + s.w, s.x}, vs[4] = {s.y, s.y, s.y + s.h, s.y + s.h};
    RasterVertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Clockwise on screen for a positive angle, as SDL turns.
        v[i].x = cx + hx[i] * ca - hy[i] * sa;
        v[i].y = cy + hx[i] * sa + hy[i] * ca;
        v[i].u = us[i] - 0.5f;
        v[i].v = vs[i] - 0.5f;
        SetColor(v[i], tint);
    }
    // First and last source texel, both inclusive: x 10.5 with width 4 covers texels 10 to 14.
    const int region[4] = {static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)),
                           static_cast<int>(std::ceil(s.x + s.w)) - 1,
                           static_cast<int>(std::ceil(s.y + s.h)) - 1};
    raster.Triangle(v[0], v[1], v[2], st, b, region);
    raster.Triangle(v[0], v[2], v[3], st, b, region);
}

void SoftwareDrawBackend::DrawGeometry(const Texture* t, std::span<const Vertex2D> v,
                                       std::span<const int> indices, BlendMode b) {
    Changed();
    const SoftwareTexture* st = nullptr;
    if (t) {
        st = dynamic_cast<const SoftwareTexture*>(t);
        if (!st) return;
    }
    // Vertex coordinates are fractions of the texture, so multiplying by the texels actually kept
    // also suits a reduced texture, without the rescaling DrawTexture needs.
    const float tw = st ? static_cast<float>(st->TexelWidth()) : 0.f,
                th = st ? static_cast<float>(st->TexelHeight()) : 0.f;
    // A member, so its capacity is reused from call to call.
    scratch.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        RasterVertex& r = scratch[i];
        r.x = v[i].x;
        r.y = v[i].y;
        SetColor(r, v[i].color);
        // Texel centres sit at half-texel offsets.
        r.u = v[i].u * tw - 0.5f;
        r.v = v[i].v * th - 0.5f;
    }
    const int n = static_cast<int>(v.size());
    if (indices.empty()) {
        // Without indices each three vertices make a triangle and a remainder is ignored: 7
        // vertices give 2.
        for (int i = 0; i + 2 < n; i += 3) raster.Triangle(scratch[i], scratch[i + 1], scratch[i + 2], st, b);
        return;
    }
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], c = indices[i + 1], d = indices[i + 2];
        // Indices are data from callers; one out of range drops its triangle, not the process.
        if (a < 0 || c < 0 || d < 0 || a >= n || c >= n || d >= n) continue;
        raster.Triangle(scratch[a], scratch[c], scratch[d], st, b);
    }
}

void SoftwareDrawBackend::DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b) {
    Changed();
    RasterVertex c{};
    SetColor(c, color);
    raster.Glow(centre.x, centre.y, radii.x, radii.y, c, b);
}

void SoftwareDrawBackend::DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb,
                                   BlendMode blend) {
    Changed();
    RasterVertex ra{}, rb{};
    ra.x = a.x;
    ra.y = a.y;
    rb.x = b.x;
    rb.y = b.y;
    SetColor(ra, ca);
    SetColor(rb, cb);
    raster.Band(ra, rb, halfA, halfB, blend);
}

void SoftwareDrawBackend::SetClip(const RectF* r) {
    if (!r) {
        raster.ClearClip();
        return;
    }
    // Rounded outwards so that partly covered pixels stay inside: x 10.2 with width 5.5 clips to
    // 10..16.
    raster.SetClip(static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(r->y)),
                   static_cast<int>(std::ceil(r->x + r->w)), static_cast<int>(std::ceil(r->y + r->h)));
}

std::shared_ptr<Texture> SoftwareDrawBackend::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return nullptr;
    std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        // Adding 127 before dividing rounds to the nearest: 100 at alpha 130 is 13000 / 255 =
        // 50.98, stored as 51.
        texels[i] =
            a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
    }
    return std::make_shared<SoftwareTexture>(w, h, std::move(texels));
}

std::shared_ptr<Texture> SoftwareDrawBackend::CreateReducedTexture(int w, int h, const uint8_t* rgba, int factor) {
    // Bad input takes this way too and comes back as null from CreateTexture.
    if (factor <= 1 || w <= 0 || h <= 0 || !rgba) return CreateTexture(w, h, rgba);
    // Each texel kept is the mean of the factor x factor texels it stands for, premultiplied so
    // that transparent texels give no dark fringe: what the bilinear filter would have shown
    // from the whole picture at this scale, without its shimmer.
    const int kw = (w + factor - 1) / factor, kh = (h + factor - 1) / factor;
    std::vector<uint32_t> texels(static_cast<size_t>(kw) * kh);
    for (int ky = 0; ky < kh; ++ky)
        for (int kx = 0; kx < kw; ++kx) {
            // The 32-bit sums hold for factors up to 4096, since each texel adds at most 255 per
            // channel.
            uint32_t sr = 0, sg = 0, sb = 0, sa = 0, n = 0;
            for (int y = ky * factor; y < std::min(h, (ky + 1) * factor); ++y)
                for (int x = kx * factor; x < std::min(w, (kx + 1) * factor); ++x) {
                    const uint8_t* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
                    const uint32_t a = p[3];
                    sr += (p[0] * a + 127) / 255;
                    sg += (p[1] * a + 127) / 255;
                    sb += (p[2] * a + 127) / 255;
                    sa += a;
                    ++n;
                }
            // Rounds the mean: a sum of 10 over 4 texels gives (10 + 2) / 4 = 3. n counts the
            // texels really read, fewer at the right and bottom edges, and is at least 1.
            const uint32_t half = n / 2;
            texels[static_cast<size_t>(ky) * kw + kx] =
                (sa + half) / n << 24 | (sr + half) / n << 16 | (sg + half) / n << 8 | (sb + half) / n;
        }
    // The texture still reports the full w x h, so callers go on giving source rectangles in the
    // picture's own texels.
    return std::make_shared<SoftwareTexture>(w, h, kw, kh, std::move(texels));
}

}  // namespace Engine
