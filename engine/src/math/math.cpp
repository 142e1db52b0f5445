/*
 * Implements the colour, rectangle, bounds, ray and plane types and the scalar, vector, quaternion
 * and matrix helpers they share. Angles go in and out in degrees and become radians only around
 * the trigonometric calls. Degenerate input is mostly settled in Normalized, which turns a
 * near-zero vector into exact zero; the rotation builders test for that and fall back to the
 * identity. Interpolation clamps t to 0..1 unless the name says Unclamped.
 */
#include "engine/math/math.hpp"

#include <cfloat>
#include <climits>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// Float-to-int casts out of range are undefined behaviour; saturate instead.
int SaturatingInt(double f) {
  // NaN fails both range tests below and would reach the cast, so it is caught first.
  if (std::isnan(f)) return 0;
  if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (f <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(f);
}

double WrapDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  // A tiny negative remainder plus 360 can round to 360 itself, which must fold back to 0 to keep
  // the range half open.
  if (r >= 360.0) r = 0;
  return r;
}

}  // namespace

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, math::Clamp01(t)); }

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 Color32::FromColor(const Color& c) {
  // Clamping first keeps the cast in range; 0.5 becomes 127.5 and rounds to 128.
  auto ch = [](float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Color Color32::ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// The max edges are excluded, so a point on the border of two adjoining rectangles belongs to just
// one of them.
bool Rect::Contains(Vec2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }

bool Rect::Overlaps(const Rect& o) const {
  return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
}

void Bounds::SetMinMax(Vec3 mn, Vec3 mx) {
  extents = (mx - mn) * 0.5f;
  center = mn + extents;
}

void Bounds::Encapsulate(Vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.min());
  Encapsulate(b.max());
}

// The amount is added to the full size: 2 moves each face out by 1.
void Bounds::Expand(float amount) { extents += Vec3(amount * 0.5f); }

// Faces count as inside here, and touching boxes intersect below, unlike Rect with its open max
// edges.
bool Bounds::Contains(Vec3 p) const {
  Vec3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vec3 mn = min(), mx = max(), bmn = b.min(), bmx = b.max();
  return mn.x <= bmx.x && mx.x >= bmn.x && mn.y <= bmx.y && mx.y >= bmn.y && mn.z <= bmx.z && mx.z >= bmn.z;
}

Vec3 Bounds::ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }

bool Bounds::IntersectRay(const Ray& r, float* distance) const {
  // Slab test; a ray starting inside reports distance 0.
  Vec3 mn = min(), mx = max();
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this slab would divide by almost zero. It misses if it starts outside the
    // slab; otherwise the axis sets no limit.
    if (std::fabs(r.direction[i]) < 1e-12f) {
      if (r.origin[i] < mn[i] || r.origin[i] > mx[i]) return false;
      continue;
    }
    float inv = 1.0f / r.direction[i];
    float t1 = (mn[i] - r.origin[i]) * inv, t2 = (mx[i] - r.origin[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    // The ray is inside the box only where the slab intervals overlap. From (-3,0,0) along +x, a
    // box from -1 to 1 gives entry 2 and exit 4, so the distance is 2.
    if (tmin > tmax) return false;
  }
  // A negative exit puts the whole box behind the origin.
  if (tmax < 0) return false;
  if (distance) *distance = std::max(tmin, 0.0f);
  return true;
}

Ray::Ray(Vec3 o, Vec3 d) : origin(o), direction(math::Normalized(d)) {}

// Points on the plane satisfy dot(normal, p) + distance = 0, so normal (0,1,0) through height 3
// gives distance -3. The second initializer reads the normalized member, which relies on normal
// being declared before distance.
Plane::Plane(Vec3 inNormal, Vec3 inPoint) : normal(math::Normalized(inNormal)), distance(-glm::dot(normal, inPoint)) {}

Plane::Plane(Vec3 inNormal, float d) : normal(math::Normalized(inNormal)), distance(d) {}

Plane::Plane(Vec3 a, Vec3 b, Vec3 c)
    : normal(math::Normalized(glm::cross(b - a, c - a))), distance(-glm::dot(normal, a)) {}

// A plane behind the origin returns false but still leaves its negative distance in enter; a
// parallel ray leaves 0. From height 5 straight down to the plane at height 0, enter is -5 / -1 =
// 5.
bool Plane::Raycast(const Ray& ray, float& enter) const {
  float vdot = glm::dot(ray.direction, normal);
  float ndot = -glm::dot(ray.origin, normal) - distance;
  if (math::Approximately(vdot, 0.0f)) {
    enter = 0;
    return false;
  }
  enter = ndot / vdot;
  return enter > 0;
}

bool Plane::GetSide(Vec3 p) const { return glm::dot(normal, p) + distance > 0; }

float Plane::GetDistanceToPoint(Vec3 p) const { return glm::dot(normal, p) + distance; }

Vec3 Plane::ClosestPointOnPlane(Vec3 p) const { return p - normal * (glm::dot(normal, p) + distance); }

namespace math {

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000, and has a fixed floor so that
  // comparisons near zero still work.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8);
}

int RoundToInt(float f) {
  double fl = std::floor(static_cast<double>(f));
  double frac = static_cast<double>(f) - fl;
  double r = fl;
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0)) r = fl + 1;
  return SaturatingInt(r);
}

