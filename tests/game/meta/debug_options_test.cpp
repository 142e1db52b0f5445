// The testers' debug options on the shipped game, driven by name through the debug panel as the desktop's F1 panel
// drives them: each changes what it names, and a restart starts the game as new.
#include "meta/debug_options.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/debug/options.hpp"
#include "engine/prefs/prefs.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/notification_manager.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::debug::Panel;
using engine::debug::Value;
using Zolt::Data::TalentItemID;
using Zolt::UI::Composition;

// Runs the shipped game and works its debug options by "Group/Name" paths: Panel::Set enters a
// value, Get reads it back and Invoke presses an action. The effects are then checked on the
// game's own singletons and the saved text, not on the options object. Options that start the game
// again are followed through the fixture's list of scene loads, whose size is noted before the
// action so that later entries can be told from earlier ones.
class DebugOptionsShipped : public shippedlevel::ShippedLevelTest {
 protected:
  // The base set-up runs first, then a new options object is handed to the panel. The panel is
  // reached through static calls, so it would otherwise hold whatever was set before this test.
  void SetUp() override {
    ShippedLevelTest::SetUp();
    options = std::make_shared<DebugOptions>();
    Panel::SetOptions(options);
  }

  // Meant for options that exist and hold an int: the result of Get is dereferenced without a
  // check, and std::get throws if the value has another type.
  static int GetInt(const char* name) { return std::get<int>(*Panel::Get(name)); }
  // After the reload an option asked for, the menu's main composition again.
  bool BackInTheMenu(size_t loadsBefore) {
    // The growth of the list has to be part of the condition. "Menu" is already the last load
    // before the action, so without it the wait could end before the reload began.
    return RunUntil(
        [this, loadsBefore] {
          return loads.size() > loadsBefore && loads.back() == "Menu" && CurrentComposition() == Composition::META_MAIN;
        },
        10);
  }

  std::shared_ptr<DebugOptions> options;
};

TEST_F(DebugOptionsShipped, CurrencyFieldsAddWhatIsEntered) {
  BootToTheMenu();
  Inventory& inv = *Inventory::Instance();
  // Known starting amounts make the sums exact: 120 + 50 = 170, 1 + 2 = 3 and 0 + 7 = 7.
  inv.Coins = 120;
  inv.Keys = 1;
  inv.Tokens = 0;
  ASSERT_TRUE(Panel::Set("Resources/AddCoins", 50));
  ASSERT_TRUE(Panel::Set("Resources/AddKeys", 2));
  ASSERT_TRUE(Panel::Set("Resources/AddTokens", 7));
  EXPECT_EQ(inv.Coins.Value(), 170);
  EXPECT_EQ(GetInt("Resources/AddCoins"), 170) << "the field then shows the sum";
  EXPECT_EQ(inv.Keys.Value(), 3);
  EXPECT_EQ(inv.Tokens.Value(), 7);
  EXPECT_NE(Saved("COINS").find("170"), std::string::npos) << "saved at once";
}

TEST_F(DebugOptionsShipped, TalentActionsSetTheEnteredLevel) {
  BootToTheMenu();
  Inventory& inv = *Inventory::Instance();
  // Entering the level applies nothing yet; the action invoked next uses it. Health goes to 3
  // while damage stays at 0, so the action touches just the talent it names.
  ASSERT_TRUE(Panel::Set("Talents/Level", 3));
  ASSERT_TRUE(Panel::Invoke("Talents/Set Health"));
  EXPECT_EQ(inv.TalentGetLevel(TalentItemID::HEALTH), 3);
  EXPECT_EQ(inv.TalentGetLevel(TalentItemID::DAMAGE), 0);
  ASSERT_TRUE(Panel::Set("Talents/Level", 5));
  // Setting all of them also overwrites the 3 that health got before, so the three talents end up
  // equal at 5.
  ASSERT_TRUE(Panel::Invoke("Talents/Set All"));
  for (TalentItemID t : {TalentItemID::HEALTH, TalentItemID::DAMAGE, TalentItemID::ATTACK_SPEED})
    EXPECT_EQ(inv.TalentGetLevel(t), 5) << engine::EnumText(t);
}

