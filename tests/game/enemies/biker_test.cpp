// The biker: its ride, aim and leap with the hero passive and tapping, the depth offsets of successive bikers, the
// mark that follows and then locks, the blast's reach, slow motion, a hero who dies mid-ride, the load check of its
// data and whole fights.
#include <cmath>

#include "brawl_fixture.hpp"
#include "enemies/biker_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::FightResult;
using enemykit::kBiker;
using engine::Vec3;
using S = AI::State;

class Biker : public BrawlKit {
 protected:
  void SetUp() override {
    BrawlKit::SetUp();
    // The offset counter is static and outlives a test, so without this reset the depth of a biker
    // would depend on how many were spawned in earlier tests.
    BikerAI::offsetValue = 0;
  }
  // Spawned as the level's spawn command spawns a biker: in lane 10.
  BikerAI* Ride(float x) {
    Enemy* e = SpawnKind(kBiker, x, 10);
    return static_cast<BikerAI*>(e->AI());
  }
  // Allows 1200 frames, 20 seconds, since a biker first rides past the hero before it aims.
  bool Reach(BikerAI* b, S s, int max = 60 * 20) {
    return Until([&] { return b->AIState() == s; }, max);
  }
};

struct BikerRow {
  const char* name;
  bool tapping;
};

class BikerLoop : public Biker, public ::testing::WithParamInterface<BikerRow> {};

// Follows one biker from spawn to blast. The per-frame callback plays the hero and watches the
// biker's health, and the trace stops when the biker dies.
TEST_P(BikerLoop, RidesPastAimsLeapsAndBlowsItselfUp) {
  SpawnSturdyHero();
  BikerAI* b = Ride(-10);
  Enemy* self = b->Enemy();
  const float full = self->Health().CurrentValue();
  const float health = hero->Health().CurrentValue();
  bool hitBeforeBlast = false;
  const std::vector<S> trace = Trace(
      *b, 60 * 20,
      [&](int frame) {
        // A tap every sixth frame, ten a second, always towards the side the biker is on, so that
        // the punches have every chance to hit.
        if (GetParam().tapping && frame % 6 == 0) Tap(self->Position().x > hero->Position().x ? 1 : -1);
        // The blast kills the biker too, so health lost once it is dead does not count as a punch.
        if (!self->IsDead() && self->Health().CurrentValue() < full) hitBeforeBlast = true;
      },
      [&] { return self->IsDead(); });
  EXPECT_TRUE(InOrder(trace, {S::FindTarget, S::Move, S::Wait, S::Charge, S::Attack, S::Landing})) << Text(trace);
  EXPECT_TRUE(self->IsDead());
  EXPECT_FALSE(hitBeforeBlast) << "the hero's punches never target a biker";
  EXPECT_EQ(self->EnemyLayer, nullptr);
  EXPECT_GE(Played("biker_suicide"), 1);
  // The tapping row makes no claim about the hero's health.
  if (!GetParam().tapping) {
    EXPECT_LT(hero->Health().CurrentValue(), health) << "the blast lands on the mark";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BikerLoop,
                         ::testing::Values(BikerRow{"PassiveHero", false}, BikerRow{"TappingHero", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Biker, RidesStraightThroughTheHeroAndRearsUpWhenItSpeedsUp) {
  SpawnSturdyHero();
  BikerAI* b = Ride(-8);
  Frames(1);
  // Taken after one frame, so that placing the biker at its spawn does not count as a step of the
  // ride.
  float lastX = b->Enemy()->Position().x;
  bool forward = true;
  float highest = 0;
  while (b->AIState() == S::Move || b->AIState() == S::FindTarget) {
    Frames(1);
    const Vec3 p = b->Enemy()->Position();
    // An unchanged x counts as a failure too, so even one frame of standing still is caught.
    if (p.x <= lastX) forward = false;
    lastX = p.x;
    highest = std::max(highest, p.y);
    // Ends the loop if the biker never leaves Move; the check for Wait below then fails.
    if (b->Enemy()->Position().x > 100) break;
  }
  EXPECT_TRUE(forward) << "never stops, pushed or spaced";
  EXPECT_GT(lastX, hero->Position().x + 3);
  EXPECT_EQ(b->AIState(), S::Wait);
  EXPECT_GT(b->accelValue, 0.5f);
  // The peak is the riding height plus the lift scaled by accelValue. With a yOffset of 0.5, an
  // accelYOffset of 0.4 and an accelValue of 1 it would be 0.9.
  EXPECT_NEAR(highest, b->yOffset + b->accelYOffset * b->accelValue, 0.02f);
}

// Successive bikers take 0, +1, -1 around the spawn depth; the offset is for show and is taken off for the leap.
TEST_F(Biker, SuccessiveBikersRideAtTheQueuedDepthOffsetsAroundTheSpawnDepth) {
  SpawnSturdyHero();
  // A braced list is evaluated from left to right, so the bikers draw their offsets in the order
  // of the array.
  BikerAI* b[3] = {Ride(-10), Ride(-11), Ride(-12)};
  Frames(3);
  const float expected[3] = {0, 1, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i]->AIState(), S::Move);
    // Not its health (30), which is no depth at all.
    EXPECT_NEAR(b[i]->Enemy()->Position().z, expected[i], 1e-4f) << i;
  }
  // The second biker is followed because its offset is 1; with the first, whose offset is 0,
  // taking it off would show no difference.
  ASSERT_TRUE(Reach(b[1], S::Charge));
  EXPECT_NEAR(b[1]->Enemy()->Position().z, 1, 1e-4f) << "shown while aiming";
  ASSERT_TRUE(Reach(b[1], S::Attack));
  Frames(1);
  EXPECT_NEAR(b[1]->Enemy()->Position().z, 0, 1e-4f) << "taken off once locked";
}

struct MarkRow {
  const char* name;
  // Moves the hero 4 units off after the lock, to get him out of the blast.
  bool walkAwayAfterLock;
  bool hurt;
};

class BikerMark : public Biker, public ::testing::WithParamInterface<MarkRow> {};

// Moves the hero once while the biker aims and, in one row, again after the lock. The mark must
// follow the first move and ignore the second, and the leap must end where the mark was locked.
TEST_P(BikerMark, FollowsTheHeroWhileAimingThenLocksAndTheBlastReachesOnlyThatFar) {
  SpawnSturdyHero();
  BikerAI* b = Ride(-10);
  ASSERT_TRUE(Reach(b, S::Charge));
  ASSERT_NE(b->warning.Get(), nullptr);
  hero->transform().SetPosition(hero->Position() + Vec3(1.5f, 0, 0));
  Frames(2);
  EXPECT_NEAR(b->warning->position().x, hero->Position().x, 1e-3f) << "follows while aiming";
  ASSERT_TRUE(Reach(b, S::Attack));
  const float locked = b->warning->position().x;
  if (GetParam().walkAwayAfterLock) hero->transform().SetPosition(hero->Position() + Vec3(4, 0, 0));
  Frames(2);
  EXPECT_FLOAT_EQ(b->warning->position().x, locked) << "locked";
  // Read after the hero has taken his final place and before the leap, so that a loss can only
  // come from what follows.
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(b, S::Landing));
  EXPECT_TRUE(b->HoldsNoThrowZone()) << "no throws onto the mark during the leap";
  Vec3 end{0};
  ASSERT_TRUE(Until(
      [&] {
        // Stored before the death check on each frame, so end holds the position on the very frame
        // the biker dies.
        end = b->Enemy()->Position();
        return b->Enemy()->IsDead();
      },
      600));
  EXPECT_NEAR(end.x, locked, 0.05f) << "lands on the mark";
  EXPECT_NEAR(end.y, hero->Position().y + b->explosionYOffset, 0.05f);
  // Compares both ways: the hero who stays must lose health and the one who walked off must lose
  // none.
  EXPECT_EQ(hero->Health().CurrentValue() < health, GetParam().hurt);
  EXPECT_FALSE(b->HoldsNoThrowZone()) << "the no-throw zone goes with the blast";
}

