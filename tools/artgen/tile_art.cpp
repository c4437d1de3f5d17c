// The tile skins: one face design per skin, drawn in white and greys so that the skin's
// colours tint it in the play scene, and the shop picture built from the same faces.

#include <stdexcept>

#include "artgen/art.h"

namespace Art {
namespace {

const Rgba kWhite = Hex("#ffffff");
constexpr int kW = 256, kH = 128;

double BoxD(double x, double y, double hw, double hh, double r) {
    return RoundedBoxDistance(x, y, kW * 0.5, kH * 0.5, hw, hh, r);
}

// The first design: a bright rounded slab with a sheen.
Canvas Classic() {
    Canvas c(kW, kH);
    FillRoundedBox(c, 128, 64, 124, 60, 26, Linear({0, 4}, kWhite, {0, 124}, Hex("#b8b8c8")));
    FillRoundedBox(c, 128, 30, 104, 10, 10, Solid(kWhite.WithAlpha(0.6f)), 0, Blend::Add);
    return c;
}

// Glass: a see-through body with a hard bright rim and two diagonal reflections.
Canvas Glass() {
    Canvas c(kW, kH);
    FillRoundedBox(c, 128, 64, 124, 60, 22,
                   Linear({0, 4}, kWhite.WithAlpha(0.5f), {0, 124}, kWhite.WithAlpha(0.22f)));
    c.Fill(
        0, 0, kW, kH, [](double x, double y) { return std::fabs(BoxD(x, y, 121, 57, 20)) - 3.0; },
        Solid(kWhite));
    for (const double x0 : {62.0, 104.0}) {
        const double w = x0 < 80 ? 18 : 9;
        FillPolygon(c, {{x0, 8}, {x0 + w, 8}, {x0 + w - 46, 120}, {x0 - 46, 120}},
                    Solid(kWhite.WithAlpha(0.55f)));
    }
    FillRoundedBox(c, 128, 18, 100, 4, 4, Solid(kWhite.WithAlpha(0.8f)));
    return c;
}

// Metal: a brushed, bevelled plate held by four rivets, with a groove along its middle.
Canvas Metal() {
    Canvas c(kW, kH);
    Content::Rng rng(7);
    FillRoundedBox(c, 128, 64, 124, 60, 10, Solid(Hex("#6a6a78")));
    FillRoundedBox(c, 128, 64, 112, 48, 6, Linear({0, 16}, Hex("#f4f4fa"), {0, 112}, Hex("#9a9aaa")));
    // Brushing: faint horizontal strokes.
    for (int i = 0; i < 70; ++i) {
        const double y = rng.Range(18, 110), x = rng.Range(18, 200), len = rng.Range(20, 80);
        StrokeLine(c, {x, y}, {std::min(238.0, x + len), y}, 1.0,
                   Solid((i % 2 ? Hex("#ffffff") : Hex("#50505c")).WithAlpha(0.22f)));
    }
    // Bevel: a light upper edge, a dark lower one.
    FillRoundedBox(c, 128, 10, 118, 4, 3, Solid(kWhite.WithAlpha(0.9f)));
    FillRoundedBox(c, 128, 118, 118, 4, 3, Solid(Hex("#3a3a46")));
    FillRoundedBox(c, 128, 64, 80, 4, 3, Solid(Hex("#4a4a58")));
    FillRoundedBox(c, 128, 68, 80, 2, 2, Solid(kWhite.WithAlpha(0.7f)));
    for (const Vec2 p : {Vec2{26, 26}, Vec2{230, 26}, Vec2{26, 102}, Vec2{230, 102}}) {
        FillCircle(c, p.x, p.y, 8, Solid(Hex("#50505e")));
        FillCircle(c, p.x - 1.5, p.y - 1.5, 5.5, Radial({p.x - 3, p.y - 3}, 7, kWhite, Hex("#9a9aaa")));
    }
    return c;
}

// Crystal: a long cut gem; its facets catch the light differently, one of them sparkles.
Canvas Crystal() {
    Canvas c(kW, kH);
    const Vec2 l{4, 64}, r{252, 64}, tl{52, 6}, tr{204, 6}, bl{52, 122}, br{204, 122}, m{128, 64};
    const Vec2 tm{128, 6}, bm{128, 122};
    struct Facet {
        std::vector<Vec2> pts;
        float light;
    };
    const std::vector<Facet> facets = {
        {{l, tl, m}, 0.78f}, {{tl, tm, m}, 1.0f},  {{tm, tr, m}, 0.86f}, {{tr, r, m}, 0.66f},
        {{r, br, m}, 0.5f},  {{br, bm, m}, 0.58f}, {{bm, bl, m}, 0.7f},  {{bl, l, m}, 0.9f},
    };
    for (const Facet& f : facets) FillPolygon(c, f.pts, Solid(Scale(kWhite, f.light)));
    for (const auto& [a, b] : std::vector<std::pair<Vec2, Vec2>>{{l, tl},
                                                                 {tl, tr},
                                                                 {tr, r},
                                                                 {r, br},
                                                                 {br, bl},
                                                                 {bl, l},
                                                                 {tl, m},
                                                                 {tr, m},
                                                                 {bl, m},
                                                                 {br, m},
                                                                 {tm, m},
                                                                 {bm, m},
                                                                 {l, m},
                                                                 {r, m}})
        StrokeLine(c, a, b, 1.6, Solid(kWhite.WithAlpha(0.9f)));
    // A sparkle on the lit facet.
    StrokeLine(c, {96, 22}, {96, 46}, 2.0, Solid(kWhite));
    StrokeLine(c, {84, 34}, {108, 34}, 2.0, Solid(kWhite));
    FillCircle(c, 96, 34, 4, Solid(kWhite));
    return c;
}

// Neon outline: an empty frame of light, a faint pane inside and a thin inner line.
Canvas Neon() {
    Canvas c(kW, kH);
    FillRoundedBox(c, 128, 64, 116, 52, 18, Solid(kWhite.WithAlpha(0.1f)));
    Canvas glow(kW, kH);
    glow.Fill(
        0, 0, kW, kH, [](double x, double y) { return std::fabs(BoxD(x, y, 116, 52, 20)) - 5.0; },
        Solid(kWhite));
    Canvas halo = glow;
    halo.Blur(5);
    c.Composite(halo, Blend::Add, 0.9f);
    c.Composite(glow, Blend::Over, 1.0f);
    c.Fill(
        0, 0, kW, kH, [](double x, double y) { return std::fabs(BoxD(x, y, 96, 34, 10)) - 1.4; },
        Solid(kWhite.WithAlpha(0.75f)));
    return c;
}

// Magma: dark rock plates split by glowing cracks.
Canvas Magma() {
    Canvas c(kW, kH);
    FillRoundedBox(c, 128, 64, 124, 60, 18, Linear({0, 4}, Hex("#a09090"), {0, 124}, Hex("#5a4c4c")));
    Canvas cracks(kW, kH);
    Content::Rng rng(11);
    const std::vector<std::vector<Vec2>> lines = {
        {{14, 40}, {60, 52}, {96, 34}, {140, 60}, {190, 44}, {242, 70}},
        {{60, 52}, {74, 96}, {60, 122}},
        {{140, 60}, {132, 100}, {160, 122}},
        {{190, 44}, {206, 8}},
        {{96, 34}, {104, 6}},
        {{132, 100}, {96, 110}, {30, 96}},
    };
    for (const auto& line : lines)
        for (size_t i = 1; i < line.size(); ++i) StrokeLine(cracks, line[i - 1], line[i], 5.0, Solid(kWhite));
    for (int i = 0; i < 24; ++i)
        FillCircle(cracks, rng.Range(20, 236), rng.Range(16, 112), rng.Range(1.0, 2.4),
                   Solid(kWhite.WithAlpha(0.8f)));
    Canvas halo = cracks;
    halo.Blur(6);
    // Keep the glow on the stone.
    c.Composite(halo, Blend::Add, 0.85f);
    c.Composite(cracks, Blend::Over, 1.0f);
    Canvas mask(kW, kH);
    FillRoundedBox(mask, 128, 64, 124, 60, 18, Solid(kWhite));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgba p = c.Get(x, y);
            p.a *= mask.Get(x, y).a;
            c.Put(x, y, p, Blend::Over);
        }
    return c;
}

// Stripes: the bands of a setting sun, the gaps between them clear.
Canvas Stripes() {
    Canvas c(kW, kH);
    c.Fill(
        0, 0, kW, kH,
        [](double x, double y) {
            double d = BoxD(x, y, 124, 60, 26);
            const double band = std::fmod(y + 2.0, 22.0);
            const double gap = 2.0 + 6.0 * (y / kH);
            if (y > 30 && band < gap) d = std::max(d, 1.0);
            return d;
        },
        Linear({0, 4}, kWhite, {0, 124}, Hex("#c8c0d0")));
    FillRoundedBox(c, 128, 14, 100, 5, 5, Solid(kWhite.WithAlpha(0.7f)), 0, Blend::Add);
    return c;
}

}  // namespace

