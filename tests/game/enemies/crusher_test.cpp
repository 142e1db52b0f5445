// The crusher: its two styles in turn with the hero passive and tapping, the airborne follow and its landing blast,
// the side it lands on, its stun windows, the rush and its throw ban, a knock-down out of the air, the load check of
// its data and whole fights.
#include <cmath>

#include "brawl_fixture.hpp"
#include "combat/affector_effects.hpp"
#include "data/tables_world.hpp"
#include "enemies/crusher_thug_ai.hpp"
#include "engine/anim/controller.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "powers/ability_waves.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kCrusher;
using engine::Vec3;
using S = AI::State;

// Drives one crusher against a sturdy hero. Both pointers are null until Start has run, or until a
// test sets them itself as CrusherSide does, and the helpers below dereference them without a
// check.
class Crusher : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  CrusherThugAI* brain = nullptr;
  void Start(float x = 6) {
    SpawnSturdyHero();
    enemy = SpawnKind(kCrusher, x);
    brain = static_cast<CrusherThugAI*>(enemy->AI());
  }
  // The state alone is ambiguous, as both styles share some: Attack is the landing with style 0
  // and the rush with style 1, and Charge is the take-off with style 0 and the wind-up with style
  // 1. The default limit is 900 frames, 15 seconds.
  bool Reach(S s, int style, int max = 900) {
    return Until([&] { return brain->AIState() == s && brain->_styleAttack == style; }, max);
  }
  // Gives 0 when the condition already holds and max when it never does, so a caller has to tell a
  // timeout by its own check. The condition is evaluated once before each frame and may therefore
  // also move things along.
  int FramesUntil(const std::function<bool()>& done, int max = 900) {
    int n = 0;
    while (!done() && n < max) {
      Frames(1);
      ++n;
    }
    return n;
  }
  bool BodyShown() const { return enemy->Ragdoll()->skinMeshDatas[0].skinnedMeshRenderer->enabled(); }
  // Tries to put a 0.3 second stun on the crusher and reports whether it is attached afterwards. A
  // successful probe changes the crusher's course, so it fits at the end of a scenario and not in
  // the middle.
  bool StunTakes() {
    enemy->AddAffector(
        *EffectTemplate("stun", "Zolt.RuntimeFlow.AffectorStun", {{"_duration", 0.3}, {"_transitionDuration", 0.05}})
             ->GetComponent<Zolt::RuntimeFlow::AffectorStun>());
    return enemy->HasAffector<Zolt::RuntimeFlow::AffectorStun>() != nullptr;
  }
};

struct LoopRow {
  const char* name;
  bool tapping;
  std::vector<S> expected;
};

// The passive row covers a full round: landing, step back, wind-up, rush, rest, take-off, flight
// and the next landing. InOrder tolerates other states in between, so the tapping row asks just
// for the first landing and the step back that follows it.
const LoopRow kLoops[] = {
    {"PassiveHero",
     false,
     {S::FindTarget, S::Attack, S::Move, S::Charge, S::Attack, S::Wait, S::Charge, S::FindTarget, S::Attack}},
    {"TappingHero", true, {S::FindTarget, S::Attack, S::Move}},
};

class CrusherLoop : public Crusher, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(CrusherLoop, LeapsAndRushesInTurn) {
  const LoopRow& row = GetParam();
  Start();
  // With this much health, 16 seconds of taps cannot end the trace early by killing the crusher.
  enemy->Health().Change(1e5f);
  enemy->Health().SetToMaximum();
  const float health = hero->Health().CurrentValue();
  const std::vector<S> trace = Trace(*brain, 60 * 16, [&](int frame) {
    // Ten taps a second, each aimed at the side the crusher is on in that frame, since it changes
    // sides as it leaps.
    if (row.tapping && frame % 6 == 0) Tap(enemy->Position().x >= hero->Position().x ? 1 : -1);
  });
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  if (row.tapping)
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  else
    EXPECT_LT(hero->Health().CurrentValue(), health);
}

INSTANTIATE_TEST_SUITE_P(Rows, CrusherLoop, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });

