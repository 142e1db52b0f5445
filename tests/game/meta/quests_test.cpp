// The quest bubbles in the shipped menu: the queue follows the level and the composition, a reward quest collects
// through the play button once, and leaving the menu while its flyers are in the air still pays it all.
#include <gtest/gtest.h>

#include <algorithm>

#include "../kit/shipped_level_fixture.hpp"
#include "data/db.hpp"
#include "engine/scene/scene.hpp"
#include "meta/screen_quests.hpp"
#include "save/inventory.hpp"
#include "ui/play_widget.hpp"
#include "ui/quest_requests.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::QuestBubble;
using Zolt::Data::QuestItemID;
using Zolt::UI::Composition;

// Fixture for the quest bubbles. BootMenu seeds the save, boots and takes the quest screen from
// the manager; the helpers then read the current quest, the visible bubbles and the credited
// money. A test's own seeds must come before BootMenu.
class QuestsScreen : public ShippedLevelTest {
 protected:
  // The menu of a level, with the tutorials behind the player.
  void BootMenu(int completionLevel) {
    // The saved level is the last one completed, so the menu stands one further: 4 here gives the
    // quests of level 5.
    Seed("COMPLETION", "{\"level\":" + std::to_string(completionLevel) +
                           ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":0}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"talentsUpgrade":true})");
    // Known starting sums let the tests check exact totals: a reward of 200 coins and 5 tokens
    // must end at 1200 and 15.
    Seed("COINS", "1000");
    Seed("TOKENS", "10");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 15)) << Problems();
    // The pointer is taken once per boot and not refreshed. The test that loads the Menu scene
    // again does not use it afterwards.
    quests = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenQuests>();
    ASSERT_NE(quests, nullptr) << "the menu holds the quest screen";
  }
  // With no current quest this gives -1 instead of reading through a null pointer, so it can be
  // polled while the queue is still empty.
  QuestItemID CurrentQuest() const {
    return quests->Current() ? quests->Current()->itemId : static_cast<QuestItemID>(-1);
  }
  // A shape without an entry, an empty reference and a bubble under an inactive parent all count
  // as not up.
  bool BubbleUp(QuestBubble shape) const {
    auto it = quests->bubbles.find(shape);
    return it != quests->bubbles.end() && it->second && it->second->gameObject().activeInHierarchy();
  }
  int Coins() const { return Inventory::Instance()->Coins.Value(); }
  int Tokens() const { return Inventory::Instance()->Tokens.Value(); }
  Zolt::UI::ScreenQuests* quests = nullptr;
};

TEST_F(QuestsScreen, ARewardQuestCollectsOnceThroughThePlayButtonAndTheQueueFollowsTheComposition) {
  BootMenu(4);  // the menu of level 5: its reward quest, then its start quest
  ASSERT_TRUE(RunUntil([&] { return quests->Current() != nullptr; }, 3)) << Problems();
  EXPECT_EQ(CurrentQuest(), QuestItemID::FALLING_STAR_REWARD);
  // The current quest is not part of showOrder: the queue holds only what follows it, here one of
  // the level's two menu quests.
  ASSERT_EQ(quests->showOrder.size(), 1u);
  EXPECT_EQ(quests->showOrder[0].itemId, QuestItemID::GRENADE_THROWER_START);
  RealSeconds(0.6);
  EXPECT_TRUE(BubbleUp(QuestBubble::SQUARE_1));
  EXPECT_EQ(quests->bubbleTexts.at(QuestBubble::SQUARE_1)->text, quests->Current()->Description);
  auto* play = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::PlayWidget>();
  ASSERT_EQ(play->state, Zolt::UI::PlayWidget::PlayWidgetState::QUEST_REWARD) << "the play button collects";

  // The same button has two meanings, chosen by its state. This tap collects the reward; the one
  // further down, with the state back at PLAY, starts the level.
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  EXPECT_NE(Saved("questRewards").find("quest_falling_star_reward"), std::string::npos) << "the claim is saved at once";
  EXPECT_EQ(CurrentComposition(), Composition::META_MAIN) << "collecting does not start the level";
  EXPECT_LT(Coins(), 1200) << "the coins fly before they count";
  // Coins and tokens are credited as their flyers land, so both totals are awaited together: 1000
  // + 200 and 10 + 5.
  ASSERT_TRUE(RunUntil([&] { return Coins() == 1200 && Tokens() == 15; }, 5)) << Coins() << " " << Tokens();
  // The extra time would let a second payment land and show in the totals.
  RealSeconds(2);
  EXPECT_EQ(Coins(), 1200) << "paid once";
  EXPECT_EQ(Tokens(), 15);
  EXPECT_EQ(CurrentQuest(), QuestItemID::GRENADE_THROWER_START) << "the claim moved the queue on";
  EXPECT_EQ(play->state, Zolt::UI::PlayWidget::PlayWidgetState::PLAY);

  // In the level the same screen keeps only in-level quests, and level 5 has none.
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_HUD_MAIN; }, 15)) << Problems();
  RealSeconds(0.5);
  // The log is compared by whole lines, so a change to the wording of this message must be made
  // here too.
  const auto lines = log().Texts(engine::LogLevel::Info);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "quests: current level: 5 on composition GAME_HUD_MAIN; will show: 0"),
      lines.end());
  EXPECT_FALSE(quests->root->gameObject().activeSelf());
  EXPECT_EQ(Coins(), 1200);
}

