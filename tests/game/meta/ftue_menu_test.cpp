// The menu tutorial in the shipped menu: the talent lesson's finger stands on the talent it teaches, lifted over the
// blackout, and the first level-up ends the lesson, is saved, and sends the player on to the world (the location
// list's play hint).
#include "meta/ftue_menu.hpp"

#include <gtest/gtest.h>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/ui/event_system.hpp"
#include "flow/ftue_utility.hpp"
#include "meta/screen_location_list.hpp"
#include "meta/talent_widget.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;
using Zolt::UI::UIManager;

// Starts the shipped menu from a save in which the talent lesson is still due, then follows that
// lesson through three objects: FTUEMenu decides the step, FTUEUtility shows the finger and the
// blackout, and the talent widget takes the tap. BootMenu() has to run first, since it fills the
// widget pointer and waits until input is allowed.
class FTUEMenuTutorial : public ShippedLevelTest {
 protected:
  // Seeds come before Boot(), then three waits follow: the main composition, the widget on screen,
  // and input allowed, plus half a second to settle. It returns void because the ASSERT macros
  // need that.
  void BootMenu() {
    Seed("COMPLETION", R"({"level":5,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    // The false flag at the end is what makes the talent lesson due; the earlier steps are marked
    // as done so that they do not get in its way.
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"talentsUpgrade":false})");
    Seed("COINS", "1000");
    Seed("TALENTS", R"([{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}])");
    Seed("abGroupSprint20", "1");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 15)) << Problems();
    widget = UIManager::Instance()->GetScreen<Zolt::UI::TalentWidget>();
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(RunUntil([&] { return widget->Shown(); }, 3)) << Problems();
    ASSERT_TRUE(RunUntil([] { return UIManager::Instance()->inputAllowed; }, 10)) << Problems();
    RealSeconds(0.5);
  }
  // Asks the event system what a tap at this screen position would hit first. The front of the
  // list is the object on top, and an empty list gives null.
  static engine::GameObject* TopAt(engine::Vec2 at) {
    engine::PointerEventData data;
    data.position = at;
    std::vector<engine::RaycastResult> hits;
    engine::EventSystem::current()->RaycastAll(data, hits);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
  }
  Zolt::UI::TalentWidget* widget = nullptr;
};

TEST_F(FTUEMenuTutorial, TheTalentLessonPointsAtItsTalentEndsOnItsTapAndSendsThePlayerToTheWorld) {
  BootMenu();
  ASSERT_TRUE(FTUEMenu::HasInstance()) << "the menu holds the tutorial";
  FTUEMenu* menu = FTUEMenu::Instance();
  EXPECT_TRUE(menu->WaitingForTalents()) << Problems();
  FTUEUtility* ftue = FTUEUtility::Instance();
  auto& item = *widget->Items().at(0);
  ASSERT_TRUE(ftue->Highlighted(item.transform()));
  ASSERT_TRUE(ftue->isTapActive);
  EXPECT_EQ(ftue->TapTarget(), &item.transform());
  // The finger's tip and the lifted card: over the card, wherever the panel's layout put it.
  const auto corners = static_cast<engine::RectTransform&>(item.transform()).GetWorldCorners();
  const engine::Vec3 tip = ftue->_tapRoot->position();
  const float slack = 2 * (corners[2].x - corners[0].x);
  EXPECT_GT(tip.x, corners[0].x - slack);
  EXPECT_LT(tip.x, corners[2].x + slack);
  ASSERT_NE(ftue->_blackout.Get(), nullptr);
  EXPECT_TRUE(ftue->_blackout->gameObject().activeInHierarchy());
  // This is a hit test and not a check of looks: if the card stayed beneath the blackout, the
  // blackout would be on top here and would take the tap.
  EXPECT_EQ(TopAt(ScreenCenter(item.gameObject())), &item.gameObject()) << "the lifted card takes its tap";

  ASSERT_TRUE(TapButton("TalentWidget/Talent_0")) << Problems();
  // The lesson must be saved by the tap itself, before the fade and the next step have had time to
  // run.
  EXPECT_NE(Saved("FTUE_STAGES").find(R"("talentsUpgrade":true)"), std::string::npos) << Saved("FTUE_STAGES");
  EXPECT_FALSE(ftue->isTapActive);
  EXPECT_FALSE(ftue->Highlighted(item.transform()));
  RealSeconds(0.4);
  EXPECT_FALSE(ftue->_blackout->gameObject().activeInHierarchy()) << "faded out with the lesson";
  EXPECT_FALSE(menu->WaitingForTalents());
  EXPECT_TRUE(menu->SentToTheWorld());

  auto* list = UIManager::Instance()->GetScreen<Zolt::UI::ScreenLocationList>();
  ASSERT_NE(list, nullptr);
  // The hint is just requested at this point. The list is not open yet, and the effect is seen
  // playing after the list has been shown below.
  EXPECT_TRUE(list->needButtonFx);
  UIManager::Instance()->GoToComposition(Composition::META_MISSIONS);
  ASSERT_TRUE(RunUntil([&] { return list->Shown(); }, 3)) << Problems();
  ASSERT_NE(list->buttonFx.Get(), nullptr);
  EXPECT_TRUE(list->buttonFx->isPlaying()) << "the play button's hint";
}

TEST_F(FTUEMenuTutorial, TheEndOfTheFirstSessionLiftsTheMenusFadeOnce) {
  BootMenu();
  FTUEMenu* menu = FTUEMenu::Instance();
  engine::Image* fade = UIManager::Instance()->ftueFade.Get();
  ASSERT_NE(fade, nullptr);
  // The boot starts past the first session, so the fade is switched on by hand with a visible
  // alpha of 0.7 to have something to lift.
  fade->gameObject().SetActive(true);
  fade->color = engine::Color(0, 0, 0, 0.7f);
  // The state for the first session is applied first to show that applying a state does not by
  // itself remove the fade.
  menu->ApplyState(InventoryRecords::FTUEState::FIRST_SESSION);
  RealSeconds(0.3);
  EXPECT_TRUE(fade->gameObject().activeSelf()) << "the first session keeps it";
  menu->ApplyState(InventoryRecords::FTUEState::NONE);  // again: it already waits for the talents
  RealSeconds(0.3);
  // After the fade-out two things must hold: the object is inactive and its alpha is 0, so it
  // would not flash dark when switched on again.
  EXPECT_FALSE(fade->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(fade->color.a, 0);
  EXPECT_TRUE(menu->WaitingForTalents());
  // The level is raised through the inventory with no tap on a card, so the menu has to learn of
  // it from the inventory's notice.
  Inventory::Instance()->TalentIncreaseLevel(Zolt::Data::TalentItemID(2));
  EXPECT_TRUE(menu->SentToTheWorld()) << "one subscription, one send";
}

}  // namespace
}  // namespace shippedlevel
