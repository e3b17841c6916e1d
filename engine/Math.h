/*
 * Gives the rest of the program its plane geometry as plain value types that share no state. An
 * object turns its position, rotation and scale into an Affine with trs, chains such matrices up
 * to its root with operator*, and comes back from world to local space with inverse. Angles go in
 * and come out in degrees; the radians stay inside.
 */
#pragma once
// Small value types shared by the engine, the game and the platform.
#include <cmath>
#include <cstdint>

namespace tt {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
    float sqr_length() const { return x * x + y * y + z * z; }
    Vec2 xy() const { return {x, y}; }
};

// t is not clamped, so 1.5 runs past b by half the distance.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// 2D affine transform with z carried along unchanged (z only orders nothing; it is kept for data).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // linear part: x' = a*x + c*y, y' = b*x + d*y
    float tx = 0, ty = 0, tz = 0;

    static Affine trs(Vec3 pos, float rot_deg, Vec3 scale) {
        const float r = rot_deg * 3.14159265358979f / 180.f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y, pos.z};
    }
    // Applies o first and this second, so a parent's matrix stands on the left: parent * child.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty,
                tz + o.tz};
    }
    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // A matrix that flattens the plane has det 0; inv is then 0 instead of a division by zero, and
    // every point comes back as x = 0, y = 0. For scale 2 at tx 10, a becomes 0.5 and tx -5, so
    // world x 14 gives 7 - 5 = 2.
    Affine inverse() const {
        const float det = a * d - b * c;
        const float inv = det == 0.f ? 0.f : 1.f / det;
        Affine r{d * inv, -b * inv, -c * inv, a * inv, 0, 0, -tz};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // Length of the transformed x axis, which rotation leaves unchanged.
    float scale_x() const { return std::sqrt(a * a + b * b); }
    float scale_y() const { return std::sqrt(c * c + d * d); }
    float rotation_deg() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
};

}  // namespace tt
