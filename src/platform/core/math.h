/*
 * Small float value types for points, rotations and colours, with the scalar helpers that go with
 * them. Rotations are quaternions: AngleAxis builds one from an angle, Euler multiplies three of
 * those, and LookRotation goes through a rotation matrix. The quaternion operations count on unit
 * length and do not restore it. Comparisons are exact, so values that went through different
 * arithmetic may not be equal.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order decides the sign: x cross y gives +z, y cross x gives -z.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // t is not clamped; 1.5 goes past b by half the distance.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // A vector too short to have a direction gives zero instead of a division by almost nothing.
    // LookRotation relies on this to notice unusable input.
    Vector3 Normalized() const {
        float l = Length();
        return l > 1e-9f ? *this / l : Vector3{};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    constexpr bool operator==(const Quaternion&) const = default;
    // In a * b, b acts first and a second.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // The product q * v * inverse(q), reduced to two cross products; right only for unit length.
    // For 90 degrees about y and v = (0, 0, 1): t = (1.414, 0, 0), t * w = (1, 0, 0), the last
    // cross product is (0, 0, -1), and the sum is (1, 0, 0).
    Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // Flipping the sign of x, y and z inverts only a quaternion of unit length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Degrees, applied z, then x, then y (the usual game-engine order).
    static Quaternion Euler(float ex, float ey, float ez);
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation whose forward (+z) looks along dir with the given up.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
};

// The axis may have any length but zero. The angle is halved because rotating a vector applies the
// quaternion on both sides: 90 degrees gives sin and cos of 45, both about 0.707.
inline Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

// The rightmost factor acts first, which is why z stands last.
inline Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
}

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    // A zero forward has no direction, so there is no rotation.
    if (f.Length() < 1e-6f) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // Up and forward lie on one line, so their cross product is zero. With the default up, x is at
    // right angles to a forward pointing straight up or down.
    if (r.Length() < 1e-6f) r = {1, 0, 0};
    // Up is worked out again because the one given need not be at right angles to forward. r and f
    // are unit length and perpendicular, so u is too.
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    // The trace equals 4w² - 1. The branches pick a component that is well away from zero to
    // divide by; s is four times that component. No rotation gives a trace of 3, s = 4 and w = 1.
    float tr = m00 + m11 + m22;
    Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        // Taken when looking backwards, forward = (0, 0, -1): the diagonal is -1, 1, -1, so s = 4
        // and q = (0, 1, 0, 0), a half turn about y.
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

// The default is opaque white, not zero as in the vectors.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // 0xRRGGBB or 0xRRGGBBAA style helpers for scene code.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1.f) {
        // Only the low 24 bits are read, as RRGGBB; alpha comes from the second argument alone.
        // 0xFF8000 gives about (1, 0.502, 0).
        return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha};
    }
};

namespace Mathf {
// If lo is above hi, hi wins.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero. The result is not clamped: 25 between 10 and 20
// gives 1.5.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : (v - a) / (b - a); }
// Returns the target itself once it is within reach, so the value lands exactly and does not swing
// around it: from 0 to 10 in steps of 4 goes 4, 8, 10. maxDelta must not be negative, or the value
// moves away.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
}  // namespace Mathf

}  // namespace Engine
