/*
 * Paints the large scenes: two 1080 by 1920 backdrops and a 1080 pixel square picture with
 * lettering. Each scene is built from back to front on one canvas, from sky gradient and stars
 * through sun and mountains to a dark ground box and a perspective grid, so later layers hide what
 * reaches below the horizon. Shapes that should shine go through WithGlow, which draws them on a
 * layer of their own first. Random placement comes from generators with fixed seeds, so the order
 * of the random draws is part of the picture.
 */
#include <map>

#include "artgen/art.h"

namespace Art {
namespace {

const Rgba kNavyTop = Hex("#070b24");
const Rgba kNavyMid = Hex("#15104a");
const Rgba kPurple = Hex("#3b1466");
const Rgba kMagenta = Hex("#ff4fd8");
const Rgba kCyan = Hex("#4df3ff");
const Rgba kOrange = Hex("#ffb347");

void Sun(Canvas& c, double cx, double cy, double r, const Rgba& top, const Rgba& bottom, int stripes) {
    WithGlow(c, r * 0.12, 0.55f, [&](Canvas& layer) {
        // The filled box is a few pixels larger than the disc, so that its soft edge is not cut
        // off.
        layer.Fill(static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2), static_cast<int>(cx + r + 3),
                   static_cast<int>(cy + r + 3),
                   [=](double x, double y) {
                       double d = CircleDistance(x, y, cx, cy, r);
                       // Horizontal gaps widening towards the bottom.
                       const double rel = (y - cy) / r;
                       if (rel > 0.05) {
                           // This comes to r / stripes, and the pattern repeats every 1.6 periods:
                           // with r 300 and 7 stripes that is about 68.6 pixels, or some four gaps
                           // in the lower half. stripes must be above zero.
                           const double period = r * 2.0 / (stripes * 2.0);
                           const double phase = std::fmod(y - cy, period * 1.6) / (period * 1.6);
                           // The gap's share of each repeat grows from about 0.13 just below the
                           // centre to 0.65 at the bottom rim.
                           const double gap = 0.1 + 0.55 * rel;
                           // A distance of 1 lies outside the shape, so the gap stays empty and
                           // the sky shows through.
                           if (phase < gap) d = std::max(d, 1.0);
                       }
                       return d;
                   },
                   Linear({cx, cy - r}, top, {cx, cy + r}, bottom));
    });
}

void Grid(Canvas& c, double horizon, const Rgba& colour, int columns, double spread) {
    const double w = c.Width(), h = c.Height();
    const double cx = w * 0.5;
    WithGlow(c, 6.0, 0.9f, [&](Canvas& layer) {
        for (int i = -columns; i <= columns; ++i) {
            // Columns start close together on the horizon and fan out to the bottom. With a width
            // of 1080, 14 columns and a spread of 1.6 they are 21.6 pixels apart at the top and
            // about 123 at the bottom, where the outer ones have left the canvas.
            const Vec2 a{cx + i * w * 0.02, horizon};
            const Vec2 b{cx + i * w * spread / columns, h + 10};
            StrokeLine(layer, a, b, 2.2, Solid(colour.WithAlpha(0.7f)));
        }
        // The power crowds the rows near the horizon: over a height of 620, row 1 lies about 2
        // pixels below it and row 13 about 527. Width and opacity grow with t, so near rows look
        // closer.
        for (int k = 1; k < 14; ++k) {
            const double t = std::pow(k / 14.0, 2.2);
            const double y = horizon + (h - horizon) * t;
            StrokeLine(layer, {0, y}, {w, y}, 1.5 + 2.5 * t, Solid(colour.WithAlpha(static_cast<float>(0.25 + 0.6 * t))));
        }
    });
}

// Builds the ridge as one polygon, from the left base through alternating valleys and peaks to the
// right base. A change of seed gives another ridge, and so does a change in the order of the Range
// calls.
void Mountains(Canvas& c, double base, double height, const Rgba& fill, const Rgba& edge, uint64_t seed) {
    Content::Rng rng(seed);
    std::vector<Vec2> pts{{-10, base + 2}};
    const int peaks = 9;
    for (int i = 0; i <= peaks; ++i) {
        const double x = c.Width() * i / static_cast<double>(peaks);
        // The valley sits half a step to the left of its peak. Valleys rise to at most 0.5 of the
        // height and peaks to at least 0.55, so the line keeps its zigzag.
        pts.push_back({x - c.Width() / (peaks * 2.0), base - height * rng.Range(0.2, 0.5)});
        pts.push_back({x, base - height * rng.Range(0.55, 1.0)});
    }
    pts.push_back({c.Width() + 10.0, base + 2});
    FillPolygon(c, pts, Linear({0, base - height}, fill, {0, base}, Scale(fill, 0.4f)));
    WithGlow(c, 5.0, 0.7f, [&](Canvas& layer) {
        // The first and last points are the base corners; the bounds leave them out, so only the
        // ridge is outlined.
        for (size_t i = 1; i + 2 < pts.size(); ++i) StrokeLine(layer, pts[i], pts[i + 1], 2.0, Solid(edge));
    });
}

// Glyphs as polylines in a unit box, y down.
const std::map<char, std::vector<std::vector<Vec2>>>& Glyphs() {
    // Built on the first call and then shared. Only the letters entered here can be drawn.
    static const std::map<char, std::vector<std::vector<Vec2>>> kGlyphs = [] {
        std::map<char, std::vector<std::vector<Vec2>>> g;
        g['T'] = {{{0, 0}, {1, 0}}, {{0.5, 0}, {0.5, 1}}};
        g['A'] = {{{0, 1}, {0.5, 0}, {1, 1}}, {{0.22, 0.62}, {0.78, 0.62}}};
        g['M'] = {{{0, 1}, {0, 0}, {0.5, 0.55}, {1, 0}, {1, 1}}};
        g['B'] = {{{0, 0}, {0, 1}, {0.72, 1}, {0.92, 0.86}, {0.92, 0.62}, {0.72, 0.48}, {0, 0.48}},
                  {{0, 0}, {0.66, 0}, {0.85, 0.12}, {0.85, 0.34}, {0.7, 0.48}}};
        std::vector<Vec2> o;
        // The 25 points make 24 segments; the last point falls on the first again and closes the
        // ring.
        for (int i = 0; i <= 24; ++i) {
            const double a = i / 24.0 * 6.283185307;
            o.push_back({0.5 + 0.5 * std::sin(a), 0.5 - 0.5 * std::cos(a)});
        }
        g['O'] = {o};
        g['R'] = {{{0, 1}, {0, 0}, {0.72, 0}, {0.92, 0.14}, {0.92, 0.36}, {0.72, 0.5}, {0, 0.5}}, {{0.45, 0.5}, {0.95, 1}}};
        return g;
    }();
    return kGlyphs;
}

}  // namespace

