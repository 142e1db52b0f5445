// Hits on the hero: the random spread, defence hooks, the hurt animation, death once with its graph event at normal
// speed, healing, the debug invulnerability, revive invulnerability on scaled time and the status-effect admission.
#include <set>

#include "../kit/combat_kit.hpp"
#include "combat/affector.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/world.hpp"
#include "foundation/time_manager.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/eye.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"

namespace {

using kit::CombatKit;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::HealSource;

// A defence that takes every hit down to nothing.
class ZeroDefence : public Ability, public IAbilityDefence {
  ENGINE_TYPE(ZeroDefence, Ability, "Test.ZeroDefence")

 public:
  // Sets the hit to 0 whatever its size or attacker, so what still happens afterwards does not
  // depend on lost health.
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) override { damage.Change(0); }
};

// A status effect that takes every repeat into itself. Returning true from Stack tells the hero
// that no second copy is needed, and the counter shows how often it was asked.
class TestFire : public Zolt::RuntimeFlow::Affector {
  ENGINE_TYPE(TestFire, Zolt::RuntimeFlow::Affector, "Test.TestFire")

 public:
  int stacked = 0;
  bool Stack(const Affector&) override {
    ++stacked;
    return true;
  }
};

// Adds nothing but its own class, which separates matching by exact class from matching by base
// class.
class TestStrongFire : public TestFire {
  ENGINE_TYPE(TestStrongFire, TestFire, "Test.TestStrongFire")
};

// Writes down the numbers it is asked to show.
class RecordingVisualizer : public DamageVisualizer {
  ENGINE_TYPE(RecordingVisualizer, DamageVisualizer, "Test.RecordingVisualizer")

 public:
  struct Shown {
    float damage;
    engine::Vec3 origin, direction;
    DamageFxType type;
  };
  std::vector<Shown> shown;
  // Keeps the request and draws nothing. The unnamed fourth argument is not recorded, so no test
  // here checks it.
  void Emit(float damage, engine::Vec3 origin, engine::Vec3 direction, float, DamageFxType type) override {
    shown.push_back({damage, origin, direction, type});
  }
};

class HeroDamage : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    engine::Engine::Types().Register<ZeroDefence>();
    engine::Engine::Types().Register<TestFire>();
    engine::Engine::Types().Register<TestStrongFire>();
    engine::Engine::Types().Register<RecordingVisualizer>();
    SpawnHero();
  }
  float HP() { return hero->Health().CurrentValue(); }
  // Sees only the current state of layer 0. During a cross-fade the state being entered is the
  // next one, which is why the tests also ask GetNextAnimatorStateInfo.
  bool Playing(const char* state) { return hero->animator()->GetCurrentAnimatorStateInfo(0).IsName(state); }
};

class Spread : public HeroDamage {
 protected:
  void Tune(kit::KitOptions& o) override { o.damageTrimmer = 2; }
};

TEST_F(Spread, AHitOfTenTakesNineToTwelve) {
  std::set<int> seen;
  // Two hundred hits give each of the four values ample chance to appear. The sets must be equal,
  // so a value outside 9 to 12 fails the test as surely as a missing one.
  for (int i = 0; i < 200; ++i) {
    // Without the refill, hits of about 10 would use up the hero's 300 points long before the loop
    // ends.
    hero->Health().SetToMaximum();
    const float before = HP();
    hero->AddDamage(10, nullptr, AttackType::NORMAL, false, false);
    seen.insert(static_cast<int>(before - HP()));
  }
  EXPECT_EQ(seen, (std::set<int>{9, 10, 11, 12}));
}

