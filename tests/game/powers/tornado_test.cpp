// The tornado superpower in the fight kit: started by the super-punch, it lifts the bodies in reach (enemies, props and
// its special object), drops them so that each enemy takes its damage on landing, and ends leaving the fight as it
// found it. Also the choice of the special object and the orbit step every lifted body follows.
#include <cmath>
#include <functional>
#include <memory>

#include "combat/super_punch_meter.hpp"
#include "combat/tossable_object.hpp"
#include "data/db.hpp"
#include "enemies/ai.hpp"
#include "engine/prefs/prefs.hpp"
#include "powers/ability_tornado.hpp"
#include "powers/flying_body_trajectory.hpp"
#include "super_fight.hpp"
#include "ui/screen_controls.hpp"

namespace {

using engine::Vec3;
using Zolt::FX::FXType;

// Drives the power through a running fight and checks the hero, the bodies and the effects around
// it as time is stepped. The fixture puts one loaded asset into the database row, fills the meter
// and presses the super-punch; tests read their timings from that same asset, so retuned values do
// not break them. Changes to the asset have to come before the press. The draw of a special object
// is checked on an ability that no hero holds, and the orbit step on bare numbers without a fight.
class Tornado : public superfight::SuperFight {
 protected:
  // Set in the constructor because the base SetUp runs after it and so finds the choice already
  // made.
  Tornado() { selected = Zolt::Data::SuperpowerItemID::TORNADO; }

  void SetUp() override {
    SuperFight::SetUp();
    asset = engine().Assets().Load<AbilityTornado>("data/superpowers/tornado");
    ASSERT_NE(asset, nullptr);
    // The row points at the object the tests hold as asset, so a field edited there reaches the
    // fight.
    Zolt::Data::DB::Instance()->superpowers()->GetItem(Zolt::Data::SuperpowerItemID::TORNADO).so = asset;
    for (FXType t : {FXType::Tornado_Main, FXType::Tornado_Hands, FXType::Tornado_Eyes}) AddEffect(t);
  }

  void FullMeterPress() {
    FillMeter();
    Frames(1);
    controls->DoSuperPunch();
  }
  // Null once the hero no longer has the power, which makes it the end condition of the waits
  // below.
  AbilityTornado* Running() const { return hero->HasAbility<AbilityTornado>(); }
  TossableObject* Prop(float x) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/props/crate");
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, Vec3(x, 0, 0), engine::math::Identity(), nullptr);
    return go->GetComponent<TossableObject>();
  }
  static int SpecialObjects() { return InUse<AbilityTornadoSpecialObject>(); }

  AbilityTornado* asset = nullptr;
};

