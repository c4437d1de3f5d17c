/*
 * Paints anti-aliased shapes into a float RGBA image and writes the result as an 8-bit PNG. The
 * shape painters work out a pixel box and a signed distance function, and Canvas::Fill turns the
 * two into coverage that scales the colour's alpha. Fill and Composite pass their pixels to Put,
 * which does the blending, while Clear, VerticalGradient and Blur overwrite pixels directly.
 * Pixels hold straight alpha, so blending and blurring multiply by alpha first and divide by it
 * afterwards.
 */
#include "artgen/canvas.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace Art {

// Reads six hex digits as red, green and blue, with or without a leading #; alpha comes only from
// the argument. "#ffb347" has the bytes 255, 179 and 71, giving about 1.0, 0.70 and 0.28. Text
// that does not parse leaves v at 0, which is black.
Rgba Hex(const std::string& hex, float alpha) {
    unsigned v = 0;
    std::sscanf(hex.c_str() + (hex[0] == '#' ? 1 : 0), "%x", &v);
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, alpha};
}

// Interpolates alpha along with the colour and does not clamp t, so the caller keeps it in 0..1.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Scale(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Rgba Hsv(float h, float s, float v, float a) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    // A tiny negative hue can round up to exactly 1.0 after wrapping, making i 6; the remainder
    // folds that back to red.
    switch (static_cast<int>(i) % 6) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
    }
}

// Pixels start fully transparent. The colour has to be spelled out because a default Rgba is
// opaque.
Canvas::Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}

// Does no bounds check: x and y must lie inside the image, unlike in Put.
Rgba Canvas::Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }

void Canvas::Put(int x, int y, const Rgba& c, Blend blend) {
    if (x < 0 || y < 0 || x >= w || y >= h || c.a <= 0.0f) return;
    Rgba& d = px[static_cast<size_t>(y) * w + x];
    if (blend == Blend::Add) {
        // Light adds colour and makes transparent pixels visible.
        d.r = std::min(1.0f, d.r * d.a + c.r * c.a);
        d.g = std::min(1.0f, d.g * d.a + c.g * c.a);
        d.b = std::min(1.0f, d.b * d.a + c.b * c.a);
        // Alpha grows as in normal covering, and the summed light is then divided by it to return
        // to straight alpha. White at alpha 0.5 on an empty pixel sums to 0.5, na is 0.5, and the
        // stored colour is white again.
        const float na = std::min(1.0f, d.a + c.a * (1.0f - d.a));
        if (na > 0) {
            d.r = std::min(1.0f, d.r / na);
            d.g = std::min(1.0f, d.g / na);
            d.b = std::min(1.0f, d.b / na);
        }
        d.a = na;
        return;
    }
    // Source-over for straight alpha. Red at alpha 0.5 over opaque blue gives a = 1 and half red,
    // half blue.
    const float a = c.a + d.a * (1.0f - c.a);
    if (a <= 0.0f) return;
    d.r = (c.r * c.a + d.r * d.a * (1.0f - c.a)) / a;
    d.g = (c.g * c.a + d.g * d.a * (1.0f - c.a)) / a;
    d.b = (c.b * c.a + d.b * d.a * (1.0f - c.a)) / a;
    d.a = a;
}

void Canvas::Clear(const Rgba& c) { std::fill(px.begin(), px.end(), c); }

// Needs at least two stops, spaced evenly from the top row to the bottom one. It replaces pixels
// instead of blending, so it belongs before other drawing.
void Canvas::VerticalGradient(const std::vector<Rgba>& stops) {
    for (int y = 0; y < h; ++y) {
        const double t = static_cast<double>(y) / std::max(1, h - 1) * (stops.size() - 1);
        // Keeps the last row inside the last segment: with three stops t reaches 2 there, i stays
        // 1 and the fraction becomes 1, which is the final stop.
        const size_t i = std::min(stops.size() - 2, static_cast<size_t>(t));
        const Rgba c = Mix(stops[i], stops[i + 1], static_cast<float>(t - i));
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = c;
    }
}

void Canvas::Fill(int x0, int y0, int x1, int y1, const DistanceFn& distance, const ColourFn& colour, Blend blend,
                  double softness) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w, x1);
    y1 = std::min(h, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double d = distance(x + 0.5, y + 0.5);
            // Coverage falls from 1 to 0 across a band softness pixels wide, centred on the edge.
            // With softness 1, distances -0.5, 0 and 0.5 give 1, 0.5 and 0. Softness must be above
            // zero.
            const double cover = std::clamp(0.5 - d / softness, 0.0, 1.0);
            if (cover <= 0.0) continue;
            Rgba c = colour(x + 0.5, y + 0.5);
            c.a *= static_cast<float>(cover);
            Put(x, y, c, blend);
        }
}