TEST_F(HeroDamage, AHitDefendedToZeroStillShakesAndFlinchesButCostsNothingElse) {
  AddAsset("kit/zero_defence", kit::Asset("Test.ZeroDefence", engine::json::object()));
  hero->AddAbility(*engine().Assets().Load<Ability>("kit/zero_defence"), Zolt::Data::AbilityItemID::SHIELD, true, -1);
  // A running combo of 3 is needed to see that this hit does not restart it.
  hero->ComboCounter()->SetCurrentHitsCount(3);
  // Sounds from spawning are forgotten first, so the count of 0 below is about this hit alone.
  engine::AudioSystem::ClearHistory();
  hero->AddDamage(50, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(HP(), 300);
  EXPECT_EQ(Played("character_hurt"), 0);
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 3);
  EXPECT_TRUE(eye->shake1.IsRunning());
  Frames(1);
  EXPECT_TRUE(hero->animator()->GetNextAnimatorStateInfo(0).IsName("DamageFront") || Playing("DamageFront"));
}

TEST_F(HeroDamage, APositiveHitAsksForAPlayerNumberAboveTheHeroPointingAwayFromTheAttacker) {
  // Clears the current instance before the recorder is spawned, so that the hero's numbers go to
  // the recorder.
  DamageVisualizer::ResetInstance();
  auto* numbers = Spawn<RecordingVisualizer>("Numbers");
  Enemy* ahead = SpawnEnemy(3, 1000);
  hero->AddDamage(25, ahead, AttackType::NORMAL, false, false);
  ASSERT_EQ(numbers->shown.size(), 1u);
  const auto& n = numbers->shown[0];
  EXPECT_FLOAT_EQ(n.damage, 25);
  EXPECT_EQ(n.type, DamageFxType::Player);
  EXPECT_NEAR(glm::length(n.origin - (hero->Position() + hero->HealthBarOffset())), 0, 1e-4);
  // The attacker is at x = 3 and the hero to its left, so the direction away from it is -1 on x.
  EXPECT_NEAR(n.direction.x, -1, 1e-4) << "the attacker stands to the right";

  AddAsset("kit/zero_defence", kit::Asset("Test.ZeroDefence", engine::json::object()));
  hero->AddAbility(*engine().Assets().Load<Ability>("kit/zero_defence"), Zolt::Data::AbilityItemID::SHIELD, true, -1);
  hero->AddDamage(25, ahead, AttackType::NORMAL, false, false);
  // The size is still 1 from the first hit, so the defended one asked for nothing.
  EXPECT_EQ(numbers->shown.size(), 1u) << "a hit brought to nothing shows no number";
}

TEST_F(HeroDamage, APositiveHitRestartsTheCombo) {
  hero->ComboCounter()->SetCurrentHitsCount(3);
  hero->AddDamage(5, nullptr, AttackType::NORMAL, false, false);
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 0);
  // 300 less 5 leaves 295. The combo restarts on any such small loss, not only on a heavy hit.
  EXPECT_FLOAT_EQ(HP(), 295);
}

TEST_F(HeroDamage, HalfAHitPointLeftIsDeath) {
  hero->Health().SetCurrentValue(1);
  hero->AddDamage(0.5f, nullptr, AttackType::NORMAL, false, false);
  // 1 less 0.5 leaves 0.5, and the hero still dies. Code must not take a health above zero as
  // proof that the hero lives.
  EXPECT_FLOAT_EQ(HP(), 0.5f);
  EXPECT_TRUE(hero->IsDead());
}

TEST_F(HeroDamage, AHitFromBehindPlaysDamageBackAndFromAStatusEffectDamageFront) {
  // The hero starts out facing right, so an attacker at -3 stands behind it.
  Enemy* behind = SpawnEnemy(-3, 1000);
  hero->AddDamage(5, behind, AttackType::NORMAL, false, false);
  Frames(1);
  EXPECT_TRUE(Playing("DamageBack") || hero->animator()->GetNextAnimatorStateInfo(0).IsName("DamageBack"));
  // Lets the first flinch play out, so the next check sees the animation of the second hit.
  Frames(30);
  // A null attacker has no side to compare with, and the front animation is used.
  hero->AddDamage(5, nullptr, AttackType::NORMAL, false, false);
  Frames(1);
  EXPECT_TRUE(Playing("DamageFront") || hero->animator()->GetNextAnimatorStateInfo(0).IsName("DamageFront"));
}

