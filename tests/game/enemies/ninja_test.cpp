// The ninja brains: one table over the states and their exits for each, then the kicks' dash, the chain ninja's
// line marks and combo, the load check of their data and whole fights of both kinds.
#include <cmath>
#include <optional>

#include "brawl_fixture.hpp"
#include "enemies/ninja_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kNinja;
using brawl::kNinjaArmed;
using engine::Vec2;
using engine::Vec3;
using S = AI::State;

// A row sets up one fight and lists what must happen in it. The state list checks order, while
// hits checks that the Attack states really dealt damage.
struct StateRow {
  const char* name;
  enemykit::Kind kind;
  bool tapping;
  // This is a plain function pointer that takes the base brain, so a tweak for one kind must
  // downcast and may only be used in rows of that kind.
  void (*tweak)(AI& brain, Enemy& self);
  std::vector<S> expected;  // in this order
  std::optional<S> absent;  // never entered
  bool blocked = false;     // a still enemy stands between the brain and the hero
  int hits = 0;             // at least this many blows land on the hero
};

void NoFirstPause(AI&, Enemy& e) { e.FirstDelayAttack().Change(0); }
void Defaults(AI&, Enemy&) {}
// The static_cast is unchecked. Pairing this with a chain ninja row would write into an object of
// the wrong type.
void NinjaWithoutWindUp(AI& b, Enemy& e) {
  NoFirstPause(b, e);
  static_cast<NinjaAI&>(b)._durationCharger = 0;
}
void NinjaOfThreeKicks(AI& b, Enemy& e) {
  NoFirstPause(b, e);
  static_cast<NinjaAI&>(b)._countAttack = 3;
}
// This clears the wind-up of every blow in the combo, not just the first, because each blow
// carries its own duration.
void ChainWithoutWindUps(AI& b, Enemy& e) {
  NoFirstPause(b, e);
  for (auto& a : static_cast<NinjaArmedAI&>(b)._attacks) a.durationCharger = 0;
}

// A chain combo is three blows, so two full combos need at least 6 hits. With zero wind-ups the
// first blow skips Charge but the later ones still pass through it, which is why that row names no
// absent state, while the kicking ninja without a wind-up must never show Charge.
const StateRow kStateRows[] = {
    {"NinjaFirstPauseThenKicks",
     kNinja,
     false,
     Defaults,
     {S::FindTarget, S::Move, S::FirstAttack, S::Move, S::Charge, S::Attack, S::Cooldown, S::FindTarget, S::Move,
      S::Charge, S::Attack},
     std::nullopt,
     false,
     4},
    {"NinjaWithoutFirstPause",
     kNinja,
     false,
     NoFirstPause,
     {S::Move, S::Charge, S::Attack, S::Cooldown, S::FindTarget, S::Move, S::Charge},
     S::FirstAttack,
     false,
     2},
    // With no wind-up the kicks still get their count and the ninja goes on fighting.
    {"NinjaWithoutWindUp",
     kNinja,
     false,
     NinjaWithoutWindUp,
     {S::Move, S::Attack, S::Cooldown, S::FindTarget, S::Move, S::Attack, S::Cooldown},
     S::Charge,
     false,
     4},
    {"NinjaOfThreeKicks",
     kNinja,
     false,
     NinjaOfThreeKicks,
     {S::Move, S::Charge, S::Attack, S::Cooldown},
     std::nullopt,
     false,
     3},
    {"NinjaBehindAnEnemy",
     kNinja,
     false,
     NoFirstPause,
     {S::FindTarget, S::Move, S::Wait, S::Move, S::Wait},
     S::Charge,
     true,
     0},
    {"NinjaAgainstATappingHero", kNinja, true, NoFirstPause, {S::Move, S::Charge, S::Attack}, std::nullopt, false, 0},
    {"ChainFirstPauseThenCombo",
     kNinjaArmed,
     false,
     Defaults,
     {S::FindTarget, S::Move, S::FirstAttack, S::Move, S::Charge, S::Attack, S::Charge, S::Attack, S::Charge, S::Attack,
      S::Cooldown, S::FindTarget, S::Move, S::Charge},
     std::nullopt,
     false,
     3},
    // The first blow of every combo starts undealt, also without a wind-up in front of it.
    {"ChainWithoutWindUps",
     kNinjaArmed,
     false,
     ChainWithoutWindUps,
     {S::Move, S::Attack, S::Charge, S::Attack, S::Charge, S::Attack, S::Cooldown, S::FindTarget, S::Move, S::Attack,
      S::Charge, S::Attack, S::Charge, S::Attack, S::Cooldown},
     std::nullopt,
     false,
     6},
    {"ChainBehindAnEnemy",
     kNinjaArmed,
     false,
     NoFirstPause,
     {S::FindTarget, S::Move, S::Wait, S::Move, S::Wait},
     S::Charge,
     true,
     0},
    {"ChainAgainstATappingHero",
     kNinjaArmed,
     true,
     NoFirstPause,
     {S::Move, S::Charge, S::Attack},
     std::nullopt,
     false,
     0},
};