TEST_F(DebugOptionsShipped, TheWaveIsClampedToTheChosenLevelAndSetCompletionJumpsThere) {
  BootToTheMenu();
  const auto* progression = Zolt::Data::DB::Instance()->progression();
  // The limit comes from the level data itself, so the test still holds when level 4 gets more or
  // fewer waves.
  const int waves = static_cast<int>(progression->GetLevel(4).waves.size());
  // The level goes in before the wave, because the wave is clamped against the level chosen at
  // that moment. 99 becomes the wave count itself, not one less, and -3 becomes 0.
  ASSERT_TRUE(Panel::Set("Completion/Level", 4));
  ASSERT_TRUE(Panel::Set("Completion/Wave", 99));
  EXPECT_EQ(GetInt("Completion/Wave"), waves);
  ASSERT_TRUE(Panel::Set("Completion/Wave", -3));
  EXPECT_EQ(GetInt("Completion/Wave"), 0);
  const size_t before = loads.size();
  ASSERT_TRUE(Panel::Invoke("Completion/SetCompletion"));
  // Checked at once and again after the reload: the first shows that the action sets the level,
  // the second that the restarted menu keeps it.
  EXPECT_EQ(CompletionLevel(), 4);
  ASSERT_TRUE(BackInTheMenu(before)) << "the menu starts again on that level" << Problems();
  EXPECT_EQ(Inventory::Instance()->completion.Value().level, 4);
}

TEST_F(DebugOptionsShipped, UnlocksOwnEveryRowAndGameOnlyMinusLeavesTheLastOut) {
  BootToTheMenu();
  const size_t before = loads.size();
  // This action reloads the menu, so the ownership checks wait until it is back and then ask for
  // the inventory again.
  ASSERT_TRUE(Panel::Invoke("Abilities/UnlockAllAbilities"));
  ASSERT_TRUE(BackInTheMenu(before)) << Problems();
  const auto* db = Zolt::Data::DB::Instance();
  for (const auto& row : db->abilities()->Items())
    EXPECT_TRUE(Inventory::Instance()->AbilityUnlocked(row.itemId)) << engine::EnumText(row.itemId);

  // Collects the superpowers not sold as in-app purchases in the order of the table, because the
  // action's idea of the last one depends on that order.
  std::vector<Zolt::Data::SuperpowerItemID> gameOnly;
  for (const auto& row : db->superpowers()->Items())
    if (!row.inappPurchase) gameOnly.push_back(row.itemId);
  // With fewer than two rows the loop below could not see both results, one owned and one left
  // out.
  ASSERT_GE(gameOnly.size(), 2u);
  ASSERT_TRUE(Panel::Invoke("Superpowers/UnlockGameOnlyMinusSuperpowers"));
  Inventory& inv = *Inventory::Instance();
  EXPECT_EQ(inv.superpowersShown.Value(), static_cast<int>(gameOnly.size()) - 1);
  // With four such rows the indexes 0 to 2 must be unlocked and index 3 must not, which also
  // matches the shown count of 3.
  for (size_t i = 0; i < gameOnly.size(); ++i)
    EXPECT_EQ(inv.SuperpowerUnlocked(gameOnly[i]), i + 1 < gameOnly.size()) << engine::EnumText(gameOnly[i]);

  ASSERT_TRUE(Panel::Invoke("Skins/UnlockAllSkins"));
  for (const auto& status : Inventory::Instance()->skinsStatus.Value())
    EXPECT_TRUE(status.unlocked) << engine::EnumText(status.skinId);
}