// Lines both images up at their top left corners and touches only the area they share.
void Canvas::Composite(const Canvas& layer, Blend blend, float opacity) {
    for (int y = 0; y < std::min(h, layer.h); ++y)
        for (int x = 0; x < std::min(w, layer.w); ++x) {
            Rgba c = layer.Get(x, y);
            c.a *= opacity;
            Put(x, y, c, blend);
        }
}

void Canvas::Blur(double radius) {
    // Each box reaches r pixels to both sides, and three of them add up to a standard deviation of
    // about r + 0.5. A radius of 30 gives r = 17 and a window of 35 pixels.
    const int r = std::max(1, static_cast<int>(radius / 1.7));
    std::vector<Rgba> tmp(px.size());
    auto pass = [&](bool horizontal) {
        const int len = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> Rgba& {
                // Indexes past the ends repeat the border pixel, so the window always holds 2r + 1
                // samples and borders do not fade.
                const int cl = std::clamp(i, 0, len - 1);
                return horizontal ? px[static_cast<size_t>(line) * w + cl] : px[static_cast<size_t>(cl) * w + line];
            };
            // Premultiplied running sums so transparent pixels do not darken.
            double sr = 0, sg = 0, sb = 0, sa = 0;
            for (int i = -r; i <= r; ++i) {
                const Rgba& c = at(i);
                sr += c.r * c.a;
                sg += c.g * c.a;
                sb += c.b * c.a;
                sa += c.a;
            }
            const double n = 2 * r + 1;
            for (int i = 0; i < len; ++i) {
                Rgba o;
                o.a = static_cast<float>(sa / n);
                if (sa > 1e-9) {
                    o.r = static_cast<float>(sr / sa);
                    o.g = static_cast<float>(sg / sa);
                    o.b = static_cast<float>(sb / sa);
                }
                tmp[horizontal ? static_cast<size_t>(line) * w + i : static_cast<size_t>(i) * w + line] = o;
                // Slides the window from i to i + 1: the pixel at i + r + 1 enters and the one at
                // i - r leaves, so the cost per pixel does not depend on r.
                const Rgba& add = at(i + r + 1);
                const Rgba& sub = at(i - r);
                sr += add.r * add.a - sub.r * sub.a;
                sg += add.g * add.a - sub.g * sub.a;
                sb += add.b * add.a - sub.b * sub.a;
                sa += add.a - sub.a;
                // Rounding in the running sum could leave a slightly negative alpha after the last
                // opaque pixel has left.
                sa = std::max(0.0, sa);
            }
        }
        // Makes this pass's output the input of the next one; reading and writing one buffer would
        // feed blurred pixels back into the sums.
        px.swap(tmp);
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

bool Canvas::SavePng(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also lands in this cleanup branch.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "png encoding failed for %s\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * 4);
    // Ordered dither hides banding in the soft gradients.
    static const float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The cast truncates, so d decides which way a fraction goes: 127.5 becomes 127 when d is
    // below 0.5 and 128 otherwise. Clamping first keeps the cast within a byte.
    auto q = [](float v, float d) { return static_cast<png_byte>(std::clamp(v * 255.0f + d, 0.0f, 255.0f)); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba& c = px[static_cast<size_t>(y) * w + x];
            const float d = kBayer[y & 3][x & 3] / 16.0f;
            row[x * 4 + 0] = q(c.r, d);
            row[x * 4 + 1] = q(c.g, d);
            row[x * 4 + 2] = q(c.b, d);
            // Alpha gets plain rounding, so a flat transparency stays flat instead of picking up
            // the dither pattern.
            row[x * 4 + 3] = q(c.a, 0.5f);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a failed close counts as a failed save.
    return std::fclose(f) == 0;
}

double CircleDistance(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

// Turns the point back by the angle into the box's own frame, then measures from an inner box
// shrunk by the radius. With half sizes 10 and 5 and radius 2, a point (11, 7) from the centre
// gives q = (3, 4) and a distance of 5 - 2 = 3. As y grows downwards, positive angles turn
// clockwise on screen.
double RoundedBoxDistance(double x, double y, double cx, double cy, double hw, double hh, double radius, double angle) {
    double px = x - cx, py = y - cy;
    if (angle != 0.0) {
        const double c = std::cos(-angle), s = std::sin(-angle);
        const double rx = px * c - py * s, ry = px * s + py * c;
        px = rx;
        py = ry;
    }
    const double qx = std::fabs(px) - hw + radius, qy = std::fabs(py) - hh + radius;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Measures to the nearest point of the segment, which rounds both ends. Equal end points give a
// circle around a.
double CapsuleDistance(double x, double y, Vec2 a, Vec2 b, double r) {
    const double pax = x - a.x, pay = y - a.y, bax = b.x - a.x, bay = b.y - a.y;
    const double len2 = bax * bax + bay * bay;
    const double t = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(pax - bax * t, pay - bay * t) - r;
}

// Takes the nearest edge for the size and an even-odd count of edges to the right of the point for
// the sign. Concave outlines therefore work, and the winding direction does not matter.
double PolygonDistance(double x, double y, const std::vector<Vec2>& v) {
    double d = 1e18;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const double wx = x - v[i].x, wy = y - v[i].y;
        const double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        // Comparing one end with > and the other the same way counts a shared corner once and
        // skips horizontal edges, which would otherwise divide by zero.
        if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

void FillCircle(Canvas& c, double cx, double cy, double r, const ColourFn& colour, Blend blend, double softness) {
    const int m = static_cast<int>(softness) + 2;
    c.Fill(static_cast<int>(cx - r) - m, static_cast<int>(cy - r) - m, static_cast<int>(cx + r) + m,
           static_cast<int>(cy + r) + m, [=](double x, double y) { return CircleDistance(x, y, cx, cy, r); }, colour,
           blend, softness);
}

void FillRoundedBox(Canvas& c, double cx, double cy, double hw, double hh, double radius, const ColourFn& colour,
                    double angle, Blend blend) {
    // Half the diagonal reaches every corner at any angle, so the pixel box needs no rotation of
    // its own.
    const double ext = std::hypot(hw, hh) + 2;
    c.Fill(static_cast<int>(cx - ext), static_cast<int>(cy - ext), static_cast<int>(cx + ext) + 1,
           static_cast<int>(cy + ext) + 1,
           [=](double x, double y) { return RoundedBoxDistance(x, y, cx, cy, hw, hh, radius, angle); }, colour, blend);
}

void FillPolygon(Canvas& c, const std::vector<Vec2>& points, const ColourFn& colour, Blend blend) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The end bounds are exclusive and the casts truncate, hence the wider margin there. An empty
    // list leaves x0 above x1, so nothing is drawn.
    c.Fill(static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x1) + 3, static_cast<int>(y1) + 3,
           [&points](double x, double y) { return PolygonDistance(x, y, points); }, colour, blend);
}

void StrokeLine(Canvas& c, Vec2 a, Vec2 b, double width, const ColourFn& colour, Blend blend, double softness) {
    const double r = width * 0.5;
    const int m = static_cast<int>(r + softness) + 2;
    c.Fill(static_cast<int>(std::min(a.x, b.x)) - m, static_cast<int>(std::min(a.y, b.y)) - m,
           static_cast<int>(std::max(a.x, b.x)) + m, static_cast<int>(std::max(a.y, b.y)) + m,
           [=](double x, double y) { return CapsuleDistance(x, y, a, b, r); }, colour, blend, softness);
}

ColourFn Solid(const Rgba& c) {
    return [c](double, double) { return c; };
}

ColourFn Linear(Vec2 p0, const Rgba& a, Vec2 p1, const Rgba& b) {
    // The floor on len2 avoids a division by zero; when both points coincide, colour a is returned
    // everywhere.
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = std::max(1e-9, dx * dx + dy * dy);
    return [=](double x, double y) {
        const double t = std::clamp(((x - p0.x) * dx + (y - p0.y) * dy) / len2, 0.0, 1.0);
        return Mix(a, b, static_cast<float>(t));
    };
}

// Past the radius the outer colour continues unchanged, so a glow needs an outer alpha of 0 to
// fade out.
ColourFn Radial(Vec2 centre, double radius, const Rgba& inner, const Rgba& outer) {
    return [=](double x, double y) {
        const double t = std::clamp(std::hypot(x - centre.x, y - centre.y) / radius, 0.0, 1.0);
        return Mix(inner, outer, static_cast<float>(t));
    };
}

}  // namespace Art
