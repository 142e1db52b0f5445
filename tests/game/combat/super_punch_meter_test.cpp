// The super-punch meter: the amounts per hit, the fill booster, the drain after a pause on real time, the full meter,
// freeze and spend, and the superpower tutorial's clamp, which never lets the target pass 1.
#include "combat/super_punch_meter.hpp"

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"

namespace {

using kit::CombatKit;
using Zolt::Data::SuperpowerItemID;

class Meter : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.superpower = SuperpowerItemID::TORNADO; }
  SuperPunchMeter& meter() { return *hero->_superPunchMeter; }
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero();
    // Needs the hero from SpawnHero, since meter() reaches through it. A frozen meter drops hits,
    // so the tests on this fixture start unfrozen.
    meter().UnFreeze();
  }
};

// One hit on an empty meter; expected is both the target set at once and the level the bar settles
// at.
struct FillCase {
  bool crit, finisher;
  float expected;
};

class MeterAmounts : public Meter, public ::testing::WithParamInterface<FillCase> {};

TEST_P(MeterAmounts, OneHitFills) {
  const FillCase& c = GetParam();
  meter().UpdateMeter(c.crit, c.finisher, false);
  EXPECT_FLOAT_EQ(meter().nextFill, c.expected);
  // nextFill jumps with the hit, while fill travels to it over real time, so the second check has
  // to wait.
  RealSeconds(1);
  EXPECT_NEAR(meter().fill, c.expected, 1e-5f);
}

// Critical amounts are the component's own; plain and finisher amounts come from the settings asset.
INSTANTIATE_TEST_SUITE_P(Cases, MeterAmounts,
                         ::testing::Values(FillCase{false, false, 0.1f}, FillCase{false, true, 0.15f},
                                           FillCase{true, false, 0.15f}, FillCase{true, true, 0.2f}));

TEST_F(Meter, TheFillRunsOnRealTime) {
  // Scaled game time stands still from here, so a fill that ran on it would stay at 0.
  TimeManager::Instance()->SetTimeScale("PauseMenu", 0);
  Frames(2);
  ASSERT_EQ(engine::Time::timeScale, 0);
  meter().UpdateMeter(false, false, false);
  RealSeconds(0.5);
  EXPECT_NEAR(meter().fill, 0.1f, 1e-5f);
  TimeManager::Instance()->RemoveOwner("PauseMenu");
}

TEST_F(Meter, TwoSecondsWithoutAHitStartTheDrainAndAHitStopsIt) {
  for (int i = 0; i < 3; ++i) meter().UpdateMeter(false, false, false);
  // Just short of the two-second pause; the next step takes the total to 2.1 seconds and past it.
  Seconds(1.9);
  ASSERT_NEAR(meter().fill, 0.3f, 1e-5f);
  EXPECT_FALSE(meter().IsDraining());
  Seconds(0.2);
  ASSERT_TRUE(meter().IsDraining());
  const float start = meter().fill;
  RealSeconds(1);
  // 0.1 per second of real time, eased in: after one of three seconds it has drained less than a linear tenth.
  EXPECT_LT(meter().fill, start);
  EXPECT_GT(meter().fill, start - 0.1f);
  // The target sinks along with the bar, so a hit during the drain adds to what is left, not to
  // the 0.3 reached before.
  EXPECT_FLOAT_EQ(meter().nextFill, meter().fill);
  const float drained = meter().fill;
  meter().UpdateMeter(false, false, false);
  EXPECT_FALSE(meter().IsDraining());
  EXPECT_NEAR(meter().nextFill, drained + 0.1f, 1e-5f);
}

TEST_F(Meter, AFullMeterNeverDrains) {
  // Twelve plain hits ask for 1.2, so the target has to be cut off at 1.
  for (int i = 0; i < 12; ++i) meter().UpdateMeter(false, false, false);
  EXPECT_FLOAT_EQ(meter().nextFill, 1);
  RealSeconds(2);
  Seconds(10);
  EXPECT_FLOAT_EQ(meter().fill, 1);
  EXPECT_FALSE(meter().IsDraining());
}