TEST_F(DebugOptionsShipped, TheSameGroupChangesNothingAnotherRestartsInIt) {
  BootToTheMenu();
  // 999 serves as a marker: it survives if nothing is wiped and turns to 0 when the saved state
  // is.
  Inventory::Instance()->Coins = 999;
  Inventory::Instance()->ABGroupSprint20 = 1;
  const size_t before = loads.size();
  ASSERT_TRUE(Panel::Invoke("A/B Testing/New Version B - 1"));
  // Leaves time for a restart to show itself, so that the unchanged list of loads means that none
  // was started.
  RealSeconds(0.5);
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 999) << "group 1 is saved already";
  EXPECT_EQ(loads.size(), before) << "no restart";

  ASSERT_TRUE(Panel::Invoke("A/B Testing/Default Version A - 0"));
  EXPECT_EQ(GetInt("A/B Testing/ABGroup"), 0);
  // The fallback of -5 differs from the expected 0, so a key that was never written cannot pass as
  // group 0.
  EXPECT_EQ(engine::Prefs::GetInt("useSpecificABGroup", -5), 0);
  EXPECT_EQ(Zolt::Data::DB::Instance()->Group, 0);
  // The group and the wipe are checked before the wait for the scenes, so both have to be done by
  // the action itself.
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 0) << "the saved state was wiped";
  // Two new loads are expected, first "Loading" and then "Menu". The old size is also the index of
  // the first new entry, which is how the order is checked below.
  ASSERT_TRUE(RunUntil([&] { return loads.size() >= before + 2 && loads.back() == "Menu"; }, 10)) << Problems();
  EXPECT_EQ(loads[before], "Loading") << "from the loading screen";
  EXPECT_EQ(Inventory::Instance()->ABGroupSprint20.Value(), 0);
}

TEST_F(DebugOptionsShipped, RestartStartsTheGameAsNew) {
  BootToTheMenu();
  Inventory::Instance()->Coins = 999;
  const size_t before = loads.size();
  ASSERT_TRUE(Panel::Invoke("FTUE/RestartGame"));
  // Besides the two loads this waits for the hero, as the restarted game has to get as far as
  // having a character.
  ASSERT_TRUE(RunUntil([&] { return loads.size() >= before + 2 && loads.back() == "Menu" && Hero(); }, 10))
      << Problems();
  EXPECT_EQ(loads[before], "Loading");
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 0);
  EXPECT_EQ(CompletionLevel(), 0);
  EXPECT_EQ(Inventory::Instance()->ftueState.Value(), InventoryRecords::FTUEState::FIRST_SESSION)
      << "the first session again";
}

TEST_F(DebugOptionsShipped, GodModeAndKillAllActOnTheLevel) {
  Boot();
  // Living enemies must exist first. Otherwise the count of 0 after KillThemAll would be true
  // without the option doing anything.
  ASSERT_TRUE(RunUntil([this] { return Hero() && AliveEnemies() > 0; }, 30)) << Problems();
  ASSERT_TRUE(Panel::Set("God Mode/IsInvulnerable", true));
  EXPECT_TRUE(Zolt::RuntimeFlow::Character::IsInvulnerable());
  ASSERT_TRUE(Panel::Invoke("God Mode/KillThemAll"));
  RealSeconds(0.2);
  EXPECT_EQ(AliveEnemies(), 0);
  // The flag is read through a static call on Character, so it is not tied to this hero and is
  // switched off again before the test goes on.
  ASSERT_TRUE(Panel::Set("God Mode/IsInvulnerable", false));

  // The same entry gives two results: the first 5 is answered by 1, and only the second one by 5.
  ASSERT_TRUE(Panel::Set("Talents/Weapon", 5));
  EXPECT_EQ(GetInt("Talents/Weapon"), 1) << "a first weapon hit";
  ASSERT_TRUE(Panel::Set("Talents/Weapon", 5));
  EXPECT_EQ(GetInt("Talents/Weapon"), 5);
  // Choosing berserk takes the weapon back to 0, and its own first entry is answered by 1 in the
  // same way although 2 was entered.
  ASSERT_TRUE(Panel::Set("Talents/Berserk", 2));
  EXPECT_EQ(GetInt("Talents/Weapon"), 0);
  EXPECT_EQ(GetInt("Talents/Berserk"), 1);
}

