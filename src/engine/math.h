// Small vector and rectangle types shared by the engine and the game.
#pragma once
#include <cmath>

namespace ev {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Compares exactly, with no tolerance for rounding.
  constexpr bool operator==(const Vec2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when comparing lengths; the limit must be squared too: (3, 4) gives 25
  // for a length of 5.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float m = Magnitude();
    // A vector of 1e-5 or shorter gives zero instead of a division by almost nothing, so a caller
    // may get no direction back.
    return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{};
  }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // t is not clamped: from (0, 0) to (10, 0), 1.5 gives (15, 0).
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  // Moves current towards target by at most maxDelta without overshooting.
  static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 d = target - current;
    float m = d.Magnitude();
    // Returning target itself makes the arrival exact, and the zero test avoids 0 / 0 when
    // maxDelta is negative. From (0, 0) to (10, 0) a step of 3 gives (3, 0).
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 passes where a Vec3 is wanted, with z 0.
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

// A rectangle as x, y, width, height. Some game code reads it in "corner form"
// (x, y minimum corner; width, height maximum corner); see Helper::RectContains.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  // All four edges count as inside, so rectangles that touch share their border points.
  // Corner-form values do not fit here: (10, 10, 20, 20) would reach to 30.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// NaN fails both tests and comes back as NaN.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Lands exactly on target once the rest is within maxDelta: 9 towards 10 by 3 gives 10.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// std::fmod(x, y), bit for bit, without the library's long division for the short quotients
// of looping clocks and wrapping positions. The remainder x - n * y (n = x / y rounded toward
// zero) is exact and a float; with |n| below 2^29, n * y and the difference are exact in
// double too. A quotient that rounded up to the next whole number leaves the remainder one y
// past its sign, which one step puts right. Anything else (longer quotients, y zero,
// infinities, NaN) goes to std::fmod.
inline float Fmod(float x, float y) {
  const double dx = x, dy = y;
  const double n = std::trunc(dx / dy);
  if (!(std::fabs(n) < 536870912.0) || std::isinf(y)) return std::fmod(x, y);
  double r = dx - n * dy;
  const double step = std::fabs(dy);
  if (x >= 0 ? r < 0 : r > 0) r += x >= 0 ? step : -step;
  if (r == 0) return std::copysign(0.0f, x);
  return static_cast<float>(r);
}

}  // namespace ev
