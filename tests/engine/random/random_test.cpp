/*
 * Checks two generators: Random, whose static functions share one global state, and SystemRandom,
 * whose objects each carry their own, plus one shared instance. Every Random test seeds first,
 * because each draw moves the global state on and results depend on the order of calls. Exact
 * outputs are pinned for known seeds, and the remaining tests check bounds, coverage and evenness
 * over many draws. Since the seeds are fixed, those statistical checks give the same result on
 * each run.
 */
#include "engine/random/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// Continues from the current global state and advances it n times, so callers seed first.
std::vector<uint32_t> Draws(int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
  return out;
}

TEST(Random, SeedFixesTheSequenceOnEveryPlatform) {
  // Reference values from an independent implementation of splitmix64 seeding + xorshift128.
  Random::InitState(42);
  EXPECT_EQ(Draws(3), (std::vector<uint32_t>{0x5c04bf7du, 0x5846f0d9u, 0xdd2dfc3bu}));
  Random::InitState(7);
  auto a = Draws(50);
  Random::InitState(7);
  EXPECT_EQ(Draws(50), a);
  Random::InitState(8);
  EXPECT_NE(Draws(50), a);
}

TEST(Random, StateSaveAndRestoreReplays) {
  Random::InitState(3);
  // One draw before saving, so the saved state lies inside the sequence and is not just the seeded
  // start.
  Random::value();
  Random::State saved = Random::GetState();
  // Braced initialisers are evaluated left to right, so both lists draw in the same order;
  // function arguments would not guarantee that.
  std::vector<float> first{Random::value(), Random::Range(0.0f, 10.0f), static_cast<float>(Random::Range(0, 100))};
  Random::SetState(saved);
  std::vector<float> again{Random::value(), Random::Range(0.0f, 10.0f), static_cast<float>(Random::Range(0, 100))};
  EXPECT_EQ(first, again);
  Random::SetState(Random::State{});  // all zeros would lock xorshift at zero
  // A single zero is a legal output, so only two zeros in a row count as stuck.
  EXPECT_NE(Random::NextUInt() | Random::NextUInt(), 0u);
}

TEST(Random, IntRangeBoundsInEitherOrder) {
  Random::InitState(11);
  struct Case {
    int a, b, lo, hi;  // inclusive expected limits
  };
  // The first argument is included and the second excluded, in either order: (-3, 3) gives -3 to
  // 2, while (3, -3) gives -2 to 3.
  const Case cases[] = {{-3, 3, -3, 2}, {3, -3, -2, 3}, {0, 1, 0, 0}, {1, 0, 1, 1}, {10, 14, 10, 13}, {-1, -5, -4, -1}};
  for (const auto& c : cases) {
    std::map<int, int> seen;
    // No case has more than 6 values, so 4000 draws leave practically no chance of missing one.
    for (int i = 0; i < 4000; ++i) {
      int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.lo) << c.a << "," << c.b;
      ASSERT_LE(v, c.hi) << c.a << "," << c.b;
      ++seen[v];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << c.a << "," << c.b;  // every value shows up
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width here is 2^32 - 1, which does not fit an int.
    int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    Random::Range(INT_MAX, INT_MIN);
  }
}

TEST(Random, IntRangeIsRoughlyUniform) {
  Random::InitState(5);
  int counts[4] = {};
  const int n = 40000;
  for (int i = 0; i < n; ++i) ++counts[Random::Range(0, 4)];
  // Allows 10000 ± 800 per value. The standard deviation is about 87, so only a real bias falls
  // outside.
  for (int c : counts) EXPECT_NEAR(c, n / 4, n / 50);
}

TEST(Random, FloatRangeAndValueStayInside) {
  Random::InitState(9);
  // The limits start the wrong way round, so the first draw replaces them.
  float lo = 1, hi = 0, rlo = 10, rhi = -10;
  for (int i = 0; i < 200000; ++i) {
    float v = Random::value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float r = Random::Range(2.0f, -2.0f);
    rlo = std::min(rlo, r);
    rhi = std::max(rhi, r);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // With 200000 draws the smallest should be near 5e-6, well under this limit, so values really
  // reach the ends.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  EXPECT_GE(rlo, -2.0f);
  EXPECT_LE(rhi, 2.0f);
  EXPECT_LT(rlo, -1.999f);
  EXPECT_GT(rhi, 1.999f);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, GeometricSamples) {
  Random::InitState(13);
  Vec3 sum(0);
  for (int i = 0; i < 5000; ++i) {
    EXPECT_LE(glm::length(Random::insideUnitCircle()), 1.0f + 1e-6f);
    EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
    Vec3 on = Random::onUnitSphere();
    EXPECT_NEAR(glm::length(on), 1.0f, 1e-5f);
    sum += on;
    Quat q = Random::rotation();
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    // Turning +z by a random rotation gives a second unit direction per round. 5000 rounds thus
    // add 10000 vectors, the divisor used below.
    sum += math::Rotate(q, {0, 0, 1});
    Color c = Random::ColorHSV();
    for (float ch : {c.r, c.g, c.b}) {
      EXPECT_GE(ch, 0.0f);
      EXPECT_LE(ch, 1.0f);
    }
    EXPECT_EQ(c.a, 1.0f);
  }
  // Directions cover the sphere evenly, so they average out near zero.
  EXPECT_LT(glm::length(sum / 10000.0f), 0.05f);
}

TEST(SystemRandom, SeededSequencesAndBounds) {
  SystemRandom a(42), b(42), c(43);
  // Reference values from an independent implementation of splitmix64 seeding + PCG32.
  EXPECT_EQ(a.NextUInt(), 0xd11dd51fu);
  EXPECT_EQ(a.NextUInt(), 0xa9b04c45u);
  // Two draws bring b level with a, which has already made two.
  b.NextUInt();
  b.NextUInt();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Next(), b.Next());
  EXPECT_NE(SystemRandom(42).NextUInt(), c.NextUInt());

  std::map<int, int> seen;
  for (int i = 0; i < 3000; ++i) {
    int v = a.Next(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    ++seen[v];
    int w = a.Next(7);
    ASSERT_GE(w, 0);
    ASSERT_LT(w, 7);
    double d = a.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    ASSERT_GE(a.Next(), 0);
  }
  EXPECT_EQ(seen.size(), 5u);
  // An empty range returns its lower bound, while a negative or reversed one throws, unlike
  // Random::Range.
  EXPECT_EQ(a.Next(0), 0);
  EXPECT_EQ(a.Next(4, 4), 4);
  EXPECT_THROW(a.Next(-1), std::out_of_range);
  EXPECT_THROW(a.Next(3, 2), std::out_of_range);
  int big = a.Next(INT_MIN, INT_MAX);
  EXPECT_LT(big, INT_MAX);
}

TEST(SystemRandom, SharedInstanceIsReseedable) {
  SystemRandom::SeedShared(99);
  int first = SystemRandom::Shared().Next(1000000);
  // Moves the shared state further on, so the match below can only come from reseeding.
  SystemRandom::Shared().Next();
  SystemRandom::SeedShared(99);
  EXPECT_EQ(SystemRandom::Shared().Next(1000000), first);
  EXPECT_EQ(&SystemRandom::Shared(), &SystemRandom::Shared());
}

}  // namespace
}  // namespace engine
