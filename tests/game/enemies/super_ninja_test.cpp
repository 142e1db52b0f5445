// The super ninja: its round of states with the hero passive and tapping, where it re-enters, what it sheds when it
// vanishes, its pauses, steps and throw ban, and whole fights.
#include <cmath>
#include <optional>

#include "brawl_fixture.hpp"
#include "combat/affector_effects.hpp"
#include "enemies/super_ninja_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kSuperNinja;
using engine::Vec3;
using S = AI::State;

// Tests here call Start first: Reach reads brain, which is null until Start has spawned the ninja.
// The pointers are raw and only observed, so they hold for the one ninja of the running test.
class SuperNinja : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  SuperNinjaAI* brain = nullptr;
  // The sign of x picks the side: the hero stands at 0, so the default puts the ninja on the
  // right, facing left.
  void Start(float x = 4.5f) {
    SpawnSturdyHero();
    AddEffect(Zolt::FX::FXType::SmokeSuperNinja);
    AddEffect(Zolt::FX::FXType::SwingSuperNinja);
    enemy = SpawnKind(kSuperNinja, x);
    brain = static_cast<SuperNinjaAI*>(enemy->AI());
  }
  // max counts frames, 60 to the second, so the default gives up after 15 s and returns false.
  // Callers wrap it in ASSERT_TRUE, so a state that never comes ends the test before later lines
  // read the wrong moment.
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

// tapping also decides whose health must drop, the ninja's or the hero's, and blocked puts a
// second enemy between the two.
struct RoundRow {
  const char* name;
  bool tapping;
  bool blocked;
  std::vector<S> expected;
};

// The passive row goes past one whole loop: Disappear, ChangingSide and Appear lead back to
// FindTarget, and the second pass ends at its own Disappear.
const RoundRow kRounds[] = {
    {"PassiveHero",
     false,
     false,
     {S::Appear, S::FindTarget, S::Move, S::Charge, S::Attack, S::Cooldown, S::Disappear, S::ChangingSide, S::Appear,
      S::FindTarget, S::Move, S::Charge, S::Attack, S::Cooldown, S::Disappear}},
    {"TappingHero", true, false, {S::Appear, S::FindTarget, S::Move, S::Charge, S::Attack}},
    // It waits behind an enemy facing its way for as long as that one lives, then runs on to the hero.
    {"BehindAnEnemy", false, true, {S::Appear, S::FindTarget, S::Move, S::Wait, S::FindTarget, S::Move, S::Charge}},
};

class SuperNinjaRound : public SuperNinja, public ::testing::WithParamInterface<RoundRow> {};

