/*
 * Paints a square picture for each song from its key, seed and index. Cover seeds one random
 * generator, takes a palette from it, lets ForSong choose a composition by key, and finishes with
 * the same vignette and frame. Compositions paint from back to front, starting with a background
 * that replaces the whole canvas, and use WithGlow for parts that should shine. Palette and
 * composition share the generator, so adding or removing a random draw changes whatever is drawn
 * after it.
 */
#include <map>

#include "artgen/art.h"

namespace Art {
namespace {

// Many compositions use literal coordinates such as 256 and 512, so changing this value alone does
// not scale the pictures.
constexpr int kSize = 512;

// Five related colours: a very dark one, a darker middle tone, two at full brightness and a pale
// one. Some compositions use fixed colours instead and ignore part or all of it.
struct Palette {
    Rgba deep, mid, hot, accent, light;
};

// Uses the generator's first draw, as a small hue jitter. Index 0 starts at hue 0 to 0.08 and
// index 1 at 0.37 to 0.45, so neighbours stay at least 0.29 of a turn apart.
Palette MakePalette(Content::Rng& rng, int index) {
    // Hues walk around the wheel so neighbouring covers never match.
    const float base = static_cast<float>(std::fmod(index * 0.37 + rng.Range(0.0, 0.08), 1.0));
    Palette p;
    // The offsets may push a hue past 1, which Hsv wraps: base 0.8 gives 1.42 here and is read as
    // 0.42.
    p.deep = Hsv(base + 0.62f, 0.75f, 0.12f);
    p.mid = Hsv(base + 0.7f, 0.7f, 0.35f);
    p.hot = Hsv(base, 0.75f, 1.0f);
    p.accent = Hsv(base + 0.45f, 0.7f, 1.0f);
    p.light = Hsv(base + 0.08f, 0.25f, 1.0f);
    return p;
}

// Replaces every pixel, so it has to come before anything else in a composition.
void Backdrop(Canvas& c, const Palette& p) { c.VerticalGradient({p.deep, p.mid, p.deep}); }

// A striped sun above a perspective grid. The sun reaches down to y 366 and the floor starts at
// 360, so the floor must come after it to form the horizon.
void SunsetGrid(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, Mix(p.mid, p.hot, 0.35f)});
    DrawStars(c, rng, 90, 260);
    WithGlow(c, 30, 0.9f, [&](Canvas& l) {
        l.Fill(100, 60, 412, 372,
               [](double x, double y) {
                   double d = CircleDistance(x, y, 256, 216, 150);
                   const double rel = (y - 216) / 150.0;
                   // Cuts slits into the lower half, one every 26 pixels and taller further down.
                   // At y 294 rel is 0.52 and the slit is about 10 pixels high. A distance of 1 is
                   // enough for Fill to leave the pixel out.
                   if (rel > 0.0 && std::fmod(y - 216, 26.0) < 4 + 12 * rel) d = std::max(d, 1.0);
                   return d;
               },
               Linear({0, 66}, p.light, {0, 366}, p.hot));
    });
    FillRoundedBox(c, 256, 440, 300, 80, 0, Solid(p.deep));
    WithGlow(c, 4, 1.0f, [&](Canvas& l) {
        // The lines are 10 pixels apart at y 360 and 60 apart at y 520, so they seem to run from
        // one point behind the horizon.
        for (int i = -10; i <= 10; ++i) StrokeLine(l, {256.0 + i * 10, 360}, {256.0 + i * 60, 520}, 1.6, Solid(p.accent));
        for (int k = 1; k < 8; ++k) {
            // Squaring packs the rows together near the horizon: k = 1 lies at 362.5, k = 4 at 400
            // and k = 7 at 482.5.
            const double y = 360 + 160 * std::pow(k / 8.0, 2.0);
            StrokeLine(l, {0, y}, {512, y}, 1.4, Solid(p.accent.WithAlpha(0.8f)));
        }
    });
}

// Also the fallback for keys that ForSong does not know, so it must not rely on anything about a
// particular song.
void Shards(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    // A low-poly field: a jittered grid split into triangles.
    const int n = 7;
    std::vector<Vec2> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // Border points stay in place so that the mesh reaches the image's edge. Inner points
            // move by up to 25 pixels in a cell of about 73, which keeps neighbours from passing
            // each other.
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            v.push_back({i * 512.0 / n + (edge ? 0 : rng.Range(-25, 25)), j * 512.0 / n + (edge ? 0 : rng.Range(-25, 25))});
        }
    // Outlines are gathered on their own layer and added at the end; drawn straight away, they
    // would be partly covered by the triangles that follow.
    Canvas edges(kSize, kSize);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Points are stored row by row with n + 1 in each, so the corner below index i is n +
            // 1 further on.
            const Vec2 a = v[j * (n + 1) + i], b = v[j * (n + 1) + i + 1], cc = v[(j + 1) * (n + 1) + i],
                       d = v[(j + 1) * (n + 1) + i + 1];
            // Both triangles use the diagonal from a to d, so together they fill the cell exactly.
            for (const auto& tri : {std::vector<Vec2>{a, b, d}, std::vector<Vec2>{a, d, cc}}) {
                const double mx = (tri[0].x + tri[1].x + tri[2].x) / 3, my = (tri[0].y + tri[1].y + tri[2].y) / 3;
                // Runs from 0 at the top left to 1 at the bottom right, with jitter that makes
                // neighbouring facets differ.
                const float t = static_cast<float>(std::clamp((mx + my) / 1024.0 + rng.Range(-0.15, 0.15), 0.0, 1.0));
                const Rgba col = Mix(Mix(p.mid, p.hot, t), p.accent, static_cast<float>(rng.Range(0, 0.3)));
                FillPolygon(c, tri, Solid(Scale(col, static_cast<float>(rng.Range(0.55, 1.0)))));
                for (int k = 0; k < 3; ++k) StrokeLine(edges, tri[k], tri[(k + 1) % 3], 1.2, Solid(p.light.WithAlpha(0.35f)));
            }
        }
    c.Composite(edges, Blend::Add);
}

