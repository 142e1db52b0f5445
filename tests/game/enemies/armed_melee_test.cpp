// The armed bandit and the gangster: their state loops against a passive and a tapping hero, the bandit's dash, the
// gangster's blows and their data checks.
#include <algorithm>
#include <cmath>

#include "brain_fixture.hpp"
#include "enemies/armed_melee_ai.hpp"

namespace {

using brainkit::BrainKit;
using brainkit::Transition;
using enemykit::Kind;
using S = AI::State;

// ---------------------------------------------------------------- states and exits

struct LoopRow {
  // Name shown for this row in the test output, taken by the name lambda of the suite below.
  const char* name;
  Kind kind;
  // Handed to Transitions as is; when true, the test also demands that the enemy lost health.
  bool tapping;
  // Transitions that must each turn up at least once in the run. They are looked up one by one, so
  // their order in the list is not checked.
  std::vector<Transition> required;
};

// Exits either brain may take; a knock-down or a flight also sends any state back to FindTarget.
const std::set<Transition> kBanditExits{
    {S::FindTarget, S::Move},     {S::Move, S::Wait},        {S::Move, S::FirstAttack}, {S::Move, S::Charge},
    {S::Move, S::Attack},         {S::FirstAttack, S::Move}, {S::Charge, S::Attack},    {S::Attack, S::Cooldown},
    {S::Cooldown, S::FindTarget}, {S::Wait, S::Move},        {S::Wait, S::FindTarget}};
// Without any pair that holds FirstAttack and without Move to Attack, so a gangster that enters
// FirstAttack or skips its Charge fails the test.
const std::set<Transition> kGangsterExits{
    {S::FindTarget, S::Move}, {S::Move, S::Wait},           {S::Move, S::Charge},     {S::Charge, S::Attack},
    {S::Attack, S::Cooldown}, {S::Cooldown, S::FindTarget}, {S::Wait, S::FindTarget}, {S::Wait, S::Move}};

// One full round of the bandit. Move is entered twice: the first time it leads to FirstAttack, and
// after that pause it leads on to Charge.
const std::vector<Transition> kBanditLoop{
    {S::FindTarget, S::Move}, {S::Move, S::FirstAttack}, {S::FirstAttack, S::Move},   {S::Move, S::Charge},
    {S::Charge, S::Attack},   {S::Attack, S::Cooldown},  {S::Cooldown, S::FindTarget}};
const std::vector<Transition> kGangsterLoop{{S::FindTarget, S::Move},
                                            {S::Move, S::Charge},
                                            {S::Charge, S::Attack},
                                            {S::Attack, S::Cooldown},
                                            {S::Cooldown, S::FindTarget}};

class ArmedLoop : public BrainKit, public ::testing::WithParamInterface<LoopRow> {};

// Checks the run from both sides: no transition seen may fall outside the permitted exits, and no
// required one may be absent. Either check alone would pass a brain that stands still or one that
// wanders through extra states.
TEST_P(ArmedLoop, StatesFollowTheirExits) {
  const LoopRow& row = GetParam();
  SpawnHero();
  // Raised before the start value is read below, so that twelve seconds of blows cannot end the
  // run by killing the hero and the comparison still has a full bar to measure from.
  hero->Health().Change(1e6f);
  hero->Health().SetToMaximum();
  Enemy* enemy = SpawnKind(row.kind, 5);
  enemy->Health().Change(1e5f);
  enemy->Health().SetToMaximum();
  const float start = hero->Health().CurrentValue();
  // 60 frames make a second in these tests, so the brain is watched for twelve seconds.
  const auto seen = Transitions(*enemy, 60 * 12, row.tapping);
  // Any kind other than the armed bandit is judged by the gangster's exits, so a row with a third
  // kind needs a case of its own here.
  const auto& exits = row.kind.key == Zolt::Data::EnemyItemID::ArmedBandit ? kBanditExits : kGangsterExits;
  // Every move into FindTarget passes by its second half alone, so the FindTarget pairs in the two
  // sets do not narrow this check.
  for (const Transition& t : seen)
    EXPECT_TRUE(exits.count(t) || t.second == S::FindTarget)
        << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  for (const Transition& t : row.required)
    EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end())
        << "never " << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  EXPECT_LT(hero->Health().CurrentValue(), start) << "its blows land";
  // A passive hero deals no punches, so only the tapping rows compare the enemy's health with the
  // 1e5 it was given above.
  if (row.tapping) {
    EXPECT_LT(enemy->Health().CurrentValue(), 1e5f);
  }
}

