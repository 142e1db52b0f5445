// The talents panel in the shipped menu: a level-up costs its coin price (the game-plus price past the list) once,
// and a level without coins, a level locked until a later stage and the last level all refuse the tap. The older
// talents screen rows its items and prices its one upgrade button by the sum of the levels.
#include <gtest/gtest.h>

#include <cmath>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/prefs/prefs.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/hard_level_cutscene.hpp"
#include "meta/screen_quests.hpp"
#include "meta/screen_talents.hpp"
#include "meta/talent_widget.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::TalentItemID;
using Zolt::UI::Composition;

class TalentsScreen : public ShippedLevelTest {
 protected:
  void BootMenu(const std::string& talents, int coins, int abGroup = 1, int completion = 3, bool taught = true) {
    Seed("COMPLETION",
         "{\"level\":" + std::to_string(completion) + ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":0}");
    Seed("FTUE_STATE", "99");
    Seed(
        "FTUE_STAGES",
        std::string(
            R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"laboratoryButton":true,"talentsUpgrade":)") +
            (taught ? "true}" : "false}"));
    Seed("COINS", std::to_string(coins));
    Seed("TALENTS", talents);
    Seed("abGroupSprint20", std::to_string(abGroup));
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 15)) << Problems();
    widget = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::TalentWidget>();
    ASSERT_NE(widget, nullptr) << "the menu holds the talents panel";
    ASSERT_TRUE(RunUntil([&] { return widget->Shown(); }, 3)) << Problems();
    // the lobby hands the menu its taps once the hero stands ready
    ASSERT_TRUE(RunUntil([] { return Zolt::UI::UIManager::Instance()->inputAllowed; }, 10)) << Problems();
  }
  Zolt::UI::TalentListItem& Item(int i) { return *widget->Items().at(i); }
  int Coins() const { return Inventory::Instance()->Coins.Value(); }
  int Level(TalentItemID t) const { return Inventory::Instance()->TalentGetLevel(t); }
  Zolt::UI::TalentWidget* widget = nullptr;
};

TEST_F(TalentsScreen, ALevelUpSpendsItsGamePlusPriceOnceAndRefusesWithoutCoins) {
  // Health past its 20 listed prices: the second game-plus level costs 1.2 x the last price (1050).
  BootMenu(R"([{"talent":0,"level":21},{"talent":1,"level":0},{"talent":2,"level":0}])", 1300);
  EXPECT_EQ(Item(0).priceText->text, "1260");
  EXPECT_TRUE(Item(0).buyUnlocked->activeInHierarchy());

  ASSERT_TRUE(TapButton("TalentWidget/Talent_0"));
  EXPECT_EQ(Coins(), 40);
  EXPECT_EQ(Level(TalentItemID::HEALTH), 22);
  EXPECT_NE(Saved("TALENTS").find(R"({"talent":0,"level":22})"), std::string::npos);
  EXPECT_EQ(Saved("COINS"), "{\"m_Value\":40}");
  EXPECT_EQ(Item(0).priceText->text, "1470") << "the next game-plus level costs 1.4 x";
  EXPECT_EQ(Item(0).levelLabel_unlocked->text, "23");
  EXPECT_FALSE(widget->lastGainText.empty()) << "the A/B branch shows the gain";

  // 40 coins and no video before level 5: the tap does nothing.
  EXPECT_TRUE(Item(0).priceLockedRoot->activeInHierarchy());
  EXPECT_FALSE(Item(0).adsButton->activeInHierarchy());
  TapButton("TalentWidget/Talent_0");
  EXPECT_EQ(Coins(), 40);
  EXPECT_EQ(Level(TalentItemID::HEALTH), 22);
}