class NinjaStates : public BrawlKit, public ::testing::WithParamInterface<StateRow> {};

TEST_P(NinjaStates, RunThroughTheirStatesInOrder) {
  const StateRow& row = GetParam();
  SpawnSturdyHero();
  // The blocked ninja starts one unit further back, at 5.5, to leave room for the blocker at 2.5.
  if (row.blocked) SpawnRecorded(2.5f, 1e6f)->_followDistance = 0.8f;
  Enemy* enemy = SpawnKind(row.kind, row.blocked ? 5.5f : 4.5f);
  AI& brain = *enemy->AI();
  // The tweak runs before the first traced frame, so the brain makes its first decisions with the
  // changed values.
  row.tweak(brain, *enemy);
  if (row.tapping) {
    enemy->Health().Change(1e5f);
    enemy->Health().SetToMaximum();
  }
  const float full = hero->Health().CurrentValue();
  const std::vector<S> trace = Trace(
      brain, 60 * 12,
      [&](int frame) {
        if (row.tapping && frame % 6 == 0) Tap(1);
      },
      [&] { return enemy->IsDead(); });
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  if (row.absent) {
    // A list of one state asks whether that state occurs anywhere in the trace.
    EXPECT_FALSE(InOrder(trace, {*row.absent})) << Text(trace);
  }
  // Blows are counted from the health lost: a loss of 40 at 10 damage per blow gives 4. Rounding
  // removes the float error of repeated subtraction.
  const int hits = static_cast<int>(std::lround((full - hero->Health().CurrentValue()) / enemy->Damage().Value()));
  EXPECT_GE(hits, row.hits);
  if (row.blocked) {
    // The lower bound of 0 above would pass even if blows landed, so a blocked row needs this
    // exact check.
    EXPECT_EQ(hits, 0);
  }
  if (row.tapping) {
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, NinjaStates, ::testing::ValuesIn(kStateRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- the ninja's kicks

class NinjaKicks : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  NinjaAI* brain = nullptr;
  // The default wind-up of two seconds leaves time to move the hero between reaching Charge and
  // the first kick.
  void Start(float windUp = 2) {
    SpawnSturdyHero();
    // The dash test counts this effect to confirm that a landed kick shows it.
    AddEffect(Zolt::FX::FXType::PunchNinja);
    enemy = SpawnKind(kNinja, 4.5f);
    enemy->FirstDelayAttack().Change(0);
    brain = static_cast<NinjaAI*>(enemy->AI());
    brain->_durationCharger = windUp;
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

struct DashRow {
  float gap;          // how far the hero steps back during the wind-up
  bool fencesThrows;  // the dash is long enough to forbid throws around the ninja
};

class NinjaDash : public NinjaKicks, public ::testing::WithParamInterface<DashRow> {};

// The hero steps back while the ninja winds up: the first kick dashes the gap shut and still lands.
TEST_P(NinjaDash, TheFirstKickClosesTheGapBeforeItsBlow) {
  const DashRow& row = GetParam();
  Start();
  ASSERT_TRUE(Reach(S::Charge));
  // The position is taken before the dash, since both the ban and the landing point are measured
  // from where the ninja wound up.
  const float from = enemy->Position().x;
  hero->transform().SetPosition(hero->Position() - Vec3(row.gap, 0, 0));
  // The dash has to cover the distance beyond the hero's approach distance, not the whole
  // distance. At 3.5 apart with an approach distance of 2, it would be 1.5.
  const float gap = enemy->DistanceTo(hero) - hero->ApproachDistance();
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(S::Attack));
  Frames(1);
  EXPECT_NEAR(brain->_distanceToCharacterDash, gap, 1e-3);
  ASSERT_EQ(brain->TossForbiddenRange().has_value(), row.fencesThrows);
  if (row.fencesThrows) {
    // The ban reaches the dash length to both sides of the start, although the ninja only moves
    // left. From 3.5 with a gap of 1.5 it would run from 2 to 5.
    EXPECT_NEAR(brain->TossForbiddenRange()->x, from - gap, 1e-3);
    EXPECT_NEAR(brain->TossForbiddenRange()->y, from + gap, 1e-3);
  }
  ASSERT_TRUE(Until([&] { return hero->Health().CurrentValue() < health; }, 120));
  // When the blow lands, the ninja must already stand at the end of its dash and the ban must be
  // gone, so throws are forbidden only while it travels.
  EXPECT_NEAR(enemy->Position().x, from - gap, 0.05);
  EXPECT_FALSE(brain->TossForbiddenRange());
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::PunchNinja), 1);
}

// The two steps lie on either side of the shortest dash that raises a ban.
INSTANTIATE_TEST_SUITE_P(Gaps, NinjaDash, ::testing::Values(DashRow{1.5f, true}, DashRow{0.05f, false}),
                         [](const auto& info) { return info.param.fencesThrows ? "Long" : "Short"; });

TEST_F(NinjaKicks, AKickWithoutADashLastsTheShortestKickTime) {
  Start(0.2f);
  ASSERT_TRUE(Reach(S::Attack));
  int frames = 0;
  // The number of kicks left drops when a kick is over, so a change in it marks the end of the
  // first one. The limit of 200 frames stops the loop if that never happens.
  const int left = brain->_leftAttacks;
  while (brain->_leftAttacks == left && frames < 200) {
    Frames(1);
    ++frames;
  }
  // Each frame adds 1/60 s; the kick ends on the first frame whose timer passes the duration.
  EXPECT_NEAR(frames / 60.0f, brain->_durationAttack, 2.5f / 60);
}

TEST_F(NinjaKicks, DeathAndRagdollDuringADashLiftTheThrowBan) {
  for (bool death : {false, true}) {
    Start();
    ASSERT_TRUE(Reach(S::Charge));
    // The step back forces a dash long enough to raise the ban, and the assert below confirms it
    // is up before the test tries to clear it.
    hero->transform().SetPosition(hero->Position() - Vec3(1.5f, 0, 0));
    ASSERT_TRUE(Reach(S::Attack));
    Frames(1);
    ASSERT_TRUE(brain->TossForbiddenRange());
    if (death)
      enemy->AddDamage(1e6f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
    else
      enemy->TransitionToRagdoll(Vec3(0));
    // No frame passes in between, so the ban must be lifted by the death or the knock-down itself.
    EXPECT_FALSE(brain->TossForbiddenRange()) << (death ? "death" : "ragdoll");
    // The fixture is rebuilt by hand so the death case starts in a fresh scene, and Start then
    // replaces the old pointers. The last SetUp also leaves the framework a live fixture for its
    // own TearDown.
    TearDown();
    SetUp();
  }
}

// The hero dies mid-kick and nothing else is left to fight: the series ends instead of measuring a missing target.
TEST_F(NinjaKicks, TheSeriesEndsWhenTheTargetIsGone) {
  Start(0.1f);
  ASSERT_TRUE(Reach(S::Attack));
  hero->AddDamage(1e7f, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  ASSERT_TRUE(hero->IsDead());
  // The brain is told to look again while its series is still running, and with the hero dead it
  // finds nobody. It must leave Attack within three frames and hold no ban.
  brain->RefindTarget();
  Frames(3);
  EXPECT_NE(brain->AIState(), S::Attack);
  EXPECT_FALSE(brain->TossForbiddenRange());
}

// ---------------------------------------------------------------- the chain ninja's combo

class ChainCombo : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  NinjaArmedAI* brain = nullptr;
  void Start() {
    SpawnSturdyHero();
    enemy = SpawnKind(kNinjaArmed, 4.5f);
    enemy->FirstDelayAttack().Change(0);
    brain = static_cast<NinjaArmedAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  // Marks that exist but are switched off are not counted, so this gives the number the player can
  // see.
  static int Marks() {
    int n = 0;
    for (auto* m : engine::Object::FindObjectsOfType<LineAim>())
      if (m->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  bool ChainsShown() const {
    // A chain slot may be empty, so each one is tested before its object is read.
    for (const auto& c : brain->_chains)
      if (c && c->gameObject().activeSelf()) return true;
    return false;
  }
};

TEST_F(ChainCombo, EachWindUpLaysOneFreshMarkSizedToItsBlow) {
  Start();
  ASSERT_GE(brain->_attacks.size(), 2u);
  for (size_t blow = 0; blow < brain->_attacks.size(); ++blow) {
    ASSERT_TRUE(Until([&] {
      // Charge comes back for each blow, so the index is needed to tell this wind-up from the one
      // before it.
      return brain->AIState() == S::Charge && brain->_currentAttackIndex == static_cast<int>(blow);
    })) << blow;
    Frames(1);
    const float reach = brain->_attacks[blow].distanceDamage;
    // Exactly one mark must show, so the mark of the previous blow has to go when the next one
    // appears.
    EXPECT_EQ(Marks(), 1) << blow;
    ASSERT_TRUE(brain->_currentAim) << blow;
    EXPECT_FLOAT_EQ(brain->_currentAim->Lenght(), reach) << blow;
    const float x = enemy->Position().x;
    ASSERT_TRUE(brain->TossForbiddenRange()) << blow;
    // The ban spans the blow's reach on both sides: at 4 with a reach of 2 it would run from 2 to
    // 6. The tolerance allows for a small movement of the ninja.
    EXPECT_NEAR(brain->TossForbiddenRange()->x, x - reach, 0.1) << blow;
    EXPECT_NEAR(brain->TossForbiddenRange()->y, x + reach, 0.1) << blow;
    for (const auto& t : brain->trails) EXPECT_TRUE(t->activeSelf()) << blow;
    ASSERT_TRUE(Reach(S::Attack));
  }
  ASSERT_TRUE(Reach(S::Cooldown));
  // The last mark stays until the next wind-up; the trails go with the combo.
  EXPECT_EQ(Marks(), 1);
  for (const auto& t : brain->trails) EXPECT_FALSE(t->activeSelf());
}

TEST_F(ChainCombo, ABlowThatMissesLeavesTheThrowBan) {
  Start();
  ASSERT_TRUE(Reach(S::Charge));
  hero->transform().SetPosition(Vec3(-8, 0, 0));
  const float health = hero->Health().CurrentValue();
  // The flag is set when the blow has been dealt, even if it hit nobody, so it marks the moment to
  // check that the health is unchanged and the ban still stands.
  ASSERT_TRUE(Until([&] { return brain->AIState() == S::Attack && brain->_isAttackDone; }));
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  EXPECT_TRUE(brain->TossForbiddenRange());
}

TEST_F(ChainCombo, KnockedDownMidComboItResumesWithTheBlowItWasOnWithoutChains) {
  Start();
  // The knock-down comes during the second blow, because at index 0 a resumed combo would look the
  // same as a restarted one.
  ASSERT_TRUE(Until([&] { return brain->AIState() == S::Charge && brain->_currentAttackIndex == 1; }));
  Frames(2);
  ASSERT_TRUE(ChainsShown());
  enemy->TransitionToRagdoll(Vec3(0));
  Frames(1);
  EXPECT_EQ(Marks(), 0);
  EXPECT_FALSE(brain->TossForbiddenRange());
  EXPECT_FALSE(ChainsShown());
  EXPECT_FALSE(brain->swingFX->activeSelf());
  enemy->TransitionToAnimation();
  ASSERT_TRUE(Reach(S::Charge));
  // The index survives the knock-down, so the combo goes on from its second blow. The mark and the
  // trails come back with it, but the chains stay hidden.
  EXPECT_EQ(brain->_currentAttackIndex, 1);
  Frames(1);
  EXPECT_EQ(Marks(), 1);
  EXPECT_FALSE(ChainsShown());
  for (const auto& t : brain->trails) EXPECT_TRUE(t->activeSelf());
}

// Knocked out of its own jump, it must not come back still "in the air": the target choice would answer none for good.
TEST_F(ChainCombo, AKnockDownMidJumpLeavesItFreeToFightOn) {
  Start();
  ASSERT_TRUE(Reach(S::Move));
  // The flag is set by hand in place of a real jump, so the test does not depend on the ninja
  // choosing to make one.
  brain->isFlying = true;
  enemy->TransitionToRagdoll(Vec3(0));
  EXPECT_FALSE(brain->isFlying);
  enemy->TransitionToAnimation();
  EXPECT_TRUE(Reach(S::Charge));
}

// Every combo lands all its blows, also the first one of a later combo that starts without a wind-up.
TEST_F(ChainCombo, EveryBlowOfEveryComboLandsWithoutWindUps) {
  Start();
  for (auto& a : brain->_attacks) a.durationCharger = 0;
  const float health = hero->Health().CurrentValue();
  int cooldowns = 0;
  S last = brain->AIState();
  ASSERT_TRUE(Until([&] {
    // Cooldown lasts many frames, so only the change into it is counted. Comparing with the state
    // of the last step keeps one combo from counting twice.
    if (brain->AIState() == S::Cooldown && last != S::Cooldown) ++cooldowns;
    last = brain->AIState();
    return cooldowns == 2;
  }));
  const float hits = (health - hero->Health().CurrentValue()) / enemy->Damage().Value();
  // Two combos of three blows must cost exactly six times the damage stat. A first blow wrongly
  // taken as already dealt in the second combo would leave five.
  EXPECT_NEAR(hits, 2.0f * static_cast<float>(brain->_attacks.size()), 1e-3);
}

TEST_F(ChainCombo, DeathTakesTheMarkTheTrailsAndTheBanDown) {
  Start();
  ASSERT_TRUE(Reach(S::Charge));
  Frames(2);
  enemy->AddDamage(1e6f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  Frames(1);
  // A finished combo leaves its last mark lying until the next wind-up. A dead ninja has no next
  // wind-up, so death has to remove the mark itself.
  EXPECT_EQ(Marks(), 0);
  EXPECT_FALSE(brain->TossForbiddenRange());
  for (const auto& t : brain->trails) EXPECT_FALSE(t->activeSelf());
}

// ---------------------------------------------------------------- authored data

struct BadNinja {
  // Used both as the test's name and in the path of the altered template, so it must be unique and
  // fit for both.
  const char* name;
  enemykit::Kind kind;
  const char* brainType;
  const char* field;
  engine::json value;
  // Text that the load error must contain.
  const char* named;
};

class NinjaData : public BrawlKit, public ::testing::WithParamInterface<BadNinja> {};

TEST_P(NinjaData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadNinja& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/bad_") + c.name, WithBrainField(c.kind, c.brainType, c.field, c.value),
                  c.named);
}

// The attack duration is the only zero in this blow, so the error can point at nothing else. The
// index in the expected message, _attacks[0], is the blow's place in the list.
const engine::json kBlowWithoutTime =
    engine::json::array({{{"name", "Chain0"}, {"distanceDamage", 1}, {"durationCharger", 0.2}, {"durationAttack", 0}}});

// Counts, speeds and durations are spoiled with 0, and _normalizeDamage with 1, a value the load
// check also refuses. The row without a mark expects the type name LineAim in the error, where the
// others expect the field's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NinjaData,
    ::testing::Values(BadNinja{"NoKicks", kNinja, "NinjaAI", "_countAttack", 0, "_countAttack is 0"},
                      BadNinja{"StillDash", kNinja, "NinjaAI", "_dashSpeed", 0, "_dashSpeed is 0"},
                      BadNinja{"InstantKick", kNinja, "NinjaAI", "_durationAttack", 0, "_durationAttack is 0"},
                      BadNinja{"LateBlow", kNinja, "NinjaAI", "_normalizeDamage", 1, "_normalizeDamage is 1"},
                      BadNinja{"NoBlows", kNinjaArmed, "NinjaArmedAI", "_attacks", engine::json::array(),
                               "_attacks is empty"},
                      BadNinja{"BlowWithoutTime", kNinjaArmed, "NinjaArmedAI", "_attacks", kBlowWithoutTime,
                               "_attacks[0].durationAttack is 0"},
                      BadNinja{"NoMark", kNinjaArmed, "NinjaArmedAI", "_aimTemplate", nullptr, "LineAim"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
