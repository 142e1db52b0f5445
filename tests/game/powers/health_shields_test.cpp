// The health powers and the revive shield on the kit's hero: the health bonus stays one modifier through level-ups,
// the regeneration heals in five timed parts, and the revive shield takes every hit until its time, counted only in
// frames in which the hero takes input, runs out.
#include <gtest/gtest.h>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/parametr.hpp"
#include "powers/ability_health.hpp"
#include "powers/ability_shield_revive.hpp"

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

}  // namespace