// Start is not used here because the blocker has to be in place before the ninja spawns, and the
// spawn x depends on the row.
TEST_P(SuperNinjaRound, GoesThroughItsStatesInOrder) {
  const RoundRow& row = GetParam();
  SpawnSturdyHero();
  // With the hero at 0, the blocker at 2.5 and the ninja at 5.5, the ninja has to come up behind
  // the blocker on its way.
  Enemy* blocker = row.blocked ? SpawnRecorded(2.5f, 1e6f) : nullptr;
  if (blocker) blocker->_followDistance = 0.8f;
  enemy = SpawnKind(kSuperNinja, row.blocked ? 5.5f : 4.5f);
  brain = static_cast<SuperNinjaAI*>(enemy->AI());
  if (row.tapping) {
    // The large maximum keeps the ninja alive under the taps, since its death would cut the trace
    // short. It must also start full: the check at the end compares the current value with
    // Value(), which proves damage only if the two were equal at first.
    enemy->Health().Change(1e5f);
    enemy->Health().SetToMaximum();
  }
  const float health = hero->Health().CurrentValue();
  // Up to 720 frames, or 12 s, are recorded. The first callback feeds the input by frame number,
  // the second stops the run early if the ninja dies.
  const std::vector<S> trace = Trace(
      *brain, 60 * 12,
      [&](int frame) {
        // A tap every sixth frame makes ten a second. The side is worked out anew for each tap
        // because the ninja may have changed sides since the last one.
        if (row.tapping && frame % 6 == 0) Tap(enemy->Position().x > hero->Position().x ? 1 : -1);
        // Four seconds in, the ninja must still be waiting. Only then is the blocker killed, so
        // the FindTarget, Move and Charge that end the row follow from its death.
        if (blocker && frame == 60 * 4) {
          EXPECT_EQ(brain->AIState(), S::Wait);
          blocker->AddDamage(1e7f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
        }
      },
      [&] { return enemy->IsDead(); });
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  if (row.tapping) {
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  } else {
    EXPECT_LT(hero->Health().CurrentValue(), health);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SuperNinjaRound, ::testing::ValuesIn(kRounds),
                         [](const auto& info) { return std::string(info.param.name); });

struct SideRow {
  float from;  // spawn x; the hero stands at 0
};

class SuperNinjaSides : public SuperNinja, public ::testing::WithParamInterface<SideRow> {};

TEST_P(SuperNinjaSides, ReEntersOnTheFarSideFacingTheHeroAndIsUntouchableMeanwhile) {
  Start(GetParam().from);
  // The state between vanishing and returning is checked first, then the same two flags again on
  // arrival, so both the switching off and the switching back on are covered.
  ASSERT_TRUE(Reach(S::ChangingSide));
  EXPECT_FALSE(enemy->EnemyLayer);
  EXPECT_FALSE(enemy->IsAllowAttack());
  ASSERT_TRUE(Reach(S::Appear));
  // From 4.5 the side is -1: the ninja must stand distanceFromCharacter to the left of the hero
  // with Direction.x at 1. From -4.5 both signs flip.
  const float side = GetParam().from > 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(enemy->Position().x, hero->Position().x + side * brain->distanceFromCharacter, 1e-3);
  EXPECT_FLOAT_EQ(enemy->Direction.x, -side);
  EXPECT_TRUE(enemy->EnemyLayer);
  EXPECT_TRUE(enemy->IsAllowAttack());
}

INSTANTIATE_TEST_SUITE_P(Sides, SuperNinjaSides, ::testing::Values(SideRow{4.5f}, SideRow{-4.5f}),
                         [](const auto& info) { return info.param.from > 0 ? "FromTheRight" : "FromTheLeft"; });

TEST_F(SuperNinja, AcidAndFireEndWhenItVanishesOtherEffectsStay) {
  Start();
  // The effects are added in Cooldown, the last state before Disappear, so little else can happen
  // to them before the check.
  ASSERT_TRUE(Reach(S::Cooldown));
  using namespace Zolt::RuntimeFlow;
  enemy->AddAffector(
      *EffectTemplate("acid", "Zolt.RuntimeFlow.AffectorAcid", {{"_fx", {{"$ref", 4}}}, {"_duration", 60}})
           ->GetComponent<AffectorAcid>());
  enemy->AddAffector(
      *EffectTemplate("fire", "Zolt.RuntimeFlow.AffectorFire", {{"_fx", {{"$ref", 4}}}, {"_duration", 60}})
           ->GetComponent<AffectorFire>());
  enemy->AddAffector(
      *EffectTemplate("speed", "Zolt.RuntimeFlow.AffectorSpeed", {{"duration", 60}})->GetComponent<AffectorSpeed>());
  // Without this check the two EXPECT_FALSE below would also pass if the effects had never taken
  // hold.
  ASSERT_TRUE(enemy->HasAffector<AffectorAcid>() && enemy->HasAffector<AffectorFire>());
  ASSERT_TRUE(Reach(S::ChangingSide));
  EXPECT_FALSE(enemy->HasAffector<AffectorAcid>());
  EXPECT_FALSE(enemy->HasAffector<AffectorFire>());
  // The speed effect is the control: it shows that vanishing drops chosen kinds and does not clear
  // the whole list.
  EXPECT_TRUE(enemy->HasAffector<AffectorSpeed>());
}

TEST_F(SuperNinja, TheFirstPauseIsTheFirstDelayAndEveryLaterOneTheAttackDelay) {
  Start();
  std::vector<float> pauses;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Reach(S::Charge, 1500));
    int frames = 0;
    // The cap of 600 frames keeps a Charge that never ends from hanging the test; the count then
    // fails the comparison below.
    while (brain->AIState() == S::Charge && frames < 600) {
      Frames(1);
      ++frames;
    }
    pauses.push_back(frames / 60.0f);
    // Waiting for Appear moves on to the next loop, so the second measurement is of a new round's
    // pause.
    ASSERT_TRUE(Reach(S::Appear, 1500));
  }
  // The margin is two and a half frames, about 0.042 s, because the count is in whole frames and
  // begins only after Charge has been seen.
  EXPECT_NEAR(pauses[0], brain->firstAttackDelay, 2.5f / 60);
  EXPECT_NEAR(pauses[1], brain->attackDelay, 2.5f / 60);
}