TEST_F(TalentsScreen, TheFirstLevelUpOfTheOtherGroupLeavesForTheLobbysTalentCutscene) {
  BootMenu(R"([{"talent":0,"level":1},{"talent":1,"level":0},{"talent":2,"level":0}])", 500, -1);
  ASSERT_TRUE(TapButton("TalentWidget/Talent_0"));
  EXPECT_EQ(Coins(), 350) << "the listed price of level 2";
  EXPECT_EQ(Level(TalentItemID::HEALTH), 2);
  EXPECT_TRUE(Zolt::RuntimeFlow::TalentWidgetHooks::talentUpgradeInProgress) << "the cutscene runs";
  EXPECT_TRUE(widget->lastGainText.empty()) << "no gain text in this group";
  EXPECT_TRUE(RunUntil([] { return !Zolt::RuntimeFlow::TalentWidgetHooks::talentUpgradeInProgress; }, 10))
      << Problems();
  EXPECT_EQ(Coins(), 350);
}

TEST_F(TalentsScreen, OncePlayIsPressedTheLobbyTakesNoLevelUpAndGoesOnIntoTheFight) {
  // The cutscene group: a level-up there sends the lobby to its talent cutscene and back to wait for Play.
  BootMenu(R"([{"talent":0,"level":1},{"talent":1,"level":0},{"talent":2,"level":0}])", 500, -1);
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  Step();
  TapButton("TalentWidget/Talent_0");
  EXPECT_EQ(Coins(), 500) << "no level-up on the way into the fight";
  EXPECT_EQ(Level(TalentItemID::HEALTH), 1);
  EXPECT_FALSE(Item(0).btn->interactable);
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_HUD_MAIN; }, 15)) << Problems();
}

TEST_F(TalentsScreen, TheTutorialPointsAtTheFirstAffordableTalentUntilItsFirstLevelUp) {
  // Before the tutorial the panel opens at the lowest blocking stage (6).
  BootMenu(R"([{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}])", 1000, -1, 5, false);
  auto* quests = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenQuests>();
  FTUEUtility* ftue = FTUEUtility::Instance();
  EXPECT_TRUE(ftue->Highlighted(Item(0).transform()));
  EXPECT_TRUE(ftue->isTapActive);
  EXPECT_TRUE(quests->lockForFTUE) << "the quests wait for the lesson";
  EXPECT_FALSE(quests->Shown());

  ASSERT_TRUE(TapButton("TalentWidget/Talent_0"));
  EXPECT_EQ(Coins(), 900);
  EXPECT_NE(Saved("FTUE_STAGES").find(R"("talentsUpgrade":true)"), std::string::npos);
  EXPECT_FALSE(ftue->Highlighted(Item(0).transform()));
  EXPECT_FALSE(ftue->isTapActive);
  EXPECT_FALSE(quests->lockForFTUE);
  EXPECT_TRUE(RunUntil([&] { return quests->Shown(); }, 2)) << "and show again";
}

TEST_F(TalentsScreen, ShortOfCoinsAVideoIsOfferedOutsideTheCooldownAndAnUnansweredOneChangesNothing) {
  BootMenu(R"([{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}])", 0, 1, 6);
  auto& health = Item(0);
  RealSeconds(2.5);  // one poll of the video offer
  EXPECT_TRUE(health.adsButton->activeInHierarchy()) << "no video level yet, from the level of talent videos on";
  EXPECT_TRUE(health.priceRootUnlocked->activeInHierarchy());

  auto* inventory = Inventory::Instance();
  inventory->SetTalentTimestamp(TalentItemID::HEALTH, Inventory::DeviceNow() - 100);
  RealSeconds(2.5);
  EXPECT_FALSE(health.adsButton->activeInHierarchy()) << "within the cooldown";

  inventory->SetTalentTimestamp(TalentItemID::HEALTH, Inventory::DeviceNow() - health.adsCooldown);
  RealSeconds(2.5);
  ASSERT_TRUE(health.adsButton->activeInHierarchy()) << "offered again once the cooldown has passed";
  const int64_t stamp = inventory->GetTalentTimestamp(TalentItemID::HEALTH);
  ASSERT_TRUE(TapButton("TalentWidget/Talent_0"));
  RealSeconds(1);
  EXPECT_EQ(Level(TalentItemID::HEALTH), 0) << "no reward message, no level";
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(inventory->GetTalentTimestamp(TalentItemID::HEALTH), stamp);
}

