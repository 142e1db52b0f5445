// The shipped laser eyes, unleashed from the super-punch with a full meter: the hero rises invulnerable and deaf to
// taps, the flare sweeps both sides and hits every enemy it passes over once (at any frame rate), the levels of the
// playfield end, bend or hand over the sweep, and at the end nothing of the run is left behind.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/core/time.hpp"
#include "flow/tall_object.hpp"
#include "powers/superpower_laser_eyes.hpp"
#include "ui/screen_controls.hpp"

namespace {

using activekit::kHealth;
using Zolt::Data::SuperpowerItemID;

// Counts how the superpower hides and shows the hero's other powers.
class LaserProbe : public Ability {
  ENGINE_TYPE(LaserProbe, Ability, "Test.LaserProbe")

 public:
  int hidden = 0, shown = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
};

// The shipped asset's numbers: rise 1 s, sweep 1.5 s of real time over x from -7 to 7, landing delay 0.1 s,
// landing 1 s; the kit's punch rolls 40.
constexpr float kRoll = 40;
constexpr double kWholeRun = 1 + 1.5 + 0.1 + 1;

class LaserEyes : public activekit::ActiveKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.superpower = SuperpowerItemID::LASER_EYES; }
  void SetUp() override {
    ActiveKit::SetUp();
    engine::Engine::Types().Register<LaserProbe>();
    for (auto& row : Zolt::Data::DB::Instance()->superpowers()->items)
      if (row.itemId == SuperpowerItemID::LASER_EYES)
        row.so = engine().Assets().Load<Ability>("data/superpowers/laser_eyes");
    controls = Spawn<Zolt::UI::ScreenControls>("Controls");
  }
  void TearDown() override {
    engine::Application::targetFrameRate = 0;
    ActiveKit::TearDown();
  }
  AbilityLaserEyes* Unleash() {
    hero->_superPunchMeter->fill = 1;
    controls->DoSuperPunch();
    return hero->HasAbility<AbilityLaserEyes>();
  }
  // Live objects of the flare and beam templates (the flare's effects are detached before it goes).
  static int Leftovers() {
    int n = 0;
    for (auto* ps : engine::Object::FindObjectsOfType<engine::ParticleSystem>()) {
      const std::string& name = ps->gameObject().Name();
      n += !ps->gameObject().IsDestroying() && (name.rfind("Laser", 0) == 0 || name.rfind("Sparks", 0) == 0);
    }
    return n;
  }
  Zolt::UI::ScreenControls* controls = nullptr;
};

