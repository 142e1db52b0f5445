// The main menu's navigation bar in the shipped menu: its gate below the unlock level, each button's locked or
// unlocked look, badge and locked text from the saved state, recomputed on every show; taps that open each button's
// composition and lock the others; the tutorial finger on a button whose stage is open.
#include <gtest/gtest.h>

#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/ui/rect_transform.hpp"
#include "flow/ftue_utility.hpp"
#include "meta/laboratory.hpp"
#include "meta/screen_quests.hpp"
#include "save/inventory.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;
using Zolt::UI::MainNavBar;
using Zolt::UI::MainNavBarBtn;
using State = Zolt::UI::MainNavBarBtn::State;

constexpr const char* kStagesDone =
    R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"superpowerButton":true,)"
    R"("abilityButton":true,"laboratoryButton":true})";

class NavBar : public ShippedLevelTest {
 protected:
  void BootToMenu(int level) {
    Seed("COMPLETION",
         "{\"level\":" + std::to_string(level) + R"(,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    Boot();
    ASSERT_TRUE(
        RunUntil([this] { return CurrentComposition() == Composition::META_MAIN && !Manager()->Transiting(); }, 10))
        << Problems();
  }
  Zolt::UI::UIManager* Manager() const { return Zolt::UI::UIManager::Instance(); }
  MainNavBar* Bar() const { return Manager()->GetScreen<MainNavBar>(); }
  // Away to the settings page and back, as a player would: the bar shows again.
  void ReShow() {
    ASSERT_TRUE(TapButton("WidgetSettingsButton/Button")) << Problems();
    ASSERT_TRUE(
        RunUntil([this] { return CurrentComposition() == Composition::META_SETTINGS && !Manager()->Transiting(); }, 5));
    ASSERT_TRUE(TapButton("WidgetSettingsScreen/Panel/Back")) << Problems();
    ASSERT_TRUE(
        RunUntil([this] { return CurrentComposition() == Composition::META_MAIN && !Manager()->Transiting(); }, 5));
  }
  static std::string LockedText(const MainNavBarBtn& b) { return b._lockedText ? b._lockedText->text : "?"; }
};

TEST_F(NavBar, BelowTheUnlockLevelOnlyABuyOtherThanNoAdsShowsTheBar) {
  Seed("purchaseKeys", "[0]");  // no-ads only
  BootToMenu(2);
  ASSERT_NE(Bar(), nullptr) << "the menu holds the bar";
  EXPECT_FALSE(Bar()->Shown());
  EXPECT_FALSE(Bar()->gameObject().activeSelf());
  // the hidden bar still answers its show at once: the menu's composition switches do not stall on it
  ReShow();
  EXPECT_FALSE(Bar()->Shown());

  Inventory::Instance()->purchaseKeys.Value().push_back(Zolt::Data::PurchaseKey::STARTER_PACK);
  ReShow();
  EXPECT_TRUE(Bar()->Shown());
}

TEST_F(NavBar, EachButtonsLookAndBadgeFollowTheSavedStateOnEveryShow) {
  Seed("abGroupSprint20", "1");
  Seed("FTUE_STAGES", kStagesDone);
  Seed("SUPERPOWERS", "[1]");
  Seed("ABILITIES", "[]");
  BootToMenu(6);
  MainNavBar* bar = Bar();
  ASSERT_TRUE(bar->Shown()) << Problems();
  EXPECT_EQ(bar->GetButtonCount(), 5);
  const auto& db = *Zolt::Data::DB::Instance();

  // an owned superpower, never used: unlocked with its badge
  EXPECT_EQ(bar->_superpowersBtn->CurrentState(), State::Unlocked);
  EXPECT_TRUE(bar->_superpowersBtn->_unlockedState->activeSelf());
  EXPECT_FALSE(bar->_superpowersBtn->_lockedState->activeSelf());
  EXPECT_TRUE(bar->_superpowersBtn->NotificationShown());
  // no ability owned: locked, the level before the phrase
  EXPECT_EQ(bar->_abilitiesBtn->CurrentState(), State::Locked);
  EXPECT_TRUE(bar->_abilitiesBtn->_lockedState->activeSelf());
  EXPECT_EQ(LockedText(*bar->_abilitiesBtn), " " + std::to_string(db.abilities()->GetFirstAbilityUnlockLevel() + 1) +
                                                 bar->_abilitiesBtn->_reachLvlString);
  // above the skins' level: unlocked once more than one skin is found (the skins screen finds those the level has
  // reached as the menu starts)
  ASSERT_GT(6, db.skins()->GetFirstSkinUnlockLevel());
  int found = 0;
  for (const auto& s : Inventory::Instance()->skinsStatus.Value()) found += s.found ? 1 : 0;
  EXPECT_EQ(bar->_skinsBtn->CurrentState(), found > 1 ? State::Unlocked : State::Locked) << found << " found";
  // the laboratory is open from its level; never visited, so its badge is on
  EXPECT_EQ(bar->_baseBtn->CurrentState(), State::Unlocked);
  EXPECT_TRUE(bar->_baseBtn->NotificationShown());
  // the shop: unlocked, never a badge, and its phrase before the level
  EXPECT_EQ(bar->_shopBtn->CurrentState(), State::Unlocked);
  EXPECT_FALSE(bar->_shopBtn->NotificationShown());
  EXPECT_EQ(LockedText(*bar->_shopBtn),
            bar->_shopBtn->_reachLvlString + " " + std::to_string(db.purchases()->levelShowShop + 1));

  // a second skin found and not yet seen, the superpower used: the next show unlocks skins with a badge and drops
  // the superpowers' badge
  Inventory* inv = Inventory::Instance();
  for (auto& s : inv->skinsStatus.Value())
    if (s.skinId != Zolt::Data::SkinItemID::STANDARD) {
      s.found = true;
      break;
    }
  inv->SuperpowerSetused(Zolt::Data::SuperpowerItemID::DEBRIS);
  ReShow();
  EXPECT_EQ(bar->_skinsBtn->CurrentState(), State::Unlocked);
  EXPECT_TRUE(bar->_skinsBtn->NotificationShown());
  EXPECT_FALSE(bar->_superpowersBtn->NotificationShown());
}

TEST_F(NavBar, EachUnlockedButtonOpensItsCompositionAndLocksTheOthers) {
  Seed("abGroupSprint20", "1");
  Seed("FTUE_STAGES", kStagesDone);
  Seed("SUPERPOWERS", "[1]");
  Seed("ABILITIES", "[]");
  BootToMenu(6);
  ASSERT_TRUE(Bar()->Shown()) << Problems();
  struct Case {
    const char* button;
    Composition opens;
  };
  for (Case c : {Case{"Superpowers", Composition::META_SUPERPOWERS}, Case{"Shop", Composition::SHOP},
                 Case{"HeroBase", Composition::LABORATORY_LOCK}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(TapButton(std::string("MainNavBar/Root/") + c.button)) << Problems();
    EXPECT_TRUE(RunUntil([&] { return CurrentComposition() == c.opens; }, 5)) << Problems();
    EXPECT_FALSE(Bar()->_abilitiesBtn->_btn->enabled()) << "the bar's buttons wait while a screen works";
    EXPECT_FALSE(Bar()->_skinsBtn->_btn->enabled());
    // what the opened screen's back does
    Zolt::UI::UIManager::UnlockMainMenuButtons();
    Manager()->GoToComposition(Composition::META_MAIN);
    ASSERT_TRUE(
        RunUntil([this] { return CurrentComposition() == Composition::META_MAIN && !Manager()->Transiting(); }, 5));
    EXPECT_TRUE(Bar()->_skinsBtn->_btn->enabled());
  }

  // a locked button answers nothing
  ASSERT_TRUE(TapButton("MainNavBar/Root/Abilities"));
  RealSeconds(0.5);
  EXPECT_EQ(CurrentComposition(), Composition::META_MAIN);
}

TEST_F(NavBar, AnOpenTutorialStagePointsTheFingerAtItsButtonUntilItIsTapped) {
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"superpowerButton":false,)"
                      R"("abilityButton":true,"laboratoryButton":true})");
  Seed("SUPERPOWERS", "[1]");
  int highlights = 0;
  auto sub = MainNavBarBtn::OnTutorialHighlight.Add([&](bool on) { highlights += on ? 1 : 100; });
  BootToMenu(6);
  MainNavBar* bar = Bar();
  ASSERT_TRUE(bar->Shown()) << Problems();
  EXPECT_FALSE(bar->_shopBtn->gameObject().activeSelf()) << "outside the shop's A/B group (the saved -1) it goes";
  EXPECT_EQ(bar->GetButtonCount(), 4);

