// The location list in the shipped menu: a drag snaps the carousel to a card at most one away from where it began,
// only the centred card plays its preview, and the fight button starts the level only with a game's energy.
#include <gtest/gtest.h>

#include "../kit/shipped_level_fixture.hpp"
#include "meta/screen_location_list.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;
using Zolt::UI::ScreenType;

class LocationListScreen : public ShippedLevelTest {
 protected:
  void BootList(int energy) {
    Seed("COMPLETION", R"({"level":4,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"talentsUpgrade":true})");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 15)) << Problems();
    Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_MISSIONS);
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MISSIONS; }, 3)) << Problems();
    screen = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenLocationList>();
    ASSERT_NE(screen, nullptr);
    list = screen->itemRoot.Get();
    ASSERT_EQ(list->children.size(), 6u) << "one card per location row";
    // set once the boot has regenerated what the seeded store had missed
    Inventory::Instance()->Energy = energy;
    RealSeconds(0.5);
  }
  // A drag across the carousel's middle, then the snap.
  void DragBy(float dx, int frames) {
    const engine::Vec2 at = ScreenCenter(list->gameObject());
    Input().Drag(at, at + engine::Vec2(dx, 0), frames);
    for (int i = 0; i < frames + 3; ++i) Step();
    RealSeconds(list->maxDuration + 0.1);
  }
  bool Resting() const { return std::abs(list->scroll - list->RestPosition(screen->selectedChild)) < 0.5f; }
  Zolt::UI::ScreenLocationList* screen = nullptr;
  Zolt::UI::LocationList* list = nullptr;
};

TEST_F(LocationListScreen, ADragSnapsToACardAtMostOneAwayAndOnlyThatCardPlays) {
  BootList(20);
  EXPECT_EQ(screen->selectedChild, 5) << "the list opens on its last card";

  DragBy(1500, 3);  // a fast flick back over several cards
  EXPECT_EQ(screen->selectedChild, 4) << "never further than the next card";
  EXPECT_TRUE(Resting());

  DragBy(60, 12);  // a short slow drag returns to the card it began on
  EXPECT_EQ(screen->selectedChild, 4);
  EXPECT_TRUE(Resting());

  DragBy(-2000, 3);
  EXPECT_EQ(screen->selectedChild, 5);
  EXPECT_LE(list->scroll, list->bounds.y + 0.5f) << "clamped to the last card";
  for (size_t i = 0; i < list->children2.size(); ++i) {
    EXPECT_EQ(list->children2[i]->Selected(), i == 5);
    EXPECT_EQ(list->children2[i]->VideoPlaying(), i == 5) << "only the centred card plays";
    EXPECT_EQ(list->children2[i]->glow->activeSelf(), i == 5);
  }
  EXPECT_FLOAT_EQ(list->children[5]->localScale().x, 1) << "the centred card is whole";
  EXPECT_FLOAT_EQ(list->children[4]->localScale().x, list->minScale) << "off-centre cards shrink";
  EXPECT_FLOAT_EQ(list->children2[4]->fade->alpha, list->minAlpha);
  EXPECT_EQ(list->children2[5]->stroke->color, engine::Color::White());
}

TEST_F(LocationListScreen, FightPlaysOnlyWithAGamesEnergy) {
  BootList(4);  // one short of a game
  std::vector<ScreenType> asked;
  Zolt::UI::UIManager::PopupRequested.Add([&](ScreenType t) { asked.push_back(t); });
  ASSERT_TRUE(TapButton("ScreenLocationList/FightButton"));
  EXPECT_EQ(asked, std::vector<ScreenType>{ScreenType::POPUP_NO_ENERGY});
  EXPECT_EQ(Inventory::Instance()->Energy.Value(), 4) << "no energy spent";
  RealSeconds(1);
  EXPECT_EQ(CurrentComposition(), Composition::META_MISSIONS) << "no level started";
  auto* manager = Zolt::UI::UIManager::Instance();
  ASSERT_TRUE(manager->PopupPresent(ScreenType::POPUP_NO_ENERGY));
  ASSERT_TRUE(TapButton("PopupNoEnergy/Root/Close")) << "the popup closes as a player closes it";
  EXPECT_TRUE(RunUntil([&] { return !manager->PopupPresent(ScreenType::POPUP_NO_ENERGY); }, 2));
  RealSeconds(0.5);

  Inventory::Instance()->Energy = 5;
  ASSERT_TRUE(TapButton("ScreenLocationList/FightButton"));
  EXPECT_EQ(Inventory::Instance()->Energy.Value(), 0);
  EXPECT_EQ(Saved("ENERGY"), "{\"m_Value\":0}");
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_HUD_MAIN; }, 15)) << Problems();
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace shippedlevel