TEST_F(QuestsScreen, AClaimedRewardIsNeverOfferedAgain) {
  // The seed has the form in which a claim is stored. The reward quest is left out when the queue
  // is built, so the start quest becomes current at once and nothing waits behind it.
  Seed("questRewards", R"(["quest_falling_star_reward"])");
  BootMenu(4);
  ASSERT_TRUE(RunUntil([&] { return quests->Current() != nullptr; }, 3)) << Problems();
  EXPECT_EQ(CurrentQuest(), QuestItemID::GRENADE_THROWER_START);
  EXPECT_TRUE(quests->showOrder.empty());
  EXPECT_EQ(Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::PlayWidget>()->state,
            Zolt::UI::PlayWidget::PlayWidgetState::PLAY);
}

TEST_F(QuestsScreen, LeavingTheMenuDuringTheFlightCreditsTheRestAtOnce) {
  BootMenu(4);
  ASSERT_TRUE(RunUntil([&] { return CurrentQuest() == QuestItemID::FALLING_STAR_REWARD; }, 3)) << Problems();
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  Step();
  // Makes sure that the scene is left with part of the reward unpaid; had everything landed, the
  // totals below would prove nothing.
  ASSERT_LT(Coins(), 1200) << "still in flight";
  engine::SceneManager::LoadScene("Menu");
  Step();
  Step();
  EXPECT_EQ(Coins(), 1200) << "what was in the air is credited with the scene's end";
  EXPECT_EQ(Tokens(), 15);
  // Long enough for flyers that outlived the scene to land and pay again on top of the credited
  // rest.
  RealSeconds(3);
  EXPECT_EQ(Coins(), 1200) << "and never twice";
  EXPECT_EQ(Tokens(), 15);
  EXPECT_EQ(Saved("COINS"), "{\"m_Value\":1200}");
}

TEST_F(QuestsScreen, InLevelQuestsFollowOneAnotherAndTheLastStays) {
  BootMenu(1);  // level 2 holds two in-level quests
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::GAME_HUD_MAIN);
  ASSERT_TRUE(RunUntil([&] { return CurrentQuest() == QuestItemID::FTUE_BACKDASH; }, 3)) << Problems();
  RealSeconds(0.6);
  EXPECT_TRUE(BubbleUp(QuestBubble::SQUARE_1));
  EXPECT_EQ(quests->root->position(), quests->ingamePlacement->position()) << "in-level quests stand at their place";
  const float wait = Zolt::Data::DB::Instance()->quests()->timeBetweenIngameBubbles;
  // One bubble's display time, plus the time it takes to hide, plus a margin: by then the first
  // has gone and the next has come up in its own shape.
  RealSeconds(wait + quests->bubbleHideTime + 0.2);
  EXPECT_EQ(CurrentQuest(), QuestItemID::FTUE_SUPERPUNCH);
  EXPECT_FALSE(BubbleUp(QuestBubble::SQUARE_1));
  EXPECT_TRUE(BubbleUp(QuestBubble::SKEWED_3));
  // Another full interval passes with an empty queue, so a timer that also removed the last bubble
  // would be noticed.
  RealSeconds(wait + 1);
  EXPECT_EQ(CurrentQuest(), QuestItemID::FTUE_SUPERPUNCH) << "the last one stays";
  EXPECT_TRUE(BubbleUp(QuestBubble::SKEWED_3));

  // The controls' tutorial asks for one quest of its own.
  Zolt::UI::QuestRequests::ShowSpecific.Invoke(QuestItemID::FTUE_LEFT_TAP);
  ASSERT_TRUE(RunUntil([&] { return CurrentQuest() == QuestItemID::FTUE_LEFT_TAP; }, 2)) << Problems();
  RealSeconds(0.6);
  EXPECT_TRUE(BubbleUp(QuestBubble::SQUARE_2));
  EXPECT_FALSE(BubbleUp(QuestBubble::SKEWED_3));

  // Back in the menu the next level's start quest stands in the menu's place again.
  const engine::Vec3 ingame = quests->root->position();
  // The completion moves on before the composition changes, because the switch picks the quests
  // for the level saved at that moment: 2 completed gives the start quest of level 3.
  Inventory::Instance()->SetCompletion(2, 0, 0);
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  ASSERT_TRUE(RunUntil([&] { return CurrentQuest() == QuestItemID::THE_1ST_MEETING_START; }, 3)) << Problems();
  EXPECT_NE(quests->root->position(), ingame);
}

TEST_F(QuestsScreen, LockedForTheTutorialItShowsNothingYetAnswersTheSwitch) {
  BootMenu(4);
  // The screen is hidden first, so that the locked Show starts from a hidden state and any later
  // visibility would come from that call.
  quests->HideInstant();
  quests->lockForFTUE = true;
  bool called = false;
  // Show must call back even when it refuses to show, since the manager's composition switch waits
  // for its screens to answer. The last part of this test checks that through a real switch.
  quests->Show([&] { called = true; });
  RealSeconds(1);
  EXPECT_TRUE(called) << "a switch that waited for it would never end";
  EXPECT_FALSE(quests->Shown());
  EXPECT_FALSE(quests->gameObject().activeSelf());

  // The same through the manager: a switch to a composition that holds the locked screen ends.
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::GAME_ONLY_MONEY_COUNTER);
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_ONLY_MONEY_COUNTER; }, 3))
      << Problems();
  EXPECT_FALSE(quests->Shown());
}

}  // namespace
}  // namespace shippedlevel