  FTUEUtility* ftue = FTUEUtility::Instance();
  EXPECT_TRUE(ftue->isTapActive);
  EXPECT_TRUE(ftue->Highlighted(bar->_superpowersBtn->transform()));
  EXPECT_EQ(ftue->TapOffset(), bar->_superpowersBtn->_ftueFingerPosition);
  // the finger stands over the first of the four slots, wherever the bar's layout put it
  ASSERT_NE(ftue->_tapRoot.Get(), nullptr);
  const auto corners = static_cast<engine::RectTransform&>(bar->_superpowersBtn->transform()).GetWorldCorners();
  const float fingerX = ftue->_tapRoot->position().x;
  EXPECT_GT(fingerX, corners[0].x);
  EXPECT_LT(fingerX, corners[2].x);
  const auto next = static_cast<engine::RectTransform&>(bar->_abilitiesBtn->transform()).GetWorldCorners();
  EXPECT_LT(fingerX, next[0].x) << "not over the second slot";
  EXPECT_EQ(highlights, 1);
  EXPECT_EQ(bar->_superpowersBtn->_notification->sortingOrder, ftue->_sortingOrder + 1) << "the badge over the lift";
  auto* quests = Manager()->GetScreen<Zolt::UI::ScreenQuests>();
  ASSERT_NE(quests, nullptr);
  EXPECT_TRUE(quests->lockForFTUE) << "the quest bubbles step aside for the lesson";
  EXPECT_FALSE(quests->Shown());