TEST_F(Meter, FrozenOrMutedTheMeterIgnoresHits) {
  meter().Freeze();
  // A critical finisher is worth 0.2, so a target still at 0 shows that the hit was dropped.
  meter().UpdateMeter(true, true, false);
  EXPECT_FLOAT_EQ(meter().nextFill, 0);
  meter().UnFreeze();
  runtime->IsMuteRuntimeSound = true;
  meter().UpdateMeter(true, true, false);
  EXPECT_FLOAT_EQ(meter().nextFill, 0);
}

TEST_F(Meter, SpendingEmptiesTheMeterAndIgnoresHitsUntilItEnds) {
  for (int i = 0; i < 12; ++i) meter().UpdateMeter(false, false, false);
  RealSeconds(3);
  // The target drops to 0 at once, while the bar runs down on real time for more than 1 and at
  // most 2.1 seconds. A hit in between is dropped rather than added to the new target.
  meter().Empty();
  EXPECT_FLOAT_EQ(meter().nextFill, 0);
  meter().UpdateMeter(false, false, false);
  EXPECT_FLOAT_EQ(meter().nextFill, 0);
  RealSeconds(1);
  EXPECT_GT(meter().fill, 0);
  RealSeconds(1.1);
  EXPECT_FLOAT_EQ(meter().fill, 0);
  EXPECT_TRUE(meter().interactable);
}

TEST_F(Meter, APunchOnlyFeedsTheMeterOnceTheLevelHasStarted) {
  SpawnEnemy(2.6f, 1000);
  runtime->hasLevelStarted = false;
  Tap(1);
  UntilIdle();
  EXPECT_FLOAT_EQ(meter().nextFill, 0);
  runtime->hasLevelStarted = true;
  Tap(1);
  UntilIdle();
  // Exactly one plain hit: the first punch was neither counted nor held back for later.
  EXPECT_FLOAT_EQ(meter().nextFill, 0.1f);
}

class MeterWithoutSuperpower : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.superpower = SuperpowerItemID::NONE;
    o.superpowerTutorialDone = false;
  }
};

TEST_F(MeterWithoutSuperpower, HitsChangeNothing) {
  SpawnHero();
  SuperPunchMeter& m = *hero->_superPunchMeter;
  m.UnFreeze();
  m.UpdateMeter(true, true, true);
  EXPECT_FLOAT_EQ(m.nextFill, 0);
  // The kill is still counted although the fill stays at 0.
  EXPECT_EQ(m.ftueDeathEnemy, 1);
}

class MeterBooster : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.superpower = SuperpowerItemID::TORNADO;
    // A percentage on top of each amount: 0.1 becomes 0.1 x 1.5 = 0.15, and a critical 0.15
    // becomes 0.225.
    o.superFillBooster = 50;
  }
};

TEST_F(MeterBooster, TheFillBoosterRaisesEveryAmount) {
  SpawnHero();
  SuperPunchMeter& m = *hero->_superPunchMeter;
  m.UnFreeze();
  m.UpdateMeter(false, false, false);
  EXPECT_FLOAT_EQ(m.nextFill, 0.15f);
  m.UpdateMeter(true, false, false);
  EXPECT_FLOAT_EQ(m.nextFill, 0.15f + 0.225f);
}

class MeterTutorial : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.superpower = SuperpowerItemID::TORNADO;
    // An open tutorial brings in the clamp: three plain hits reach 0.3 in the Meter tests but are
    // held lower here.
    o.superpowerTutorialDone = false;
  }
};

TEST_F(MeterTutorial, TheMeterIsFullExactlyAfterTheFourthKillAndNeverOverflows) {
  SpawnHero();
  SuperPunchMeter& m = *hero->_superPunchMeter;
  m.UnFreeze();
  for (int i = 0; i < 3; ++i) m.UpdateMeter(false, false, false);
  EXPECT_FLOAT_EQ(m.nextFill, 0.2f);  // at most 0.2 before the first kill
  // After kill k the target lies in [k / 4, (k + 1) / 5]; the fifth kill would ask for 1.25 and stays at 1.
  const float expected[] = {0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
  // At kill 4 both bounds meet, 4 / 4 and 5 / 5, so the meter has to be full there whatever plain
  // hits came before.
  for (int kill = 0; kill < 5; ++kill) {
    m.UpdateMeter(false, false, true);
    EXPECT_FLOAT_EQ(m.nextFill, expected[kill]) << "after kill " << kill + 1;
  }
  RealSeconds(3);
  EXPECT_FLOAT_EQ(m.fill, 1);
}

}  // namespace
