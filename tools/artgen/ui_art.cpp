#include "artgen/art.h"

namespace Art {
namespace {

const Rgba kWhite = Hex("#ffffff");

std::vector<Vec2> Star(double cx, double cy, double outer, double inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const double a = -1.5707963 + i * 3.14159265 / 5;
        const double r = i % 2 ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

}  // namespace

Canvas TileSprite(const TileSkin& s) {
    Canvas c(512, 512);
    FillRoundedBox(c, 256, 256, 240, 240, 48, Linear({0, 16}, Hex("#1a1450"), {0, 496}, Hex("#070b24")));
    // The lane in perspective with the three variants falling down it.
    const std::vector<Vec2> lane{{196, 40}, {316, 40}, {452, 482}, {60, 482}};
    FillPolygon(c, lane, Linear({0, 40}, Hex("#2a1f6a", 0.6f), {0, 500}, Hex("#3b1466", 0.9f)));
    WithGlow(c, 8, 0.9f, [&](Canvas& l) {
        StrokeLine(l, lane[0], lane[3], 3, Solid(s.longColours[0].WithAlpha(0.8f)));
        StrokeLine(l, lane[1], lane[2], 3, Solid(s.longColours[1].WithAlpha(0.8f)));
    });
    const double ys[3] = {400, 260, 140};
    const double xs[3] = {290, 280, 268};
    const double scale[3] = {1.0, 0.78, 0.6};
    const float glow[3] = {0.5f, 0.8f, 1.2f};
    for (int v = 0; v < 3; ++v) {
        const double hw = 120 * scale[v], hh = 34 * scale[v], y = ys[v];
        const Rgba a = s.variants[v][0], b = s.variants[v][1];
        WithGlow(c, 14 + v * 6, glow[v], [&](Canvas& l) {
            FillRoundedBox(l, xs[v], y, hw, hh, hh * 0.45, Linear({xs[v] - hw, y - hh}, Mix(a, kWhite, 0.25f), {xs[v] + hw, y + hh}, b));
        });
        FillRoundedBox(c, xs[v], y - hh * 0.45, hw * 0.85, hh * 0.18, hh * 0.15, Solid(kWhite.WithAlpha(0.35f)), 0, Blend::Add);
    }
    // A long tile on the left of the lane.
    WithGlow(c, 12, 0.8f, [&](Canvas& l) {
        FillRoundedBox(l, 132, 300, 24, 84, 18, Linear({0, 216}, s.longColours[0], {0, 384}, s.longColours[1]));
    });
    return c;
}

Canvas UiRound() {
    Canvas c(128, 128);
    FillCircle(c, 64, 64, 62, Solid(kWhite));
    return c;
}

Canvas UiPanel() {
    // Corners fit in 40 px, so the panel slices cleanly at 40/88.
    Canvas c(128, 128);
    FillRoundedBox(c, 64, 64, 62, 62, 30, Solid(kWhite.WithAlpha(0.92f)));
    c.Fill(0, 0, 128, 128, [](double x, double y) { return std::fabs(RoundedBoxDistance(x, y, 64, 64, 60, 60, 28)) - 1.5; },
           Solid(kWhite));
    return c;
}

Canvas UiButton() {
    Canvas c(256, 96);
    FillRoundedBox(c, 128, 48, 126, 46, 46, Linear({0, 2}, kWhite, {0, 94}, Hex("#c8c8d8")));
    FillRoundedBox(c, 128, 26, 108, 12, 12, Solid(kWhite.WithAlpha(0.5f)), 0, Blend::Add);
    return c;
}

Canvas UiGlow() {
    Canvas c(256, 256);
    FillCircle(c, 128, 128, 127, [](double x, double y) {
        const double t = std::hypot(x - 128, y - 128) / 127.0;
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
    FillCircle(c, 64, 64, 46, Linear({0, 18}, deep, {0, 110}, gold));
    FillPolygon(c, Star(64, 66, 30, 13), Solid(Hex("#fff6c8")));
    return c;
}

Canvas UiHeart() {
    Canvas c(128, 128);
    c.Fill(0, 0, 128, 128,
           [](double x, double y) {
               // Two circles over a rotated square.
               const double a = CircleDistance(x, y, 44, 48, 28), b = CircleDistance(x, y, 84, 48, 28);
               const double sq = RoundedBoxDistance(x, y, 64, 72, 32, 32, 6, 0.7853981);
               return std::min({a, b, sq});
           },
           Linear({0, 16}, Hex("#ff7ab8"), {0, 116}, Hex("#e0245e")));
    return c;
}

Canvas TileFace() {
    Canvas c(256, 128);
    FillRoundedBox(c, 128, 64, 124, 60, 26, Linear({0, 4}, kWhite, {0, 124}, Hex("#b8b8c8")));
    FillRoundedBox(c, 128, 30, 104, 10, 10, Solid(kWhite.WithAlpha(0.6f)), 0, Blend::Add);
    return c;
}

Canvas TileLong() {
    Canvas c(128, 512);
    FillRoundedBox(c, 64, 256, 60, 252, 30, Linear({0, 4}, kWhite, {0, 508}, Hex("#b8b8c8", 0.85f)));
    FillRoundedBox(c, 40, 256, 8, 220, 8, Solid(kWhite.WithAlpha(0.5f)), 0, Blend::Add);
    return c;
}

}  // namespace Art