// The tapping rows ask only for Move, Charge and Attack, because a punch can knock the enemy back
// to FindTarget before its round is complete.
INSTANTIATE_TEST_SUITE_P(
    Rows, ArmedLoop,
    ::testing::Values(
        LoopRow{"BanditPassive", enemykit::kArmedBandit, false, kBanditLoop},
        LoopRow{"BanditTapping", enemykit::kArmedBandit, true, {{S::Move, S::Charge}, {S::Charge, S::Attack}}},
        LoopRow{"GangsterPassive", enemykit::kGangster, false, kGangsterLoop},
        LoopRow{"GangsterTapping", enemykit::kGangster, true, {{S::Move, S::Charge}, {S::Charge, S::Attack}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the armed bandit

class ArmedBandit : public BrainKit {
 protected:
  Enemy* enemy = nullptr;
  ArmedBanditAI* brain = nullptr;

  // Brings up a hero who outlasts the test and a bandit at x, ready for a test to adjust the
  // brain's fields before the first attack.
  void Start(float x) {
    SpawnHero();
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    enemy = SpawnKind(enemykit::kArmedBandit, x);
    // With no first delay the tests get to the attack sooner. A test that needs the pause sets the
    // delay again after Start.
    enemy->FirstDelayAttack().Change(0);
    // The cast is unchecked, so the kind spawned above must carry an ArmedBanditAI.
    brain = static_cast<ArmedBanditAI*>(enemy->AI());
  }
  // Steps frames until the brain is in the state, for at most 900 frames or 15 seconds, and
  // returns false when time runs out. Callers assert the result, since their later readings mean
  // nothing in another state.
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

struct DashRow {
  const char* name;
  // Written to _distanceAttack, the distance setting of the bandit's attack.
  float reach;
  // Written to _maxDashDistance; 0 stands for a bandit that must not dash.
  float maxDash;
  // Whether the dash length read from the brain must come out above zero.
  bool dashes;
};

class BanditDash : public ArmedBandit, public ::testing::WithParamInterface<DashRow> {};

// The attack lasts the longer of its own time and the dash's, and the dash covers its length from where it began.
TEST_P(BanditDash, TheDashSetsTheAttacksLengthAndItsReach) {
  const DashRow& row = GetParam();
  Start(8);
  // Both settings go in before Attack is reached, because the dash length is read only one frame
  // into that state.
  brain->_distanceAttack = row.reach;
  brain->_maxDashDistance = row.maxDash;
  ASSERT_TRUE(Reach(S::Attack));
  Frames(1);
  // Read after one frame inside Attack, when the brain has worked out its dash. It may be zero or
  // less when there is none, hence the clamp to zero further down.
  const float dash = brain->_distanceToCharacterDash;
  EXPECT_EQ(dash > 0, row.dashes) << dash;
  const float begin = brain->_beginPositionDash.x;
  // Starts at 1 to count the frame already spent in Attack before the dash was read.
  int frames = 1;
  while (brain->AIState() == S::Attack && frames < 600) {
    Frames(1);
    ++frames;
  }
  // Dash time is length over speed. As an illustration, an attack time of 0.5 with a dash of 3 at
  // speed 4 would give max(0.5, 0.75), so 0.75 seconds; without a dash the attack time alone
  // remains.
  const float expected = std::max(brain->_durationAttack, std::max(dash, 0.0f) / brain->_dashSpeed);
  // Entering and leaving the state fall on whole frames, so three frames, 0.05 seconds, are
  // allowed either way.
  EXPECT_NEAR(frames / 60.0f, expected, 3 / 60.0f);
  if (row.dashes) {
    // The bandit comes from the right and dashes towards smaller x, so start minus end is the
    // positive length covered.
    EXPECT_NEAR(begin - enemy->Position().x, dash, 0.05f);
    // However long the dash, it must not carry the bandit closer to the hero than the approach
    // distance.
    EXPECT_GE(enemy->DistanceTo(hero), hero->ApproachDistance() - 0.05f);
  }
}

// The second row has the longer dash, 3 against 2, to let the dash time outlast the attack time;
// the third sets the dash length to 0 and leaves the attack time to decide.
INSTANTIATE_TEST_SUITE_P(Rows, BanditDash,
                         ::testing::Values(DashRow{"Short", 2.8f, 2, true},
                                           DashRow{"LongStretchesTheAttack", 6, 3, true},
                                           DashRow{"NoneWithoutADashLength", 2.8f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At a factor of 0.25 a one second pause counted in the bandit's own time would last four seconds,
// 240 frames. The expected 60 frames therefore tell the two clocks apart, and the limit of 600
// leaves room to measure the wrong one.
TEST_F(ArmedBandit, ItsFirstPauseRunsOnEngineTimeWhateverItsOwnTimeFactor) {
  Start(6);
  // Start has set this delay to 0, which would leave no pause to measure.
  enemy->FirstDelayAttack().Change(1);
  enemy->FactorDeltaTime = 0.25f;
  // The longer limit, 50 seconds, leaves room for an approach at a quarter of the usual factor.
  ASSERT_TRUE(Reach(S::FirstAttack, 3000));
  int frames = 0;
  while (brain->AIState() == S::FirstAttack && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f, 1, 3 / 60.0f);
}

// An attack without a wind-up never passes the wind-up's reset of the blow; each attack must still strike.
TEST_F(ArmedBandit, WithoutAWindUpEveryAttackStrikes) {
  Start(4);
  // Zero removes the wind-up, the case under test.
  brain->_durationCharger = 0;
  enemy->DelayAttack().Change(0.2f);
  const float full = hero->Health().CurrentValue();
  int attacks = 0;
  // Each pass waits for one change of state and counts those that enter Cooldown, which marks a
  // finished attack. The count is tested first, so no frame runs after the third attack; if the
  // state stays the same for 600 frames the loop ends early and the assertion below reports it.
  for (S last = brain->AIState(); attacks < 3 && Until([&] { return brain->AIState() != last; }, 600);) {
    if (brain->AIState() == S::Cooldown) ++attacks;
    last = brain->AIState();
  }
  ASSERT_EQ(attacks, 3);
  // Three attacks must cost exactly three times the damage, within 1. A blow that stayed marked as
  // done would leave the loss at one or two times.
  EXPECT_NEAR(full - hero->Health().CurrentValue(), 3 * enemy->Damage().Value(), 1);
}

// ---------------------------------------------------------------- the gangster

class Gangster : public BrainKit {
 protected:
  Enemy* enemy = nullptr;
  GangsterAI* brain = nullptr;

  // Unlike the bandit's Start, this one leaves the first delay as the template has it.
  void Start(float x) {
    SpawnHero();
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    enemy = SpawnKind(enemykit::kGangster, x);
    brain = static_cast<GangsterAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

// Follows one whole attack with the hero in reach for the first blow only, so that sounds and
// impact can be told apart from damage: they must come with every blow, while the loss of health
// stops at one.
TEST_F(Gangster, ThreeBlowsEachWithItsSoundTheThirdWithItsImpactAlsoOutOfReach) {
  Start(5);
  ASSERT_TRUE(Reach(S::Charge));
  // From its arrival until the first blow it forbids throws on the hero's side (the hero is to its left).
  ASSERT_TRUE(brain->TossForbiddenRange());
  const float x = enemy->Position().x;
  // The range holds its left end in x and its right end in y. With the gangster at 5 and an
  // attackDistance of 2 it would run from 3 to 5.
  EXPECT_NEAR(brain->TossForbiddenRange()->x, x - brain->attackDistance, 1e-4f);
  EXPECT_NEAR(brain->TossForbiddenRange()->y, x, 1e-4f);
  ASSERT_TRUE(Reach(S::Attack));
  // Played counts from the start of the test, so the counts before the first blow are kept and
  // subtracted later.
  const int whooshes = Played("bat_whoosh_1") + Played("bat_whoosh_2");
  const int hammers = Played("man_hammer_hit");
  const float before = hero->Health().CurrentValue();
  // The hero steps out of reach after the first blow.
  ASSERT_TRUE(Until([&] { return brain->attacks[0].isAttackDone; }, 120));
  EXPECT_FALSE(brain->TossForbiddenRange());
  // Far beyond the bat, so the second and third blows swing at nothing.
  hero->transform().SetPosition(engine::Vec3(-20, 0, 0));
  int impacts = 0;
  while (brain->AIState() == S::Attack) {
    Frames(1);
    // Keeps the highest number alive at once, because the effect may be gone again by the time the
    // attack ends.
    impacts = std::max(impacts, LiveEffects(Zolt::FX::FXType::ThugAttack));
  }
  // Two whooshes and one hammer hit add up to the three blows, the last of them with the heavier
  // sound.
  EXPECT_EQ(Played("bat_whoosh_1") + Played("bat_whoosh_2") - whooshes, 2);
  EXPECT_EQ(Played("man_hammer_hit") - hammers, 1);
  EXPECT_EQ(impacts, 1);
  // Only the blow struck before the hero was moved may have cost health.
  EXPECT_NEAR(before - hero->Health().CurrentValue(), enemy->Damage().Value(), 1);
  EXPECT_EQ(brain->AIState(), S::Cooldown);
}

// Each blow starts one trail; once the last blow has struck, its entry must not start a trail again every frame.
TEST_F(Gangster, OneSwingTrailPerBlow) {
  Start(5);
  // Instances made beforehand, so that each hand-out below is one activation.
  std::vector<Zolt::FX::FXItem*> warm;
  // All eight are held at once before any goes back. Returning each one straight away would let
  // the pool hand out the same instance again and leave it with a single spare.
  for (int i = 0; i < 8; ++i)
    warm.push_back(Zolt::FX::FXPool::Play(Zolt::FX::FXType::GangsterSwing, engine::Vec3(0), engine::Quat(1, 0, 0, 0)));
  for (auto* item : warm) Zolt::FX::FXPool::Push(*item);
  ASSERT_TRUE(Reach(S::Attack));
  // Every hand-out of a trail from the pool, including one started and ended within a single step.
  auto handedOut = [] {
    uint64_t n = 0;
    // The argument true includes inactive objects, so trails already back in the pool still add
    // their activations to the sum.
    for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>(true))
      if (item->gameObject().Name().rfind("GangsterSwing", 0) == 0) n += item->Activation();
    return n;
  };
  // The warming up has raised the activation counts as well, so only the increase from here on
  // belongs to the attack.
  const uint64_t before = handedOut();
  while (brain->AIState() == S::Attack) Frames(1);
  EXPECT_EQ(handedOut() - before, brain->attacks.size());
}

// After the last blow there is no next entry to move to, so the index must stay at 1, the last
// valid one for two blows, and not run on to 2. Cooldown then clears index and flags for the next
// round.
TEST_F(Gangster, WithTwoBlowsTheIndexRestsOnTheSecondUntilTheRest) {
  Start(5);
  brain->attacks.resize(2);
  ASSERT_TRUE(Reach(S::Attack));
  ASSERT_TRUE(Until([&] { return brain->attacks[1].isAttackDone; }, 120));
  EXPECT_EQ(brain->currentAttackIndex, 1);
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_EQ(brain->currentAttackIndex, 0);
  EXPECT_FALSE(brain->attacks[0].isAttackDone);
}

// ---------------------------------------------------------------- data

struct BadArmed {
  // Template name without its folder; it also forms part of the path under which the altered copy
  // is stored.
  const char* file;
  // Type of the component whose field is replaced.
  const char* brain;
  const char* field;
  engine::json value;
  // Text the error must contain: the field together with its refused value.
  const char* named;
};

class BadArmedTemplate : public BrainKit, public ::testing::WithParamInterface<BadArmed> {};

// Takes a shipped template, spoils one field, stores the result under a new path and expects the
// load to throw. With everything else left as shipped, the error can only stem from that field.
TEST_P(BadArmedTemplate, FailsToLoadNamingTheTemplate) {
  const BadArmed& c = GetParam();
  engine::json doc = *engine().Assets().Document(std::string("templates/enemies/") + c.file);
  // Only the first object's components are searched, so the brain has to sit there; with no match
  // the template stays sound and the test ends in FAIL.
  for (auto& component : doc["objects"][0]["components"])
    if (component["type"] == c.brain) component["fields"][c.field] = c.value;
  // For the gangster's attacks this gives test/enemies/gangster_attacks. The ending is looked for
  // in the error below, which proves that it names this template and not the shipped one.
  const std::string path = std::string("test/enemies/") + c.file + "_" + c.field;
  AddAsset(path, doc);
  try {
    engine().Assets().Load<engine::GameObject>(path);
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(std::string(c.file) + "_" + c.field), std::string::npos) << text;
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
  }
}

// Covers zero, a negative number, an empty list and, for _normalizeDamage, the value 1, which is
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArmedTemplate,
    ::testing::Values(BadArmed{"armed_bandit", "ArmedBanditAI", "_durationAttack", 0, "_durationAttack is 0"},
                      BadArmed{"armed_bandit", "ArmedBanditAI", "_dashSpeed", 0, "_dashSpeed is 0"},
                      BadArmed{"armed_bandit", "ArmedBanditAI", "_normalizeDamage", 1, "_normalizeDamage is 1"},
                      BadArmed{"gangster", "GangsterAI", "attacks", engine::json::array(), "attacks is empty"},
                      BadArmed{"gangster", "GangsterAI", "chargeDuration", 0, "chargeDuration is 0"},
                      BadArmed{"gangster", "GangsterAI", "attackDuration", -1, "attackDuration is -1"}),
    [](const auto& info) { return std::string(info.param.file) + "_" + info.param.field; });

class ShippedArmedKinds : public BrainKit {};

TEST_F(ShippedArmedKinds, LoadDressedWithTheirWeapons) {
  // Set before any enemy is spawned, so that both kinds find their skins when they are dressed.
  Zolt::Data::DB::Instance()->A_B_Groups[0].enemySkins =
      engine().Assets().Load<Zolt::Data::TableEnemySkins>("data/group0/enemy_skins");
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  SpawnHero();
  for (const Kind& kind : {enemykit::kArmedBandit, enemykit::kGangster}) {
    // Asserted, not just expected, because the next line reads through the template.
    ASSERT_TRUE(table->GetItem(kind.key).Template) << kind.name;
    EXPECT_EQ(table->GetItem(kind.key).Template->AssetPath(), kind.path);
    Enemy* e = SpawnKind(kind, 5);
    for (BoneType b : {BoneType::Pelvis, BoneType::Body, BoneType::Head})
      EXPECT_NE(e->Ragdoll()->GetBone(b), nullptr) << kind.name;
    ASSERT_NE(e->Animator(), nullptr);
    for (const char* state : {"State", "Damage", "Charge", "Attack", "JumpToHighObject", "JumpToGround"})
      EXPECT_TRUE(e->Animator()->HasState(0, engine::Animator::StringToHash(state))) << kind.name << " " << state;
    // The brain's real type picks the checks; whatever is not a bandit must be a gangster, which
    // the assertion in the other branch enforces.
    if (auto* bandit = dynamic_cast<ArmedBanditAI*>(e->AI())) {
      EXPECT_NE(bandit->_weapon, ArmedBanditAI::Weapon::None);
      EXPECT_FALSE(bandit->GetRandomSoundName().empty());
    } else {
      auto* gangster = dynamic_cast<GangsterAI*>(e->AI());
      ASSERT_NE(gangster, nullptr);
      // The swing root in use has to be one of the two weapon roots, which shows that dressing has
      // chosen between bat and club.
      EXPECT_TRUE(gangster->swingRoot == gangster->batSwingRoot || gangster->swingRoot == gangster->clubSwingRoot);
      // Animator states asked of the gangster on top of the six shared with the bandit.
      for (const char* state : {"Walk", "Idle", "Cooldown"})
        EXPECT_TRUE(e->Animator()->HasState(0, engine::Animator::StringToHash(state))) << state;
    }
  }
  for (const char* group : {"bat_whoosh_1", "bat_whoosh_2", "man_hammer_hit"})
    EXPECT_TRUE(engine::AudioSystem::SoundGroupExists(group)) << group;
}

}  // namespace
