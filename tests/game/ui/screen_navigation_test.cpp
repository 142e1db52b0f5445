// The older three-tab bar, tapped through the event system: a tab opens its composition and takes the wider share of
// the bar, and the talents badge follows the coins against the price of the next talent level.
#include <gtest/gtest.h>

#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "ui/main_nav_bar.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

using Zolt::UI::Composition;
using Zolt::UI::ScreenType;

class NavScreenNavigation : public WidgetsFixture {
 protected:
  void SetUp() override {
    WidgetsFixture::SetUp();
    nav = AddScreen<Zolt::UI::ScreenNavigation>("Navigation", {540, 100});
    RT(&nav->gameObject()).SetSizeDelta({900, 200});
    nav->container = &RT(&nav->gameObject());
    auto* group = nav->gameObject().AddComponent<engine::ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* tab = Box("Tab" + std::to_string(i), {0, 100}, {300, 200}, &nav->transform());
      tab->AddComponent<engine::Image>();
      auto* toggle = tab->AddComponent<engine::Toggle>();
      toggle->SetGroup(group);
      nav->navigation.emplace_back(toggle);
      engine::GameObject* icon = Box("Icon", {150, 100}, {100, 100}, &tab->transform());
      nav->icons.emplace_back(&RT(icon));
      nav->texts.emplace_back(Box("Label", {150, 40}, {200, 50}, &tab->transform())->AddComponent<engine::Text>());
    }
    nav->notifications = Box("Badge", {0, 0}, {10, 10}, &nav->transform())->AddComponent<engine::Image>();
    nav->notifications->raycastTarget = false;
    nav->navigation[1]->SetIsOnWithoutNotify(true);
    for (Composition c : {Composition::META_UPGRADES, Composition::META_MISSIONS, Composition::META_INVENTORY})
      Manager()->compositions[c] = {ScreenType::META_NAVIGATION};
    auto* talents = Zolt::Data::DB::Instance()->talents();
    talents->maxLevels = 2;
    talents->cost = {100, 250};
    StartManager();
    Manager()->GoToComposition(Composition::META_MISSIONS);
    Frames(2);
  }
  float X(int i) const { return RT(&nav->navigation[static_cast<size_t>(i)]->gameObject()).anchoredPosition().x; }
  float W(int i) const { return RT(&nav->navigation[static_cast<size_t>(i)]->gameObject()).sizeDelta().x; }
  bool Badge() const { return nav->notifications->gameObject().activeSelf(); }
  Zolt::UI::ScreenNavigation* nav = nullptr;
};

TEST_F(NavScreenNavigation, ATappedTabOpensItsCompositionAndTakesTheWiderShare) {
  // laid out at once on the middle tab: 40 % of 900 for it, the rest shared
  EXPECT_FLOAT_EQ(W(1), 360);
  EXPECT_FLOAT_EQ(W(0), 270);
  EXPECT_FLOAT_EQ(X(2), 630);

  Tap({100, 100});  // on the first tab only
  EXPECT_EQ(Manager()->CurrentComposition(), Composition::META_UPGRADES);
  EXPECT_FALSE(nav->navigation[0]->interactable) << "the selected tab takes no second tap";
  EXPECT_TRUE(nav->navigation[1]->interactable);
  EXPECT_EQ(nav->lastIdx, 0);
  RealSeconds(0.5);
  EXPECT_NEAR(W(0), 360, 0.5);
  EXPECT_NEAR(X(1), 360, 0.5);
  EXPECT_NEAR(W(2), 270, 0.5);
}

TEST_F(NavScreenNavigation, TheTalentsBadgeFollowsTheCoinsAgainstTheNextLevelsPrice) {
  EXPECT_FALSE(Badge()) << "no coins";
  inventory().Coins = 100;
  EXPECT_TRUE(Badge()) << "the first level costs 100";
  inventory().Coins = 99;
  EXPECT_FALSE(Badge());

  inventory().TalentSetLevel(Zolt::Data::TalentItemID::HEALTH, 1);
  inventory().Coins = 200;
  EXPECT_FALSE(Badge()) << "the second level costs 250";
  inventory().Coins = 250;
  EXPECT_TRUE(Badge());

  // every level bought: no price to read, no badge
  inventory().TalentSetLevel(Zolt::Data::TalentItemID::HEALTH, 2);
  inventory().Coins = 100000;
  EXPECT_FALSE(Badge());

  // on the talents tab itself the badge is off
  inventory().TalentSetLevel(Zolt::Data::TalentItemID::HEALTH, 0);
  Tap({100, 100});
  inventory().Coins = 100000;
  EXPECT_FALSE(Badge());
}

}  // namespace
}  // namespace widgets_test