TEST_F(SuperNinja, StepsForwardWhileTheHeroIsOutOfReachAndBansThrowsAheadOfItself) {
  Start();
  ASSERT_EQ(brain->attacks.size(), 3u);
  // The strip less its offset is shared equally among the three punches: a distance of 5 with an
  // offset of 0.5 would give steps of 1.5.
  EXPECT_NEAR(brain->moveStepByAttack, (brain->moveAttackDistance - brain->warningOffset) / 3, 1e-5);
  ASSERT_TRUE(Reach(S::Charge));
  // The hero is moved away only once Charge has begun, so the ninja is already committed and
  // swings at a hero out of reach.
  hero->transform().SetPosition(Vec3(-6, 0, 0));
  ASSERT_TRUE(Reach(S::Attack));
  // The start x is taken as Attack begins; both the ban and the distance covered are measured from
  // it.
  const float from = enemy->Position().x;
  Frames(1);
  ASSERT_TRUE(brain->TossForbiddenRange());
  // Facing left: the ban covers the strip from the ninja leftwards.
  EXPECT_NEAR(brain->TossForbiddenRange()->x, from - brain->moveAttackDistance, 0.05);
  EXPECT_NEAR(brain->TossForbiddenRange()->y, from, 0.05);
  ASSERT_TRUE(Until([&] { return brain->SwingTrail() != nullptr; }, 60));
  const engine::Transform* bone = enemy->Ragdoll()->GetBone(brain->attacks[0].punchBone)->_transform.Get();
  EXPECT_EQ(brain->SwingTrail()->transform().parent(), bone);
  ASSERT_TRUE(Reach(S::Cooldown));
  // Each step runs until its punch lands, so the series steps forward but never past the strip.
  EXPECT_GT(from - enemy->Position().x, brain->moveStepByAttack);
  // The upper bound is the three steps added together; the small term only absorbs float error.
  EXPECT_LE(from - enemy->Position().x, brain->moveAttackDistance - brain->warningOffset + 1e-3);
  Frames(1);
  EXPECT_FALSE(brain->TossForbiddenRange());
}

TEST_F(SuperNinja, AStunEndsTheWarningAndTheBan) {
  Start();
  ASSERT_TRUE(Reach(S::Attack));
  Frames(1);
  ASSERT_TRUE(brain->aimActive);
  enemy->AddAffector(
      *EffectTemplate("stun", "Zolt.RuntimeFlow.AffectorStun", {{"_duration", 1}, {"_transitionDuration", 0.1}})
           ->GetComponent<Zolt::RuntimeFlow::AffectorStun>());
  // No frame is stepped after AddAffector, so the warning and the ban must end within that call,
  // not at the brain's next update.
  EXPECT_FALSE(brain->aimActive);
  EXPECT_FALSE(brain->TossForbiddenRange());
}

// Lifted or knocked down while away, it would return from the reset invisible and out of every lane.
TEST_F(SuperNinja, KnockedDownWhileAwayItComesBackWhereItIs) {
  Start();
  ASSERT_TRUE(Reach(S::ChangingSide));
  ASSERT_FALSE(enemy->EnemyLayer);
  // Both transitions run with no frame between them, so the layer has to be restored by the calls
  // themselves.
  enemy->TransitionToRagdoll(Vec3(0));
  enemy->TransitionToAnimation();
  EXPECT_TRUE(enemy->EnemyLayer);
  EXPECT_FALSE(brain->smokeParticle);
  // Reaching Charge shows that the brain also resumes its round and is not left waiting in
  // ChangingSide.
  ASSERT_TRUE(Reach(S::Charge));
}

using BadSuperNinja = brawl::BadField;

class SuperNinjaData : public BrawlKit, public ::testing::WithParamInterface<BadSuperNinja> {};

// Each row spoils a single field of the ninja's brain, so the failure can be put down to that
// field.
TEST_P(SuperNinjaData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadSuperNinja& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/super_") + c.name,
                  WithBrainField(kSuperNinja, "SuperNinjaAI", c.field, c.value), c.named);
}

// cooldownTime is tried only with a negative value, so these rows say nothing about a cooldown of
// zero.
INSTANTIATE_TEST_SUITE_P(Cases, SuperNinjaData,
                         ::testing::Values(BadSuperNinja{"NoPunches", "attacks", engine::json::array(),
                                                         "attacks is empty"},
                                           BadSuperNinja{"NoSeries", "attackDuration", 0, "attackDuration is 0"},
                                           BadSuperNinja{"NoSmoke", "smokeDuration", 0, "smokeDuration is 0"},
                                           BadSuperNinja{"NoStepTime", "moveOffset", 0, "moveOffset is 0"},
                                           BadSuperNinja{"EndlessRest", "cooldownTime", -1, "cooldownTime is -1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
