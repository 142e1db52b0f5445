// The health powers and the shields on the kit's hero: the health bonus stays one modifier through level-ups, the
// regeneration heals in five timed parts, the revive shield takes every hit until its time, counted only in frames
// in which the hero takes input, runs out, and the absorbing shield drains before the hero, with its bar, the raised
// counter and the refill at a wave start.
#include <gtest/gtest.h>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/parametr.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_health.hpp"
#include "powers/ability_shield_revive.hpp"
#include "powers/ability_shields.hpp"
#include "ui/health_bar.hpp"
#include "ui/hp_overlay.hpp"

namespace {

using engine::json;
using kit::Character;
using Zolt::Data::AbilityItemID;
using Zolt::RuntimeFlow::AttackType;

// Any ids: stacking goes by the id, and the tables give the shipped powers theirs.
constexpr AbilityItemID kHealthId = AbilityItemID::SHIELD;
constexpr AbilityItemID kRegenerationId = AbilityItemID::VAMPIRE;

class HealthPowers : public kit::CombatKit {
 protected:
  Ability& Asset(const char* path, const char* type, json fields) {
    AddAsset(path, kit::Asset(type, std::move(fields)));
    return *engine().Assets().Load<Ability>(path);
  }
};

TEST_F(HealthPowers, AHealthLevelUpReplacesItsModifierInsteadOfAddingOne) {
  Character* hero = SpawnHero();
  const float base = hero->Health().Value();
  Ability& health = Asset("hp/health", "AbilityHealth", {{"progression", {10, 25}}});
  hero->AddAbility(health, kHealthId, false, -1);
  EXPECT_FLOAT_EQ(hero->Health().Value(), base * 1.10f);
  hero->AddAbility(health, kHealthId, false, -1);
  EXPECT_FLOAT_EQ(hero->Health().Value(), base * 1.25f);
  EXPECT_EQ(hero->Health().Modifiers().size(), 1u);
}

TEST_F(HealthPowers, RegenerationHealsFiveEqualPartsAFifthOfASecondApartOnAddLevelUpAndWaveEnd) {
  Character* hero = SpawnHero();
  const float max = hero->Health().Value();
  Ability& regen = Asset("hp/regen", "AbilityRegeneration", {{"progression", {20, 40}}});
  hero->Health().SetCurrentValue(10);
  hero->AddAbility(regen, kRegenerationId, false, -1);
  std::vector<float> seen{hero->Health().CurrentValue()};
  for (int i = 0; i < 6; ++i) {
    Seconds(0.2);
    seen.push_back(hero->Health().CurrentValue());
  }
  const float part = max * 0.2f / 5;
  EXPECT_NEAR(seen[0], 10 + part, 1e-3);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(seen[i] - seen[i - 1], part, 1e-3) << i;
  EXPECT_NEAR(seen[6], seen[5], 1e-3) << "five parts only";

  hero->Health().SetCurrentValue(10);
  hero->AddAbility(regen, kRegenerationId, false, -1);  // level 2: 40 %
  Seconds(1.1);
  EXPECT_NEAR(hero->Health().CurrentValue(), 10 + max * 0.4f, 1e-2);
  hero->Health().SetCurrentValue(10);
  hero->HasAbility<AbilityRegeneration>()->EndWave(*hero);
  Seconds(1.1);
  EXPECT_NEAR(hero->Health().CurrentValue(), 10 + max * 0.4f, 1e-2);
}

TEST_F(HealthPowers, TheReviveShieldTakesEveryHitUntilItsTimeInInputFramesRunsOut) {
  Character* hero = SpawnHero();
  Ability& shield = Asset("hp/revive", "AbilityShieldRevive", {{"duration", 2}});
  hero->AddAbility(shield, AbilityItemID::SHIELD_REVIVE, false, -1);
  const float full = hero->Health().CurrentValue();
  hero->AddDamage(40, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full);
  Seconds(1.5);
  // A superpower holding the hero's input holds the shield's time too.
  hero->UserInputIgnore = true;
  Seconds(3);
  ASSERT_NE(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  hero->UserInputIgnore = false;
  Seconds(0.4);
  ASSERT_NE(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  Seconds(0.2);
  EXPECT_EQ(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  hero->AddDamage(40, nullptr, AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full - 40);
}

// Every shield the hero can hold, as the revive, the prop kick and the absorbing power give it: a hit takes
// nothing and the run of hits goes on.
TEST_F(HealthPowers, AHeldShieldTakesTheWholeHitAndKeepsTheCombo) {
  Character* hero = SpawnHero();
  struct Row {
    const char* path;
    const char* type;
    json fields;
    AbilityItemID id;
  };
  const std::vector<Row> rows = {
      {"hp/revive", "AbilityShieldRevive", {{"duration", 2}}, AbilityItemID::SHIELD_REVIVE},
      {"hp/stealthy", "AbilityShieldStealthy", json::object(), AbilityItemID::SHIELD_STEALTHY},
      {"hp/absorbing", "AbilityShieldAbsorbing", {{"progression", {100}}}, AbilityItemID::ABSORBING_SHIELD},
  };
  AbilityComboCounter* combo = hero->ComboCounter();
  ASSERT_NE(combo, nullptr);
  for (const Row& row : rows) {
    hero->AddAbility(Asset(row.path, row.type, row.fields), row.id, false, -1);
    const float before = hero->Health().CurrentValue();
    combo->currentHitsCount = 5;
    hero->AddDamage(40, nullptr, AttackType::NORMAL, false, false);
    EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), before) << row.type;
    EXPECT_EQ(combo->CurrentHitsCount(), 5) << row.type;
    for (Ability* a : hero->Abilities())
      if (a->abilityID == row.id) {
        hero->RemoveAbility(*a);
        break;
      }
    Frames(1);
  }
}

class AbsorbingShield : public HealthPowers {
 protected:
  void SetUp() override {
    HealthPowers::SetUp();
    overlay->containers.push_back({Zolt::UI::WorldUIKey::AbsorbingShieldPlayerBar,
                                   engine().Assets().Load<engine::GameObject>("templates/ui/absorbing_shield_bar")});
    hero = SpawnHero();
    counterBase = hero->_counterOffset.y;
  }
  // A shield of `points` hit points at level 1 and twice that at level 2, on the hero's maximum health.
  AbilityShieldAbsorbing* Give(float points, json more = json::object()) {
    const float pct = points / hero->Health().Value() * 100;
    json fields = {{"progression", {pct, 2 * pct}}};
    for (auto& [k, v] : more.items()) fields[k] = v;
    const std::string path = "hp/absorbing" + std::to_string(++assets);
    hero->AddAbility(Asset(path.c_str(), "AbilityShieldAbsorbing", fields), AbilityItemID::ABSORBING_SHIELD, false, -1);
    return hero->HasAbility<AbilityShieldAbsorbing>();
  }
  void Hit(float damage) { hero->AddDamageNoChance(damage, nullptr, AttackType::NORMAL, false); }
  float BarScale(AbilityShieldAbsorbing& shield) {
    engine::GameObject* bar = shield.Bar();
    return bar ? bar->transform().localScale().x : -1;
  }
  bool HealNumbersRaised() {
    auto* bar = dynamic_cast<Zolt::UI::HealthBar*>(hero->healthBar());
    return bar && bar->needToSetOffset2;
  }
  float counterBase = 0;
  int assets = 0;
};

TEST_F(AbsorbingShield, ItGrowsInFillsUpThenDrainsBeforeTheHero) {
  const int sounds = Played("bar_yellow");
  AbilityShieldAbsorbing* shield = Give(60);
  ASSERT_NE(shield, nullptr);
  ASSERT_NE(shield->Bar(), nullptr);
  EXPECT_EQ(Played("bar_yellow"), sounds + 1);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 60);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.Value(), 60);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.CurrentValue(), 0) << "a new shield fills up; it does not start full";
  EXPECT_TRUE(HealNumbersRaised());
  Seconds(0.55);
  EXPECT_NEAR(BarScale(*shield), 1, 1e-3);
  Seconds(1);
  EXPECT_NEAR(shield->absorbingHealth.CurrentValue(), 30, 2) << "half of the fill";
  Seconds(1.1);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.CurrentValue(), 60);

  const float full = hero->Health().CurrentValue();
  Hit(40);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 20);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.CurrentValue(), 20);
  EXPECT_FALSE(shield->barHidden);
  Hit(40);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full - 20);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 0);
  EXPECT_TRUE(shield->barHidden);
  EXPECT_FALSE(HealNumbersRaised());
  Seconds(0.3);
  EXPECT_NEAR(BarScale(*shield), 0, 1e-3);
  // Empty: a hit goes through whole.
  Hit(10);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full - 30);
  EXPECT_NEAR(BarScale(*shield), 0, 0.05);
}