TEST_F(HeroDamage, TheHeroDiesOnceAndTheDeathEventRunsAtNormalSpeed) {
  // The slow motion is set both as an owner's request and on the engine itself, so the hit surely
  // lands at 0.2. The 1 seen by the probe then shows that normal speed was back before the event
  // ran, not after.
  TimeManager::Instance()->SetTimeScale("Tornado", 0.2f);
  engine::Time::timeScale = 0.2f;
  hero->AddDamage(10000, nullptr, AttackType::NORMAL, false, false);
  EXPECT_TRUE(hero->IsDead());
  EXPECT_TRUE(hero->Ragdoll()->ActiveRagdoll());
  EXPECT_EQ(hero->healthBar(), nullptr);
  EXPECT_FALSE(hero->AbilitiesShown());
  EXPECT_EQ(deathProbe->calls, 1);
  EXPECT_EQ(deathProbe->received, hero);
  EXPECT_FLOAT_EQ(deathProbe->timeScaleSeen, 1);
  // A second deadly hit must neither send the event again nor play the death sound again, as both
  // counts stay at 1.
  hero->AddDamage(10000, nullptr, AttackType::NORMAL, false, false);
  EXPECT_EQ(deathProbe->calls, 1);
  EXPECT_EQ(Played("character_death"), 1);
}

TEST_F(HeroDamage, TheDeathEventOfAnotherSenderHandsOnNoHero) {
  engine::GameObject* other = SpawnObject("NotAHero");
  // The sender carries no hero. The event still reaches the graph, but with null in place of the
  // hero, so its receivers must allow for that.
  location->ExecuteEvent<Zolt::RuntimeFlow::CharacterDeath>(other);
  EXPECT_EQ(deathProbe->calls, 1);
  EXPECT_EQ(deathProbe->received, nullptr);
}

TEST_F(HeroDamage, TheDebugInvulnerabilityKeepsHealthAndCombo) {
  Zolt::RuntimeFlow::Character::SetInvulnerable(true);
  hero->ComboCounter()->SetCurrentHitsCount(2);
  // A hit that would kill many times over: health stays at 300 and, unlike an ordinary hit, it
  // leaves the combo at 2.
  hero->AddDamage(10000, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(HP(), 300);
  EXPECT_FALSE(hero->IsDead());
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 2);
  // The switch is also written to the preferences, as the text "True" and not as a number.
  EXPECT_EQ(engine::Prefs::GetString("IS_INVULNERABLE", ""), "True");
}

