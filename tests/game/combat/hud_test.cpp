// The fight and the HUD meet only through the fight's events: the HUD hands out bars and counts hits; a scene
// without a HUD fights on without them, and nothing in the fight makes a screen manager for itself.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "powers/ability_combo_counter.hpp"
#include "ui/ui_manager.hpp"

namespace {

using kit::CombatKit;
using Zolt::RuntimeFlow::AttackType;

class HudLess : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    engine::Object::Destroy(&Zolt::UI::UIManager::Instance()->gameObject());
    engine::Object::Destroy(&overlay->gameObject());
    Zolt::UI::UIManager::ResetInstance();
    Frames(1);
  }
};

TEST_F(HudLess, AFightWithoutAHudHasNoBarsCountsNoHitsAndMakesNoScreenManager) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 60);
  EXPECT_EQ(hero->healthBar(), nullptr);
  EXPECT_EQ(e->HealthBar(), nullptr);
  Tap(1);
  UntilIdle();
  ASSERT_LT(e->Health().CurrentValue(), 60) << "the punch still lands";
  ASSERT_NE(hero->ComboCounter(), nullptr);
  EXPECT_EQ(hero->ComboCounter()->CurrentHitsCount(), 0) << "no main HUD, no count";
  hero->AddDamage(5, e, AttackType::NORMAL, false, false);
  e->AddDamage(1000, hero, AttackType::NORMAL, false, true);
  hero->AddDamage(10000, e, AttackType::NORMAL, false, false);
  ASSERT_TRUE(hero->IsDead());
  EXPECT_EQ(engine::Object::FindObjectOfType<Zolt::UI::UIManager>(true), nullptr);
}

class WithHud : public CombatKit {};

TEST_F(WithHud, TheHudsOverlayHandsOutTheBarsAndTakesAFightersBarBackAtItsDeath) {
  SpawnHero();
  const int heroPanels = overlay->Count();
  EXPECT_EQ(heroPanels, 2) << "the hero's bar and its counter";
  Enemy* e = SpawnEnemy(4, 10);
  ASSERT_NE(e->HealthBar(), nullptr);
  EXPECT_EQ(overlay->Count(), heroPanels + 1);
  e->AddDamage(100, hero, AttackType::NORMAL, false, true);
  EXPECT_EQ(e->HealthBar(), nullptr);
  hero->AddDamage(10000, e, AttackType::NORMAL, false, false);
  Frames(1);
  EXPECT_EQ(overlay->Count(), 1) << "the counter stays with the dead hero";
}

}  // namespace