// A crescent over water. The value mx is drawn once and used again for the reflection, which keeps
// the ripples under the moon.
void Moon(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, Mix(p.mid, p.hot, 0.2f)});
    DrawStars(c, rng, 120, 300);
    const double mx = rng.Range(200, 320), my = 170;
    WithGlow(c, 26, 0.8f, [&](Canvas& l) {
        l.Fill(0, 0, kSize, 330,
               [=](double x, double y) {
                   // A crescent: the disc minus an offset disc.
                   return std::max(CircleDistance(x, y, mx, my, 95), -CircleDistance(x, y, mx + 42, my - 26, 82));
               },
               Linear({mx, my - 95}, p.light, {mx, my + 95}, p.hot));
    });
    FillRoundedBox(c, 256, 430, 300, 100, 0, Linear({0, 330}, Scale(p.mid, 0.8f), {0, 512}, p.deep));
    // Its reflection broken into ripples.
    WithGlow(c, 6, 1.0f, [&](Canvas& l) {
        for (int k = 0; k < 14; ++k) {
            // Ripples narrow and fade on the way down: the first is about 80 pixels to each side
            // at alpha 0.8, the last about 28 at alpha 0.28, each varied by up to 10 pixels.
            const double y = 345 + k * 12.0, half = 80 - k * 4.0 + rng.Range(-10, 10);
            if (half < 8) break;
            StrokeLine(l, {mx - half, y}, {mx + half, y}, 3.0, Solid(Mix(p.light, p.hot, k / 14.0f).WithAlpha(0.8f - k * 0.04f)));
        }
    });
}

// Slanted light trails, all rising 0.55 pixels for each pixel to the right, so they look like one
// movement.
void Streaks(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    WithGlow(c, 8, 1.0f, [&](Canvas& l) {
        for (int i = 0; i < 46; ++i) {
            // Starting points may lie left of the image or below it, so some streaks enter from
            // outside instead of all beginning in view.
            const double x = rng.Range(-200, 560), y = rng.Range(-60, 560), len = rng.Range(60, 260);
            const double w = rng.Range(1.5, 5.0);
            const Rgba col = Mix(p.hot, p.accent, static_cast<float>(rng.Uniform()));
            // Each streak is transparent at its lower left end and brightest at its upper right
            // end, which reads as a head with a fading tail.
            StrokeLine(l, {x, y}, {x + len, y - len * 0.55}, w,
                       Linear({x, y}, col.WithAlpha(0.0f), {x + len, y - len * 0.55}, Mix(col, p.light, 0.5f)));
        }
    });
    FillCircle(c, 330, 200, 60, Radial({330, 200}, 60, p.light.WithAlpha(0.9f), p.hot.WithAlpha(0.0f)), Blend::Add);
}

// Motifs that name the songs: each title's own picture, drawn over the song's palette.

void Invader(Canvas& c, double cx, double cy, double cell, const Rgba& col) {
    // One character per cell, eight rows of eleven; the loops below index by these counts, so a
    // changed drawing must keep them or change them too.
    static const char* kRows[] = {"..x.....x..", "...x...x...", "..xxxxxxx..", ".xx.xxx.xx.", "xxxxxxxxxxx",
                                  "x.xxxxxxx.x", "x.x.....x.x", "...xx.xx..."};
    // Subtracting 5 and 3.5 puts the middle of the figure at cx, cy. Squares cover 0.92 of a cell,
    // which leaves a gap of about one pixel at cell size 13.
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 11; ++k)
            if (kRows[r][k] == 'x')
                FillRoundedBox(c, cx + (k - 5) * cell, cy + (r - 3.5) * cell, cell * 0.46, cell * 0.46, cell * 0.12, Solid(col));
}

// The figure spans y 76 to 180, so it sits on the upper part of the sun, above the slits that
// begin at 216.
void ArcadeSunset(Canvas& c, const Palette& p, Content::Rng& rng) {
    SunsetGrid(c, p, rng);
    WithGlow(c, 14, 1.0f, [&](Canvas& l) { Invader(l, 256, 128, 13, p.accent); });
}

// Four lanterns hanging from a slanted cord. The cord is drawn first, so threads and lanterns lie
// over it.
void Lanterns(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, p.deep});
    DrawStars(c, rng, 50, 512);
    StrokeLine(c, {-10, 70}, {522, 120}, 2.0, Solid(p.light.WithAlpha(0.5f)));
    const double xs[] = {80, 190, 300, 410}, drops[] = {150, 230, 180, 260};
    for (int i = 0; i < 4; ++i) {
        // Top is the cord's height at this x, from its slope of 50 over 532: at x 190 it is about
        // 88.8. Moving the cord means changing this formula too.
        const double x = xs[i], top = 70 + (x + 10) * 50.0 / 532.0, cy = drops[i] + rng.Range(-10, 20), h = 62, w = 44;
        StrokeLine(c, {x, top}, {x, cy - h}, 1.5, Solid(p.light.WithAlpha(0.6f)));
        // Pulls the palette's hot colour 60 percent towards amber, so the lanterns look warm on
        // every palette.
        const Rgba glow = Mix(p.hot, Hex("#ffb347"), 0.6f);
        WithGlow(c, 28, 0.9f, [&](Canvas& l) {
            FillRoundedBox(l, x, cy, w, h, 30, Radial({x, cy}, h * 1.2, Mix(glow, p.light, 0.6f), glow));
        });
        // Ribs stop 8 pixels short of the top and bottom. The outer ones stand about 33 pixels
        // from the middle, where the rounded corner has already dropped to about 55 above the
        // centre, so they still begin inside the paper.
        for (int k = -2; k <= 2; ++k)
            StrokeLine(c, {x + k * w * 0.38, cy - h + 8}, {x + k * w * 0.38, cy + h - 8}, 1.4, Solid(Scale(glow, 0.6f).WithAlpha(0.6f)));
        // The dark caps come last and cover the joint between thread and lantern.
        FillRoundedBox(c, x, cy - h, w * 0.55, 6, 3, Solid(Scale(p.deep, 1.4f)));
        FillRoundedBox(c, x, cy + h, w * 0.55, 6, 3, Solid(Scale(p.deep, 1.4f)));
    }
}

