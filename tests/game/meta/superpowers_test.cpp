// The superpower screen in the shipped menu, driven by taps: an owned superpower is equipped and saved at once, a
// locked one can only be looked at, a saved superpower no longer owned stays saved but unselected, and after the
// tutorial the new-item mark stays on the chosen card until the player moves on.
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "meta/screen_superpowers.hpp"
#include "powers_screens_fixture.hpp"
#include "save/inventory.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::SuperpowerItemID;
using Zolt::UI::Composition;
using Zolt::UI::ScreenSuperpowers;
using Zolt::UI::ScreenSuperpowersSuperpowerScrollItem;
using Zolt::UI::ScreenType;

// Each test seeds the save before the game boots, opens the superpower screen, taps cards found by
// id, then compares the live screen with the saved text. Most tests go through Open(). Two boot by
// hand instead, because they switch a tutorial stage between Boot() and the arrival at the main
// menu. Screen() and Card() look their objects up anew on each call, so they are of use only once
// the screen exists.
class SuperpowersScreen : public PowersScreensTest {
 protected:
  bool Open() { return OpenScreen(Composition::META_SUPERPOWERS, ScreenType::SCREEN_SUPERPOWERS); }
  ScreenSuperpowers* Screen() const { return Zolt::UI::UIManager::Instance()->GetScreen<ScreenSuperpowers>(); }
  // Walks the cards, skipping empty slots, and answers null when none carries the id. The tests
  // use the result unchecked, so ask only for ids that have a card.
  ScreenSuperpowersSuperpowerScrollItem* Card(SuperpowerItemID id) const {
    for (const auto& card : Screen()->Abilities())
      if (card && card->Id() == id) return card.Get();
    return nullptr;
  }
};

TEST_F(SuperpowersScreen, TappingAnOwnedCardEquipsItAndSavesTheSelection) {
  SeedMenu(6);
  // The save lists owned superpowers by number: 1 is DEBRIS and 3 is LASER_EYES.
  Seed("SUPERPOWERS", "[1,3]");
  ASSERT_TRUE(Open()) << Problems();
  ScreenSuperpowers* screen = Screen();
  const auto rows = Zolt::Data::DB::Instance()->superpowers()->Items().size();
  // Rounds the row count up to whole pages: 8 rows give 8 slots, 9 rows give 16.
  EXPECT_EQ(screen->AbilityItems().size(), (rows + 7) / 8 * 8) << "pages of eight";
  EXPECT_EQ(screen->SelectedId(), SuperpowerItemID::NONE);
  // Owned cards lead the first page.
  EXPECT_EQ(screen->AbilityItems()[0].Get(), Card(SuperpowerItemID::DEBRIS));
  // Owned cards follow each other without a gap, so id 3 sits in slot 1.
  EXPECT_EQ(screen->AbilityItems()[1].Get(), Card(SuperpowerItemID::LASER_EYES));

  TapObject(Card(SuperpowerItemID::LASER_EYES)->selectBtn.Get());
  EXPECT_EQ(Saved("SELECTED_SUPERPOWER"), R"({"m_Value":3})");
  EXPECT_EQ(screen->abilityTitle->text,
            Zolt::Data::DB::Instance()->superpowers()->GetItem(SuperpowerItemID::LASER_EYES).title);

  // A locked card shows no icon and cannot be chosen.
  ScreenSuperpowersSuperpowerScrollItem* locked = Card(SuperpowerItemID::TORNADO);
  EXPECT_FALSE(Shows(locked->unlockedIcon.Get()));
  TapObject(locked->selectBtn.Get());
  EXPECT_EQ(Saved("SELECTED_SUPERPOWER"), R"({"m_Value":3})");
  EXPECT_FALSE(locked->Selected());

  TapObject(Card(SuperpowerItemID::DEBRIS)->selectBtn.Get());
  EXPECT_EQ(Saved("SELECTED_SUPERPOWER"), R"({"m_Value":1})");
  // One choice replaces the other: equipping DEBRIS must also clear the earlier card.
  EXPECT_FALSE(Card(SuperpowerItemID::LASER_EYES)->Selected());

  ASSERT_TRUE(TapButton("ScreenSuperpowers/BackButton"));
  // The save is read again only once the main menu is back, so a write made on the way out would
  // show.
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 3));
  EXPECT_EQ(Saved("SELECTED_SUPERPOWER"), R"({"m_Value":1})") << "leaving keeps the choice";
}

