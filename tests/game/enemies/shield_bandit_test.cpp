// The shield bandit: its loop against a passive and a tapping hero, the combo's blows and steps, the shield's share of
// every hit and its radius, the shield effect, and the data check.
#include <algorithm>
#include <cmath>

#include "brain_fixture.hpp"
#include "enemies/shield_bandit_ai.hpp"
#include "fx/fx_item.hpp"
#include "ui/health_bar.hpp"

namespace {

using brainkit::BrainKit;
using brainkit::Transition;
using S = AI::State;

// Every change of state the bandit may make by its own loop. The test below also accepts a change
// to FindTarget from anywhere, so an interrupted state does not fail it.
const std::set<Transition> kExits{{S::FindTarget, S::Move},
                                  {S::Move, S::Charge},
                                  {S::Move, S::Wait},
                                  {S::Wait, S::Move},
                                  {S::Wait, S::FindTarget},
                                  {S::Charge, S::Attack},
                                  {S::Attack, S::ArmorTransition},
                                  {S::ArmorTransition, S::Armor},
                                  {S::Armor, S::Cooldown},
                                  {S::Cooldown, S::FindTarget}};
// One full round, each pair starting where the last one ended and the final one leading back to
// FindTarget.
const std::vector<Transition> kLoop{{S::FindTarget, S::Move},       {S::Move, S::Charge},
                                    {S::Charge, S::Attack},         {S::Attack, S::ArmorTransition},
                                    {S::ArmorTransition, S::Armor}, {S::Armor, S::Cooldown},
                                    {S::Cooldown, S::FindTarget}};

// Start has to be called first, since enemy and brain are null before it.
class ShieldBandit : public BrainKit {
 protected:
  Enemy* enemy = nullptr;
  ShieldBanditAI* brain = nullptr;

