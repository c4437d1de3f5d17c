#pragma once
#include <array>
#include <cmath>

// How a colour looks to someone with a colour-vision deficiency, and how far apart two colours
// look: the full-severity matrices of Machado, Oliveira and Fernandes (2009), applied to linear
// RGB, and CIE 1976 L*a*b* distances (D65 white). Used to choose and check the game's
// colour-blind palettes, and by tools/vision_sim for side-by-side pictures.
namespace Engine::ColourVision {

enum class Kind { Normal, Deuteranopia, Protanopia, Tritanopia };

using Rgb = std::array<double, 3>;  // sRGB, 0 to 1
struct Lab {
    double L = 0, a = 0, b = 0;
};

inline double ToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double ToSrgb(double c) {
    c = c < 0 ? 0 : c > 1 ? 1 : c;
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

inline const std::array<std::array<double, 3>, 3>& Matrix(Kind k) {
    static constexpr std::array<std::array<double, 3>, 3> kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static constexpr std::array<std::array<double, 3>, 3> kDeutan{
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static constexpr std::array<std::array<double, 3>, 3> kProtan{
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static constexpr std::array<std::array<double, 3>, 3> kTritan{
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    switch (k) {
        case Kind::Deuteranopia: return kDeutan;
        case Kind::Protanopia: return kProtan;
        case Kind::Tritanopia: return kTritan;
        case Kind::Normal: break;
    }
    return kNormal;
}

// Linear RGB as seen with the deficiency, clamped to the displayable range.
inline Rgb SimulateLinear(Kind k, const Rgb& linear) {
    const auto& m = Matrix(k);
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        const double v = m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2];
        out[i] = v < 0 ? 0 : v > 1 ? 1 : v;
    }
    return out;
}

inline Rgb Simulate(Kind k, const Rgb& srgb) {
    const Rgb s = SimulateLinear(k, {ToLinear(srgb[0]), ToLinear(srgb[1]), ToLinear(srgb[2])});
    return {ToSrgb(s[0]), ToSrgb(s[1]), ToSrgb(s[2])};
}

inline Lab LabOfLinear(const Rgb& l) {
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The L*a*b* of an sRGB colour as seen with the deficiency.
inline Lab SeenLab(Kind k, const Rgb& srgb) {
    return LabOfLinear(SimulateLinear(k, {ToLinear(srgb[0]), ToLinear(srgb[1]), ToLinear(srgb[2])}));
}

inline double DeltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

}  // namespace Engine::ColourVision