// An old television set. The aerials are drawn before the cabinet, whose top edge at y 130 then
// covers their feet.
void TvStatic(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, p.deep});
    StrokeLine(c, {256, 130}, {180, 40}, 4, Solid(p.light));
    StrokeLine(c, {256, 130}, {340, 50}, 4, Solid(p.light));
    FillRoundedBox(c, 256, 290, 200, 160, 36, Solid(Scale(p.mid, 0.6f)));
    FillRoundedBox(c, 236, 290, 150, 120, 40, Solid(Hex("#101018")));
    // The screen full of snow.
    for (int y = 176; y < 404; y += 3)
        for (int x = 92; x < 380; x += 3) {
            // Skips cells outside a rounded box slightly smaller than the screen, so the square
            // snow does not spill over its corners.
            if (RoundedBoxDistance(x, y, 236, 290, 146, 116, 38) > 0) continue;
            // Squaring v below favours dark cells: a draw of 0.5 mixes in only a quarter of the
            // light colour.
            const float v = static_cast<float>(rng.Uniform());
            FillRoundedBox(c, x + 1.5, y + 1.5, 1.5, 1.5, 0, Solid(Mix(p.deep, p.light, v * v).WithAlpha(0.95f)));
        }
    for (int k = 0; k < 2; ++k) FillCircle(c, 420, 230 + k * 60, 14, Solid(p.accent));
    FillRoundedBox(c, 236, 290, 150, 6, 3, Solid(p.light.WithAlpha(0.25f)), 0, Blend::Add);
}

// Fills the canvas with the mortar colour and lays bricks on it. A pitch of 84 by 30 with bricks
// of 78 by 24 leaves joints of 6 pixels.
void Bricks(Canvas& c, const Palette& p) {
    c.Clear(Scale(p.mid, 0.55f));
    for (int row = 0; row < 18; ++row)
        for (int k = -1; k < 7; ++k) {
            // Odd rows shift by half a brick. Starting at k = -1 fills the gap this would leave at
            // the left border.
            const double x = k * 84 + (row % 2) * 42, y = row * 30 + 15;
            // The remainder is -1 for row 0 and k = -1, so the brightness takes steps from 0.6 to
            // 0.9.
            FillRoundedBox(c, x + 42, y, 39, 12, 3, Solid(Scale(Mix(p.deep, p.hot, 0.25f), 0.7f + 0.1f * ((row * 7 + k) % 3))));
        }
}

// A horn in front of a brick wall. Its generator is unnamed because nothing here is random, but
// the parameter is needed to fit the Composition type.
void Trumpet(Canvas& c, const Palette& p, Content::Rng&) {
    Bricks(c, p);
    // A warm lamp light added to the wall before the horn is drawn, so it does not wash out the
    // metal.
    FillCircle(c, 256, 256, 300, Radial({256, 230}, 300, Hex("#ffd27a", 0.35f), Hex("#000000", 0.0f)), Blend::Add);
    const Rgba gold = Hex("#f5c542"), goldDeep = Hex("#b8841f");
    WithGlow(c, 18, 0.7f, [&](Canvas& l) {
        // Bell, leadpipe, valves and mouthpiece, pointing up and right.
        FillPolygon(l, {{300, 230}, {440, 120}, {470, 170}, {320, 262}}, Linear({300, 250}, goldDeep, {460, 140}, gold));
        l.Fill(380, 60, 512, 230, [](double x, double y) { return RoundedBoxDistance(x, y, 455, 145, 22, 62, 20, -0.9); },
               Linear({430, 100}, gold, {480, 190}, goldDeep));
        StrokeLine(l, {110, 360}, {310, 248}, 16, Linear({110, 360}, goldDeep, {310, 248}, gold));
        StrokeLine(l, {140, 400}, {300, 310}, 14, Solid(goldDeep));
        StrokeLine(l, {110, 360}, {140, 400}, 14, Solid(goldDeep));
        for (int k = 0; k < 3; ++k) {
            // Each valve goes 34 pixels right and 19 up, matching the slope of the main tube,
            // which rises 112 over 200.
            const double x = 190 + k * 34, y = 318 - k * 19;
            FillRoundedBox(l, x, y - 10, 11, 40, 5, Solid(gold), -0.5);
            // The button sits on the tip of the tilted valve: 40 pixels along an axis leaning by
            // -0.5 is about 19 left and 35 up from a centre that is already 10 above y.
            FillCircle(l, x - 20, y - 46, 9, Solid(Hex("#fff1c1")));
        }
        FillRoundedBox(l, 86, 376, 16, 8, 4, Solid(gold), -0.5);
    });
}

// A road at dusk with its horizon at y 300. It makes no random draws, so only the palette tells
// two seeds apart.
void Avenue(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, Mix(p.hot, Hex("#ff9a5a"), 0.5f), p.mid});
    FillCircle(c, 256, 300, 120, Radial({256, 300}, 120, p.light, p.hot.WithAlpha(0.0f)), Blend::Add);
    FillPolygon(c, {{0, 300}, {512, 300}, {512, 512}, {0, 512}}, Solid(Scale(p.deep, 0.8f)));
    FillPolygon(c, {{236, 300}, {276, 300}, {470, 512}, {42, 512}}, Linear({0, 300}, Scale(p.mid, 0.9f), {0, 512}, p.deep));
    for (int k = 0; k < 6; ++k) {
        // The power spaces the lane marks by perspective: k = 0 is at y 310, k = 1 at about 325
        // and k = 5 at 510. Their size grows with the same t.
        const double t = std::pow(k / 5.0, 1.6), y = 310 + 200 * t;
        FillRoundedBox(c, 256, y, 2 + 6 * t, 4 + 10 * t, 2, Solid(p.light.WithAlpha(0.8f)));
    }
    // Street lamps on both sides, shrinking into the distance.
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 5; ++k) {
            // One t drives position, height and thickness, so a lamp stays in proportion. The
            // farthest stands about 51 pixels from the middle and is 58 high; the nearest is 260
            // away, just past the border, and 240 high.
            const double t = std::pow((k + 1) / 5.0, 1.5), x = 256 + side * (30 + 230 * t), base = 300 + 210 * t, h = 40 + 200 * t;
            StrokeLine(c, {x, base}, {x, base - h}, 1.5 + 4 * t, Solid(Scale(p.deep, 0.6f)));
            // The light hangs slightly towards the road on both sides, because side changes the
            // sign of the offset.
            WithGlow(c, 6 + 14 * t, 1.0f, [&](Canvas& l) { FillCircle(l, x - side * 8 * t, base - h, 4 + 9 * t, Solid(Hex("#ffd9a0"))); });
        }
    (void)rng;
}