int FloorToInt(float f) { return SaturatingInt(std::floor(static_cast<double>(f))); }
int CeilToInt(float f) { return SaturatingInt(std::ceil(static_cast<double>(f))); }

float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

int Clamp(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// Takes the shorter way round: from 350 to 10 the delta is 20, so t = 0.5 gives 360. The result is
// not wrapped.
float LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360);
  if (delta > 180) delta -= 360;
  return a + delta * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // Within reach, the caller's own target is returned, not its equivalent near current: 350
  // towards 10 by 30 gives 10, not 370.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// floor makes negatives wrap upward: -30 with length 360 gives 330. The clamp catches rounding at
// either end, so a result equal to length remains possible.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float PingPong(float t, float length) {
  t = Repeat(t, length * 2);
  return length - std::fabs(t - length);
}

// The result lies above -180 and up to 180; an exact half turn stays positive.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360);
  if (delta > 180) delta -= 360;
  return delta;
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1 - t);
}

// Critically damped spring (Game Programming Gems 4, 1.10) with a speed clamp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A rational approximation of e^-x, which stays between 0 and 1 for non-negative time steps,
  // however long.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // The target is pulled in to match the clamped change, which limits the speed; originalTo keeps
  // the real one for the overshoot test.
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // A step that passes the real target lands on it, and velocity is cleared so the next call does
  // not carry on beyond.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = 0;
  }
  return output;
}

float Sign(float f) { return f >= 0 ? 1.0f : -1.0f; }

Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistance) {
  Vec2 to = target - current;
  float dist = glm::length(to);
  // The zero test matters when maxDistance is negative, as the division below would then yield
  // NaN.
  if (dist <= maxDistance || dist == 0) return target;
  return current + to / dist * maxDistance;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 to = target - current;
  float dist = glm::length(to);
  if (dist <= maxDistance || dist == 0) return target;
  return current + to / dist * maxDistance;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float sq = glm::dot(change, change);
  // Scaling the whole vector, not each component, keeps the direction of travel.
  if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
  target = current - change;
  Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  Vec3 output = target + (change + temp) * exp;
  if (glm::dot(originalTo - current, output - originalTo) > 0) {
    output = originalTo;
    velocity = Vec3(0);
  }
  return output;
}

float Angle(Vec3 from, Vec3 to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos returns NaN.
  float d = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * Rad2Deg;
}

// The sign follows the axis: from +z to +x about +y is +90, in line with AngleAxis.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

// Dividing by the squared length lets onNormal have any length; Reflect has no such division and
// needs a unit normal.
Vec3 Project(Vec3 v, Vec3 onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < FLT_EPSILON) return Vec3(0);
  return onNormal * glm::dot(v, onNormal) / sq;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
Vec3 Reflect(Vec3 dir, Vec3 normal) { return dir - 2.0f * glm::dot(normal, dir) * normal; }

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  float sq = glm::dot(v, v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

Vec3 Normalized(Vec3 v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : Vec3(0);
}

Vec2 Normalized(Vec2 v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : Vec2(0);
}

float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
Vec3 Scale(Vec3 a, Vec3 b) { return a * b; }

Quat Identity() { return Quat(1, 0, 0, 0); }

// The rotation formulas are handedness-neutral: a positive angle about +y takes +z to +x in these axes.
Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (n == Vec3(0)) return Identity();
  float h = degrees * Deg2Rad * 0.5f;
  float s = std::sin(h);
  return Quat(std::cos(h), n.x * s, n.y * s, n.z * s);
}