TEST_F(AbsorbingShield, AWaveStartRefillsFromWhatWasLeftAndALevelUpCountsFromThere) {
  AbilityShieldAbsorbing* shield = Give(60);
  Seconds(2.6);
  Hit(40);
  const int sounds = Played("bar_yellow");
  AbilityHooks::BeginWave(*hero);
  EXPECT_EQ(Played("bar_yellow"), sounds + 1);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 60);
  Seconds(0.5);
  EXPECT_NEAR(shield->absorbingHealth.CurrentValue(), 20, 1);
  Seconds(1);
  EXPECT_NEAR(shield->absorbingHealth.CurrentValue(), 40, 2);
  Seconds(1.1);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.CurrentValue(), 60);

  // A level-up leaves the pool as it is until the next refill.
  Give(60);
  EXPECT_EQ(shield->Level(), 2);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 60);
  AbilityHooks::BeginWave(*hero);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 120);
  Seconds(2.6);
  EXPECT_FLOAT_EQ(shield->absorbingHealth.CurrentValue(), 120);

  // Without refreshes the pool stays spent.
  shield->refreshOnWaveStart = false;
  Hit(130);
  AbilityHooks::BeginWave(*hero);
  EXPECT_FLOAT_EQ(shield->currentAbsorbingValue, 0);
}