// A metal globe with glowing lines of longitude and latitude.
void Meridian(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    DrawStars(c, rng, 80, 512);
    const double cx = 256, cy = 256, r = 170;
    FillCircle(c, cx, cy, r, Radial({cx - 60, cy - 70}, r * 1.6, Hex("#c9d1dc"), Hex("#3a4150")));
    WithGlow(c, 8, 1.0f, [&](Canvas& l) {
        for (int k = -3; k <= 3; ++k) {
            const double a = std::fabs(k) / 3.5 * r;  // meridians: ellipses of shrinking width
            l.Fill(0, 0, kSize, kSize, [=](double x, double y) {
                const double nx = (x - cx) / std::max(a, 1.0), ny = (y - cy) / r;
                // Scales the normalised radius by the shorter half axis to get roughly a pixel
                // distance, which keeps the line width close to even without solving for the
                // nearest point on an ellipse.
                const double e = (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(a, r);
                // For k = 0 the ellipse would have no width, so a straight vertical line is used.
                // The large constant removes whatever lies above or below the globe.
                return (k == 0 ? std::fabs(x - cx) : std::fabs(e)) - 1.6 + (ny * ny > 1 ? 1e3 : 0);
            }, Solid(p.hot.WithAlpha(0.9f)));
        }
        for (int k = -2; k <= 2; ++k) {
            // Half the chord at this height, so the line ends on the rim. For k = 2 the offset is
            // 0.76 r and hw about 0.65 r; an offset beyond r would make the root invalid.
            const double y = cy + k * r * 0.38, hw = std::sqrt(r * r - (y - cy) * (y - cy));
            StrokeLine(l, {cx - hw, y}, {cx + hw, y}, 2.0, Solid(p.accent.WithAlpha(0.7f)));
        }
    });
    // Taking the absolute distance and subtracting 3 turns the disc into a ring 6 pixels wide. It
    // is painted after the lines and hides their ends.
    c.Fill(0, 0, kSize, kSize, [=](double x, double y) { return std::fabs(CircleDistance(x, y, cx, cy, r)) - 3; }, Solid(Hex("#e8eef7")));
}

// A road over the water towards a starry horizon; the road starts at y 330, above the water's edge
// at 360.
void Causeway(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Scale(p.deep, 0.6f), p.deep, p.mid});
    DrawStars(c, rng, 260, 330);
    // Bright stars with rays.
    WithGlow(c, 10, 1.0f, [&](Canvas& l) {
        for (int i = 0; i < 7; ++i) {
            const double x = rng.Range(30, 480), y = rng.Range(20, 250), r = rng.Range(6, 14);
            StrokeLine(l, {x - r * 2, y}, {x + r * 2, y}, 1.5, Solid(p.light));
            StrokeLine(l, {x, y - r * 2}, {x, y + r * 2}, 1.5, Solid(p.light));
            FillCircle(l, x, y, r * 0.4, Solid(p.light));
        }
    });
    FillPolygon(c, {{0, 360}, {512, 360}, {512, 512}, {0, 512}}, Linear({0, 360}, Scale(p.mid, 0.8f), {0, 512}, p.deep));
    // The causeway: a road on arches running out to the horizon.
    FillPolygon(c, {{250, 330}, {262, 330}, {420, 512}, {92, 512}}, Solid(Scale(p.deep, 0.7f)));
    WithGlow(c, 5, 1.0f, [&](Canvas& l) {
        StrokeLine(l, {250, 330}, {92, 512}, 2.5, Solid(p.accent));
        StrokeLine(l, {262, 330}, {420, 512}, 2.5, Solid(p.accent));
        for (int k = 0; k < 8; ++k) {
            const double t = std::pow(k / 7.0, 1.7), y = 336 + 176 * t;
            // Follows the road's edges, which spread 158 pixels over 182 rows. At y 512 this gives
            // 92 and 420, the corners of the road polygon, so both must change together.
            const double xl = 250 - 158 * (y - 330) / 182, xr = 262 + 158 * (y - 330) / 182;
            FillCircle(l, xl, y, 1.5 + 3 * t, Solid(p.light));
            FillCircle(l, xr, y, 1.5 + 3 * t, Solid(p.light));
        }
    });
}

// A blocky cloud with rain below it. The columns run from x 148 to 372, inside the cloud's span of
// 128 to 384.
void PixelRain(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    const int cell = 16;
    static const char* kCloud[] = {"......xxxx......", "....xxxxxxxx....", "..xxxxxxxxxxxxx.", ".xxxxxxxxxxxxxxx",
                                   "xxxxxxxxxxxxxxxx", ".xxxxxxxxxxxxxx."};
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 16; ++k)
            if (kCloud[r][k] == 'x')
                FillRoundedBox(c, 128 + k * cell + 8, 60 + r * cell + 8, 7, 7, 2, Solid(Mix(p.light, p.mid, r / 8.0f)));
    WithGlow(c, 8, 1.0f, [&](Canvas& l) {
        for (int col = 0; col < 15; ++col) {
            const double x = 140 + col * 16 + 8;
            double y = 170 + rng.Range(0, 60);
            while (y < 512) {
                const int len = 1 + static_cast<int>(rng.Range(0, 3));
                for (int k = 0; k < len; ++k) FillRoundedBox(l, x, y + k * cell, 4, 6, 1, Solid(Mix(p.accent, p.hot, 0.3f)));
                // Leaves at least two empty cells after each run of drops. The step is at least
                // three cells, or 48 pixels, so the loop is sure to end.
                y += (len + 2 + rng.Range(0, 4)) * cell;
            }
        }
    });
    // Puddle splashes.
    for (int k = 0; k < 5; ++k) FillRoundedBox(c, 110 + k * 70, 490, 22, 4, 2, Solid(p.accent.WithAlpha(0.7f)));
}

