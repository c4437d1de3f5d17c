#include <algorithm>
#include <cmath>

#include "artgen/art.h"

// The menu's tab and button pictures: plain white shapes that the game tints, drawn as signed
// distances so that unions and cut-outs stay crisp at any size.
namespace Art {
namespace {

const Rgba kWhite = Hex("#ffffff");
constexpr double kPi = 3.14159265358979;

Canvas Shape(const DistanceFn& d) {
    Canvas c(128, 128);
    c.Fill(0, 0, 128, 128, d, Linear({0, 8}, kWhite, {0, 124}, Hex("#dfe2f2")));
    return c;
}

double Ring(double x, double y, double cx, double cy, double r, double halfWidth) {
    return std::fabs(CircleDistance(x, y, cx, cy, r)) - halfWidth;
}

}  // namespace

Canvas UiTabSongs() {
    // Two beamed notes.
    return Shape([](double x, double y) {
        const double head1 = RoundedBoxDistance(x, y, 38, 96, 19, 14, 14, -0.45);
        const double head2 = RoundedBoxDistance(x, y, 94, 84, 19, 14, 14, -0.45);
        const double stem1 = RoundedBoxDistance(x, y, 53, 60, 5, 38, 2);
        const double stem2 = RoundedBoxDistance(x, y, 109, 48, 5, 38, 2);
        const double beam = PolygonDistance(x, y, {{48, 16}, {114, 4}, {114, 26}, {48, 38}});
        return std::min({head1, head2, stem1, stem2, beam});
    });
}

Canvas UiTabShop() {
    // A shopping bag: a rounded body with a notch of shadow under its handle.
    return Shape([](double x, double y) {
        const double body = RoundedBoxDistance(x, y, 64, 80, 46, 38, 12);
        const double handle = std::max(Ring(x, y, 64, 44, 24, 6), y - 46);
        const double slot = std::max(Ring(x, y, 64, 58, 18, 5), 58 - y);
        return std::min(std::max(body, -slot), handle);
    });
}

Canvas UiTabSettings() {
    // A gear with eight teeth and a hole.
    return Shape([](double x, double y) {
        double d = CircleDistance(x, y, 64, 64, 40);
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4;
            d = std::min(d, RoundedBoxDistance(x, y, 64 + 46 * std::cos(a), 64 + 46 * std::sin(a), 11, 13, 3,
                                               a + kPi / 2));
        }
        return std::max(d, -CircleDistance(x, y, 64, 64, 17));
    });
}

Canvas UiGift() {
    // A present: box, lid, ribbon cut out of both, a bow on top.
    return Shape([](double x, double y) {
        const double box = RoundedBoxDistance(x, y, 64, 88, 40, 30, 6);
        const double lid = RoundedBoxDistance(x, y, 64, 50, 50, 12, 5);
        const double ribbonGap = std::fabs(x - 64) - 5;
        const double lidGap = std::fabs(y - 64) - 2.5;
        const double parts = std::max(std::min(box, lid), -std::min(ribbonGap, lidGap));
        const double ribbon = std::min(RoundedBoxDistance(x, y, 64, 88, 3, 30, 1), RoundedBoxDistance(x, y, 64, 50, 3, 12, 1));
        const double bowL = Ring(x, y, 48, 28, 12, 4.5);
        const double bowR = Ring(x, y, 80, 28, 12, 4.5);
        const double knot = CircleDistance(x, y, 64, 36, 6);
        return std::min({std::max(parts, -std::min(ribbonGap, lidGap)), ribbon, std::max(std::min(bowL, bowR), y - 36),
                         knot});
    });
}

Canvas UiSound() {
    // A speaker with two sound waves.
    return Shape([](double x, double y) {
        const double box = RoundedBoxDistance(x, y, 26, 64, 12, 18, 3);
        const double cone = PolygonDistance(x, y, {{30, 46}, {62, 20}, {62, 108}, {30, 82}});
        const double right = x - 74;  // the waves only to the right of the cone
        const double wave1 = std::max(Ring(x, y, 62, 64, 22, 4.5), -right);
        const double wave2 = std::max(Ring(x, y, 62, 64, 42, 4.5), -right);
        const double arc = std::max(std::min(wave1, wave2), std::fabs(y - 64) - 38);
        return std::min({box, cone, arc});
    });
}

Canvas UiVibration() {
    // A phone between two pairs of buzz marks.
    return Shape([](double x, double y) {
        const double body = RoundedBoxDistance(x, y, 64, 64, 24, 42, 8);
        const double screen = RoundedBoxDistance(x, y, 64, 60, 16, 28, 3);
        const double phone = std::max(body, -screen);
        double marks = 1e9;
        for (double side : {-1.0, 1.0})
            for (double off : {0.0, 1.0})
                marks = std::min(marks, RoundedBoxDistance(x, y, 64 + side * (36 + off * 14), 64, 3.5, 20 - off * 6, 3));
        return std::min(phone, marks);
    });
}

}  // namespace Art