TEST_F(Tornado, TheSuperPunchRunsItWholeAndTheHeroFightsOnAfterwards) {
  Enemy* near = ShippedThug(2, 0);
  Enemy* far = ShippedThug(-7, 1);
  TossableObject* crate = Prop(-2);
  FullMeterPress();
  // Read only while the power runs. After the wait for its end the checks go through hero and
  // asset, since the ability has removed itself by then.
  AbilityTornado* run = Running();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(probe->hidden, 1);
  EXPECT_EQ(engine::Prefs::GetInt(AbilityTornado::kFirstLaunchKey), 1);
  EXPECT_EQ(run->specialObject, 0) << "the first tornado ever brings the first special object";

  Tap(1);
  Frames(2);
  EXPECT_TRUE(!hero->GetCurrent() || !hero->GetCurrent()->InProcess()) << "taps are dropped";
  Seconds(0.5);
  EXPECT_LT(near->SuperTimeScale(), 1) << "the enemies slow down";
  EXPECT_EQ(Effects(FXType::Tornado_Main), 1);

  Seconds(0.6);  // past the rise: the bodies are up
  EXPECT_TRUE(near->InFlight());
  EXPECT_FALSE(far->InFlight());
  EXPECT_EQ(crate->CurrentState(), TossableObject::State::InTornado);
  EXPECT_EQ(SpecialObjects(), 1);
  EXPECT_EQ(Effects(FXType::Tornado_Hands), 2);
  EXPECT_EQ(Effects(FXType::Tornado_Eyes), 1);
  hero->AddDamage(50, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), hero->Health().Value()) << "the hero cannot be hurt";

  ASSERT_TRUE(Until([&] { return !Running(); })) << "it removes itself";
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_EQ(probe->shown, 1);
  for (FXType t : {FXType::Tornado_Main, FXType::Tornado_Hands, FXType::Tornado_Eyes}) EXPECT_EQ(Effects(t), 0);
  // The enemies' time scale eases back over the transition, so the exact 1 is expected only after
  // its full length plus a 0.1 s margin.
  RealSeconds(asset->superpunchSlowmo.unslowTransitionTime + 0.1);
  EXPECT_FLOAT_EQ(near->SuperTimeScale(), 1);
  EXPECT_FLOAT_EQ(far->SuperTimeScale(), 1);

  // The landing hit: base damage (40 in the kit) times the asset's multiplier, once.
  EXPECT_NEAR(Lost(near), 40 * asset->damageMultiply, 1e-3f);
  EXPECT_EQ(Lost(far), 0);
  ASSERT_TRUE(Until([&] { return !near->InFlight(); }, 600));
  EXPECT_NE(near->EnemyLayer, nullptr) << "the survivor is back in a lane";
  Seconds(3.2);
  EXPECT_EQ(SpecialObjects(), 0) << "the special object is gone 3 s after its drop";

  // Where near comes down is not fixed, so the punch goes to whichever side it landed on, and the
  // two healths are summed so that a hit on either enemy counts.
  const float before = near->Health().CurrentValue() + far->Health().CurrentValue();
  const int side = near->Position().x > hero->Position().x ? 1 : -1;
  Punch(side);
  Frames(30);
  EXPECT_LT(near->Health().CurrentValue() + far->Health().CurrentValue(), before) << "the hero fights on";
}

// Cutting the power short must still run the whole clean-up: the body comes down and takes its
// landing damage once, though the ability that lifted it has gone.
TEST_F(Tornado, RemovedMidFlightItDropsWhatItLiftedAndLeavesNothingBehind) {
  Enemy* e = ShippedThug(2);
  FullMeterPress();
  Seconds(asset->risingTime + 0.3);
  ASSERT_TRUE(e->InFlight());
  ASSERT_NE(Running(), nullptr);
  hero->RemoveAbility(*Running());
  // No frame passes between the removal and these checks, so the hero's flags and the effects must
  // be restored inside RemoveAbility itself, not on a later update.
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  for (FXType t : {FXType::Tornado_Main, FXType::Tornado_Hands, FXType::Tornado_Eyes}) EXPECT_EQ(Effects(t), 0);
  ASSERT_TRUE(Until([&] { return !e->InFlight(); }, 900)) << "nothing lets the body down";
  EXPECT_NEAR(Lost(e), 40 * asset->damageMultiply, 1e-3f);
  RealSeconds(asset->superpunchSlowmo.unslowTransitionTime + 0.1);
  EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);
}

struct ReachRow {
  const char* name;
  float dx;  // from the hero, in units of the asset's reach
  // In world units and added with its own sign: on the left, -reach + 0.5 lies half a unit nearer
  // the hero.
  float extra;
  bool lifted;
};

// The fixture already derives from the test base, so the parameter comes in through
// WithParamInterface; each case gets a fresh fight.
class TornadoReach : public Tornado, public ::testing::WithParamInterface<ReachRow> {};

TEST_P(TornadoReach, BodiesNearerThanTheReachAreLifted) {
  const ReachRow& row = GetParam();
  const float x = hero->Position().x + row.dx * asset->affectRadius + row.extra;
  Enemy* e = ShippedThug(x, 0);
  // Enemy and prop share one x, so both kinds of body are held to the same bound. The bound is
  // strict: at exactly the reach neither is lifted.
  TossableObject* prop = Prop(x);
  FullMeterPress();
  Seconds(asset->risingTime + 0.1);
  EXPECT_EQ(e->InFlight(), row.lifted);
  EXPECT_EQ(prop->CurrentState() == TossableObject::State::InTornado, row.lifted);
}