  // Both sides get far more health than a test takes away, so neither dies midway. Each figure is
  // changed before it is filled. The tapping check compares against the default of 1e5, so the two
  // must stay equal.
  void Start(float x, float health = 1e5f) {
    SpawnHero();
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    enemy = SpawnKind(enemykit::kShieldBandit, x);
    enemy->Health().Change(health);
    enemy->Health().SetToMaximum();
    brain = static_cast<ShieldBanditAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

class ShieldLoop : public ShieldBandit, public ::testing::WithParamInterface<bool> {};

// Watches 840 frames, 14 seconds, and checks both ways: no change outside the allowed set, and
// none of the required ones absent.
TEST_P(ShieldLoop, StatesFollowTheirExits) {
  const bool tapping = GetParam();
  Start(5);
  const float start = hero->Health().CurrentValue();
  const auto seen = Transitions(*enemy, 60 * 14, tapping);
  for (const Transition& t : seen)
    EXPECT_TRUE(kExits.count(t) || t.second == S::FindTarget)
        << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  // The passive run must show the whole round, the tapping run only that the bandit still gets
  // from Move through Charge to Attack.
  const std::vector<Transition> required =
      tapping ? std::vector<Transition>{{S::Move, S::Charge}, {S::Charge, S::Attack}} : kLoop;
  for (const Transition& t : required)
    EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end())
        << "never " << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  // Holds for both rows: tapping must not keep the bandit from landing a blow.
  EXPECT_LT(hero->Health().CurrentValue(), start);
  if (tapping) {
    EXPECT_LT(enemy->Health().CurrentValue(), 1e5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Hero, ShieldLoop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tapping" : "Passive"); });

TEST_F(ShieldBandit, TheComboStrikesEachBlowInTurnThenRaisesTheShield) {
  Start(4);
  ASSERT_TRUE(Reach(S::Attack));
  const float before = hero->Health().CurrentValue();
  std::vector<int> order;
  while (brain->AIState() == S::Attack) {
    // An index is noted only when it differs from the last one, so 0, 1, 2 means each blow came
    // once and in turn. A return to 0 within the attack would show up as a fourth entry.
    if (order.empty() || order.back() != brain->currentAttackIndex) order.push_back(brain->currentAttackIndex);
    Frames(1);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(brain->AIState(), S::ArmorTransition);
  // Three whole hits, with a margin of 1 for rounding on a health figure of about a million.
  EXPECT_NEAR(before - hero->Health().CurrentValue(), 3 * enemy->Damage().Value(), 1);
  EXPECT_EQ(brain->currentAttackIndex, 0);
}

// share is the part of the hit that gets through to the health, not the part stopped: with 0.5 a
// hit of 100 takes 50.
struct IntakeRow {
  S state;
  bool heroHits;
  float share;
  int shieldHitEffects;
};

class ShieldIntake : public ShieldBandit, public ::testing::WithParamInterface<IntakeRow> {};

// Only the raised shield stops part of a hit, whoever deals it; only the hero's hits on it show the parry.
TEST_P(ShieldIntake, TheShieldsShareOfAHit) {
  // The hit is dealt on the first frame of the state, and both the loss and the effect are read
  // with no frame in between.
  const IntakeRow& row = GetParam();
  Start(4);
  ASSERT_TRUE(Reach(row.state));
  const float before = enemy->Health().CurrentValue();
  enemy->AddDamage(100, row.heroHits ? static_cast<Zolt::RuntimeFlow::IAttacker*>(hero) : nullptr,
                   Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  EXPECT_NEAR(before - enemy->Health().CurrentValue(), 100 * row.share, 1e-3f);
  EXPECT_EQ(LiveEffects(Zolt::FX::FXType::RiotShieldHit), row.shieldHitEffects);
}

// The ArmorTransition row pins down that a shield still on its way up stops nothing; only Armor
// itself halves the hit.
INSTANTIATE_TEST_SUITE_P(Rows, ShieldIntake,
                         ::testing::Values(IntakeRow{S::Armor, true, 0.5f, 1}, IntakeRow{S::Armor, false, 0.5f, 0},
                                           IntakeRow{S::ArmorTransition, true, 1, 0}, IntakeRow{S::Charge, true, 1, 0},
                                           IntakeRow{S::Attack, true, 1, 0}));

// Covers two ways out of Armor: the normal end in Cooldown and a knockdown. Both must restore the
// radius and remove the effect.
TEST_F(ShieldBandit, TheRaisedShieldWidensTheBodyUntilItGoesOrTheBanditIsKnockedDown) {
  Start(4);
  const float start = enemy->Radius();
  ASSERT_TRUE(Reach(S::Armor));
  EXPECT_FLOAT_EQ(enemy->Radius(), brain->armorRadius);
  EXPECT_EQ(LiveEffects(Zolt::FX::FXType::RiotShield), 1);
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_FLOAT_EQ(enemy->Radius(), start);
  EXPECT_EQ(LiveEffects(Zolt::FX::FXType::RiotShield), 0);
  // The bandit has to go through another whole round to raise the shield again, so the limit is
  // 1200 frames, 20 seconds, in place of the usual 15.
  ASSERT_TRUE(Reach(S::Armor, 1200));
  // Checked without running a frame afterwards, so the knockdown has to clean up within the call.
  enemy->TransitionToRagdoll(engine::Vec3(0));
  EXPECT_FLOAT_EQ(enemy->Radius(), start);
  EXPECT_EQ(LiveEffects(Zolt::FX::FXType::RiotShield), 0);
}

// The shield mark on the bar comes with the raised shield and goes with it, also when no clip event takes it off.
TEST_F(ShieldBandit, TheBarShowsItsShieldMarkOnlyWhileTheShieldIsUp) {
  Start(4);
  auto* bar = dynamic_cast<Zolt::UI::HealthBar*>(enemy->HealthBar());
  ASSERT_NE(bar, nullptr);
  // The test supplies its own mark, hidden at first, so finding it shown in Armor proves the
  // bandit switched it on. It must be set on the bar before the shield goes up.
  engine::GameObject* mark = SpawnObject("Shield mark");
  mark->SetActive(false);
  bar->_shield = mark;
  ASSERT_TRUE(Reach(S::Armor));
  EXPECT_TRUE(mark->activeSelf());
  ASSERT_TRUE(Reach(S::Cooldown));
  EXPECT_FALSE(mark->activeSelf());
}

// x is where the bandit starts, and its sign decides which way it faces; yaw is the angle the
// effect should then have.
struct FacingRow {
  const char* name;
  float x;
  float yaw;
};

class ShieldFacing : public ShieldBandit, public ::testing::WithParamInterface<FacingRow> {};

TEST_P(ShieldFacing, TheShieldEffectTurnsWithTheFacingAndFollowsTheBandit) {
  Start(GetParam().x);
  ASSERT_TRUE(Reach(S::Armor));
  // Guards against an effect that was not created, so the assert below reports it instead of a
  // crash.
  const Zolt::FX::FXItem* fx = brain->shieldFX ? brain->shieldFX->Live() : nullptr;
  ASSERT_NE(fx, nullptr);
  const engine::Vec3 euler = engine::math::EulerAngles(fx->transform().localRotation());
  EXPECT_NEAR(euler.y, GetParam().yaw, 0.5f);
  // Each step of the raised shield puts the effect at the place worked out from where the bandit stands.
  for (int i = 0; i < 5 && brain->AIState() == S::Armor; ++i) {
    // The bandit is pushed 0.3 before each step, so an effect placed once and then left behind
    // would fail. The loop ends early if Armor does.
    enemy->transform().SetPosition(enemy->Position() + engine::Vec3(0.3f, 0, 0));
    Frames(1);
    EXPECT_NEAR(fx->transform().position().x, brain->shieldFXPos.x, 1e-4f);
  }
  // A second shield-up event while the shield shows brings no second effect.
  brain->PlayFX();
  EXPECT_EQ(LiveEffects(Zolt::FX::FXType::RiotShield), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShieldFacing,
                         ::testing::Values(FacingRow{"FacingRight", -4, 210}, FacingRow{"FacingLeft", 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A blow's step is read from where it began; a step given no time is over at once rather than a division by zero.
TEST_F(ShieldBandit, AStepWithoutADurationEndsAtOnceInsteadOfLosingTheBody) {
  Start(4);
  // Taken by reference: a copy would leave the brain's own attacks unchanged.
  for (auto& a : brain->attacks) a.moveStepDuration = 0;
  ASSERT_TRUE(Reach(S::Attack));
  // Moves the hero out of reach so that the blows have a distance to step across.
  hero->transform().SetPosition(engine::Vec3(-6, 0, 0));
  while (brain->AIState() == S::Attack) {
    Frames(1);
    // Checked on every frame, so the test stops at the first position that is infinite or not a
    // number.
    ASSERT_TRUE(std::isfinite(enemy->Position().x));
  }
  EXPECT_TRUE(std::isfinite(enemy->Position().x));
}

TEST_F(ShieldBandit, ItsStepStopsOnceTheHeroIsWithinItsApproach) {
  Start(4);
  // Three blows of 3 could carry the bandit 9 units, well past a hero about 4 away, so only the
  // stop at the approach distance keeps it back.
  for (auto& a : brain->attacks) a.moveStepByAttack = 3;
  ASSERT_TRUE(Reach(S::Attack));
  while (brain->AIState() == S::Attack) Frames(1);
  // Allows 0.35 of overshoot past the stopping point, so the bandit may end up to 0.25 inside the
  // hero's approach distance.
  EXPECT_GE(enemy->DistanceTo(hero), hero->ApproachDistance() + 0.1f - 0.35f);
}

// field is the JSON key to spoil, and also ends the asset path and names the case, so it must be
// unique among the rows.
struct BadShield {
  const char* field;
  engine::json value;
  const char* named;
};

class BadShieldTemplate : public BrainKit, public ::testing::WithParamInterface<BadShield> {};

TEST_P(BadShieldTemplate, FailsToLoadNamingTheTemplate) {
  const BadShield& c = GetParam();
  engine::json doc = *engine().Assets().Document("templates/enemies/shield_bandit");
  for (auto& component : doc["objects"][0]["components"])
    if (component["type"] == "ShieldBanditAI") {
      // This field belongs to a single blow, so it is set on the second entry of attacks, and the
      // error must give that index as well. The other fields sit on the brain itself.
      if (std::string(c.field) == "moveStepDuration")
        component["fields"]["attacks"][1][c.field] = c.value;
      else
        component["fields"][c.field] = c.value;
    }
  const std::string path = std::string("test/enemies/shield_bandit_") + c.field;
  AddAsset(path, doc);
  // A load that succeeds runs into FAIL. The error must name both the template and the bad value,
  // so that whoever edits the data can find it.
  try {
    engine().Assets().Load<engine::GameObject>(path);
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(std::string("shield_bandit_") + c.field), std::string::npos) << text;
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadShieldTemplate,
                         ::testing::Values(BadShield{"attacks", engine::json::array(), "attacks is empty"},
                                           BadShield{"armorDuration", 0, "armorDuration is 0"},
                                           BadShield{"armorPercent", 150, "armorPercent is 150"},
                                           BadShield{"moveStepDuration", -1, "attacks[1].moveStepDuration is -1"}),
                         [](const auto& info) { return std::string(info.param.field); });

class ShippedShieldBandit : public BrainKit {};

// Loads the shipped template unchanged and uses checked casts, so a missing brain or animation
// handler fails here with a clear message.
TEST_F(ShippedShieldBandit, HasEveryStateItsBrainPlays) {
  SpawnHero();
  Enemy* e = SpawnKind(enemykit::kShieldBandit, 5);
  auto* brain = dynamic_cast<ShieldBanditAI*>(e->AI());
  ASSERT_NE(brain, nullptr);
  ASSERT_NE(e->gameObject().GetComponent<ShieldBanditAnimationHandler>(), nullptr);
  std::vector<std::string> states{"Idle", "Move", "Charge", "ArmorTransition", "Block", "Damage"};
  // The blows' state names come from the data, so an attack added to the template is checked
  // without touching this list.
  for (const auto& a : brain->attacks) states.push_back(a.stateName);
  for (const auto& s : states) EXPECT_TRUE(e->Animator()->HasState(0, engine::Animator::StringToHash(s))) << s;
}

}  // namespace