// The crusher is spawned at 6, yet after one frame it hangs over the hero at 0, out of any lane
// and with its body hidden. What the player sees of it is the landing indicator, as wide as the
// blast's diameter.
TEST_F(Crusher, ANewCrusherIsAtOnceInTheAirOverTheHeroAndItsShadowWaitsBeforeFollowing) {
  Start();
  Frames(1);
  EXPECT_EQ(brain->AIState(), S::FindTarget);
  EXPECT_FALSE(enemy->EnemyLayer);
  EXPECT_FALSE(BodyShown());
  EXPECT_NEAR(enemy->Position().x, 0, 1e-3);
  ASSERT_TRUE(brain->_landingIndicator->activeSelf());
  EXPECT_FLOAT_EQ(brain->_landingIndicator->transform().localScale().x, 2 * brain->_damageRadius);
  ASSERT_TRUE(brain->TossForbiddenRange());
  // The range in which tosses are forbidden runs from x to y and spans the same diameter as the
  // indicator.
  EXPECT_NEAR(brain->TossForbiddenRange()->y - brain->TossForbiddenRange()->x, 2 * brain->_damageRadius, 1e-3);
  hero->transform().SetPosition(Vec3(2, 0, 0));
  // The hero has just stepped to 2, so the first move to the right marks the end of the shadow's
  // wait. The tolerance of two and a half frames covers the frame run before the count began and
  // the rounding to whole frames.
  const int waited = FramesUntil([&] { return enemy->Position().x > 1e-3f; }, 120);
  EXPECT_NEAR(waited / 60.0f, brain->_timeToStartFollow, 2.5f / 60);
}

// The bounds are in seconds, and the test divides its frame count by 60 to compare with them.
struct FollowRow {
  const char* name;
  float heroSpeed;  // units per second, along +x
  float from, to;   // seconds until the landing begins
};

class CrusherFollow : public Crusher, public ::testing::WithParamInterface<FollowRow> {};

TEST_P(CrusherFollow, LandsWhenTheShadowStandsOrItsTimeIsUp) {
  const FollowRow& row = GetParam();
  Start();
  Frames(1);
  // The added 1 is the frame already run above. The condition also moves the hero, by heroSpeed /
  // 60 before each frame, so that he walks at an even speed for as long as the crusher follows.
  const int frames = 1 + FramesUntil([&] {
                       hero->transform().SetPosition(hero->Position() + Vec3(row.heroSpeed / 60, 0, 0));
                       return brain->AIState() != S::FindTarget;
                     });
  // Also catches a timeout: after 900 frames without a landing the state would still be
  // FindTarget.
  EXPECT_EQ(brain->AIState(), S::Attack);
  EXPECT_GE(frames / 60.0f, row.from);
  EXPECT_LE(frames / 60.0f, row.to);
  EXPECT_TRUE(brain->_landingWarning->activeSelf());
}

