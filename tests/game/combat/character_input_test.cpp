// The hero core: the tap queue, combo progression, animator speed arbitration, the input gate and punch modes.
#include <set>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::Vec2Int;
using kit::CombatKit;

class HeroInput : public CombatKit {};

TEST_F(HeroInput, ATapTowardTheOtherSideDropsTheWaitingOnes) {
  SpawnHero();
  Tap(1);
  Tap(1);
  Tap(1);
  EXPECT_EQ(hero->QueuedActions().size(), 3u);
  Tap(-1);
  ASSERT_EQ(hero->QueuedActions().size(), 1u);
  EXPECT_EQ(hero->QueuedActions().front(), Vec2Int(-1, 0));
}

TEST_F(HeroInput, AQueuedTapExpiresATenthOfASecondAfterTheLatestTap) {
  SpawnHero();
  SpawnEnemy(2.3f);  // in reach: the tap punches in place and the attack runs for a while
  Tap(1);
  Frames(1);
  ASSERT_TRUE(hero->GetCurrent()->InProcess());
  Tap(1);  // waits behind the running punch
  EXPECT_EQ(hero->QueuedActions().size(), 1u);
  RealSeconds(0.15);
  ASSERT_TRUE(hero->GetCurrent()->InProcess());
  EXPECT_TRUE(hero->QueuedActions().empty());
  Tap(1);
  EXPECT_EQ(hero->QueuedActions().size(), 1u);
}

TEST_F(HeroInput, TapsAreIgnoredWhileInputIsGatedOrTheHeroIsDead) {
  SpawnHero();
  hero->UserInputIgnore = true;
  Tap(1);
  EXPECT_TRUE(hero->QueuedActions().empty());
  hero->UserInputIgnore = false;
  hero->_isDead = true;
  Tap(1);
  EXPECT_TRUE(hero->QueuedActions().empty());
}

TEST_F(HeroInput, TheComboAdvancesWhileTapsComeAndSwitchesWhenItsTimerRunsOut) {
  SpawnHero();
  SpawnEnemy(2.3f, 10000);
  const auto* firstCombo = &hero->Combos().front();
  Attack* a0 = (*firstCombo)[0];
  ASSERT_EQ(hero->GetCurrent(), a0);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(hero->CurrentAttack(), 1);
  EXPECT_FLOAT_EQ(hero->ComboTimer(), a0->CommboTimer());
  Tap(1);
  UntilIdle();
  EXPECT_EQ(hero->CurrentAttack(), 2);
  Attack* finisher = hero->GetCurrent();
  Tap(1);
  UntilIdle();
  // The last blow of a combo picks the next combo at once; the finished one goes last.
  EXPECT_EQ(hero->CurrentAttack(), 0);
  EXPECT_EQ(hero->Combos().back()[2], finisher);
  EXPECT_NE(hero->GetCurrent(), a0);
  Attack* secondComboStart = hero->GetCurrent();
  // No tap within the finisher's combo timer: another combo, and "EndAttack" fires once.
  Seconds(finisher->CommboTimer() + 0.1);
  EXPECT_NE(hero->GetCurrent(), secondComboStart);
  EXPECT_EQ(hero->GetCurrent(), a0);
  EXPECT_TRUE(hero->animator()->GetTrigger("EndAttack"));
}

TEST_F(HeroInput, ABackDashKeepsTheComboPositionAndTimer) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.3f, 10000);
  Tap(1);
  UntilIdle();
  ASSERT_EQ(hero->CurrentAttack(), 1);
  // The enemy now stands far ahead of the hero, who faces it: a tap away from it is a back-dash.
  e->transform().SetPosition(engine::Vec3(20, 0, 0));
  hero->Target = e;
  Tap(-1);
  Frames(1);
  ASSERT_EQ(hero->GetCurrent()->State(), AttackState::BackOff);
  UntilIdle();
  EXPECT_EQ(hero->CurrentAttack(), 1);
}

TEST_F(HeroInput, AnimatorSpeedGoesToTheStrictlyHighestPriority) {
  SpawnHero();
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
  hero->SetAnimatorSpeed("punch", 0, 2);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0);
  Frames(1);
  EXPECT_FLOAT_EQ(hero->animator()->speed, 0);
  hero->RemoveAnimatorSpeedKey("punch");
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
  // Equal priorities: the request met first wins.
  hero->SetAnimatorSpeed("Tornado", 0.5f, 3);
  hero->SetAnimatorSpeed("Tsunami", 2, 3);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0.5f);
  hero->SetAnimatorSpeed("none", 7, 0);
  hero->SetAnimatorSpeed("Heroic", 1, 10);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
  // A key set again after its removal counts as met last; the others keep their order.
  hero->RemoveAnimatorSpeedKey("Heroic");
  hero->RemoveAnimatorSpeedKey("Tornado");
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 2);
  hero->SetAnimatorSpeed("Tornado", 0.5f, 3);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 2);
  hero->RemoveAnimatorSpeedKey("Tsunami");
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0.5f);
  hero->SetAnimatorSpeed("Tsunami", 4, 3);
  hero->SetAnimatorSpeed("Heroic", 3, 3);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0.5f);
  hero->RemoveAnimatorSpeedKey("Tornado");
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 4);
  hero->RemoveAnimatorSpeedKey("none");
  hero->RemoveAnimatorSpeedKey("Tsunami");
  hero->SetAnimatorSpeed("Tornado", 0.25f, 3);
  hero->SetAnimatorSpeed("Dash", 5, 3);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 3);
  hero->SetAnimatorSpeed("Heroic", 6, 2);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0.25f);
}