// Three mountain ridges from back to front with sparks above them.
void Embers(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Scale(p.deep, 0.5f), p.deep, Mix(p.deep, Hex("#ff5a1f"), 0.4f)});
    // Heights: ridges of mountains, darker in front.
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<Vec2> pts{{-5, 520}};
        double y = 300 + layer * 60;
        for (int x = -5; x <= 520; x += 35) {
            // A random walk: each point starts from the previous height, and the clamp keeps the
            // ridge in its layer's band, 200 to 420 for the back one and 320 to 480 for the front
            // one.
            y = std::clamp(y + rng.Range(-45, 45), 200.0 + layer * 60, 420.0 + layer * 30);
            pts.push_back({double(x), y});
        }
        // Closes the outline below the image, so the whole area under the ridge is filled.
        pts.push_back({520, 520});
        // Each nearer layer is mixed further towards dark brown and scaled down, by 1.0, 0.75 and
        // 0.5.
        FillPolygon(c, pts, Solid(Scale(Mix(p.mid, Hex("#2a0a05"), 0.5f + 0.2f * layer), 1.0f - 0.25f * layer)));
    }
    // Embers rise and glow.
    WithGlow(c, 10, 1.2f, [&](Canvas& l) {
        for (int i = 0; i < 70; ++i) {
            const double x = rng.Range(0, 512), y = rng.Range(40, 500), r = rng.Range(1.5, 5);
            const Rgba col = Mix(Hex("#ffd04a"), Hex("#ff4a12"), static_cast<float>(rng.Uniform()));
            // The stroke runs down from the spark by four times its width, leaving a tail that
            // makes it seem to rise.
            StrokeLine(l, {x, y}, {x + rng.Range(-4, 4), y + r * 4}, r, Solid(col.WithAlpha(0.9f)));
        }
    });
}

// A moon painted as a plate, in fixed blues and whites; the palette is not used, and the generator
// only places the stars.
void PorcelainMoon(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#0b1a3a"), Hex("#16305e"), Hex("#0b1a3a")});
    DrawStars(c, rng, 60, 512);
    const double cx = 256, cy = 240, r = 150;
    // The halo comes before the disc, so only its outer part shows. At the moon's rim its alpha
    // has already fallen from 0.35 to about 0.07.
    FillCircle(c, cx, cy, r + 30, Radial({cx, cy}, r + 40, Hex("#cfe0ff", 0.35f), Hex("#cfe0ff", 0.0f)), Blend::Add);
    FillCircle(c, cx, cy, r, Radial({cx - 40, cy - 50}, r * 1.5, Hex("#ffffff"), Hex("#dfe6f2")));
    // Painted like blue-and-white porcelain: a rim band and a flowering vine.
    const Rgba blue = Hex("#2450a8");
    c.Fill(0, 0, kSize, kSize, [=](double x, double y) { return std::fabs(CircleDistance(x, y, cx, cy, r - 14)) - 3; }, Solid(blue));
    for (int k = 0; k < 16; ++k) {
        const double a = k * 6.2831853 / 16;
        FillCircle(c, cx + std::cos(a) * (r - 6), cy + std::sin(a) * (r - 6), 4, Solid(blue));
    }
    for (int k = 0; k < 5; ++k) {
        // 1.2566 is a fifth of a turn, which spaces the five flowers evenly around the plate; the
        // petals below use the same step.
        const double a = k * 1.2566 + 0.3, fx = cx + std::cos(a) * 62, fy = cy + std::sin(a) * 62;
        for (int q = 0; q < 5; ++q) {
            const double b = q * 1.2566;
            FillCircle(c, fx + std::cos(b) * 12, fy + std::sin(b) * 12, 8, Solid(blue.WithAlpha(0.85f)));
        }
        FillCircle(c, fx, fy, 5, Solid(Hex("#ffffff")));
        StrokeLine(c, {cx, cy}, {fx, fy}, 2.5, Solid(blue.WithAlpha(0.8f)));
    }
    (void)p;
}

// A church window in fixed colours. Panes are laid first, then lead lines, the outline and the
// round light, each covering the rough edges of the one before.
void StainedGlass(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#120a1e"), Hex("#1d1030"), Hex("#120a1e")});
    const double cx = 256, top = 60, bottom = 470, hw = 150;
    auto window = [=](double x, double y) {
        // A gothic arch: a box with a pointed top from two circles.
        const double box = RoundedBoxDistance(x, y, cx, (top + 140 + bottom) / 2, hw, (bottom - top - 140) / 2, 0);
        // The overlap of two circles of radius 240, each centred 90 pixels to one side, is 300
        // wide at its base and so meets the sides of the box.
        const double arch = std::max(CircleDistance(x, y, cx + hw * 0.6, top + 150, hw * 1.6),
                                     CircleDistance(x, y, cx - hw * 0.6, top + 150, hw * 1.6));
        // The smaller distance joins both shapes. The arch is cut at y 210 while the box starts at
        // 200, and this overlap avoids a seam.
        return std::min(box, std::max(arch, y - (top + 150)));
    };
    const Rgba glass[] = {Hex("#d7263d"), Hex("#1b98e0"), Hex("#f4d35e"), Hex("#2ec4b6"), Hex("#9b5de5"), Hex("#f78c6b")};
    for (int yy = 0; yy < 12; ++yy)
        for (int xx = 0; xx < 6; ++xx) {
            const double x0 = cx - hw + xx * hw / 3, y0 = top + yy * (bottom - top) / 12.0;
            const Rgba col = glass[static_cast<int>(rng.Range(0, 5.99))];
            // The pixel box cuts out a pane of 50 by about 34 pixels, and the window's distance
            // trims the panes that cross its outline.
            c.Fill(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + hw / 3 + 1), static_cast<int>(y0 + (bottom - top) / 12.0 + 1),
                   [=](double x, double y) { return std::max(window(x, y), -1.0); }, Solid(col.WithAlpha(0.9f)));
        }
    // Lead lines.
    for (int xx = 1; xx < 6; ++xx) StrokeLine(c, {cx - hw + xx * hw / 3, top + 60}, {cx - hw + xx * hw / 3, bottom}, 4, Solid(Hex("#0c0810")));
    for (int yy = 2; yy < 12; ++yy) StrokeLine(c, {cx - hw, top + yy * (bottom - top) / 12.0}, {cx + hw, top + yy * (bottom - top) / 12.0}, 4, Solid(Hex("#0c0810")));
    c.Fill(0, 0, kSize, kSize, [=](double x, double y) { return std::fabs(window(x, y)) - 6; }, Solid(Hex("#3a2a4a")));
    c.Fill(0, 0, kSize, kSize, [=](double x, double y) { return CircleDistance(x, y, cx, top + 150, 46); }, Solid(Hex("#fff3c4", 0.85f)));
    // Light falling from it onto the choir below.
    FillCircle(c, cx, 300, 260, Radial({cx, 300}, 260, Hex("#fff3c4", 0.18f), Hex("#fff3c4", 0.0f)), Blend::Add);
    (void)p;
}