// The callback gets an empty layer of the target's size, so it draws in the target's own
// coordinates. Each call blurs a whole canvas, so group strokes that share a glow in one callback.
void WithGlow(Canvas& target, double radius, float strength, const std::function<void(Canvas&)>& draw) {
    Canvas layer(target.Width(), target.Height());
    draw(layer);
    Canvas glow = layer;
    glow.Blur(radius);
    // The blurred copy goes down first and the sharp layer over it, so the shapes keep crisp
    // edges.
    target.Composite(glow, Blend::Add, strength);
    target.Composite(layer, Blend::Over);
}

// The caller's generator moves on with each star, so an added or reordered draw shifts all later
// stars. maxY must not be zero, as the fade divides by it.
void DrawStars(Canvas& c, Content::Rng& rng, int count, double maxY) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.Range(0, c.Width()), y = rng.Range(0, maxY);
        const double r = rng.Chance(0.08) ? rng.Range(1.6, 2.6) : rng.Range(0.6, 1.3);
        // Stars dim towards the horizon: at y = maxY only 0.4 of the drawn opacity is left.
        const float a = static_cast<float>(rng.Range(0.35, 1.0) * (1.0 - 0.6 * y / maxY));
        const Rgba tint = rng.Chance(0.3) ? Hex("#ffd6f5") : Hex("#d6f0ff");
        FillCircle(c, x, y, r, Solid(tint.WithAlpha(a)), Blend::Add);
        // Only the rare large stars, from 1.6 up, pass this test; the small ones end at 1.3.
        if (r > 1.5) FillCircle(c, x, y, r * 4, Radial({x, y}, r * 4, tint.WithAlpha(a * 0.35f), tint.WithAlpha(0)), Blend::Add);
    }
}

// x and y are the top left corner of the first letter's box, and strokes reach half their width
// beyond it. The text is walked twice, first for the glowing colour and then for the core.
void DrawNeonText(Canvas& c, const std::string& text, double x, double y, double letterH, double stroke,
                  const Rgba& colour) {
    const double letterW = letterH * 0.72, gap = letterH * 0.22;
    WithGlow(c, stroke * 3.0, 1.0f, [&](Canvas& layer) {
        double pen = x;
        for (char ch : text) {
            const auto it = Glyphs().find(ch);
            if (it != Glyphs().end())
                for (const auto& line : it->second)
                    for (size_t i = 0; i + 1 < line.size(); ++i)
                        StrokeLine(layer, {pen + line[i].x * letterW, y + line[i].y * letterH},
                                   {pen + line[i + 1].x * letterW, y + line[i + 1].y * letterH}, stroke, Solid(colour));
            // A character without a glyph still moves the pen, so it leaves a blank of one
            // letter's width.
            pen += letterW + gap;
        }
    });
    // A white-hot core down the middle of each stroke.
    double pen = x;
    // This walk must advance exactly as the first one, or the cores slide off their letters.
    for (char ch : text) {
        const auto it = Glyphs().find(ch);
        if (it != Glyphs().end())
            for (const auto& line : it->second)
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    StrokeLine(c, {pen + line[i].x * letterW, y + line[i].y * letterH},
                               {pen + line[i + 1].x * letterW, y + line[i + 1].y * letterH}, stroke * 0.35,
                               Solid(Mix(colour, Hex("#ffffff"), 0.7f).WithAlpha(0.9f)));
        pen += letterW + gap;
    }
}