TEST_F(HeroInput, SpeedRequestsBeforeTheFirstEnableDoNothing) {
  Zolt::RuntimeFlow::Character fresh;
  fresh.SetAnimatorSpeed("punch", 0, 2);
  EXPECT_FLOAT_EQ(fresh.ArbitratedAnimatorSpeed(), 1);
}

TEST_F(HeroInput, WhileInputIsGatedTheRunningAttackIsDiscarded) {
  SpawnHero();
  SpawnEnemy(2.3f, 10000);
  Tap(1);
  Frames(1);
  ASSERT_TRUE(hero->GetCurrent()->InProcess());
  hero->UserInputIgnore = true;
  Frames(1);
  EXPECT_FALSE(hero->GetCurrent()->InProcess());
}

class HeroCombos : public CombatKit {
 protected:
  void Tune(kit::KitOptions&) override {}
};

TEST_F(HeroCombos, AComboWithoutAnEnabledAttackFailsWhenChosen) {
  SpawnHero();
  for (Attack* a : hero->Combos()[1]) a->enable = false;
  try {
    hero->SelectNextCombo();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Must be one active attack!");
  }
  for (Attack* a : hero->Combos()[0]) a->enable = true;
}

TEST_F(HeroCombos, TheFirstIdleFrameAlreadyClosesTheOpeningCombo) {
  // No combo timer runs at the start, so the hero moves on to another combo at once and fires "EndAttack".
  SpawnHero();
  EXPECT_EQ(hero->GetCurrent(), engine().Assets().Load<Attack>("data/attacks/punch_3"));
  EXPECT_TRUE(hero->animator()->GetTrigger("EndAttack"));
}

TEST_F(HeroCombos, ADisabledAttackStaysInTheComboButNeverRuns) {
  auto* punch4 = engine().Assets().Load<Attack>("data/attacks/punch_4");
  punch4->enable = false;
  SpawnHero();  // the hero now plays the second combo
  ASSERT_EQ(hero->Attacks().size(), 2u);
  EXPECT_EQ(hero->Combos().front().size(), 3u);
  EXPECT_EQ(hero->Attacks()[1], engine().Assets().Load<Attack>("data/attacks/punch_5"));
  SpawnEnemy(2.6f, 10000);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(hero->GetCurrent(), engine().Assets().Load<Attack>("data/attacks/punch_5"));
}

TEST_F(HeroCombos, EachAttackOfEitherChainReportsItsOwnIdAndTheFinishersAreItsLast) {
  // The powers keyed on an attack id (a wave cast on one punch, a finisher bonus) must see the punch that runs.
  SpawnHero();
  std::set<int> seen;
  for (int chain = 0; chain < 2; ++chain) {
    do {
      const Attack* running = hero->GetCurrent();
      ASSERT_NE(running, nullptr);
      EXPECT_EQ(hero->CurrentAttackId(), running->attackID)
          << "chain " << chain << " position " << hero->CurrentAttack();
      EXPECT_EQ(hero->IsCurrentAttackFinisher(), hero->CurrentAttack() == 2) << static_cast<int>(running->attackID);
      seen.insert(static_cast<int>(hero->CurrentAttackId()));
    } while (hero->SelectNextAttack());
    hero->SelectNextCombo();
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// ---------------------------------------------------------------- punch modes

class PunchModes : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.weaponsLevel = 2; }
};

TEST_F(PunchModes, LeavingWeaponModeBreaksTheWeaponOfTheLaboratoryLevel) {
  SpawnHero();
  hero->AddWeapon(2);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Weapon);
  EXPECT_EQ(Zolt::Data::DB::Instance()->damageIndex, 1);
  EXPECT_TRUE(hero->_weapons[1]->activeSelf());
  EXPECT_FALSE(hero->_weapons[0]->activeSelf());
  EXPECT_TRUE(hero->animator()->GetBool("IsWeapon"));
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon2), 0);
  hero->SetDropPunchCount(0);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon2), 1);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon1), 0);
  EXPECT_FALSE(hero->_weapons[1]->activeSelf());
  EXPECT_EQ(Zolt::Data::DB::Instance()->damageIndex, 0);
}

TEST_F(PunchModes, AWeaponsLevelOutsideZeroToThreeIsRefusedWhenTheWeaponBreaks) {
  SpawnHero();
  hero->AddWeapon(1);
  inventory().laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::WEAPONS).level = 4;
  try {
    hero->SetPunchState(CharacterStatePunches::None);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid level value");
  }
}

TEST_F(PunchModes, TheHeroicPoseForcesPlainPunches) {
  SpawnHero();
  hero->animator()->SetBool("HeroPose", true);
  hero->SetPunchState(CharacterStatePunches::Berserk);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
}

TEST_F(PunchModes, AModeChangeReloadsTheCombosAndScalesAndReanchors) {
  SpawnHero();
  Tap(1);
  Frames(3);
  hero->AddBerserk(3);
  EXPECT_EQ(hero->CurrentAttack(), 0);
  EXPECT_EQ(hero->GetCurrent(), hero->Attacks().front());
  auto* bar = dynamic_cast<Zolt::UI::HealthBar*>(hero->healthBar());
  ASSERT_NE(bar, nullptr);
  // The berserk table's bar offset (0.5 up) is added to the hero's own.
  EXPECT_NEAR(bar->Offset().y, hero->HealthBarOffset().y + 0.5f, 1e-5f);
}

}  // namespace