TEST_F(LaserEyes, TheSweepHitsEveryEnemyItPassesOnceOnBothSidesAndTheRunLeavesNothingBehind) {
  AddAsset("laser/probe", kit::Asset("Test.LaserProbe", {{"abilityID", 34}}));
  hero->AddAbility(*engine().Assets().Load<Ability>("laser/probe"), Zolt::Data::AbilityItemID::SPHERES, true, -1);
  auto* probe = hero->HasAbility<LaserProbe>();
  Enemy* punched = Punched();
  Enemy* behind = Watched(-5, 1);
  Enemy* deep = Watched(6, 2);
  deep->transform().SetPosition(engine::Vec3(6, 0, 1.5f));  // only x counts
  Enemy* beyond = Watched(9, 3);

  AbilityLaserEyes* power = Unleash();
  ASSERT_NE(power, nullptr);
  EXPECT_FLOAT_EQ(hero->_superPunchMeter->nextFill, 0);
  EXPECT_TRUE(power->Busy);
  EXPECT_EQ(probe->hidden, 1);

  Seconds(1.5);  // rising, then firing
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_LT(punched->SuperTimeScale(), 1);
  EXPECT_NE(power->trace.Get(), nullptr);
  const float health = hero->Health().CurrentValue();
  hero->AddDamage(25, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  Tap(1);
  Frames(30);
  EXPECT_FALSE(hero->GetCurrent() && hero->GetCurrent()->InProcess());

  Seconds(kWholeRun - 1.5 + 0.3);
  EXPECT_FLOAT_EQ(Lost(punched), kRoll);
  EXPECT_FLOAT_EQ(Lost(behind), kRoll);
  EXPECT_FLOAT_EQ(Lost(deep), kRoll);
  EXPECT_FLOAT_EQ(Lost(beyond), 0);

  EXPECT_EQ(hero->HasAbility<AbilityLaserEyes>(), nullptr);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
  EXPECT_EQ(probe->shown, 1);
  Seconds(1.5);  // the slow motion's return and the effects' die-out
  for (Enemy* e : {punched, behind, deep, beyond}) EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  EXPECT_EQ(InUse<AbilityLaserEyes_Flare>(), 0);
  EXPECT_EQ(Leftovers(), 0);

  Punch();
  EXPECT_GT(Lost(punched), kRoll);
}

// The flare moves about 14 / 1.5 / fps units a frame against a window of 0.08: sampled at its frames it would miss
// most of a row of enemies, more at 30 fps than at 120.
class LaserFrameRates : public LaserEyes, public ::testing::WithParamInterface<int> {};

TEST_P(LaserFrameRates, EveryEnemyOfARowUnderThePathIsHitExactlyOnce) {
  engine::Application::targetFrameRate = GetParam();
  std::vector<Enemy*> row;
  for (int i = 0; i < 12; ++i) row.push_back(Watched(-6.1f + 1.07f * static_cast<float>(i), i % 3));
  ASSERT_NE(Unleash(), nullptr);
  Seconds(kWholeRun + 0.3);
  for (Enemy* e : row) EXPECT_FLOAT_EQ(Lost(e), kRoll) << "at x " << e->Position().x;
}

INSTANTIATE_TEST_SUITE_P(Fps, LaserFrameRates, ::testing::Values(30, 60, 120));

TEST_F(LaserEyes, AKilledEnemyDoesNotShieldTheOneAfterItInItsLane) {
  Enemy* first = SpawnEnemy(3, 30, 0, 0);
  Enemy* second = SpawnEnemy(3.01f, 30, 0, 0);
  Enemy* third = SpawnEnemy(3.02f, kHealth, 0, 0);
  ASSERT_NE(Unleash(), nullptr);
  Seconds(kWholeRun + 0.3);
  EXPECT_TRUE(first->IsDead());
  EXPECT_TRUE(second->IsDead());
  EXPECT_FLOAT_EQ(Lost(third), kRoll);
}

TEST_F(LaserEyes, FromTheGroundTheSweepEndsWhereItRunsForwardIntoATallObject) {
  AddTallObject(4, 3, 1);  // its top spans [3, 5)
  Enemy* before = Watched(2, 0);
  Enemy* after = Watched(6, 1);
  ASSERT_NE(Unleash(), nullptr);
  // The path reaches x 3 at t = 5/7 of the sweep; the landing delay and the landing keep their lengths.
  const double cut = 1 + 1.5 * 5 / 7 + 0.1 + 1;
  Seconds(cut - 0.15);
  EXPECT_NE(hero->HasAbility<AbilityLaserEyes>(), nullptr);
  Seconds(0.3);
  EXPECT_EQ(hero->HasAbility<AbilityLaserEyes>(), nullptr);
  EXPECT_FLOAT_EQ(Lost(before), kRoll);
  EXPECT_FLOAT_EQ(Lost(after), 0);
  EXPECT_EQ(Played("laser"), 1);
}

TEST_F(LaserEyes, FromATallObjectEachLevelGetsAFreshFlareAndTheGroundSweepIsStretched) {
  AddTallObject(0, 3, 2);  // the hero's top spans [-2, 2)
  hero->transform().SetPosition(engine::Vec3(0, 3, 0));
  hero->OnGround = false;
  // The ground reach is stretched by (3 + 6) / (0 + 6): the path's ends at -7 and 7 land at -10.5 and 10.5.
  Enemy* farLeft = Watched(-10, 0);
  Enemy* farRight = Watched(10, 1);
  Enemy* outOfReach = Watched(11, 2);
  ASSERT_NE(Unleash(), nullptr);
  Seconds(kWholeRun + 0.3);
  EXPECT_EQ(Played("laser"), 3);
  EXPECT_FLOAT_EQ(Lost(farLeft), kRoll);
  EXPECT_FLOAT_EQ(Lost(farRight), kRoll);
  EXPECT_FLOAT_EQ(Lost(outOfReach), 0);
}

}  // namespace