  ASSERT_TRUE(TapButton("MainNavBar/Root/Superpowers")) << Problems();
  EXPECT_FALSE(ftue->isTapActive);
  EXPECT_FALSE(ftue->Highlighted(bar->_superpowersBtn->transform()));
  EXPECT_EQ(highlights, 101);
  EXPECT_FALSE(quests->lockForFTUE);
  EXPECT_EQ(bar->_superpowersBtn->_notification->sortingOrder, bar->_superpowersBtn->_notificationSortingOrder);
  EXPECT_NE(Saved("FTUE_STAGES").find("\"superpowerButton\":true"), std::string::npos) << Saved("FTUE_STAGES");
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_SUPERPOWERS; }, 5));
  MainNavBarBtn::OnTutorialHighlight.Remove(sub);
}

}  // namespace
// Once the door is open the hero-base button opens the laboratory itself: the room shows with its screens.
TEST_F(NavBar, TheHeroBaseButtonOpensTheRoomOnceTheDoorIsOpen) {
  Seed("abGroupSprint20", "1");
  Seed("FTUE_STAGES", kStagesDone);
  Seed("LABORATORY_STATUS",
       R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":0,"_tokensInvested":0},)"
       R"({"_itemId":1,"level":0,"_tokensInvested":0},{"_itemId":2,"level":0,"_tokensInvested":0},)"
       R"({"_itemId":3,"level":0,"_tokensInvested":0}]})");
  BootToMenu(6);
  ASSERT_TRUE(TapButton("MainNavBar/Root/HeroBase")) << Problems();
  ASSERT_TRUE(RunUntil([&] { return CurrentComposition() == Composition::META_LABORATORY; }, 6)) << Problems();
  EXPECT_TRUE(RunUntil([] { return Zolt::UI::Laboratory::Instance()->_shown; }, 3)) << "the room shows";
}

}  // namespace shippedlevel