INSTANTIATE_TEST_SUITE_P(Cases, BikerMark,
                         ::testing::Values(MarkRow{"HeroStays", false, true}, MarkRow{"HeroWalksAway", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Slow motion reaches the leap twice: through the game step and through the leap's own time scale.
TEST_F(Biker, SlowMotionSlowsTheLeapTwice) {
  SpawnSturdyHero();
  // Each call spawns its own biker and returns the frames its leap takes. EXPECT is used because a
  // failed ASSERT returns nothing, which does not compile in a lambda that returns int.
  auto leapFrames = [&](float scale) {
    BikerAI* b = Ride(-10);
    EXPECT_TRUE(Reach(b, S::Landing));
    // Set only once the leap has begun, so the ride and the aim run at normal speed and stay out
    // of the count.
    b->Enemy()->SetSuperTimeScale(scale);
    int n = 0;
    while (!b->Enemy()->IsDead() && n < 2000) {
      Frames(1);
      ++n;
    }
    return n;
  };
  const int normal = leapFrames(1);
  const int slow = leapFrames(0.5f);
  // Half speed applied twice is a quarter, so a leap of 60 frames would take 240. Applied once,
  // the ratio would be 2, well outside the tolerance.
  EXPECT_NEAR(static_cast<float>(slow) / normal, 4.0f, 0.5f) << normal << " " << slow;
}

TEST_F(Biker, AHeroWhoDiesMidRideSendsItBackToWaitForAHero) {
  SpawnSturdyHero();
  BikerAI* b = Ride(-10);
  ASSERT_TRUE(Reach(b, S::Move));
  // Far more damage than needed, so that even the sturdy hero dies at once.
  hero->AddDamage(1e7f, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  // Half a second for the brain to notice the death and drop its ride.
  Frames(30);
  EXPECT_EQ(b->AIState(), S::FindTarget);
  EXPECT_FALSE(b->Enemy()->IsDead());
}

using BadBiker = brawl::BadField;

class BikerData : public Biker, public ::testing::WithParamInterface<BadBiker> {};

// Replaces one field of the biker's brain and expects the load to fail with the text in named; the
// row's name goes into the path, so each case has its own.
TEST_P(BikerData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadBiker& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/biker_") + c.name, WithBrainField(kBiker, "BikerAI", c.field, c.value),
                  c.named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BikerData,
    ::testing::Values(BadBiker{"NoOffsets", "offsetQueue", engine::json::array(), "offsetQueue is empty"},
                      BadBiker{"NoSpeedUpTime", "accelTime", 0, "accelTime is 0"},
                      BadBiker{"NoThrowDirection", "explosionNormalY", 0, "explosionNormalY is 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