Canvas MenuBackground() {
    Canvas c(1080, 1920);
    c.VerticalGradient({kNavyTop, kNavyMid, kPurple, Hex("#5a1a6e"), Hex("#1a0b3a")});
    Content::Rng rng(77);
    DrawStars(c, rng, 420, 1150);
    // Large soft light blobs.
    FillCircle(c, 180, 420, 420, Radial({180, 420}, 420, kCyan.WithAlpha(0.16f), kCyan.WithAlpha(0)), Blend::Add);
    FillCircle(c, 930, 820, 520, Radial({930, 820}, 520, kMagenta.WithAlpha(0.16f), kMagenta.WithAlpha(0)), Blend::Add);
    Sun(c, 540, 1060, 300, kOrange, kMagenta, 7);
    Mountains(c, 1300, 260, Hex("#1b0f3d"), kMagenta.WithAlpha(0.8f), 3);
    // The top edge is 1610 - 310 = 1300, the same as the mountains' base and the grid's horizon;
    // move the three together. The box also hides the sun's lower end, which reaches 1360.
    FillRoundedBox(c, 540, 1610, 560, 310, 0, Solid(Hex("#0b0820")));
    Grid(c, 1300, kCyan, 14, 1.6);
    return c;
}

Canvas PlayBackground() {
    Canvas c(1080, 1920);
    c.VerticalGradient({Hex("#04061a"), kNavyTop, Hex("#120c3c"), Hex("#1d0f44"), Hex("#08061a")});
    Content::Rng rng(91);
    DrawStars(c, rng, 300, 900);
    FillCircle(c, 540, 560, 700, Radial({540, 560}, 700, Hex("#7a5cff", 0.18f), Hex("#7a5cff", 0)), Blend::Add);
    Sun(c, 540, 640, 170, Hex("#ffd27a"), kMagenta, 6);
    Mountains(c, 720, 150, Hex("#120a30"), kCyan.WithAlpha(0.6f), 9);
    // Here the shared horizon is 720, which is 1320 - 600, and the rails below start on it too.
    FillRoundedBox(c, 540, 1320, 560, 600, 0, Solid(Hex("#06051a")));
    Grid(c, 720, kMagenta, 18, 2.2);
    // Side rails of light that frame the lane.
    WithGlow(c, 14.0, 1.0f, [&](Canvas& layer) {
        StrokeLine(layer, {470, 720}, {40, 1920}, 5, Solid(kCyan.WithAlpha(0.8f)));
        StrokeLine(layer, {610, 720}, {1040, 1920}, 5, Solid(kCyan.WithAlpha(0.8f)));
    });
    return c;
}

Canvas ShareImage() {
    Canvas c(1080, 1080);
    c.VerticalGradient({kNavyTop, kNavyMid, kPurple, Hex("#1a0b3a")});
    Content::Rng rng(5);
    DrawStars(c, rng, 260, 640);
    Sun(c, 540, 600, 260, kOrange, kMagenta, 7);
    Mountains(c, 700, 170, Hex("#1b0f3d"), kMagenta.WithAlpha(0.8f), 11);
    FillRoundedBox(c, 540, 900, 560, 200, 0, Solid(Hex("#0b0820")));
    Grid(c, 700, kCyan, 12, 1.6);
    // The 7 and 6 are the letters of the text and the gaps between them, with DrawNeonText's own
    // proportions. The width is 826.8, so the text starts at x 126.6; a new text or spacing needs
    // new numbers here.
    const double letterH = 130, width = 7 * letterH * 0.72 + 6 * letterH * 0.22;
    DrawNeonText(c, "TAMBORO", 540 - width / 2, 130, letterH, 16, kCyan);
    // A few falling tiles on the grid.
    const Vec2 tiles[] = {{360, 820}, {560, 900}, {720, 780}};
    const Rgba tileColours[] = {kCyan, kMagenta, Hex("#ffe066")};
    WithGlow(c, 18, 1.0f, [&](Canvas& layer) {
        for (int i = 0; i < 3; ++i)
            FillRoundedBox(layer, tiles[i].x, tiles[i].y, 70, 26, 12,
                           Linear({0, tiles[i].y - 26}, Mix(tileColours[i], Hex("#ffffff"), 0.35f), {0, tiles[i].y + 26},
                                  tileColours[i]));
    });
    return c;
}

}  // namespace Art
