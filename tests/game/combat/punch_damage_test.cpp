// Punch hit resolution: armour, the penetration talent and the weapon factor; several targets; weapon punches used
// up; the last kill of a wave; the meter and the combo counter fed even by a blow into the air; muted hits.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"

namespace {

// An ability with the influence role that notes what it is told, and when: the target's health at that moment
// shows whether it heard of the hit before the hit landed.
class InfluenceProbe : public Ability, public IAbilityInfluenceAttack {
  ENGINE_TYPE(InfluenceProbe, Ability, "Test.InfluenceProbe")

 public:
  struct Told {
    int tag;
    Enemy* enemy;
    float damage;
    float healthThen;
  };
  static inline std::vector<Told> told;
  int tag = 0;
  ENGINE_FIELDS(tag)
  void Influnce(Zolt::RuntimeFlow::Character&, Enemy& enemy, float damage) override {
    told.push_back({tag, &enemy, damage, enemy.Health().CurrentValue()});
  }
};

using kit::CombatKit;

struct ArmorCase {
  float armor;
  float penetration;  // < 0: no talent
  float factor;
};

class ArmorFactor : public CombatKit, public ::testing::WithParamInterface<ArmorCase> {};

TEST_P(ArmorFactor, OfATarget) {
  const ArmorCase& c = GetParam();
  SpawnHero();
  if (c.penetration >= 0) {
    AddAsset("kit/talent_pen", kit::Asset("TalentArmorPenetration", engine::json::object()));
    hero->AddAbility(*engine().Assets().Load<Ability>("kit/talent_pen"), Zolt::Data::AbilityItemID::NONE, true, -1);
    hero->HasAbility<TalentArmorPenetration>()->modifier = c.penetration;
  }
  Enemy* e = SpawnEnemy(2.6f, 1000, c.armor);
  EXPECT_FLOAT_EQ(PunchAttack::ArmorFactor(*hero, *e), c.factor);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArmorFactor,
                         ::testing::Values(ArmorCase{0, -1, 1}, ArmorCase{-10, -1, 1}, ArmorCase{50, -1, 0.5f},
                                           ArmorCase{100, -1, 0}, ArmorCase{100, 50, 0.5f}, ArmorCase{40, 25, 0.7f},
                                           ArmorCase{0, 50, 1}));

class PunchHits : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.weaponsLevel = 1; }
  void PunchOnce(int side = 1) {
    Tap(side);
    UntilIdle();
  }
};

TEST_F(PunchHits, TheWeaponFactorUsesTheWholePercentOfItsLevel) {
  SpawnHero();
  EXPECT_FLOAT_EQ(PunchAttack::WeaponFactor(*hero), 1);  // not in weapon mode
  hero->AddWeapon(5);
  EXPECT_FLOAT_EQ(PunchAttack::WeaponFactor(*hero), 1.5f);  // 150.7 % truncated to 150
  Enemy* e = SpawnEnemy(2.6f, 1000, 50);
  PunchOnce();
  // 40 rolled, halved by armour, then times the weapon.
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 1000 - 30);
  EXPECT_EQ(hero->DropPunchCount(), 4);
}

TEST_F(PunchHits, EachTargetTakesTheSameRollThroughItsOwnArmour) {
  SpawnHero();
  Enemy* armored = SpawnEnemy(2.6f, 1000, 50, 0);
  Enemy* bare = SpawnEnemy(2.7f, 1000, 0, 1);
  hero->AddBerserk(5);
  PunchOnce();
  EXPECT_FLOAT_EQ(armored->Health().CurrentValue(), 980);
  EXPECT_FLOAT_EQ(bare->Health().CurrentValue(), 960);
  EXPECT_EQ(hero->DropPunchCount(), 3);  // one per damaged enemy
}

TEST_F(PunchHits, WeaponPunchesRunOutAndTheModeEnds) {
  SpawnHero();
  SpawnEnemy(2.6f, 10000);
  hero->AddWeapon(2);
  PunchOnce();
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Weapon);
  PunchOnce();
  EXPECT_EQ(hero->DropPunchCount(), 0);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon1), 1);
}

TEST_F(PunchHits, TheLastKillOfAWaveFocusesAndDoesNotShake) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 30);
  ASSERT_TRUE(e->IsLastInWave());
  PunchOnce();
  EXPECT_TRUE(e->IsDead());
  ASSERT_NE(eye->currentFocusTweener, nullptr);
  EXPECT_FALSE(eye->shake0.IsRunning());
  EXPECT_EQ(engine::Prefs::GetInt("IS_FIRST_MEETING_Fighter", 1), 0);
}