// Banners on a ridge at sunrise. The ridge is painted after the sun and hides its lower part.
void Banners(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#2b2d5c"), Hex("#e86a5a"), Hex("#ffc46b")});
    FillCircle(c, 256, 360, 90, Radial({256, 360}, 90, Hex("#fff2c0"), Hex("#ffb04a", 0.6f)));
    std::vector<Vec2> ridge{{-5, 520}};
    for (int x = -5; x <= 520; x += 40) ridge.push_back({double(x), 360 + 50 * std::sin(x * 0.013) + rng.Range(-20, 20)});
    ridge.push_back({520, 520});
    FillPolygon(c, ridge, Solid(Hex("#2a1e3a")));
    // Three banners on poles, waving in the dawn wind.
    const Rgba cloth[] = {p.hot, Hex("#f2f2f2"), p.accent};
    for (int k = 0; k < 3; ++k) {
        // The middle banner stands 30 pixels higher than the others, pole and cloth alike.
        const double x = 130 + k * 130, base = 400 - (k == 1 ? 30 : 0), topY = 110 + (k == 1 ? -30 : 0);
        StrokeLine(c, {x, base}, {x, topY - 12}, 5, Solid(Hex("#1a1222")));
        FillCircle(c, x, topY - 14, 7, Solid(Hex("#f5c542")));
        std::vector<Vec2> flag;
        for (int i = 0; i <= 10; ++i) flag.push_back({x + i * 9.0, topY + 10 * std::sin(i * 0.7 + k)});
        // Walks the lower edge from right to left so the outline closes without crossing itself.
        // At i = 10 the corner is pulled in by 14 and up by 20, which gives the cloth a slanted
        // end. Adding k to the phase makes each banner wave differently.
        for (int i = 10; i >= 0; --i) flag.push_back({x + i * 9.0 - (i == 10 ? 14 : 0), topY + 140 - (i == 10 ? 20 : 0) + 10 * std::sin(i * 0.7 + k + 0.5)});
        FillPolygon(c, flag, Linear({x, topY}, cloth[k], {x + 90, topY + 140}, Scale(cloth[k], 0.65f)));
    }
}

// A country road beside a willow, in fixed colours.
void Willow(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#f6e3b0"), Hex("#9fd8a8"), Hex("#4f9a6a")});
    // A road winding away.
    FillPolygon(c, {{240, 300}, {272, 300}, {400, 512}, {140, 512}}, Linear({0, 300}, Hex("#c9a877"), {0, 512}, Hex("#8a6a44")));
    // The meadows share the road's edge points, so moving a road corner means moving the matching
    // corner here.
    FillPolygon(c, {{0, 300}, {240, 300}, {140, 512}, {0, 512}}, Solid(Hex("#3f7f4f")));
    FillPolygon(c, {{272, 300}, {512, 300}, {512, 512}, {400, 512}}, Solid(Hex("#3f7f4f")));
    // The willow: a trunk and long drooping strands.
    StrokeLine(c, {120, 480}, {130, 190}, 22, Solid(Hex("#4a3320")));
    StrokeLine(c, {130, 230}, {200, 150}, 10, Solid(Hex("#4a3320")));
    for (int i = 0; i < 70; ++i) {
        // With y growing downwards these negative angles point up, so the strands start on an arc
        // above the trunk.
        const double a = rng.Range(-2.6, -0.5), r = rng.Range(30, 130);
        const Vec2 root{130 + std::cos(a) * r, 170 + std::sin(a) * r * 0.6};
        const double len = rng.Range(120, 260), sway = rng.Range(-20, 30);
        const Rgba col = Mix(Hex("#6fbf5a"), Hex("#bfe38a"), static_cast<float>(rng.Uniform()));
        // Both halves lie on one straight line; the lower one is thinner and paler, so the strand
        // tapers towards its tip.
        StrokeLine(c, root, {root.x + sway * 0.5, root.y + len * 0.5}, 2.2, Solid(col));
        StrokeLine(c, {root.x + sway * 0.5, root.y + len * 0.5}, {root.x + sway, root.y + len}, 1.8, Solid(col.WithAlpha(0.8f)));
    }
    (void)p;
}

// A fruit over confetti, in fixed party colours.
void Mango(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#ff3d7f"), Hex("#ff8a3d"), Hex("#ffd23d")});
    // Confetti first, then the fruit over it.
    for (int i = 0; i < 110; ++i) {
        const Rgba cols[] = {Hex("#2ec4b6"), Hex("#ffffff"), Hex("#7b2ff7"), Hex("#ffe45e"), Hex("#00a6fb")};
        FillRoundedBox(c, rng.Range(0, 512), rng.Range(0, 512), rng.Range(3, 7), rng.Range(6, 12), 2,
                       Solid(cols[static_cast<int>(rng.Range(0, 4.99))]), rng.Range(0, 3.14));
    }
    WithGlow(c, 16, 0.7f, [&](Canvas& l) {
        l.Fill(0, 0, kSize, kSize, [](double x, double y) {
            // A mango: an egg leaning to one side.
            const double dx = (x - 256) * std::cos(0.5) + (y - 280) * std::sin(0.5), dy = -(x - 256) * std::sin(0.5) + (y - 280) * std::cos(0.5);
            // Makes the upper half flatter: the shape reaches 120 pixels from the centre on one
            // side of its long axis but about 98 on the other, with 150 along it.
            const double k = dy > 0 ? 1.0 : 0.82;
            // Multiplying by 120 brings the normalised value close to pixels, so Fill's one-pixel
            // soft edge still fits.
            return (std::sqrt(dx * dx / (150.0 * 150.0) + dy * dy / (120.0 * 120.0 * k * k)) - 1.0) * 120.0;
        }, Radial({210, 220}, 260, Hex("#ffe36b"), Hex("#ff7a1a")));
    });
    FillRoundedBox(c, 330, 140, 36, 14, 12, Linear({300, 140}, Hex("#2f9e44"), {366, 140}, Hex("#8ce99a")), -0.6);
    StrokeLine(c, {300, 168}, {306, 140}, 5, Solid(Hex("#5b3a1e")));
    FillCircle(c, 200, 230, 40, Radial({200, 230}, 40, Hex("#ffffff", 0.5f), Hex("#ffffff", 0.0f)), Blend::Add);
    (void)p;
}

