// The roller: its loop with the hero passive, tapping and behind another enemy, its roll speed, skate trails, spin
// effects and health bar, its mark and throw ban, the load check of its data and whole fights.
#include <cmath>

#include "brawl_fixture.hpp"
#include "enemies/roller_ai.hpp"
#include "engine/fx/trail_renderer.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kRoller;
using engine::Vec3;
using S = AI::State;

// The roller is left free to move here, since its speed, trails and reach are what the tests
// measure. Start must come first, as enemy and brain are null before it.
class Roller : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  RollerAI* brain = nullptr;
  void Start(float x = 6) {
    SpawnSturdyHero();
    enemy = SpawnKind(kRoller, x);
    brain = static_cast<RollerAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  // Returns 0 if the condition already holds and max if it never does. It reports no failure
  // itself, so callers have to compare the count with the time they expect.
  int FramesUntil(const std::function<bool()>& done, int max = 600) {
    int n = 0;
    while (!done() && n < max) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

// One run of the loop test: blocked puts another enemy in the roller's way, and expected lists the
// states in the order they must appear.
struct RollerRow {
  const char* name;
  bool tapping;
  bool blocked;
  std::vector<S> expected;
};

// The passive row runs into a second attack to show that the loop repeats. The blocked row has no
// Charge or Attack, only Move and Wait taking turns.
const RollerRow kRows[] = {
    {"PassiveHero",
     false,
     false,
     {S::FindTarget, S::Move, S::Charge, S::Attack, S::Cooldown, S::FindTarget, S::Move, S::Charge, S::Attack}},
    {"TappingHero", true, false, {S::FindTarget, S::Move, S::Charge, S::Attack, S::Cooldown}},
    {"BehindAnEnemy", false, true, {S::FindTarget, S::Move, S::Wait, S::Move, S::Wait}},
};

class RollerLoop : public Roller, public ::testing::WithParamInterface<RollerRow> {};

// Start is not used because the blocking enemy has to be in place, at 2.5, before the roller
// spawns behind it at 6.
TEST_P(RollerLoop, GoesThroughItsStatesInOrder) {
  const RollerRow& row = GetParam();
  SpawnSturdyHero();
  if (row.blocked) SpawnRecorded(2.5f, 1e6f)->_followDistance = 0.8f;
  enemy = SpawnKind(kRoller, 6);
  brain = static_cast<RollerAI*>(enemy->AI());
  if (row.tapping) {
    enemy->Health().Change(1e5f);
    enemy->Health().SetToMaximum();
  }
  const float health = hero->Health().CurrentValue();
  // Begins true and can only be cleared, by any waiting frame whose speed factor is above 0.05. It
  // is checked in the blocked row alone, where Wait is expected.
  bool stoppedDead = true;
  const std::vector<S> trace = Trace(
      *brain, 60 * 10,
      [&](int frame) {
        if (row.tapping && frame % 6 == 0) Tap(1);
        if (brain->AIState() == S::Wait && brain->speed_accelerationMP > 0.05f) stoppedDead = false;
      },
      [&] { return enemy->IsDead(); });
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  // A blocked roller must leave the hero's health exactly as it was for the whole trace, while the
  // passive hero has to lose some.
  if (row.blocked) {
    EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
    EXPECT_TRUE(stoppedDead);
  } else if (!row.tapping) {
    EXPECT_LT(hero->Health().CurrentValue(), health);
  } else {
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RollerLoop, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Both values are rates per second for a speed factor between 0 and 1, so the time taken is one
// over the rate: 2 takes 0.5 s, 4 takes 0.25 s and 1 takes a full second.
struct RollRow {
  float acceleration;
  float fade;
};

class RollerSpeed : public Roller, public ::testing::WithParamInterface<RollRow> {};

// Times the climb from the first Move frame and the fall from the first Charge frame. With a rate
// of 2 about 30 frames are expected, with 2.5 frames to spare. A factor that never arrives gives
// 600 frames, or 10 s, and fails the same check.
TEST_P(RollerSpeed, GathersAndLosesSpeedAtItsRatesAndTheAnimationFollows) {
  Start(12);
  // The rates are set before Move is reached, so the whole climb runs on them.
  brain->_moveAcceleration = GetParam().acceleration;
  brain->_moveFade = GetParam().fade;
  ASSERT_TRUE(Reach(S::Move));
  const int up = FramesUntil([&] { return brain->speed_accelerationMP >= 1; });
  EXPECT_NEAR(up / 60.0f, 1 / GetParam().acceleration, 2.5f / 60);
  Frames(1);  // the animator reads the factor at the start of the step
  EXPECT_FLOAT_EQ(enemy->Animator()->GetFloat("Velocity"), brain->_animateVelocity);
  ASSERT_TRUE(Reach(S::Charge));
  const int down = FramesUntil([&] { return brain->speed_accelerationMP <= 0; });
  EXPECT_NEAR(down / 60.0f, 1 / GetParam().fade, 2.5f / 60);
  Frames(1);
  EXPECT_FLOAT_EQ(enemy->Animator()->GetFloat("Velocity"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, RollerSpeed, ::testing::Values(RollRow{2, 2}, RollRow{4, 1}),
                         [](const auto& info) { return "Index" + std::to_string(info.index); });

// Only the first trail is lifted and watched. It is moved by hand, and one frame is enough for the
// brain to notice.
TEST_F(Roller, ASkateTrailLiftedOffTheGroundStopsAndStartsAgainWhenItComesDown) {
  Start(14);
  ASSERT_TRUE(Reach(S::Move));
  Frames(2);
  ASSERT_FALSE(brain->movingTrails.empty());
  engine::ParticleSystem* trail = brain->movingTrails[0].Get();
  ASSERT_TRUE(trail->isEmitting());
  // Kept so the trail can be put back exactly where it was; the later Charge check then shows that
  // it stops for the state and not for its height.
  const Vec3 local = trail->transform().localPosition();
  trail->transform().SetLocalPosition(local + Vec3(0, 1, 0));
  Frames(1);
  EXPECT_FALSE(trail->isEmitting());
  trail->transform().SetLocalPosition(local);
  Frames(1);
  EXPECT_TRUE(trail->isEmitting());
  ASSERT_TRUE(Reach(S::Charge));
  Frames(1);
  EXPECT_FALSE(trail->isEmitting());
}

// The mark is scaled by 1.85 times the reach on x and z, so a reach of 2 would give 3.7, while the
// ban runs one reach to either side of the roller.
TEST_F(Roller, TheMarkAndTheBanSpanItsReachUntilTheSpinLands) {
  Start();
  const float reach = brain->_distanceAttack;
  ASSERT_TRUE(Reach(S::Charge));
  const Vec3 scale = brain->warning->transform().localScale();
  EXPECT_FLOAT_EQ(scale.x, reach * 1.85f);
  EXPECT_FLOAT_EQ(scale.y, 1);
  EXPECT_FLOAT_EQ(scale.z, reach * 1.85f);
  EXPECT_TRUE(brain->warning->gameObject().activeSelf());
  const float x = enemy->Position().x;
  // The range is empty when there is no ban, so it must be asserted before it is read through the
  // arrows below.
  ASSERT_TRUE(brain->TossForbiddenRange());
  EXPECT_NEAR(brain->TossForbiddenRange()->x, x - reach, 1e-3);
  EXPECT_NEAR(brain->TossForbiddenRange()->y, x + reach, 1e-3);
  // Read during Charge, before the blow, so the difference at Cooldown is exactly one hit.
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health - enemy->Damage().Value());
  EXPECT_FALSE(brain->TossForbiddenRange());
  EXPECT_FALSE(brain->warning->gameObject().activeSelf());
  EXPECT_EQ(Played("roller"), 1);
}

TEST_F(Roller, ASpinThatMissesLeavesTheBan) {
  Start();
  ASSERT_TRUE(Reach(S::Charge));
  // The hero is moved away only after the wind-up has begun, so the roller still goes through its
  // spin and strikes at nothing. The ban then outlives the attack, unlike after a spin that lands.
  hero->transform().SetPosition(Vec3(-8, 0, 0));
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_TRUE(brain->TossForbiddenRange());
}

// The hit effect and trails run between their two moments; the bar rides the curve and keeps its last height.
TEST_F(Roller, TheSpinsEffectsAndTheBarFollowTheSpin) {
  Start();
  ASSERT_TRUE(Reach(S::Attack));
  bool before = false, during = false, after = false;
  float topBar = 0;
  while (brain->AIState() == S::Attack) {
    // Taken before the frame runs, so it lags one frame behind the effects read after it. The
    // margin of 0.05 around both moments leaves such borderline frames out of the flags.
    const float n = brain->Timer() / brain->_durationAttack;
    Frames(1);
    // The step may have ended the attack, and a sample from the next state would spoil the
    // comparison.
    if (brain->AIState() != S::Attack) break;
    const bool shown = brain->hitParticle->gameObject().activeSelf();
    const bool emitting = brain->hitTrails[0]->emitting;
    EXPECT_EQ(shown, emitting);
    if (n < brain->_normalizedHitParticleStart - 0.05f) before |= shown;
    if (n > brain->_normalizedHitParticleStart + 0.05f && n < brain->_normalizedHitParticleEnd - 0.05f) during |= shown;
    if (n > brain->_normalizedHitParticleEnd + 0.05f) after |= shown;
    // Keeps the greatest rise of the bar above its default height, which should peak near 0.5.
    topBar = std::max(topBar, enemy->_offsetHpBar.y - brain->hpBarOffsetDefault.y);
  }
  EXPECT_FALSE(before);
  EXPECT_TRUE(during);
  EXPECT_FALSE(after);
  EXPECT_NEAR(topBar, 0.5f, 0.05f);
  const float last = enemy->_offsetHpBar.y;
  Frames(10);
  EXPECT_FLOAT_EQ(enemy->_offsetHpBar.y, last);
}

TEST_F(Roller, DeathAndRagdollLiftTheBan) {
  // The ragdoll runs first and death second. Each pass needs a fresh scene, hence the TearDown and
  // SetUp by hand; the last SetUp leaves a live one for the test framework's own TearDown.
  for (bool death : {false, true}) {
    Start();
    ASSERT_TRUE(Reach(S::Charge));
    if (death)
      enemy->AddDamage(1e6f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
    else
      enemy->TransitionToRagdoll(Vec3(0));
    EXPECT_FALSE(brain->TossForbiddenRange()) << (death ? "death" : "ragdoll");
    TearDown();
    SetUp();
  }
}

// An empty field: the controller loses its clip "Combo" instead.
using BadRoller = brawl::BadField;

class RollerData : public BrawlKit, public ::testing::WithParamInterface<BadRoller> {};

TEST_P(RollerData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadRoller& c = GetParam();
  // A copy, so the edits below do not reach the shipped template.
  engine::json doc = *engine().Assets().Document(kRoller.path);
  for (auto& component : doc["objects"][0]["components"]) {
    // Tests the first character of the field name: a named field is overwritten in the brain,
    // while an empty name leads to the controller branch below.
    if (component["type"] == "RollerAI" && *c.field) component["fields"][c.field] = c.value;
    if (component["type"] == "engine.Animator" && !*c.field) {
      engine::json controller = *engine().Assets().Document("animators/enemies/roller");
      auto& clips = controller["clips"];
      for (auto it = clips.begin(); it != clips.end(); ++it)
        if ((*it)["name"] == "Combo") {
          // Erasing makes the iterator invalid, so the loop has to stop at once.
          clips.erase(it);
          break;
        }
      // States that used the clip lose their reference too, so the controller does not point at a
      // clip it no longer has.
      for (auto& state : controller["layers"][0]["states"])
        if (state["clip"] == "Combo") state.erase("clip");
      AddAsset("test/enemies/roller_controller", controller);
      // The template is turned to the altered controller, which has been added under a test path
      // and leaves the shipped one as it is.
      component["fields"]["controller"] = {{"$asset", "test/enemies/roller_controller"}};
    }
  }
  ExpectLoadFails(std::string("test/enemies/roller_") + c.name, doc, c.named);
}

INSTANTIATE_TEST_SUITE_P(Cases, RollerData,
                         ::testing::Values(BadRoller{"NoWindUp", "_durationCharge", 0, "_durationCharge is 0"},
                                           BadRoller{"NoSpin", "_durationAttack", 0, "_durationAttack is 0"},
                                           BadRoller{"NeverRolls", "_moveAcceleration", 0, "_moveAcceleration is 0"},
                                           BadRoller{"LateHit", "_normalizeDamage", 1.5, "_normalizeDamage is 1.5"},
                                           BadRoller{"NoComboClip", "", nullptr, "\"Combo\""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
