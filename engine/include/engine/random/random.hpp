#pragma once
// Seedable generators. Random is the engine's global generator (xorshift128, seeded through splitmix64), so a seed
// gives the same sequence on every platform. SystemRandom stands for the runtime library's generator (PCG32 XSH-RR
// here), used by game code that keeps its own instance. Neither is thread-safe: both belong to the game thread.
#include <cstdint>

#include "engine/math/math.hpp"

namespace engine {

class Random {
 public:
  struct State {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend constexpr bool operator==(const State&, const State&) = default;
  };

  static void InitState(uint64_t seed);  // the state before any call equals InitState(1)
  static State GetState();
  static void SetState(State s);  // an all-zero state is replaced by the seed-0 state

  static float value();                  // [0,1], both ends included, 2^23 + 1 distinct values
  static int Range(int a, int b);        // a < b: [a,b); a > b: (b,a]; a == b: a
  static float Range(float a, float b);  // between a and b, both ends included, either order
  static Vec2 insideUnitCircle();
  static Vec3 insideUnitSphere();
  static Vec3 onUnitSphere();
  static Quat rotation();  // uniformly distributed
  static Quat rotationUniform() { return rotation(); }
  static Color ColorHSV();  // hue, saturation and value in [0,1], alpha 1
  static Color ColorHSV(float hueMin, float hueMax, float saturationMin = 0, float saturationMax = 1,
                        float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1);

  static uint32_t NextUInt();  // raw 32-bit output
};

class SystemRandom {
 public:
  explicit SystemRandom(uint64_t seed);

  int Next();                                    // [0, 2^31 - 1)
  int Next(int maxExclusive);                    // [0, max); 0 when max is 0; throws std::out_of_range when negative
  int Next(int minInclusive, int maxExclusive);  // [min, max); min when equal; throws std::out_of_range when min > max
  double NextDouble();                           // [0, 1)
  uint32_t NextUInt();

  static SystemRandom& Shared();  // seeded with 1 until SeedShared
  static void SeedShared(uint64_t seed);

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace engine