const std::vector<std::string>& TileDesigns() {
    static const std::vector<std::string> designs = {"classic", "glass", "metal",  "crystal",
                                                     "neon",    "magma", "stripes"};
    return designs;
}

Canvas TileFace(const std::string& design) {
    if (design == "classic") return Classic();
    if (design == "glass") return Glass();
    if (design == "metal") return Metal();
    if (design == "crystal") return Crystal();
    if (design == "neon") return Neon();
    if (design == "magma") return Magma();
    if (design == "stripes") return Stripes();
    throw std::runtime_error("unknown tile design '" + design + "'");
}

TileLook TileLookOf(const std::string& design) {
    // How much each variant glows and how it blends: glass and neon add light to the lane.
    if (design == "glass") return {{0.35, 0.6, 0.95}, false};
    if (design == "metal") return {{0.2, 0.4, 0.7}, false};
    if (design == "crystal") return {{0.5, 0.8, 1.1}, false};
    if (design == "neon") return {{0.9, 1.2, 1.6}, true};
    if (design == "magma") return {{0.35, 0.7, 1.1}, false};
    return {{0.25, 0.55, 0.9}, false};
}

// The face drawn into a rectangle of the picture, tinted from a (top left) to b (bottom right).
static void PaintFace(Canvas& target, const Canvas& face, double cx, double cy, double hw, double hh,
                      const Rgba& a, const Rgba& b) {
    const int x0 = static_cast<int>(cx - hw), x1 = static_cast<int>(cx + hw) + 1;
    const int y0 = static_cast<int>(cy - hh), y1 = static_cast<int>(cy + hh) + 1;
    for (int y = std::max(0, y0); y < std::min(target.Height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(target.Width(), x1); ++x) {
            const double u = (x + 0.5 - (cx - hw)) / (2 * hw), v = (y + 0.5 - (cy - hh)) / (2 * hh);
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            // Bilinear sample.
            const double fx = u * face.Width() - 0.5, fy = v * face.Height() - 0.5;
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            const float tx = static_cast<float>(fx - ix), ty = static_cast<float>(fy - iy);
            auto at = [&](int px, int py) {
                return face.Get(std::clamp(px, 0, face.Width() - 1), std::clamp(py, 0, face.Height() - 1));
            };
            const Rgba s =
                Mix(Mix(at(ix, iy), at(ix + 1, iy), tx), Mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
            const Rgba tint = Mix(a, b, static_cast<float>(0.5 * (u + v)));
            target.Put(x, y, {s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a}, Blend::Over);
        }
}

Canvas TileSprite(const TileSkin& s) {
    Canvas c(512, 512);
    const Canvas face = TileFace(s.design);
    const TileLook look = TileLookOf(s.design);
    FillRoundedBox(c, 256, 256, 240, 240, 48, Linear({0, 16}, Hex("#1a1450"), {0, 496}, Hex("#070b24")));
    // The lane in perspective with the three variants falling down it.
    const std::vector<Vec2> lane{{196, 40}, {316, 40}, {452, 482}, {60, 482}};
    FillPolygon(c, lane, Linear({0, 40}, Hex("#2a1f6a", 0.6f), {0, 500}, Hex("#3b1466", 0.9f)));
    WithGlow(c, 8, 0.9f, [&](Canvas& l) {
        StrokeLine(l, lane[0], lane[3], 3, Solid(s.longColours[0].WithAlpha(0.8f)));
        StrokeLine(l, lane[1], lane[2], 3, Solid(s.longColours[1].WithAlpha(0.8f)));
    });
    const double ys[3] = {396, 262, 146};
    const double xs[3] = {288, 278, 268};
    const double scale[3] = {1.0, 0.8, 0.62};
    for (int v = 0; v < 3; ++v) {
        const double hw = 130 * scale[v], hh = 50 * scale[v];
        const Rgba a = Mix(s.variants[v][0], kWhite, 0.15f), b = s.variants[v][1];
        // The tile's light on the lane, as strong as the variant glows in the round.
        Canvas light(512, 512);
        FillRoundedBox(light, xs[v], ys[v], hw * 0.85, hh * 0.75, hh * 0.4, Solid(Mix(a, b, 0.5f)));
        light.Blur(14 + v * 6);
        c.Composite(light, Blend::Add, static_cast<float>(0.25 + 0.45 * look.glow[v]));
        PaintFace(c, face, xs[v], ys[v], hw, hh, a, b);
    }
    // A long tile on the left of the lane.
    WithGlow(c, 12, 0.8f, [&](Canvas& l) {
        FillRoundedBox(l, 132, 300, 24, 84, 18,
                       Linear({0, 216}, s.longColours[0], {0, 384}, s.longColours[1]));
    });
    return c;
}

}  // namespace Art
