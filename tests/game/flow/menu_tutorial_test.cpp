// The tutorial overlay in the shipped menu: the progression strip's one-time tooltip for the coming ability level
// shows on the overlay over that level's item (where the strip's layout puts it), with its text, and hides again after
// the table's timing.
#include <gtest/gtest.h>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/core/time.hpp"
#include "flow/ftue_utility.hpp"
#include "save/inventory.hpp"
#include "ui/widget_progression.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

class MenuTutorial : public ShippedLevelTest {};

TEST_F(MenuTutorial, TheAbilityLevelTooltipPointsAtItsLevelOnTheStrip) {
  Seed("COMPLETION", R"({"level":2,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
  Seed("FTUE_STATE", "99");
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":false})");
  Boot();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  FTUEUtility* overlay = FTUEUtility::Instance();
  ASSERT_NE(overlay->_toolTipRoot.Get(), nullptr) << "the menu holds the shipped overlay";
  ASSERT_TRUE(RunUntil([&] { return overlay->_toolTipRoot->gameObject().activeInHierarchy(); }, 5)) << Problems();
  EXPECT_EQ(overlay->_toolTipText->text, "通过此关卡获得新能力");
  auto* item = dynamic_cast<engine::RectTransform*>(overlay->toolTipTarget.Get());
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->gameObject().GetComponent<Zolt::UI::WidgetProgressionLevel>(), nullptr)
      << "aimed at a level of the strip";
  // The bubble stands over the item, shifted by the strip's offset, also after the strip has laid its items out.
  RealSeconds(0.5);
  const float scale = overlay->transform().lossyScale().x;
  const engine::Vec3 at = overlay->_toolTipRoot->position();
  EXPECT_NEAR(at.x, item->position().x + overlay->toolTipOffset.x * scale, 1);
  EXPECT_NEAR(at.y, item->position().y + overlay->toolTipOffset.y * scale, 1);
  EXPECT_TRUE(Inventory::Instance()->ftueStages.Value().abilityLevelToolTip);
  RealSeconds(6);
  EXPECT_FALSE(overlay->_toolTipRoot->gameObject().activeInHierarchy()) << "hidden after the table's timing";
}

}  // namespace
}  // namespace shippedlevel