INSTANTIATE_TEST_SUITE_P(Cases, TornadoReach,
                         ::testing::Values(ReachRow{"JustInside", 1, -0.01f, true},
                                           ReachRow{"ExactlyAtTheReach", 1, 0, false},
                                           ReachRow{"InsideOnTheLeft", -1, 0.5f, true},
                                           ReachRow{"FarOut", 2, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tornado, EnemiesOnANeighbouringTallObjectInReachAreLiftedAndDroppedThere) {
  ASSERT_NE(AddTallObject(6, 3, 2), nullptr);
  Enemy* up = ShippedThug(4.2f);
  // Guards the premise: were the enemy in one of the hero's own lanes, the test would pass without
  // touching the neighbouring level.
  for (const auto& lane : hero->Layers())
    for (const auto& ref : lane->enemies()) ASSERT_NE(ref.Get(), up) << "it stands on another level";
  FullMeterPress();
  Seconds(asset->risingTime + 0.1);
  EXPECT_TRUE(up->InFlight());
  ASSERT_TRUE(Until([&] { return !Running(); }));
  ASSERT_TRUE(Until([&] { return !up->InFlight(); }, 900));
  EXPECT_NEAR(Lost(up), 40 * asset->damageMultiply, 1e-3f);
}

// The hero stands at 4, so the centre is at 2 and the orbit at 2 + 1 = 3. A centre at the hero's
// feet would give 5, one on the ground 1, so the three cannot be confused.
TEST_F(Tornado, TheOrbitsCentreAtHalfTheHerosHeight) {
  ASSERT_NE(AddTallObject(0, 4, 6), nullptr);
  hero->transform().SetPosition(Vec3(0, 4, 0));
  Enemy* e = ShippedThug(2);
  // An untilted orbit 1 unit above the centre; a body above it drops onto it at once.
  FlyingBodyTrajectoryRange flat;
  // Equal ends leave each range a single value, which makes the expected height exact.
  flat.height = {1, 1};
  flat.radius = {1, 1};
  flat.orbitalRotationSpeed = {90, 90};
  asset->trajectorySetup = flat;
  e->transform().SetPosition(Vec3(2, 4, 0));
  FullMeterPress();
  // Stops 0.1 s before the flight ends: the body has had the longest time to settle but has not
  // been dropped.
  Seconds(asset->risingTime + asset->flyingBodiesRisingTime + asset->flyingBodiesFlyingTime - 0.1);
  ASSERT_TRUE(e->InFlight());
  EXPECT_NEAR(e->lastPosition.y, 2 + 1, 0.05f);
}

// ---------------------------------------------------------------- the special object

class TornadoSpecialObject : public Tornado {
 protected:
  void SetUp() override {
    Tornado::SetUp();
    tornado.specialObjects.resize(2);
    tornado.specialObjects[0].spawnChance = 30;
    tornado.specialObjects[1].spawnChance = 10;
  }
  // Declared before the reference below, which binds to it; members are initialised in order of
  // declaration.
  std::unique_ptr<AbilityTornado> made = std::make_unique<AbilityTornado>();
  AbilityTornado& tornado = *made;
};

// The weights 30 and 10 add up to 40, and a chance of 50 percent stretches the range to 80, so
// half the draws find an entry: 0 to 29 the first, 30 to 39 the second, 40 to 79 none.
TEST_F(TornadoSpecialObject, ADrawPicksAnEntryByWeightOrNone) {
  tornado.specialObjectSpawnChance = 50;
  EXPECT_EQ(tornado.DrawRange(), 80);
  const std::pair<int, int> draws[] = {{0, 0}, {29, 0}, {30, 1}, {39, 1}, {40, -1}, {79, -1}};
  for (auto [draw, chosen] : draws) EXPECT_EQ(tornado.ChooseSpecialObject(draw), chosen) << "draw " << draw;
  // With the second weight at 0 both entries end at 30, so a draw of 30 falls past them.
  tornado.specialObjects[1].spawnChance = 0;
  EXPECT_EQ(tornado.ChooseSpecialObject(30), -1) << "a weight of 0 is never drawn";
}

TEST_F(TornadoSpecialObject, NoChanceMeansNeverAfterTheFirstTornado) {
  tornado.specialObjectSpawnChance = 0;
  // The first pick skips the draw and sets the launch key; the 200 after it depend on the chance
  // alone.
  EXPECT_EQ(tornado.PickSpecialObject(), 0) << "the first tornado ever still brings the first";
  EXPECT_EQ(engine::Prefs::GetInt(AbilityTornado::kFirstLaunchKey), 1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(tornado.PickSpecialObject(), -1);
}

TEST_F(TornadoSpecialObject, FullChanceAlwaysBringsOne) {
  // Marks the first launch as done; otherwise the first pick would be entry 0 without a draw.
  engine::Prefs::SetInt(AbilityTornado::kFirstLaunchKey, 1);
  tornado.specialObjectSpawnChance = 100;
  int first = 0;
  for (int i = 0; i < 200; ++i) {
    const int chosen = tornado.PickSpecialObject();
    ASSERT_GE(chosen, 0);
    first += chosen == 0;
  }
  // 200 draws at 30 / 40 give 150 on average with a standard deviation of about 6, so 25 leaves
  // some four deviations for chance.
  EXPECT_NEAR(first, 150, 25) << "the entries come in proportion to their weights";
}

// The launch key is still unset here, so the rule that forces entry 0 meets an empty list and must
// yield none, and the power must still end by itself.
TEST_F(Tornado, WithoutSpecialObjectsNoneIsMadeEvenTheFirstTime) {
  asset->specialObjects.clear();
  FullMeterPress();
  Seconds(asset->risingTime + 0.1);
  EXPECT_EQ(SpecialObjects(), 0);
  ASSERT_TRUE(Until([&] { return !Running(); }));
}

// ---------------------------------------------------------------- the orbit step

struct OrbitRow {
  const char* name;
  Vec3 from;
  float radius;
  // Sets both the turn and the outward move: 0.5 turns 90 * 0.5 = 45 degrees and lets the body
  // move out by at most 0.5.
  float delta;
  Vec3 to;
};

class OrbitStep : public ::testing::TestWithParam<OrbitRow> {};

// From (1, 0, 0) with radius 2 and delta 0.5 the distance grows to 1.5, short of the radius, and
// the turn gives about (1.06, 1, -1.06). A body outside is pulled in at once, from 5 to 2, whereas
// one on the axis has no outward direction and only climbs.
TEST_P(OrbitStep, OneStepFromTheCentre) {
  const OrbitRow& row = GetParam();
  FlyingBodyTrajectory orbit;
  orbit.height = 1;
  orbit.radius = row.radius;
  orbit.orbitalSpeed = 90;
  const Vec3 p = orbit.GetTrajectory(row.from, Vec3(0), row.delta, 1);
  EXPECT_NEAR(p.x, row.to.x, 1e-4f);
  EXPECT_NEAR(p.y, row.to.y, 1e-4f);
  EXPECT_NEAR(p.z, row.to.z, 1e-4f);
}

// A quarter turn about the vertical axis carries +x onto -z (the engine's turns are counter-clockwise seen from
// above); the climb is the orbit height times heightDelta.
INSTANTIATE_TEST_SUITE_P(Cases, OrbitStep,
                         ::testing::Values(OrbitRow{"QuarterTurnOnTheRadius", {2, 0, 0}, 2, 1, {0, 1, -2}},
                                           OrbitRow{"OutsideIsPutOnTheRadius", {5, 0, 0}, 2, 1, {0, 1, -2}},
                                           OrbitRow{"InsideMovesOutByDelta",
                                                    {1, 0, 0},
                                                    2,
                                                    0.5f,
                                                    {1.5f * std::cos(glm::radians(45.0f)), 1,
                                                     -1.5f * std::sin(glm::radians(45.0f))}},
                                           OrbitRow{"AboveTheCentreStaysOnItsLine", {0, 0, 0}, 2, 1, {0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