TEST_F(HeroDamage, AnInvulnerableHeroIgnoresHitsEntirely) {
  hero->IsGod = true;
  hero->AddDamage(10000, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(HP(), 300);
  // The hit is dropped before the camera shake, while a hit that a defence brings to zero still
  // shakes.
  EXPECT_FALSE(eye->shake1.IsRunning());
}

TEST_F(HeroDamage, HeartsGrowByRecoveryTalentsAndVampirismIsSilent) {
  AddAsset("kit/recovery", kit::Asset("TalentRecovery", engine::json::object()));
  hero->AddAbility(*engine().Assets().Load<Ability>("kit/recovery"), Zolt::Data::AbilityItemID::NONE, true, -1);
  hero->HasAbility<TalentRecovery>()->modifier = 5;
  hero->Health().SetCurrentValue(100);
  hero->Heal(20, HealSource::HEART);
  // 100 + 20 + 5 from the talent gives 125.
  EXPECT_FLOAT_EQ(HP(), 125);
  EXPECT_EQ(Played("bar_green"), 1);
  hero->Heal(20, HealSource::VAMPIRISM);
  // 125 + 20 gives 145: the talent's 5 is not added for vampirism, and the sound count stays at 1.
  EXPECT_FLOAT_EQ(HP(), 145);
  EXPECT_EQ(Played("bar_green"), 1);
  hero->Heal(1000, HealSource::OTHER);
  // 145 + 1000 is cut to the maximum of 300.
  EXPECT_FLOAT_EQ(HP(), 300);
}

TEST_F(HeroDamage, ReviveInvulnerabilityLastsItsTimeOfScaledPlayOnly) {
  hero->AddDamage(10000, nullptr, AttackType::NORMAL, false, false);
  ASSERT_TRUE(hero->IsDead());
  // Health, body and health bar are back after this step, and the invulnerability is already on
  // before Revive is called.
  hero->PreRevive();
  EXPECT_FLOAT_EQ(HP(), 300);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_FALSE(hero->Ragdoll()->ActiveRagdoll());
  ASSERT_NE(hero->healthBar(), nullptr);
  // The countdown that follows holds the time scale at 0: none of the shield's time passes.
  TimeManager::Instance()->SetTimeScale("PopupCountdown", 0);
  // Five real seconds are longer than the whole protection, so it would have run out here if it
  // counted unscaled time.
  RealSeconds(5);
  EXPECT_TRUE(hero->IsGod);
  TimeManager::Instance()->RemoveOwner("PopupCountdown");
  hero->Revive();
  EXPECT_FALSE(hero->IsDead());
  // The protection is still there after 2.9 seconds and gone after 3.1, which puts its length at
  // about three seconds of scaled play.
  Seconds(2.9);
  EXPECT_TRUE(hero->IsGod);
  Seconds(0.2);
  EXPECT_FALSE(hero->IsGod);
  hero->AddDamage(10, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(HP(), 290);
}

TEST_F(HeroDamage, OneStatusEffectPerExactClassAndNoneDuringAJump) {
  AddAsset("kit/fire", kit::Scene("Fire", "Test.TestFire"));
  AddAsset("kit/strong_fire", kit::Scene("StrongFire", "Test.TestStrongFire"));
  auto* fire = engine().Assets().Load<engine::GameObject>("kit/fire")->GetComponent<TestFire>();
  auto* strong = engine().Assets().Load<engine::GameObject>("kit/strong_fire")->GetComponent<TestStrongFire>();
  TestFire* attached = hero->AddAffector(*fire);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(attached->Target(), hero);
  // The repeat returns the effect already attached, not a new one, after asking it to stack once.
  EXPECT_EQ(hero->AddAffector(*fire), attached);
  EXPECT_EQ(attached->stacked, 1);
  EXPECT_EQ(hero->Affectors().size(), 1u);
  // TestStrongFire derives from TestFire but is another exact class, so it is attached beside it
  // and not stacked into it.
  TestStrongFire* second = hero->AddAffector(*strong);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(static_cast<TestFire*>(second), attached);
  EXPECT_EQ(hero->Affectors().size(), 2u);
  EXPECT_EQ(hero->HasAffector<TestFire>(), attached);  // the first that is a fire or derives from it
  hero->RemoveAffector(*attached);
  EXPECT_EQ(hero->Affectors().size(), 1u);
  Frames(1);
  EXPECT_EQ(hero->HasAffector<TestStrongFire>(), second);

  // Jumping onto a tall object, the hero refuses every status effect.
  hero->RemoveAffector(*second);
  AddTallObject(10, 3, 3, 3);
  hero->transform().SetPosition(engine::Vec3(3.5f, 0, 0));
  Tap(1);
  Frames(1);
  // The refusal belongs to the flight, so the test makes sure the hero is really on its way up
  // before it offers the effect.
  ASSERT_EQ(hero->CurrentPunchAttack()->State(), AttackState::FlyUp);
  EXPECT_EQ(hero->AddAffector(*fire), nullptr);
  EXPECT_TRUE(hero->Affectors().empty());
}

}  // namespace