TEST_F(DebugOptionsShipped, HeroMeterCooldownAndFlagOptions) {
  Boot();
  ASSERT_TRUE(RunUntil([this] { return Hero() && AliveEnemies() > 0; }, 30)) << Problems();
  const auto& row = Zolt::Data::DB::Instance()->abilities()->Items().front();
  // The hero may already hold abilities, so the check is that the number grows by one and not that
  // it reaches a fixed value.
  const size_t held = Hero()->Abilities().size();
  // The field picks the ability and the action adds it. The first row of the table is used,
  // whichever ability that is.
  ASSERT_TRUE(Panel::Set("Abilities/Ability", static_cast<int>(row.itemId)));
  ASSERT_TRUE(Panel::Invoke("Abilities/AddAbility"));
  EXPECT_EQ(Hero()->Abilities().size(), held + 1) << engine::EnumText(row.itemId);

  auto* meter = Hero()->gameObject().GetComponent<SuperPunchMeter>();
  ASSERT_NE(meter, nullptr);
  ASSERT_TRUE(Panel::Invoke("Abilities/SuperPunch"));
  EXPECT_EQ(meter->fill, 1);
  EXPECT_EQ(meter->nextFill, 1);
  ASSERT_TRUE(Panel::Set("Superpowers/Is Always Superpower", true));
  EXPECT_TRUE(SuperPunchMeter::isAlwaysFill);
  // This flag is static and would outlive the hero and the level, so it is reset for the tests
  // that follow.
  SuperPunchMeter::isAlwaysFill = false;

  ASSERT_TRUE(Panel::Set("Ads/Has ads", false));
  ASSERT_TRUE(Panel::Set("Ads/AdsAvailable", false));
  EXPECT_FALSE(Zolt::Ads::AdsManager::Instance()->hasAds);
  EXPECT_FALSE(Zolt::Ads::AdsManager::Instance()->rvAvailable);

  ASSERT_TRUE(Panel::Invoke("Talents/SkipPower"));
  const auto* talents = Zolt::Data::DB::Instance()->talents();
  for (const auto& c : Inventory::Instance()->talentsCooldowns.Value())
    if (c.talent == TalentItemID::DAMAGE)
      EXPECT_EQ(c.timestamp, engine::WallClock::UtcNowUnix() - talents->GetItem(c.talent).cooldownForAds);
    else
      EXPECT_EQ(c.timestamp, 0) << "only the power's cooldown is skipped";

  const size_t before = loads.size();
  ASSERT_TRUE(Panel::Invoke("FTUE/SkipTutorial"));
  EXPECT_EQ(Inventory::Instance()->ftueState.Value(), InventoryRecords::FTUEState::NONE);
  ASSERT_TRUE(RunUntil([&] { return loads.size() > before && loads.back() == "Menu"; }, 5)) << Problems();
}

TEST_F(DebugOptionsShipped, TheNoInternetNoticeOpensAndTheTestNotificationsArePlanned) {
  BootToTheMenu();
  auto* manager = Zolt::UI::UIManager::Instance();
  ASSERT_TRUE(Panel::Invoke("Purchases/ShowNoInternet"));
  EXPECT_TRUE(manager->PopupPresent(Zolt::UI::ScreenType::POPUP_NO_INTERNET));
  // Lets the notice finish opening before its button is tapped.
  RealSeconds(0.6);
  ASSERT_TRUE(TapButton("PopupNoInternet/Panel/OK")) << "the notice closes on its button";
  EXPECT_TRUE(RunUntil([&] { return !manager->PopupPresent(Zolt::UI::ScreenType::POPUP_NO_INTERNET); }, 2));

  auto* notifications = Zolt::NotificationManager::Instance();
  // Notifications may be planned already, so the six new ones are looked for behind the entries
  // that were there before.
  const size_t before = notifications->Scheduled().size();
  const int64_t now = engine::WallClock::UtcNowUnix();
  ASSERT_TRUE(Panel::Invoke("Notifications/Schedule One Now"));
  const auto& planned = notifications->Scheduled();
  ASSERT_EQ(planned.size(), before + 6);
  const int offsets[] = {5, 10, 20, 30, 40, 120};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_NEAR(static_cast<double>(planned[before + i].time.ToUnix(0) - now), 3 * 3600 + offsets[i], 1) << i;
  // For listing and clearing the test asks no more than that the panel knows the action and runs
  // it.
  EXPECT_TRUE(Panel::Invoke("Notifications/List all now"));
  EXPECT_TRUE(Panel::Invoke("Notifications/Clear all now"));
}

}  // namespace