TEST_F(SuperpowersScreen, AfterTheTutorialTheNewMarkStaysUntilAnotherCardIsChosen) {
  SeedMenu(6);
  Seed("SUPERPOWERS", "[1,3]");
  ASSERT_TRUE(Open()) << Problems();
  ScreenSuperpowersSuperpowerScrollItem* eyes = Card(SuperpowerItemID::LASER_EYES);
  EXPECT_TRUE(Active(eyes->notification.Get())) << "owned and never used";
  TapObject(eyes->selectBtn.Get());
  EXPECT_TRUE(Active(eyes->notification.Get())) << "still new while chosen";
  TapObject(Card(SuperpowerItemID::DEBRIS)->selectBtn.Get());
  EXPECT_FALSE(Active(eyes->notification.Get())) << "used once the player moved on";
  // The mark and the inventory's record are checked apart, since hiding the mark alone would not
  // record the use.
  EXPECT_TRUE(Inventory::Instance()->SuperpowerUsed(SuperpowerItemID::LASER_EYES));
}

TEST_F(SuperpowersScreen, DuringTheTutorialAChosenSuperpowerIsMarkedUsedAtOnce) {
  SeedMenu(6);
  Seed("SUPERPOWERS", "[3]");
  Boot();
  // A false exit stage is what makes this the tutorial case. It is set before the screen opens.
  Inventory::Instance()->ftueStages.Value().superpowerScreenExit = false;
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_SUPERPOWERS);
  // The tap waits until the show process is over as well, not just until the screen counts as
  // shown.
  ASSERT_TRUE(RunUntil([this] { return Screen()->Shown() && !Screen()->ShowProcess(); }, 5));
  Step();
  TapObject(Card(SuperpowerItemID::LASER_EYES)->selectBtn.Get());
  // No second card is tapped here, unlike in the test above: the choice alone records the use.
  EXPECT_TRUE(Inventory::Instance()->SuperpowerUsed(SuperpowerItemID::LASER_EYES));
  EXPECT_FALSE(Active(Card(SuperpowerItemID::LASER_EYES)->notification.Get()));
}

TEST_F(SuperpowersScreen, ASavedSuperpowerNoLongerOwnedStaysSavedButUnselected) {
  SeedMenu(6);
  Seed("SUPERPOWERS", "[1]");
  // Superpower 4 is not in the owned list. The seed is the bare number, while Saved() gives it
  // back wrapped in m_Value.
  Seed("SELECTED_SUPERPOWER", "4");
  ASSERT_TRUE(Open()) << Problems();
  EXPECT_EQ(Screen()->SelectedId(), SuperpowerItemID::NONE);
  EXPECT_EQ(Screen()->abilityTitle->text, "");
  // Opening the screen must not write its empty selection over the saved 4.
  EXPECT_EQ(Saved("SELECTED_SUPERPOWER"), R"({"m_Value":4})");
}

TEST_F(SuperpowersScreen, WithNoneOwnedEveryCardIsLockedAndTheBackStepDoesNotRun) {
  SeedMenu(6);
  Boot();
  // No superpowers are seeded, and the select stage is left open so that a wrongly run back step
  // would show as true.
  Inventory::Instance()->ftueStages.Value().superpowerScreenSelect = false;
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_SUPERPOWERS);
  ASSERT_TRUE(RunUntil([this] { return Screen()->Shown() && !Screen()->ShowProcess(); }, 5));
  for (const auto& card : Screen()->Abilities()) EXPECT_FALSE(card->Unlocked());
  TapObject(Card(SuperpowerItemID::DEBRIS)->selectBtn.Get());
  EXPECT_EQ(Screen()->SelectedId(), SuperpowerItemID::NONE);
  ASSERT_TRUE(TapButton("ScreenSuperpowers/BackButton"));
  // Nothing is expected to happen, so there is no condition to wait for; a fixed time passes
  // before the stage is checked.
  RealSeconds(0.6);
  EXPECT_FALSE(Inventory::Instance()->ftueStages.Value().superpowerScreenSelect)
      << "nothing owned: the tutorial waits for a superpower";
}

}  // namespace
}  // namespace shippedlevel
