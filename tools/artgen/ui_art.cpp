/*
 * Draws the small interface pictures and the long tile, each on a canvas of its own that is
 * returned by value. Most shapes are white or pale grey, while the coin and the heart carry their
 * own colours. Outlines are made by taking the absolute distance to an edge and subtracting half
 * the line width, and the star polygon serves both the star and the coin.
 */
#include "artgen/art.h"

namespace Art {
namespace {

const Rgba kWhite = Hex("#ffffff");

std::vector<Vec2> Star(double cx, double cy, double outer, double inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, as y points down, and turns 36 degrees a step, with outer tips on
        // even steps and inner corners on odd ones.
        const double a = -1.5707963 + i * 3.14159265 / 5;
        const double r = i % 2 ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

}  // namespace

Canvas UiRound() {
    Canvas c(128, 128);
    FillCircle(c, 64, 64, 62, Solid(kWhite));
    return c;
}

Canvas UiPanel() {
    // Corners fit in 40 px, so the panel slices cleanly at 40/88.
    Canvas c(128, 128);
    FillRoundedBox(c, 64, 64, 62, 62, 30, Solid(kWhite.WithAlpha(0.92f)));
    // The rim is 3 pixels wide and centred 2 pixels inside the panel's edge; its radius is 2 less
    // as well, so the curves stay parallel.
    c.Fill(0, 0, 128, 128, [](double x, double y) { return std::fabs(RoundedBoxDistance(x, y, 64, 64, 60, 60, 28)) - 1.5; },
           Solid(kWhite));
    return c;
}

Canvas UiButton() {
    Canvas c(256, 96);
    // The radius equals half the height, which makes the ends half circles.
    FillRoundedBox(c, 128, 48, 126, 46, 46, Linear({0, 2}, kWhite, {0, 94}, Hex("#c8c8d8")));
    FillRoundedBox(c, 128, 26, 108, 12, 12, Solid(kWhite.WithAlpha(0.5f)), 0, Blend::Add);
    return c;
}

Canvas UiGlow() {
    Canvas c(256, 256);
    FillCircle(c, 128, 128, 127, [](double x, double y) {
        const double t = std::hypot(x - 128, y - 128) / 127.0;
        // Opacity falls to about 0.22 halfway out. The clamp matters at the rim, where a negative
        // base with this exponent would give NaN.
        return kWhite.WithAlpha(static_cast<float>(std::pow(std::max(0.0, 1.0 - t), 2.2)));
    });
    return c;
}

Canvas UiCrosshair() {
    Canvas c(256, 256);
    WithGlow(c, 6, 0.8f, [](Canvas& l) {
        l.Fill(0, 0, 256, 256, [](double x, double y) { return std::fabs(CircleDistance(x, y, 128, 128, 84)) - 5; },
               Solid(kWhite));
        FillCircle(l, 128, 128, 10, Solid(kWhite));
        for (int k = 0; k < 4; ++k) {
            const double a = k * 1.5707963;
            StrokeLine(l, {128 + 100 * std::cos(a), 128 + 100 * std::sin(a)}, {128 + 122 * std::cos(a), 128 + 122 * std::sin(a)},
                       8, Solid(kWhite));
        }
    });
    return c;
}

Canvas UiStar() {
    Canvas c(128, 128);
    FillPolygon(c, Star(64, 68, 60, 25), Linear({0, 8}, kWhite, {0, 124}, Hex("#d8d8e8")));
    return c;
}

Canvas UiCoin() {
    Canvas c(128, 128);
    const Rgba gold = Hex("#ffd23f"), deep = Hex("#d98a00");
    FillCircle(c, 64, 64, 60, Linear({0, 4}, Hex("#fff0a0"), {0, 124}, deep));
    // The gradient runs from dark to light, against that of the rim, so the face looks sunken.
    FillCircle(c, 64, 64, 46, Linear({0, 18}, deep, {0, 110}, gold));
    FillPolygon(c, Star(64, 66, 30, 13), Solid(Hex("#fff6c8")));
    return c;
}

Canvas UiHeart() {
    Canvas c(128, 128);
    c.Fill(0, 0, 128, 128,
           [](double x, double y) {
               // An exact heart distance: two round lobes joined to the tip by straight tangent
               // sides, so the outline has no kink anywhere and stays clean at any size.
               constexpr double s = 100.0;
               // Folds the left half onto the right and puts the origin at the tip, (64, 119),
               // with y pointing up.
               const double px = std::fabs((x - 64.0) / s);
               const double py = (119.0 - y) / s;
               auto dot2 = [](double a, double b) { return a * a + b * b; };
               // Above this diagonal the lobe is nearest: a circle around (0.25, 0.75), which is
               // pixel (89, 44), with a radius of about 35.4.
               if (py + px > 1.0) return (std::sqrt(dot2(px - 0.25, py - 0.75)) - std::sqrt(2.0) / 4.0) * s;
               const double m = 0.5 * std::max(px + py, 0.0);
               // Takes the nearer of the notch at (0, 1) and the straight side px = py. Pixel (64,
               // 64) gives 0.389 from the side, so the result is about -38.9, well inside.
               const double d = std::sqrt(std::min(dot2(px, py - 1.0), dot2(px - m, py - m)));
               return d * (px - py > 0 ? 1.0 : -1.0) * s;
           },
           Linear({0, 16}, Hex("#ff7ab8"), {0, 116}, Hex("#e0245e")));
    return c;
}

Canvas TileLong() {
    Canvas c(128, 512);
    FillRoundedBox(c, 64, 256, 60, 252, 30, Linear({0, 4}, kWhite, {0, 508}, Hex("#b8b8c8", 0.85f)));
    FillRoundedBox(c, 40, 256, 8, 220, 8, Solid(kWhite.WithAlpha(0.5f)), 0, Blend::Add);
    return c;
}

}  // namespace Art