// A hero who stands still is landed on after 30 to 33 frames. One walking at 1 unit a second keeps
// the shadow moving, so the follow time has to run out, between frames 215 and 266.
INSTANTIATE_TEST_SUITE_P(Rows, CrusherFollow,
                         ::testing::Values(FollowRow{"StillHero", 0, 0.5f, 0.55f},
                                           FollowRow{"MovingHero", 1.0f, 3.6f - 1 / 60.0f, 4.4f + 2 / 60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset is applied when the landing begins, and by then the crusher no longer follows, so it
// is also the distance at which the blast finds the hero.
struct BlastRow {
  const char* name;
  Vec3 heroOffset;  // from the crusher once the landing begins
  bool hurt;
};

class CrusherBlast : public Crusher, public ::testing::WithParamInterface<BlastRow> {};

TEST_P(CrusherBlast, HurtsTheHeroWithinItsRadiusAlongX) {
  const BlastRow& row = GetParam();
  Start();
  ASSERT_TRUE(Reach(S::Attack, 0));
  hero->transform().SetPosition(enemy->Position() + row.heroOffset);
  const float health = hero->Health().CurrentValue();
  // The blow falls during the landing, so the health is compared only once the attack is done.
  ASSERT_TRUE(Until([&] { return brain->_isAttackDone; }, 200));
  EXPECT_EQ(hero->Health().CurrentValue() < health, row.hurt);
  // Touching down undoes the flight: the crusher is back in a lane and visible, and its marks and
  // its toss ban are gone.
  EXPECT_TRUE(enemy->EnemyLayer);
  EXPECT_TRUE(BodyShown());
  EXPECT_FALSE(brain->_landingIndicator->activeSelf());
  EXPECT_FALSE(brain->_landingWarning->activeSelf());
  EXPECT_FALSE(brain->TossForbiddenRange());
  EXPECT_EQ(Played("big_man_landing"), 1);
  ASSERT_TRUE(Reach(S::Move, 0, 120));
}

// The first and last rows close in on the edge of the blast: 2.9 units away hurts and 3.1 does
// not. The middle one shows that a hero off the ground and out of the lane's depth is still hit.
INSTANTIATE_TEST_SUITE_P(Rows, CrusherBlast,
                         ::testing::Values(BlastRow{"Near", Vec3(2.9f, 0, 0), true},
                                           BlastRow{"HighAndDeep", Vec3(-2, 1.5f, 1), true},
                                           BlastRow{"JustOutside", Vec3(3.1f, 0, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The facing is the one after the landing: -1 looks left, so the crusher stands on the hero's
// right, and 1 means it stands on his left.
struct SideRow {
  const char* name;
  int crushersRight, crushersLeft;
  float facing;
};

class CrusherSide : public Crusher, public ::testing::WithParamInterface<SideRow> {};

TEST_P(CrusherSide, RightOnTheHeroItJoinsTheSideWithFewerCrushers) {
  const SideRow& row = GetParam();
  SpawnSturdyHero();
  // A crusher that only stands there to be counted. A new one starts in the air and outside the
  // lanes, and with its brain switched off it would not come down, so it is put into its lane by
  // hand.
  auto stander = [&](float x) {
    Enemy* e = SpawnKind(kCrusher, x);
    e->AI()->SetEnabled(false);
    e->AddToCharacterLayer();
  };
  for (int i = 0; i < row.crushersRight; ++i) stander(4.0f + i);
  for (int i = 0; i < row.crushersLeft; ++i) stander(-4.0f - i);
  enemy = SpawnKind(kCrusher, 6);
  brain = static_cast<CrusherThugAI*>(enemy->AI());
  ASSERT_TRUE(Until([&] { return brain->_isAttackDone; }, 600));
  EXPECT_FLOAT_EQ(enemy->Direction.x, row.facing);
  ASSERT_TRUE(enemy->EnemyLayer);
  // The lane's direction is the side of the hero it lies on, the opposite of where its enemies
  // look: facing -1 belongs to lane 1.
  EXPECT_EQ(enemy->EnemyLayer->direction, -static_cast<int>(row.facing));
}

// With nobody there the crusher takes the right side. One on the right sends it to the left, and
// one on the right against two on the left brings it back to the right.
INSTANTIATE_TEST_SUITE_P(Rows, CrusherSide,
                         ::testing::Values(SideRow{"Tie", 0, 0, -1}, SideRow{"MoreOnTheRight", 1, 0, 1},
                                           SideRow{"MoreOnTheLeft", 1, 2, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StunRow {
  const char* name;
  S state;
  int style;
  float after;  // seconds into the state
  bool takes;
};

class CrusherStun : public Crusher, public ::testing::WithParamInterface<StunRow> {};

TEST_P(CrusherStun, IsRefusedInTheAirAndEndsInATakeOffOtherwise) {
  const StunRow& row = GetParam();
  Start();
  // A new crusher begins in the air without a take-off, so the first round is played up to its
  // rest. For the row that tests the rest itself the next line then holds at once.
  ASSERT_TRUE(Reach(S::Wait, 1, 1200));  // through the first landing to a take-off from the ground
  ASSERT_TRUE(Reach(row.state, row.style, 1200));
  ASSERT_TRUE(Until([&] { return brain->Timer() >= row.after; }, 200));
  // The wait above looks at the timer alone; this makes sure the state did not change while it
  // ran.
  ASSERT_EQ(brain->AIState(), row.state);
  EXPECT_EQ(StunTakes(), row.takes);
  if (!row.takes) return;
  ASSERT_TRUE(Until([&] { return !enemy->HasAffector<Zolt::RuntimeFlow::AffectorStun>(); }, 120));
  // Whichever state the stun cut short, the crusher goes on with a take-off and not with the rest
  // of its round.
  EXPECT_EQ(brain->AIState(), S::Charge);
  EXPECT_EQ(brain->_styleAttack, 0);
  EXPECT_TRUE(Reach(S::FindTarget, 0, 120));
}

INSTANTIATE_TEST_SUITE_P(Rows, CrusherStun,
                         ::testing::Values(StunRow{"TakingOff", S::Charge, 0, 0.3f, false},
                                           StunRow{"Airborne", S::FindTarget, 0, 0.1f, false},
                                           StunRow{"Landing", S::Attack, 0, 0.1f, false},
                                           StunRow{"SteppingBack", S::Move, 0, 0.2f, true},
                                           StunRow{"WindingUp", S::Charge, 1, 0.1f, true},
                                           StunRow{"Resting", S::Wait, 1, 0.2f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Crusher, TheFinisherWaveIsRefusedDuringTheRushOnly) {
  Start();
  enemy->Health().Change(1e5f);
  enemy->Health().SetToMaximum();
  auto* wave = SpawnObject("Wave")->AddComponent<AbilityFinisherWaveWave>();
  wave->SetEnabled(false);  // only its class matters here, not its own glide
  // Deals a real hit of 10 and reports whether health was lost. Each hit that takes costs the
  // crusher health, which is why it was given plenty.
  auto hitTakes = [&] {
    const float before = enemy->Health().CurrentValue();
    enemy->AddDamage(10, wave, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
    return enemy->Health().CurrentValue() < before;
  };
  ASSERT_TRUE(Reach(S::Charge, 1));
  // Far out of reach, the hero cannot end the rush early, which leaves time for the probe two
  // frames into it.
  hero->transform().SetPosition(Vec3(-30, 0, 0));
  ASSERT_TRUE(Reach(S::Attack, 1, 60));
  Frames(2);
  EXPECT_FALSE(hitTakes());
  ASSERT_TRUE(Reach(S::Wait, 1, 120));
  Frames(1);
  EXPECT_TRUE(hitTakes());
}

// Out of the hero's reach the rush covers its length and hurts no one; the ban set where the step back ended
// stays until the next airborne phase replaces it.
TEST_F(Crusher, ARushThatMissesStopsAfterItsLengthAndItsBanLastsUntilTheNextLeap) {
  Start();
  ASSERT_TRUE(Reach(S::Charge, 1));
  const float x = enemy->Position().x;
  ASSERT_TRUE(brain->TossForbiddenRange());
  EXPECT_NEAR(brain->TossForbiddenRange()->x, x - brain->_lenghtAttack, 1e-3);
  EXPECT_NEAR(brain->TossForbiddenRange()->y, x + brain->_lenghtAttack, 1e-3);
  // The hero is sent across the level's middle, so he stays ahead of the crusher, which faces him,
  // but far beyond the length of its rush.
  hero->transform().SetPosition(Vec3(x > 0 ? -30.0f : 30.0f, 0, 0));
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(S::Wait, 1, 240));
  EXPECT_NEAR(std::fabs(enemy->Position().x - x), brain->_lenghtAttack, 0.1f);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  ASSERT_TRUE(Until([&] { return brain->AIState() == S::FindTarget; }, 400));
  // On the frame the flight begins, the range still lies around the spot of the wind-up. One frame
  // later it has moved to the hero, with the blast radius on each side.
  EXPECT_NEAR(brain->TossForbiddenRange()->x, x - brain->_lenghtAttack, 1e-3);
  Frames(1);
  EXPECT_NEAR(brain->TossForbiddenRange()->x, hero->Position().x - brain->_damageRadius, 0.1f);
}

// The rush stops at the first living enemy ahead in its lane; the blow still goes to the hero.
TEST_F(Crusher, ARushStopsAtAnEnemyAheadAndStillHurtsTheHero) {
  Start();
  ASSERT_TRUE(Reach(S::Move, 0));
  Frames(1);
  // Placed between the two: a crusher on the right looks along -1, which puts the blocker at 0.6
  // to the hero's right, on the crusher's way.
  Enemy* blocker = SpawnRecorded(hero->Position().x - 0.6f * enemy->Direction.x, 1e6f);
  blocker->_followDistance = 0.5f;
  ASSERT_TRUE(Reach(S::Attack, 1, 200));
  // During the rush the target is the blocker, while the blow at its end takes health from the
  // hero and none from the blocker.
  ASSERT_EQ(brain->Target(), blocker);
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(S::Wait, 1, 200));
  EXPECT_LE(enemy->DistanceTo(blocker), brain->_groundRadiusDamage + 1e-3f);
  EXPECT_LT(hero->Health().CurrentValue(), health);
  EXPECT_FLOAT_EQ(blocker->Health().CurrentValue(), blocker->Health().Value());
}

// Knocked out of the air, it would stay unseen and its next leap would skip the jump onto the hero.
TEST_F(Crusher, KnockedDownInTheAirItIsSeenAndItsNextLeapStartsAfresh) {
  Start();
  Frames(5);
  ASSERT_EQ(brain->AIState(), S::FindTarget);
  enemy->TransitionToRagdoll(Vec3(0));
  EXPECT_TRUE(BodyShown());
  EXPECT_FALSE(brain->_landingIndicator->activeSelf());
  EXPECT_FALSE(brain->TossForbiddenRange());
  // Without a delay the return happens within the call, so the next line can already see the
  // take-off.
  enemy->TransitionToAnimation();
  EXPECT_EQ(brain->AIState(), S::Charge);
  // The hero moves while the crusher is on the ground. Only a leap that jumps onto him anew puts
  // it at -5; one that resumed the old flight would still be near 0.
  hero->transform().SetPosition(Vec3(-5, 0, 0));
  ASSERT_TRUE(Reach(S::FindTarget, 0, 120));
  Frames(1);
  EXPECT_NEAR(enemy->Position().x, -5, 1e-3);
  EXPECT_FALSE(BodyShown());
}

using BadCrusher = brawl::BadField;

// Built on the plain kit, because nothing is spawned here: the load itself is what must fail.
class CrusherData : public BrawlKit, public ::testing::WithParamInterface<BadCrusher> {};

// The row's name is part of the path, so each row registers an asset of its own and the error can
// be checked for naming it.
TEST_P(CrusherData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadCrusher& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/crusher_") + c.name,
                  WithBrainField(kCrusher, "CrusherThugAI", c.field, c.value), c.named);
}

// Durations and the rush speed are refused at 0. The two normalized times are tried outside 0 to
// 1, one above and one below.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrusherData,
    ::testing::Values(BadCrusher{"NoLanding", "_landingDuration", 0, "_landingDuration is 0"},
                      BadCrusher{"NoStepBack", "_moveAwayDuration", 0, "_moveAwayDuration is 0"},
                      BadCrusher{"NoTakeOff", "_jumpDuration", 0, "_jumpDuration is 0"},
                      BadCrusher{"StandingRush", "_attackSpeed", 0, "_attackSpeed is 0"},
                      BadCrusher{"LateBlast", "_normalizedDamageTime", 1.5, "_normalizedDamageTime is 1.5"},
                      BadCrusher{"NeverLeaves", "_normalizedTimeDisable", -0.5, "_normalizedTimeDisable is -0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped row, template, controller, skins and sound fit the brain.
TEST_F(Crusher, TheShippedDataFitsTheBrain) {
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  ASSERT_TRUE(table->GetItem(kCrusher.key).Template);
  EXPECT_EQ(table->GetItem(kCrusher.key).Template->AssetPath(), kCrusher.path);
  auto* root = engine().Assets().Load<engine::GameObject>(kCrusher.path);
  auto* shipped = root->GetComponent<CrusherThugAI>();
  ASSERT_NE(shipped, nullptr);
  EXPECT_TRUE(shipped->_landingIndicator && shipped->_landingWarning && shipped->_groundAim && shipped->jumpFX);
  EXPECT_TRUE(shipped->_groundAim->Particle());
  // A bare animator is given the template's controller, so its states can be looked up without
  // spawning a crusher.
  auto* a = SpawnObject("Controller")->AddComponent<engine::Animator>();
  a->SetController(root->GetComponent<Enemy>()->Animator()->controller());
  for (const char* state : {"Jump", "Landing", "Step", "State", "Charge", "Attack", "AttackStop", "Damage"})
    EXPECT_TRUE(a->HasState(0, engine::Animator::StringToHash(state))) << state;
  auto* skins = engine().Assets().Load<Zolt::Data::TableEnemySkins>("data/group0/enemy_skins");
  for (const auto& range : skins->GetItem(kCrusher.key).Settings)
    for (const auto& skin : *range.defaultSkins)
      for (const auto& part : skin.containers) {
        // The cast yields null for a missing reference as well as for an asset of the wrong type,
        // so one check covers both.
        EXPECT_NE(dynamic_cast<engine::Mesh*>(part.mesh.Get()), nullptr);
        EXPECT_NE(dynamic_cast<engine::Material*>(part.material.Get()), nullptr);
      }
  EXPECT_TRUE(engine::AudioSystem::SoundGroupExists("big_man_landing"));
}

}  // namespace
