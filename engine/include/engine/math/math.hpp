#pragma once
// Math conventions of the engine: left-handed, y up, +z forward. Euler angles are degrees applied z, x, then y.
// Screen pixels have their origin at the bottom left.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2Int = glm::ivec2;
using Vec3Int = glm::ivec3;
using Quat = glm::quat;  // glm stores (w, x, y, z); construct with Quat(w, x, y, z)
using Mat4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to [0,1]
  static Color LerpUnclamped(const Color& a, const Color& b, float t);
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend constexpr bool operator==(const Color32&, const Color32&) = default;
  static Color32 FromColor(const Color& c);  // rounds each channel of c (clamped) times 255
  Color ToColor() const;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 position() const { return {x, y}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  Vec2 min() const { return {xMin(), yMin()}; }
  Vec2 max() const { return {xMax(), yMax()}; }
  bool Contains(Vec2 p) const;  // min inclusive, max exclusive
  bool Overlaps(const Rect& o) const;
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Bounds {
  Vec3 center{0}, extents{0};
  Bounds() = default;
  Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void SetMinMax(Vec3 mn, Vec3 mx);
  void Encapsulate(Vec3 p);
  void Encapsulate(const Bounds& b);
  void Expand(float amount);
  bool Contains(Vec3 p) const;
  bool Intersects(const Bounds& b) const;
  Vec3 ClosestPoint(Vec3 p) const;
  bool IntersectRay(const struct Ray& r, float* distance = nullptr) const;
};

struct Ray {
  Vec3 origin{0}, direction{0, 0, 1};  // direction normalised on construction
  Ray() = default;
  Ray(Vec3 o, Vec3 d);
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;  // plane: dot(normal, p) + distance = 0
  Plane() = default;
  Plane(Vec3 inNormal, Vec3 inPoint);
  Plane(Vec3 inNormal, float d);
  Plane(Vec3 a, Vec3 b, Vec3 c);                     // clockwise winding seen from the normal side, left-handed
  bool Raycast(const Ray& ray, float& enter) const;  // false when parallel or behind; enter may be negative then
  bool GetSide(Vec3 p) const;                        // true on the normal's side
  float GetDistanceToPoint(Vec3 p) const;
  Vec3 ClosestPointOnPlane(Vec3 p) const;
};

namespace math {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1.401298e-45f;

bool Approximately(float a, float b);  // |a-b| < max(1e-6 * max(|a|,|b|), 8 * FLT_EPSILON)
int RoundToInt(float f);               // halves to even
int FloorToInt(float f);
int CeilToInt(float f);
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float SmoothStep(float from, float to, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
float Sign(float f);  // 1 for f >= 0, else -1

Vec2 Lerp(Vec2 a, Vec2 b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistance);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime);
float Angle(Vec3 from, Vec3 to);  // degrees, [0,180]
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Reflect(Vec3 dir, Vec3 normal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec3 Normalized(Vec3 v);  // zero for tiny vectors
Vec2 Normalized(Vec2 v);
float Distance(Vec3 a, Vec3 b);
Vec3 Scale(Vec3 a, Vec3 b);

// Quaternions, left-handed rotations.
Quat Identity();
Quat Euler(float x, float y, float z);  // degrees, applied z, x, y
Quat Euler(Vec3 euler);
Vec3 EulerAngles(Quat q);  // each in [0,360)
Quat AngleAxis(float degrees, Vec3 axis);
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
Quat FromToRotation(Vec3 from, Vec3 to);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
float Angle(Quat a, Quat b);          // degrees
Quat Slerp(Quat a, Quat b, float t);  // t clamped
Quat SlerpUnclamped(Quat a, Quat b, float t);
Quat Lerp(Quat a, Quat b, float t);  // normalised lerp
Quat Inverse(Quat q);
Vec3 Rotate(Quat q, Vec3 v);

// Hue, saturation and value in [0,1]; hue wraps.
Color HSVToRGB(float h, float s, float v);
void RGBToHSV(const Color& c, float& h, float& s, float& v);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
Vec3 MultiplyPoint(const Mat4& m, Vec3 p);     // full projective
Vec3 MultiplyPoint3x4(const Mat4& m, Vec3 p);  // affine
Vec3 MultiplyVector(const Mat4& m, Vec3 v);
}  // namespace math
}  // namespace engine
