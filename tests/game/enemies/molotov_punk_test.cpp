// The molotov punk: its throws and then its melee loop, with the hero passive and tapping, where a bottle flies and
// what its burst does, the load check of its data and whole fights.
#include <cmath>
#include <set>

#include "brawl_fixture.hpp"
#include "enemies/molotov_punk_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kPunkMolotov;
using engine::Vec3;
using S = AI::State;

// The bottle count lives on the spawned brain, so a test picks how many throws come before the
// melee phase without touching the template.
class MolotovPunk : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  MolotovPunkAI* brain = nullptr;
  void Start(float x = 5, int bottles = 1) {
    SpawnSturdyHero();
    enemy = SpawnKind(kPunkMolotov, x);
    brain = static_cast<MolotovPunkAI*>(enemy->AI());
    brain->countProjectile = bottles;
    // Without the first-attack pause the punk goes from Move straight to Charge, as the expected
    // rows require.
    enemy->FirstDelayAttack().Change(0);
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  static int Bottles() {
    int n = 0;
    for (auto* b : engine::Object::FindObjectsOfType<MolotovPunkMolotov>())
      if (b->isLaunch) ++n;
    return n;
  }
};

struct PunkRow {
  const char* name;
  bool tapping;
  bool blocked;
  int bottles;
  std::vector<S> expected;
  // Checked through the number of burst sounds, so a bottle that is released but never bursts
  // fails the row too.
  int throws;  // bottles released
};

// A throw that leaves bottles in hand ends in Cooldown, and the last one ends in Wait. With 3
// bottles that gives Cooldown, Cooldown, Wait, and the Cooldown after that belongs to the first
// melee blow.
const PunkRow kRows[] = {
    {"ThreeThrowsThenMelee",
     false,
     false,
     3,
     {S::FindTarget, S::Move, S::Charge, S::Attack, S::Cooldown, S::FindTarget, S::Move, S::Charge, S::Attack,
      S::Cooldown, S::FindTarget, S::Move, S::Charge, S::Attack, S::Wait, S::Move, S::Charge, S::Attack, S::Cooldown},
     3},
    {"ThrowsOverAnEnemyAhead", false, true, 1, {S::FindTarget, S::Move, S::Charge, S::Attack, S::Wait}, 1},
    {"TappingHero", true, false, 1, {S::FindTarget, S::Move, S::Charge, S::Attack, S::Wait}, 1},
};

class MolotovPunkLoop : public MolotovPunk, public ::testing::WithParamInterface<PunkRow> {};