TEST_F(TalentsScreen, LockedAndLastLevelsRefuseTheTap) {
  // Damage level 5 waits for stage 6; attack speed at 29 is at its last game-plus level (20 listed + 10).
  BootMenu(R"([{"talent":0,"level":0},{"talent":1,"level":5},{"talent":2,"level":29}])", 100000);
  auto& damage = Item(1);
  EXPECT_FALSE(damage.CanBeUpgraded());
  EXPECT_EQ(damage.lockedByLevelText->text, "6关解锁");
  EXPECT_TRUE(damage.priceLockedByLevelRoot->activeInHierarchy());
  TapButton("TalentWidget/Talent_1");
  EXPECT_EQ(Level(TalentItemID::DAMAGE), 5);

  auto& speed = Item(2);
  EXPECT_TRUE(speed.maxLvlReached);
  EXPECT_TRUE(speed.maxLvlRoot->activeInHierarchy());
  EXPECT_TRUE(speed.priceRootLocked->activeInHierarchy());
  EXPECT_FALSE(speed.priceRootUnlocked->activeInHierarchy());
  EXPECT_FALSE(speed.priceLockedByLevelRoot->activeInHierarchy());
  TapButton("TalentWidget/Talent_2");
  EXPECT_EQ(Level(TalentItemID::ATTACK_SPEED), 29);
  EXPECT_EQ(Coins(), 100000);
}

TEST_F(TalentsScreen, TheGainTextAndBarFollowTheTable) {
  BootMenu(R"([{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}])", 0);
  struct Case {
    TalentItemID talent;
    int level;
    std::string text;
    float growth;
  };
  // health 10 -> 20 and damage 0 -> 2 are damped by their raise of 100 and 30; speed 1.011 -> 1.021 grows the bar by
  // the least growth
  const Case cases[] = {{TalentItemID::HEALTH, 1, "+10 HP", 120.0f / 110 - 1},
                        {TalentItemID::DAMAGE, 0, "+2 DMG", 32.0f / 30 - 1},
                        {TalentItemID::ATTACK_SPEED, 1, "+1% SPD", 0.025f}};
  for (const Case& c : cases) {
    const auto gain = widget->GainOf(c.talent, c.level);
    EXPECT_EQ(gain.text, c.text);
    EXPECT_NEAR(gain.barGrowth, c.growth, 1e-4f) << c.text;
  }
}

TEST_F(TalentsScreen, TheOlderScreenRowsItsItemsAndPricesTheUpgradeBySumOfLevels) {
  // 2 + 1 + 0 levels: the fourth level-up of the sum's price list (400).
  BootMenu(R"([{"talent":0,"level":2},{"talent":1,"level":1},{"talent":2,"level":0}])", 399);
  auto* older = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenTalents>();
  ASSERT_NE(older, nullptr);
  ASSERT_EQ(older->items.size(), 3u) << "one item per talent row";
  // three in the first row, centred as if five stood there: x = (w + spacing) i - 2 (w + spacing)
  const float w = dynamic_cast<engine::RectTransform&>(older->items[0]->transform()).rect().width;
  const float step = w + older->layout->spacing;
  for (int i = 0; i < 3; ++i) {
    const auto& rect = dynamic_cast<engine::RectTransform&>(older->items[i]->transform());
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, step * i - 2 * step);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0);
  }
  older->Show();
  EXPECT_EQ(older->upgradeCostText->text, "400");
  EXPECT_FALSE(older->upgradeButton->gameObject().activeSelf()) << "399 coins do not reach it";
  EXPECT_TRUE(older->upgradeButtonInactive->activeSelf());
  EXPECT_EQ(engine::Prefs::GetInt("UpgradeSkillButtonShown"), 1);

  older->layout->verticalStep = 123;  // an edit in place lays the rows out again
  Step();
  EXPECT_FLOAT_EQ(older->layout->currentVStep, 123);
}

}  // namespace
}  // namespace shippedlevel