// A copper disco ball on a cord, with beams, sparkles and a dance floor.
void MirrorBall(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#1a0f0a"), Hex("#3a1f12"), Hex("#1a0f0a")});
    const double cx = 256, cy = 230, r = 140;
    // Light beams from the ball.
    for (int k = 0; k < 9; ++k) {
        // The angles run from 0.4 to about 2.7 radians, which is downwards on screen, so the beams
        // fan out below the ball. They are painted first and the ball hides their common origin.
        const double a = 0.4 + k * 0.29;
        FillPolygon(c, {{cx, cy}, {cx + std::cos(a - 0.04) * 600, cy + std::sin(a - 0.04) * 600}, {cx + std::cos(a + 0.04) * 600, cy + std::sin(a + 0.04) * 600}},
                    Linear({cx, cy}, Hex("#ffb27a", 0.35f), {cx + std::cos(a) * 500, cy + std::sin(a) * 500}, Hex("#ffb27a", 0.0f)), Blend::Add);
    }
    StrokeLine(c, {cx, 0}, {cx, cy - r}, 3, Solid(Hex("#8a5a3a")));
    // Copper mirror tiles.
    for (int row = -7; row <= 7; ++row)
        for (int col = -7; col <= 7; ++col) {
            const double x = cx + col * 19, y = cy + row * 19;
            // Drops tiles whose centre is within 8 pixels of the rim or beyond it. The ring
            // painted later softens the stepped edge this leaves.
            if (std::hypot(x - cx, y - cy) > r - 8) continue;
            // Combines a random tilt of 0.45 to 1 with a falloff from a point up and left of the
            // centre, so the ball looks lit from there.
            const float shade = static_cast<float>(0.45 + 0.55 * rng.Uniform()) * static_cast<float>(1.0 - 0.5 * std::hypot(x - cx + 50, y - cy + 50) / (2 * r));
            // The factor can exceed 1 and push colours past full brightness; SavePng clamps them
            // when writing.
            FillRoundedBox(c, x, y, 8.5, 8.5, 1.5, Solid(Scale(Mix(Hex("#b87333"), Hex("#ffd0a0"), shade), 0.6f + shade)));
        }
    c.Fill(0, 0, kSize, kSize, [=](double x, double y) { return std::fabs(CircleDistance(x, y, cx, cy, r - 6)) - 3; }, Solid(Hex("#6b3d1f")));
    WithGlow(c, 12, 1.2f, [&](Canvas& l) {
        for (int k = 0; k < 5; ++k) FillCircle(l, cx + rng.Range(-100, 100), cy + rng.Range(-100, 100), 4, Solid(Hex("#fff4e0")));
    });
    // A dance floor of copper squares.
    for (int k = 0; k < 8; ++k) FillRoundedBox(c, 32 + k * 64, 470, 28, 26, 3, Solid(Mix(Hex("#5a2e14"), Hex("#e0955a"), (k % 2) * 0.6f)));
    (void)p;
}

// A road by night under a lightning bolt. Clouds, road, bolt and flash follow in that order, so
// the final flash also lights up the sky and the road.
void Thunder(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#0d0f1f"), Hex("#27305a"), Hex("#0d0f1f")});
    for (int i = 0; i < 6; ++i) FillCircle(c, rng.Range(0, 512), rng.Range(20, 120), rng.Range(50, 90), Solid(Hex("#39406a", 0.6f)));
    // The freeway: lanes racing to the horizon with light trails.
    FillPolygon(c, {{230, 300}, {282, 300}, {512, 512}, {0, 512}}, Solid(Hex("#15172a")));
    WithGlow(c, 6, 1.0f, [&](Canvas& l) {
        StrokeLine(l, {230, 300}, {0, 512}, 3, Solid(p.hot));
        StrokeLine(l, {282, 300}, {512, 512}, 3, Solid(p.accent));
        for (int k = 0; k < 7; ++k) {
            // The same kind of perspective spacing as in Avenue, from y 305 to 505, with marks
            // that grow towards the viewer.
            const double t = std::pow(k / 6.0, 1.6), y = 305 + 200 * t;
            FillRoundedBox(l, 256, y, 2 + 4 * t, 3 + 12 * t, 2, Solid(Hex("#ffe45e")));
        }
    });
    // The bolt.
    WithGlow(c, 22, 1.4f, [&](Canvas& l) {
        // The outline is concave, which FillPolygon handles. Its tip ends at y 300, right on the
        // horizon.
        FillPolygon(l, {{300, 20}, {210, 170}, {262, 170}, {196, 300}, {330, 140}, {272, 140}, {340, 20}}, Solid(Hex("#fdf6b2")));
    });
    FillCircle(c, 260, 160, 240, Radial({260, 160}, 240, Hex("#9ab0ff", 0.25f), Hex("#9ab0ff", 0.0f)), Blend::Add);
}