TEST_P(MolotovPunkLoop, ThrowsWhileItHasBottlesThenFightsUpClose) {
  const PunkRow& row = GetParam();
  SpawnSturdyHero();
  // The blocker stands at 2.5, halfway between the hero and the punk at 5, with enough health to
  // outlast the run. The punk must throw over it instead of waiting behind it.
  if (row.blocked) SpawnRecorded(2.5f, 1e6f);
  enemy = SpawnKind(kPunkMolotov, 5);
  brain = static_cast<MolotovPunkAI*>(enemy->AI());
  brain->countProjectile = row.bottles;
  enemy->FirstDelayAttack().Change(0);
  if (row.tapping) {
    // The extra health keeps the punk alive under the taps, which come every 6 frames or ten times
    // a second, so it can still finish its throw.
    enemy->Health().Change(1e5f);
    enemy->Health().SetToMaximum();
  }
  const std::vector<S> trace = Trace(
      *brain, 60 * 14,
      [&](int frame) {
        if (row.tapping && frame % 6 == 0) Tap(1);
      },
      [&] { return enemy->IsDead(); });
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  EXPECT_EQ(Played("molotov"), row.throws);  // each bottle bursts once
  if (!row.tapping) {
    EXPECT_EQ(brain->countProjectile, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MolotovPunkLoop, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MolotovPunk, AThrowFrozenThroughItsReleaseStillUsesUpTheBottle) {
  Start(5, 2);
  ASSERT_TRUE(Reach(S::Attack));
  // The freeze comes after Attack has begun but before the release. The count still drops from 2
  // to 1 although no bottle leaves the hand, so a frozen punk cannot hoard its throws.
  enemy->FreezeAttack = true;
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_EQ(brain->countProjectile, 1);
  EXPECT_FALSE(brain->currentProjectile);
}

TEST_F(MolotovPunk, ABurstNearTheHeroSetsItOnFireWithTheBottlesValues) {
  Start();
  ASSERT_TRUE(Until([&] { return static_cast<bool>(brain->currentProjectile); }));
  // The bottle is held by its own pointer so that its fields can still be read after the burst,
  // whatever the brain does with its reference.
  MolotovPunkMolotov* bottle = brain->currentProjectile.Get();
  EXPECT_FLOAT_EQ(bottle->targetPosition.x, hero->Position().x);
  // The burn damage is derived from the punk's stat: a damage of 10 with a multiplier of 0.5 would
  // give 5.
  EXPECT_FLOAT_EQ(bottle->damageAffector, enemy->Damage().Value() * brain->_damageProjectileMultiplier);
  EXPECT_TRUE(bottle->currentWarning);
  ASSERT_TRUE(Until([&] { return bottle->isDamaged; }, 300));
  auto* fire = hero->HasAffector<Zolt::RuntimeFlow::AffectorFire>();
  ASSERT_NE(fire, nullptr);
  EXPECT_FLOAT_EQ(fire->Damage(), bottle->damageAffector);
  EXPECT_FLOAT_EQ(fire->Delay(), bottle->delayAffector);
  // The tolerance of 0.05 s is three frames, room for burning time that has already passed when
  // the test looks.
  EXPECT_NEAR(fire->Duration(), bottle->durationAffector, 0.05f);
  EXPECT_FALSE(bottle->currentWarning);
  EXPECT_EQ(Played("molotov"), 1);
}

TEST_F(MolotovPunk, ABurstTooFarFromTheHeroDoesNothingToIt) {
  Start();
  ASSERT_TRUE(Until([&] { return static_cast<bool>(brain->currentProjectile); }));
  MolotovPunkMolotov* bottle = brain->currentProjectile.Get();
  // The aim is already fixed when the hero moves. The step adds both radii and half a unit, so
  // even the edge of the hero is outside the burst.
  hero->transform().SetPosition(Vec3(-bottle->radiusDamage - hero->Radius() - 0.5f, 0, 0));
  ASSERT_TRUE(Until([&] { return bottle->isDamaged; }, 300));
  EXPECT_EQ(hero->HasAffector<Zolt::RuntimeFlow::AffectorFire>(), nullptr);
}

// The flight path ends on the aimed point or a radius to either side of it; the burst stays at the aimed point.
TEST_F(MolotovPunk, TheScatterReachesBothSidesOfTheAimedPoint) {
  Start(20);
  auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/enemies/punk_molotov_bottle");
  std::set<int> sides;
  // Forty launches make a missed outcome very unlikely: if the three were equally likely, it would
  // happen about once in four million runs.
  for (int i = 0; i < 40; ++i) {
    auto* bottle = engine::Object::Instantiate(*tmpl)->GetComponent<MolotovPunkMolotov>();
    bottle->targetPosition = Vec3(3, 0, 0);
    bottle->Launch();
    // Dividing by the radius turns the offset into a side. With a radius of 2, end points of 1, 3
    // and 5 give -1, 0 and 1, and rounding absorbs the float error.
    sides.insert(static_cast<int>(std::lround((bottle->randomTargetPosition.x - 3) / bottle->radiusDamage)));
    engine::Object::Destroy(&bottle->gameObject());
  }
  EXPECT_EQ(sides, (std::set<int>{-1, 0, 1}));
}

// A speed curve that gives no speed would leave the bottle hanging and its throw ban up for good.
TEST_F(MolotovPunk, ABottleWithoutSpeedStillReachesItsBurst) {
  Start();
  // The curve is replaced before the throw, so the bottle is launched with it. The limit below
  // allows 1800 frames, 30 seconds of game time.
  brain->_speedFlyProjectileByDistance = engine::Curve::Constant(0);
  ASSERT_TRUE(Until([&] { return static_cast<bool>(brain->currentProjectile); }));
  MolotovPunkMolotov* bottle = brain->currentProjectile.Get();
  EXPECT_TRUE(Until([&] { return bottle->isDamaged; }, 60 * 30));
}

using BadPunk = brawl::BadField;

class MolotovPunkData : public BrawlKit, public ::testing::WithParamInterface<BadPunk> {};

// The name in each row goes into the path of the altered template, and the load error must mention
// the field at fault.
TEST_P(MolotovPunkData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadPunk& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/molotov_") + c.name,
                  WithBrainField(kPunkMolotov, "MolotovPunkAI", c.field, c.value), c.named);
}

// Each row spoils a single field of the shipped punk, so the expected message can come from that
// field alone. A nullptr here becomes a JSON null, which stands for a missing template.
INSTANTIATE_TEST_SUITE_P(
    Cases, MolotovPunkData,
    ::testing::Values(BadPunk{"NoThrowTime", "_durationThrow", 0, "_durationThrow is 0"},
                      BadPunk{"NoBlowTime", "_durationAttack", 0, "_durationAttack is 0"},
                      BadPunk{"NoSpeed", "_speedFlyProjectileByDistance", engine::json{{"keys", engine::json::array()}},
                              "_speedFlyProjectileByDistance has no keys"},
                      BadPunk{"NoBottle", "_projectileTemplate", nullptr, "_projectileTemplate is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