TEST_F(PunchHits, OtherKillsShakeWithTheDeathForce) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 30);
  SpawnEnemy(-20, 30);
  ASSERT_FALSE(e->IsLastInWave());
  Tap(1);
  for (int i = 0; i < 60 && !e->IsDead(); ++i) Frames(1);
  ASSERT_TRUE(e->IsDead());
  EXPECT_TRUE(eye->shake0.IsRunning());
  EXPECT_EQ(eye->currentFocusTweener, nullptr);
}

TEST_F(PunchHits, ABlowIntoTheAirStillCountsAHit) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 1000);
  Tap(1);
  Frames(2);
  e->transform().SetPosition(engine::Vec3(30, 0, 0));  // gone out of reach before the hit moment
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 1000);
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 1);
  EXPECT_EQ(Played("punch_hit"), 1);
}

TEST_F(PunchHits, AnInvulnerableHeroCountsNoComboHits) {
  SpawnHero();
  SpawnEnemy(2.6f, 1000);
  hero->IsGod = true;
  PunchOnce();
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 0);
}

TEST_F(PunchHits, WhileTheLobbyMuteIsOnHitsPlayNoSound) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 1000);
  runtime->IsMuteRuntimeSound = true;
  PunchOnce();
  EXPECT_EQ(e->Health().CurrentValue(), 960);
  EXPECT_EQ(Played("punch"), 0);
  EXPECT_EQ(Played("punch_hit"), 0);
}

// Influence abilities hear of every damaged target, in the hero's ability order, with the damage after armour and
// before the weapon factor; the jump punch tells them too.
class Influence : public PunchHits {
 protected:
  void SetUp() override {
    PunchHits::SetUp();
    engine::Engine::Types().Register<InfluenceProbe>();
    InfluenceProbe::told.clear();
    SpawnHero();
    for (int tag : {1, 2}) {
      const std::string path = "test/influence_" + std::to_string(tag);
      AddAsset(path, kit::Asset("Test.InfluenceProbe", {{"tag", tag}}));
      // any two real ids: the probe tells them apart by its tag
      const auto id = tag == 1 ? Zolt::Data::AbilityItemID::VAMPIRE : Zolt::Data::AbilityItemID::DOT_FIRE;
      hero->AddAbility(*engine().Assets().Load<Ability>(path), id, true, -1);
    }
  }
};

TEST_F(Influence, EachDamagedTargetIsToldItsArmouredDamageBeforeTheWeaponFactor) {
  Enemy* armored = SpawnEnemy(2.6f, 1000, 50, 0);
  Enemy* bare = SpawnEnemy(2.7f, 1000, 0, 1);
  Enemy* far = SpawnEnemy(-30, 1000, 0, 2);
  hero->AddWeapon(5);
  PunchOnce();
  ASSERT_EQ(InfluenceProbe::told.size(), 4u);
  const std::vector<std::pair<int, Enemy*>> order = {{1, armored}, {2, armored}, {1, bare}, {2, bare}};
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& t = InfluenceProbe::told[i];
    EXPECT_EQ(t.tag, order[i].first) << i;
    EXPECT_EQ(t.enemy, order[i].second) << i;
    EXPECT_FLOAT_EQ(t.damage, t.enemy == armored ? 20 : 40) << i;
    EXPECT_FLOAT_EQ(t.healthThen, 1000) << i;
  }
  // What the targets took carries the weapon's 1.5 on top of what the abilities heard.
  EXPECT_FLOAT_EQ(armored->Health().CurrentValue(), 1000 - 30);
  EXPECT_FLOAT_EQ(bare->Health().CurrentValue(), 1000 - 60);
  EXPECT_FLOAT_EQ(far->Health().CurrentValue(), 1000);
}

TEST_F(Influence, AJumpPunchTellsThemWithoutAWeaponFactorAndADeadEnemyIsNotMentioned) {
  Enemy* e = SpawnEnemy(5, 1000, 50);
  hero->AddWeapon(5);
  PunchAttack* punch = hero->CurrentPunchAttack();
  ASSERT_NE(punch, nullptr);
  punch->DoDamage(e, location, true);
  ASSERT_EQ(InfluenceProbe::told.size(), 2u);
  EXPECT_FLOAT_EQ(InfluenceProbe::told[0].damage, 20);
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 1000 - 20);
  EXPECT_EQ(hero->DropPunchCount(), 5);  // a jump punch uses no weapon punch

  InfluenceProbe::told.clear();
  Enemy* dead = SpawnEnemy(6, 10);
  dead->AddDamage(100, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  ASSERT_TRUE(dead->IsDead());
  punch->DoDamage(dead, location, true);
  EXPECT_TRUE(InfluenceProbe::told.empty());
}

class CriticalHits : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.criticalChance = 100; }
};

TEST_F(CriticalHits, ACriticalRollDoublesAndPlaysTheCriticalSound) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 1000);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 920);
  EXPECT_EQ(Played("punch_critical"), 1);
  EXPECT_EQ(Played("punch_hit"), 0);
}

}  // namespace
