/*
 * Produces random numbers from two independent generators. The static Random functions share one
 * xorshift128 state, g_state, while each SystemRandom object carries its own PCG32 state. Both
 * expand a 64-bit seed through SplitMix64 and scale integer draws with Below, so equal seeds and
 * equal call order give equal results. Shapes, rotations and colours are built from value(), and
 * adding or reordering a draw in one of them shifts what later callers receive.
 */
#include "engine/random/random.hpp"

#include <stdexcept>

namespace engine {
namespace {

// Advances x through the reference, so repeated calls on one variable walk a sequence; the
// returned value is a scrambled copy of the new x.
constexpr uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr Random::State StateFromSeed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix64(x), b = SplitMix64(x);
  Random::State s{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
                  static_cast<uint32_t>(b >> 32)};
  if ((s.s0 | s.s1 | s.s2 | s.s3) == 0) s.s0 = 1;  // xorshift must not start from all zeros
  return s;
}

constinit Random::State g_state = StateFromSeed(1);

// Scales a 32-bit draw onto [0, span) without division.
uint32_t Below(uint32_t draw, uint64_t span) {
  // Takes the high half of a 64-bit product: draw 0x80000000 with span 10 gives 5. The largest
  // draw gives span - 1, and a span of 0 gives 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(draw) * span) >> 32);
}

}  // namespace

void Random::InitState(uint64_t seed) { g_state = StateFromSeed(seed); }
Random::State Random::GetState() { return g_state; }

void Random::SetState(State s) {
  // From all zeros xorshift would return 0 forever, so that state is swapped for the one seed 0
  // yields.
  if ((s.s0 | s.s1 | s.s2 | s.s3) == 0) s = StateFromSeed(0);
  g_state = s;
}

// Marsaglia's xorshift128.
uint32_t Random::NextUInt() {
  State& s = g_state;
  // The shifts below must run in this order, since each word is copied before it is overwritten;
  // s3 still holds its old value when the new one is mixed.
  uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

// Dividing 23 bits by 2^23 - 1 makes both 0 and 1 reachable.
float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f; }

// The start is included and the end is not, in either direction: Range(2, 5) gives 2 to 4,
// Range(5, 2) gives 5 down to 3. Equal ends use no draw. The 64-bit difference keeps the span from
// overflowing int.
int Random::Range(int a, int b) {
  if (a == b) return a;
  if (a < b)
    return static_cast<int>(a + static_cast<int64_t>(Below(NextUInt(), static_cast<uint64_t>(int64_t{b} - a))));
  return static_cast<int>(a - static_cast<int64_t>(Below(NextUInt(), static_cast<uint64_t>(int64_t{a} - b))));
}

float Random::Range(float a, float b) {
  float t = value();
  float r = a * (1 - t) + b * t;  // exact at both ends
  return math::Clamp(r, std::min(a, b), std::max(a, b));
}

Vec2 Random::insideUnitCircle() {
  float angle = value() * 2 * math::PI;
  // Area grows with the square of the radius, so the root keeps points even: a draw of 0.25 lands
  // at radius 0.5, which encloses a quarter of the disc.
  float r = std::sqrt(value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

Vec3 Random::onUnitSphere() {
  // Slices of equal height cover equal area on a sphere, so an even z gives an even surface
  // distribution.
  float z = Range(-1.0f, 1.0f);
  float phi = value() * 2 * math::PI;
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Vec3 Random::insideUnitSphere() {
  Vec3 dir = onUnitSphere();
  // Volume grows with the cube of the radius, hence the cube root: 0.125 becomes 0.5.
  return dir * std::cbrt(value());
}

// Shoemake's uniform quaternion.
Quat Random::rotation() {
  float u1 = value(), u2 = value() * 2 * math::PI, u3 = value() * 2 * math::PI;
  float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return glm::normalize(Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Color Random::ColorHSV() { return ColorHSV(0, 1, 0, 1, 0, 1, 1, 1); }

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
  // Four draws are taken in the order hue, saturation, value, alpha, even where a minimum equals
  // its maximum.
  float h = math::Lerp(hueMin, hueMax, value());
  float s = math::Lerp(saturationMin, saturationMax, value());
  float v = math::Lerp(valueMin, valueMax, value());
  Color c = math::HSVToRGB(h, s, v);
  c.a = math::Lerp(alphaMin, alphaMax, value());
  return c;
}

// ---- SystemRandom: PCG32 (O'Neill), stream derived from the seed ----

SystemRandom::SystemRandom(uint64_t seed) {
  uint64_t x = seed;
  uint64_t init = SplitMix64(x);
  // The increment must be odd for the generator to reach its full period of 2^64.
  inc_ = (SplitMix64(x) << 1) | 1u;
  state_ = 0;
  NextUInt();
  state_ += init;
  NextUInt();
}

uint32_t SystemRandom::NextUInt() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ull + inc_;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  // The output comes from the state before the step, and its top five bits choose the rotation.
  // The mask in the return keeps the left shift at 0 instead of 32 when rot is 0.
  uint32_t rot = static_cast<uint32_t>(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

// The largest result is 0x7FFFFFFE, one below the int maximum.
int SystemRandom::Next() { return static_cast<int>(Below(NextUInt(), 0x7FFFFFFFull)); }

int SystemRandom::Next(int maxExclusive) {
  if (maxExclusive < 0) throw std::out_of_range("SystemRandom::Next: maxValue must be non-negative");
  return static_cast<int>(Below(NextUInt(), static_cast<uint64_t>(maxExclusive)));
}

// Equal bounds return minInclusive, after using a draw. With -3 and 3 the span is 6, so the offset
// runs from 0 to 5 and the result from -3 to 2.
int SystemRandom::Next(int minInclusive, int maxExclusive) {
  if (minInclusive > maxExclusive) throw std::out_of_range("SystemRandom::Next: minValue is greater than maxValue");
  uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Below(NextUInt(), span)));
}

double SystemRandom::NextDouble() {
  // 27 high bits and 26 low bits fill a double's precision exactly; scaling by 2^-53 keeps the
  // result below 1.
  uint64_t hi = NextUInt() >> 5, lo = NextUInt() >> 6;  // 53 random bits
  return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

SystemRandom& SystemRandom::Shared() {
  static SystemRandom shared(1);
  return shared;
}

// Assigns into the existing object, so references obtained from Shared() earlier continue with the
// new seed.
void SystemRandom::SeedShared(uint64_t seed) { Shared() = SystemRandom(seed); }

}  // namespace engine