// The roll about z acts first, then x, then y. EulerAngles takes the matrix apart on the basis of
// this order, so the two must change together.
Quat Euler(float x, float y, float z) {
  return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}

Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

Vec3 EulerAngles(Quat q) {
  // R = Ry * Rx * Rz, so R[1][2] = -sin(x), R[1][0]/R[1][1] give z, R[0][2]/R[2][2] give y (row, column).
  glm::dquat dq(q.w, q.x, q.y, q.z);
  dq = glm::normalize(dq);
  glm::dmat3 m = glm::mat3_cast(dq);
  auto R = [&](int row, int col) { return m[col][row]; };
  double sx = std::clamp(-R(1, 2), -1.0, 1.0);
  double x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.9999999) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // Gimbal lock: y and z turn about the same axis, so z is folded into y.
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  constexpr double k = 180.0 / 3.14159265358979323846;
  // Angles come back in 0 to 360, so a pitch of -30 is reported as 330.
  return Vec3(static_cast<float>(WrapDegrees(x * k)), static_cast<float>(WrapDegrees(y * k)),
              static_cast<float>(WrapDegrees(z * k)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  Vec3 f = Normalized(from), t = Normalized(to);
  if (f == Vec3(0) || t == Vec3(0)) return Identity();
  float d = glm::dot(f, t);
  if (d >= 1.0f - 1e-6f) return Identity();
  // For opposite vectors the cross product vanishes, so a half turn about some perpendicular axis
  // is used; the second candidate serves when f lies along x.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), f);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), f);
    return AngleAxis(180, axis);
  }
  Vec3 c = glm::cross(f, t);
  // s is twice the cosine of the half angle. At 90 degrees d = 0 and s = 1.414, so w is 0.707, and
  // dividing the cross product by s gives the sine part.
  float s = std::sqrt((1 + d) * 2);
  return glm::normalize(Quat(s * 0.5f, c.x / s, c.y / s, c.z / s));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 z = Normalized(forward);
  if (z == Vec3(0)) return Identity();
  Vec3 x = glm::cross(up, z);
  // With forward along up there is no sideways axis, so the shortest turn from +z is used and up
  // is ignored.
  if (glm::dot(x, x) < 1e-12f) return FromToRotation({0, 0, 1}, z);
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);  // columns are the rotated axes
  return glm::normalize(glm::quat_cast(m));
}

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. Near 1 the result is exactly 0,
  // which RotateTowards tests before dividing by it.
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat SlerpUnclamped(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, t)); }

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // Flipping one sign blends along the shorter arc; the normalize below restores the length that a
  // straight blend loses.
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return glm::normalize(r);
}

Quat Inverse(Quat q) { return glm::inverse(q); }
Vec3 Rotate(Quat q, Vec3 v) { return q * v; }

Color HSVToRGB(float h, float s, float v) {
  if (s <= 0) return {v, v, v, 1};
  float hh = Repeat(h, 1.0f) * 6.0f;
  // Repeat may round up to 1, making hh 6; the cap keeps the sector in 0 to 5. Hue 0.5 at full s
  // and v gives sector 3 and the colour (0,1,1).
  int sector = std::min(static_cast<int>(hh), 5);
  float f = hh - static_cast<float>(sector);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

void RGBToHSV(const Color& c, float& h, float& s, float& v) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == c.r)
    h = (c.g - c.b) / d;
  else if (mx == c.g)
    h = 2 + (c.b - c.r) / d;
  else
    h = 4 + (c.r - c.g) / d;
  h /= 6;
  // Reds that lean to blue come out negative: (1,0,0.5) gives -0.083, which wraps to 0.917.
  if (h < 0) h += 1;
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  // Points are scaled first, then rotated, then moved.
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

// Divides by w, as a projection matrix needs; MultiplyPoint3x4 skips this and suits affine
// matrices only.
Vec3 MultiplyPoint(const Mat4& m, Vec3 p) {
  Vec4 r = m * Vec4(p, 1.0f);
  return Vec3(r) / r.w;
}

Vec3 MultiplyPoint3x4(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }
// The 3x3 part drops the translation, so directions are turned and scaled but not moved.
Vec3 MultiplyVector(const Mat4& m, Vec3 v) { return glm::mat3(m) * v; }

}  // namespace math
}  // namespace engine