TEST_F(AbsorbingShield, TheCounterRisesWithTheBarEveryTimeItShows) {
  AbilityShieldAbsorbing* shield = Give(60);
  Seconds(0.3);
  EXPECT_NEAR(hero->_counterOffset.y, counterBase + shield->yOffset, 1e-3);
  Seconds(2.3);
  Hit(60);
  Seconds(0.3);
  EXPECT_NEAR(hero->_counterOffset.y, counterBase, 1e-3);
  // The refilled bar sits where the counter was: the counter goes up again.
  AbilityHooks::BeginWave(*hero);
  Seconds(0.3);
  EXPECT_NEAR(hero->_counterOffset.y, counterBase + shield->yOffset, 1e-3);
  EXPECT_TRUE(HealNumbersRaised());
  // A hide right after the show lands the counter back where it began.
  Seconds(2.3);
  Hit(60);
  AbilityHooks::BeginWave(*hero);
  Hit(60);
  Seconds(0.5);
  EXPECT_NEAR(hero->_counterOffset.y, counterBase, 1e-3);
}

TEST_F(AbsorbingShield, TheBoosterValueOverridesTheLevel) {
  struct Row {
    bool overrideValue;
    float absorbValue;
    float percent;
  };
  for (const Row& row : {Row{false, 25, 10}, Row{true, 25, 25}, Row{true, 0, 0}}) {
    const float max = hero->Health().Value();
    AbilityShieldAbsorbing* shield =
        Give(max * 0.1f, {{"overrideAbsorbValue", row.overrideValue}, {"absorbValue", row.absorbValue}});
    ASSERT_NE(shield, nullptr);
    EXPECT_NEAR(shield->currentAbsorbingValue, max * row.percent / 100, 1e-3) << row.overrideValue;
    hero->RemoveAbility(*shield);
    Frames(1);
  }
}

TEST_F(AbsorbingShield, LeavingTheHeroTakesItsBarAndPutsTheCounterBack) {
  const int before = overlay->Count();
  AbilityShieldAbsorbing* shield = Give(60);
  EXPECT_EQ(overlay->Count(), before + 1);
  Seconds(1);
  hero->RemoveAbility(*shield);
  Frames(2);
  EXPECT_EQ(overlay->Count(), before);
  EXPECT_EQ(hero->additionalBar.health, nullptr);
  EXPECT_FLOAT_EQ(hero->_counterOffset.y, counterBase);
  EXPECT_FALSE(HealNumbersRaised());
  // The hero's bars keep tracking without the shield.
  hero->HPBarTrack(engine::Vec3(0));
  Seconds(2);
  Hit(10);
  Frames(2);
}

}  // namespace