// A thistle built up from stem to flower, so each part covers the joint of the one before it.
void Thistle(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({Hex("#1f3b2c"), Hex("#3b6b4a"), Hex("#1f3b2c")});
    // Stem and leaves.
    StrokeLine(c, {256, 512}, {256, 260}, 10, Solid(Hex("#6a9b5a")));
    for (int side = -1; side <= 1; side += 2) {
        std::vector<Vec2> leaf{{256, 420}};
        // Odd points are raised by another 16 pixels, which makes the teeth: the heights run 390,
        // 392, 362, 364 and so on. The loop after it returns along a smoother lower edge.
        for (int k = 1; k <= 6; ++k) leaf.push_back({256 + side * k * 24.0, 420 - k * 14.0 - (k % 2) * 16});
        for (int k = 6; k >= 1; --k) leaf.push_back({256 + side * k * 24.0, 432 - k * 10.0});
        FillPolygon(c, leaf, Solid(Hex("#5d8f4e")));
    }
    // The spiny bulb, then the purple brush of the flower on top.
    c.Fill(150, 180, 362, 330, [](double x, double y) { return CircleDistance(x, y * 1.15, 256, 262 * 1.15, 62); },
           Radial({240, 240}, 90, Hex("#9cc98a"), Hex("#3f6b35")));
    // Steps of 0.5 radians go around about twice, and the second round falls between the spines of
    // the first.
    for (int k = 0; k < 26; ++k) {
        const double a = k * 0.5, rr = 60;
        const Vec2 at{256 + std::cos(a) * rr * 0.9, 262 + std::sin(a) * rr * 0.75};
        StrokeLine(c, at, {at.x + std::cos(a) * 18, at.y + std::sin(a) * 16}, 2, Solid(Hex("#c9e6b8")));
    }
    WithGlow(c, 10, 0.9f, [&](Canvas& l) {
        for (int k = 0; k < 90; ++k) {
            // Angles stay in the upper half circle and a little off the horizontal, so the petals
            // fan upwards. Their bases spread only 30 pixels to each side, which gives the shape
            // of a brush.
            const double a = -3.14159 * rng.Range(0.05, 0.95), len = rng.Range(60, 130);
            const Vec2 base{256 + std::cos(a) * 30, 215};
            const Rgba col = Mix(Hex("#b14fd8"), Hex("#f0a6ff"), static_cast<float>(rng.Uniform()));
            StrokeLine(l, base, {256 + std::cos(a) * len, 215 + std::sin(a) * len * 0.9}, 3, Solid(col));
        }
    });
    (void)p;
}

// Three trees with glass fruit on a slightly sloping ground.
void GlassOrchard(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, Mix(p.mid, Hex("#9fe7d0"), 0.3f)});
    FillPolygon(c, {{0, 430}, {512, 410}, {512, 512}, {0, 512}}, Solid(Scale(p.deep, 0.8f)));
    // Three trees whose fruit is glass: clear spheres with a highlight and a coloured core.
    const double xs[] = {110, 256, 402}, hs[] = {170, 230, 160};
    for (int t = 0; t < 3; ++t) {
        // Crown, branches and trunk are all placed from top, so a change to a height in hs moves
        // the whole tree. For 230 top is 140 and the crown's centre lies at y 190.
        const double x = xs[t], top = 430 - hs[t] - 60;
        StrokeLine(c, {x, 440}, {x, top + 70}, 12, Solid(Hex("#3b2a22")));
        for (int b = -1; b <= 1; b += 2) StrokeLine(c, {x, top + 110}, {x + b * 50, top + 40}, 5, Solid(Hex("#3b2a22")));
        FillCircle(c, x, top + 50, hs[t] * 0.45, Solid(Mix(p.mid, Hex("#3c8f6e"), 0.6f).WithAlpha(0.85f)));
        for (int k = 0; k < 7; ++k) {
            // The spread scales with the tree's height, as the crown's radius does, so fruit stays
            // on or near the leaves of small and large trees alike.
            const double fx = x + rng.Range(-hs[t] * 0.35, hs[t] * 0.35), fy = top + 50 + rng.Range(-hs[t] * 0.3, hs[t] * 0.3), r = rng.Range(9, 15);
            const Rgba tint = Mix(p.hot, p.accent, static_cast<float>(rng.Uniform()));
            // The middle is more transparent than the rim, so the leaves show through and the
            // fruit looks like a clear sphere.
            FillCircle(c, fx, fy, r, Radial({fx, fy}, r, tint.WithAlpha(0.35f), Hex("#e8fffb", 0.75f)));
            c.Fill(0, 0, kSize, kSize, [=](double px, double py) { return std::fabs(CircleDistance(px, py, fx, fy, r)) - 1.0; },
                   Solid(Hex("#ffffff", 0.8f)));
            FillCircle(c, fx - r * 0.35, fy - r * 0.4, r * 0.25, Solid(Hex("#ffffff", 0.9f)));
        }
    }
}

using Composition = void (*)(Canvas&, const Palette&, Content::Rng&);

// Finds the composition by the song's exact key. An unknown key is no error: it gets Shards, so a
// song without an entry still has a cover, varied by its seed and index.
Composition ForSong(const std::string& key) {
    static const std::map<std::string, Composition> kMap = {
        {"midnight_arcade", ArcadeSunset}, {"paper_lanterns", Lanterns},     {"sunday_static", TvStatic},
        {"brass_alley", Trumpet},          {"afterglow_avenue", Avenue},     {"slow_tide", Moon},
        {"glass_orchard", GlassOrchard},           {"iron_meridian", Meridian},      {"starlit_causeway", Causeway},
        {"pixel_monsoon", PixelRain},      {"ember_heights", Embers},        {"quicksilver_line", Streaks},
        {"porcelain_moon", PorcelainMoon}, {"stained_glass_choir", StainedGlass}, {"banners_at_dawn", Banners},
        {"willow_road", Willow},           {"mango_carnival", Mango},        {"copper_ballroom", MirrorBall},
        {"thunder_freeway", Thunder},      {"thistle_reel", Thistle}};
    const auto it = kMap.find(key);
    return it == kMap.end() ? Shards : it->second;
}

}  // namespace

// The seed and index together set the result: the index fixes the base hue, and the seed drives
// the jitter and the random shapes.
Canvas Cover(const CoverSong& song, int index) {
    Canvas c(kSize, kSize);
    Content::Rng rng(song.seed * 101 + 7);
    // Must stay ahead of the composition, since it takes a draw from the same generator and the
    // picture depends on where that leaves off.
    const Palette p = MakePalette(rng, index);
    ForSong(song.key)(c, p, rng);
    // A soft vignette and a thin frame keep every cover in one family.
    FillCircle(c, 256, 256, 380, Radial({256, 256}, 380, Hex("#000000", 0), Hex("#000000", 0.5f)));
    // A ring 4 pixels wide, centred 10 pixels inside the border. It comes after the vignette, so
    // the frame is not darkened.
    c.Fill(0, 0, kSize, kSize, [](double x, double y) { return std::fabs(RoundedBoxDistance(x, y, 256, 256, 246, 246, 24)) - 2; },
           Solid(p.light.WithAlpha(0.35f)));
    return c;
}

}  // namespace Art
