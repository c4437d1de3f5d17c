#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

Rgba Hex(const std::string& hex, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba Scale(const Rgba& c, float k);  // brightness, alpha kept
Rgba Hsv(float h, float s, float v, float a = 1.0f);

struct Vec2 {
    double x = 0, y = 0;
};

// Signed distance in pixels (negative inside) and colour at a pixel.
using DistanceFn = std::function<double(double x, double y)>;
using ColourFn = std::function<Rgba(double x, double y)>;

enum class Blend { Over, Add };

// Straight-alpha RGBA image in linear 0..1 floats.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return w; }
    int Height() const { return h; }
    Rgba Get(int x, int y) const;
    void Put(int x, int y, const Rgba& c, Blend blend = Blend::Over);

    void Clear(const Rgba& c);
    void VerticalGradient(const std::vector<Rgba>& stops);
    // Fills a shape inside the box [x0, x1) x [y0, y1), anti-aliased by its distance.
    void Fill(int x0, int y0, int x1, int y1, const DistanceFn& distance, const ColourFn& colour,
              Blend blend = Blend::Over, double softness = 1.0);
    void Composite(const Canvas& layer, Blend blend = Blend::Over, float opacity = 1.0f);
    void Blur(double radius);  // three box passes, about Gaussian

    bool SavePng(const std::string& path) const;

private:
    int w, h;
    std::vector<Rgba> px;
};

// Distance functions.
double CircleDistance(double x, double y, double cx, double cy, double r);
double RoundedBoxDistance(double x, double y, double cx, double cy, double halfW, double halfH, double radius,
                          double angle = 0.0);
double CapsuleDistance(double x, double y, Vec2 a, Vec2 b, double r);
double PolygonDistance(double x, double y, const std::vector<Vec2>& points);

// Convenience painters.
void FillCircle(Canvas& c, double cx, double cy, double r, const ColourFn& colour, Blend blend = Blend::Over,
                double softness = 1.0);
void FillRoundedBox(Canvas& c, double cx, double cy, double halfW, double halfH, double radius,
                    const ColourFn& colour, double angle = 0.0, Blend blend = Blend::Over);
void FillPolygon(Canvas& c, const std::vector<Vec2>& points, const ColourFn& colour, Blend blend = Blend::Over);
void StrokeLine(Canvas& c, Vec2 a, Vec2 b, double width, const ColourFn& colour, Blend blend = Blend::Over,
                double softness = 1.0);

ColourFn Solid(const Rgba& c);
// Linear gradient from colour a at point p0 to colour b at point p1.
ColourFn Linear(Vec2 p0, const Rgba& a, Vec2 p1, const Rgba& b);
ColourFn Radial(Vec2 centre, double radius, const Rgba& inner, const Rgba& outer);

}  // namespace Art
