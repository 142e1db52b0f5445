// The ability screen in the shipped menu, driven by taps and drags: equipping saves the selection at once, videos
// count per ability and unlock on the last one, coins buy, a saved ability no longer owned falls back to none, and
// the pages snap to the page a drag leans toward.
#include <cmath>

#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "flow/ftue_utility.hpp"
#include "meta/screen_abilities.hpp"
#include "powers/ability.hpp"
#include "powers_screens_fixture.hpp"
#include "save/inventory.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::AbilityItemID;
using Zolt::UI::Composition;
using Zolt::UI::ScreenAbilities;
using Zolt::UI::ScreenAbilitiesAbilityScrollItem;
using Zolt::UI::ScreenType;

// Drives the real ability screen with taps and drags and reads each outcome in up to three places:
// the card widgets, the live Inventory and the saved text. Saved values are seeded before the game
// boots, because the menu picks its state up from them. Most tests then call Open(), while the
// ones that must change something between boot and screen call Boot() and go to the composition
// themselves. Screen() and Card() give the live objects the checks and taps work on.
class AbilitiesScreen : public PowersScreensTest {
 protected:
  bool Open() { return OpenScreen(Composition::META_ABILITIES, ScreenType::SCREEN_ABILITIES); }
  ScreenAbilities* Screen() const { return Zolt::UI::UIManager::Instance()->GetScreen<ScreenAbilities>(); }
  // Walks the screen's cards until one carries the id, skipping empty references, and gives null
  // if none does. Most callers dereference the result at once, so the id has to be one the screen
  // offers.
  ScreenAbilitiesAbilityScrollItem* Card(AbilityItemID id) const {
    for (const auto& card : Screen()->Abilities())
      if (card && card->Id() == id) return card.Get();
    return nullptr;
  }
  // Reads the stored text rather than the live inventory, so a match proves that the choice was
  // written. Seeds are given as a plain number such as 30, while the saved text wraps it as
  // {"m_Value":30}.
  std::string SavedSelection() const { return Saved("SELECTED_ABILITY"); }
};

TEST_F(AbilitiesScreen, TappingCardsEquipsThemAndSavesEachChoiceAtOnce) {
  SeedMenu(6);
  // Ids 4 and 30 are DOT_FIRE and WARLORD, as the saved values below show. Both must be owned, or
  // the taps on their cards would not equip them.
  Seed("ABILITIES", "[4,30]");
  ASSERT_TRUE(Open()) << Problems();
  ScreenAbilities* screen = Screen();
  ASSERT_TRUE(screen->LaidOut()) << "laid out by the manager's layout pass";
  EXPECT_TRUE(screen->EmptyCard()->Selected()) << "nothing saved: the none card";

  TapObject(Card(AbilityItemID::WARLORD)->selectBtn.Get());
  // No wait stands between the tap and this check, so a save put off to a later moment or to the
  // closing of the screen would fail here.
  EXPECT_EQ(SavedSelection(), R"({"m_Value":30})");
  EXPECT_EQ(screen->SelectedId(), AbilityItemID::WARLORD);
  EXPECT_FALSE(screen->EmptyCard()->Selected());
  EXPECT_EQ(screen->abilityTitle->text, "Warlord");
  EXPECT_TRUE(Active(Card(AbilityItemID::WARLORD)->selectedShine.Get()));
  EXPECT_TRUE(Inventory::Instance()->AbilityUsed(AbilityItemID::WARLORD));

  // The second choice replaces the first: the saved number goes from 30 to 4, and the earlier card
  // has to drop both its selected flag and its shine.
  TapObject(Card(AbilityItemID::DOT_FIRE)->selectBtn.Get());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":4})");
  EXPECT_FALSE(Card(AbilityItemID::WARLORD)->Selected()) << "one card at a time";
  EXPECT_FALSE(Active(Card(AbilityItemID::WARLORD)->selectedShine.Get()));

  TapObject(screen->EmptyCard()->button.Get());
  // Choosing nothing is saved as a value of its own, 777, instead of removing the entry. Other
  // tests rely on the same number to tell that no ability is equipped.
  EXPECT_EQ(SavedSelection(), R"({"m_Value":777})");
  EXPECT_EQ(screen->abilityTitle->text, "");
  EXPECT_EQ(screen->SelectedId(), AbilityItemID::NONE);

  // A locked card cannot be chosen by a tap on it.
  TapObject(Card(AbilityItemID::FORCE_WAVE)->selectBtn.Get());
  // FORCE_WAVE is not in the seeded list of owned abilities. The 777 left by the none card is
  // still there, so a tap that equipped or saved anything would show as another number.
  EXPECT_EQ(SavedSelection(), R"({"m_Value":777})");

  ASSERT_TRUE(TapButton("ScreenAbilities/BackButton"));
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 3));
}

TEST_F(AbilitiesScreen, VideosCountPerAbilityAndTheLastOneUnlocksAndEquips) {
  // With 5 here the three cards below fall on both sides of their unlock levels: 3 and 5 are
  // reached, 5 exactly, and 7 is not.
  SeedMenu(5);
  ASSERT_TRUE(Open()) << Problems();
  ScreenAbilitiesAbilityScrollItem* fire = Card(AbilityItemID::DOT_FIRE);    // level 3, two videos
  ScreenAbilitiesAbilityScrollItem* lord = Card(AbilityItemID::WARLORD);     // level 5, two videos
  ScreenAbilitiesAbilityScrollItem* wave = Card(AbilityItemID::FORCE_WAVE);  // level 7
  // This has to be an ASSERT: the pointers are dereferenced from the next line on, and a missing
  // card should end the test instead of crashing it.
  ASSERT_TRUE(fire && lord && wave);
  EXPECT_EQ(fire->_watchAdBtnText->text, "0/2");
  EXPECT_TRUE(Shows(lord->_watchAdBtn.Get())) << "from the unlock level on";
  EXPECT_FALSE(Shows(wave->_watchAdBtn.Get()));
  EXPECT_TRUE(Shows(wave->_reachLvlBtn.Get())) << "below the unlock level";
  // The label is one higher than the level noted above: 7 is written as 8, which fits levels
  // stored from zero and shown from one.
  EXPECT_EQ(wave->_reachLvlBtnText->text, "8关解锁");
  EXPECT_FALSE(Shows(wave->unlockedIcon.Get()));
  EXPECT_FALSE(Shows(fire->_buyBtn.Get())) << "video abilities are not sold";

  TapObject(fire->_watchAdBtn.Get());
  EXPECT_EQ(fire->_watchAdBtnText->text, "1/2");
  EXPECT_EQ(lord->_watchAdBtnText->text, "0/2") << "another ability's count is its own";
  EXPECT_FALSE(fire->Unlocked());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":777})") << "a video short of the count selects nothing";

  // The second of two videos completes the count, and unlocking, selecting and saving all follow
  // from this one tap. All three ways of getting the ability must then disappear from the card.
  TapObject(fire->_watchAdBtn.Get());
  EXPECT_TRUE(fire->Unlocked());
  EXPECT_TRUE(fire->Selected());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":4})");
  EXPECT_FALSE(Shows(fire->_watchAdBtn.Get()));
  EXPECT_FALSE(Shows(fire->_reachLvlBtn.Get()));
  EXPECT_FALSE(Shows(fire->_buyBtn.Get()));
  // The counts are also read from the saved rows' live list: the finished ability keeps its 2
  // instead of being reset, and the other one still has 0. Rows of further abilities are passed
  // over.
  for (const auto& row : Inventory::Instance()->abilitiesData.Value()) {
    if (row.itemID == AbilityItemID::DOT_FIRE) {
      EXPECT_EQ(row.watchedADS, 2);
    } else if (row.itemID == AbilityItemID::WARLORD) {
      EXPECT_EQ(row.watchedADS, 0);
    }
  }
}

TEST_F(AbilitiesScreen, ACoinAbilityIsBoughtOnceAtItsPriceAndRefusedWithoutCoins) {
  // Level 2 lies below the fire card's level 3, which is what lets the test tell buying before the
  // level from the icon that waits for it.
  SeedMenu(2);
  Seed("COINS", "1500");
  // A coin ability: no videos, priced, unlocked at a level not reached yet.
  auto makeCoinOnly = [] {
    // The table belongs to a singleton and the change is made in place through a reference, so it
    // outlasts this screen. The loop at the end of the test puts the value 2 back for both rows.
    for (auto& row : Zolt::Data::DB::Instance()->abilities()->Items())
      if (row.itemId == AbilityItemID::DOT_FIRE || row.itemId == AbilityItemID::WARLORD) row.adsToUnlock = 0;
  };
  Boot();
  // The rows are changed after the boot and before the ability screen is opened, so the cards
  // already find them without videos. Open() leaves no room for this step, which is why the way to
  // the screen is spelled out here.
  makeCoinOnly();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_ABILITIES);
  // Shown() alone is not enough: the screen must also have finished its opening before the cards
  // are checked and tapped.
  ASSERT_TRUE(RunUntil([this] { return Screen()->Shown() && !Screen()->ShowProcess(); }, 5));
  Step();
  ScreenAbilitiesAbilityScrollItem* fire = Card(AbilityItemID::DOT_FIRE);  // 800 coins, level 3
  ScreenAbilitiesAbilityScrollItem* lord = Card(AbilityItemID::WARLORD);   // 1000 coins
  EXPECT_TRUE(Shows(fire->_buyBtn.Get())) << "buyable before its level";
  EXPECT_FALSE(Shows(fire->unlockedIcon.Get())) << "its icon waits for the level";
  EXPECT_EQ(fire->_buyBtnEnabledText->text, "800");
  EXPECT_TRUE(Active(fire->_buyBtnEnabled.Get()));

  TapObject(fire->_buyBtn.Get());
  // 1500 - 800 = 700, checked in memory and in the saved text. The same 800 must also be recorded
  // as spent on abilities in the analytics.
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 700);
  EXPECT_EQ(Saved("COINS"), R"({"m_Value":700})");
  EXPECT_TRUE(fire->Unlocked());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":4})");
  EXPECT_EQ(Inventory::Instance()->analytics.Value().spentAbilities, 800);
  EXPECT_FALSE(Shows(fire->_buyBtn.Get()));

  // 700 left: the 1000-coin card turns to its look without enough coins at once, and a tap buys nothing.
  EXPECT_TRUE(Active(lord->_buyBtnDisabled.Get()));
  EXPECT_FALSE(Active(lord->_buyBtnEnabled.Get()));
  TapObject(lord->_buyBtn.Get());
  // A refused purchase must leave three things as they were: the coins, the ownership and the
  // equipped ability, which is still the fire card bought before.
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 700);
  EXPECT_FALSE(lord->Unlocked());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":4})");
  // Puts the shared table back to two videos for both rows, so that tests running later in the
  // same process find the usual values.
  for (auto& row : Zolt::Data::DB::Instance()->abilities()->Items())
    if (row.itemId == AbilityItemID::DOT_FIRE || row.itemId == AbilityItemID::WARLORD) row.adsToUnlock = 2;
}

TEST_F(AbilitiesScreen, ASavedAbilityNoLongerOwnedShowsTheNoneCardAndSavesNone) {
  SeedMenu(6);
  // Only 4 is owned while 30 is saved as equipped, which is the mismatch the screen has to
  // resolve.
  Seed("ABILITIES", "[4]");
  Seed("SELECTED_ABILITY", "30");
  ASSERT_TRUE(Open()) << Problems();
  EXPECT_TRUE(Screen()->EmptyCard()->Selected());
  EXPECT_EQ(Screen()->SelectedId(), AbilityItemID::NONE);
  // The stale 30 is replaced in the save by the opening alone, without any tap. Correcting just
  // the display would leave the old number here.
  EXPECT_EQ(SavedSelection(), R"({"m_Value":777})");
}

TEST_F(AbilitiesScreen, PagesHoldSixSlotsAndADragSnapsToTheNextPage) {
  SeedMenu(6);
  Seed("ABILITIES", "[4,30]");
  ASSERT_TRUE(Open()) << Problems();
  ScreenAbilities* screen = Screen();
  int expected = 0;
  // The expected count is taken from the table with the two exclusions, boosters and superpowers,
  // so adding an ability row does not break the test. The bool result adds 1 or 0.
  for (const auto& row : Zolt::Data::DB::Instance()->abilities()->Items())
    expected += !row.isBooster && !Ability::IsSuperpowerId(row.itemId);
  EXPECT_EQ(screen->abilitiesCount, expected) << "the superpowers' own rows are not offered as abilities";
  // The last page is filled up to six slots, so the list length is a multiple of six even when the
  // cards run out earlier.
  ASSERT_EQ(screen->AbilityItems().size() % 6, 0u);
  // This rounds up: 1 is added for the none card and 5 for the division. With 11 abilities it is
  // 17 / 6 = 2 pages, and with 12 it is 18 / 6 = 3.
  EXPECT_EQ(screen->pagesCount, (expected + 1 + 5) / 6);
  EXPECT_EQ(screen->AbilityItems().size(), static_cast<size_t>(screen->pagesCount * 6));
  // The none card first, then the owned cards unused first.
  EXPECT_EQ(screen->AbilityItems()[0].Get(), screen->EmptyCard());
  EXPECT_EQ(screen->AbilityItems()[1].Get(), Card(AbilityItemID::DOT_FIRE));
  // Slot 1 belongs to the first page, so the card's transform must hang directly under that page's
  // object and not merely be listed there.
  EXPECT_EQ(&Card(AbilityItemID::DOT_FIRE)->transform().parent()->gameObject(), &screen->pages[0]->gameObject());
  // Each page rests one width further left than the one before it. With a width of 500 the
  // positions are 0, -500 and -1000.
  for (size_t i = 0; i < screen->positionsX.size(); ++i)
    EXPECT_FLOAT_EQ(screen->positionsX[i], -screen->preferredWidth * static_cast<float>(i));

  // The pages turn once a drag passes the middle of a page.
  const engine::Vec2 from = ScreenCenter(screen->abilitiesScroll->gameObject());
  // A drag of 0.6 of the width to the left goes past the half that decides the page, so the screen
  // must settle on page 1.
  DragAt(from, from - engine::Vec2(screen->preferredWidth * 0.6f, 0), 12);
  // The snap takes time after the finger is lifted. Position, index and dots are read once it has
  // had time to come to rest.
  RealSeconds(0.8);
  EXPECT_EQ(screen->index, 1);
  EXPECT_NEAR(screen->pagesRoot->anchoredPosition().x, screen->positionsX[1], 1);
  EXPECT_EQ(screen->dots[1]->image->color, screen->dots[1]->selectedColor);
  EXPECT_EQ(screen->dots[0]->image->color, screen->dots[0]->deselectedColor);

  // Now 0.3 of the width to the right, which is short of the half, so page 1 must come back to its
  // own position.
  DragAt(from, from + engine::Vec2(screen->preferredWidth * 0.3f, 0), 8);
  RealSeconds(0.8);
  EXPECT_EQ(screen->index, 1) << "a short drag snaps back";
  EXPECT_NEAR(screen->pagesRoot->anchoredPosition().x, screen->positionsX[1], 1);

  // The same distance as the first drag in the other direction: the way back obeys the same
  // threshold and ends at position 0.
  DragAt(from, from + engine::Vec2(screen->preferredWidth * 0.6f, 0), 12);
  RealSeconds(0.8);
  EXPECT_EQ(screen->index, 0);
  EXPECT_NEAR(screen->pagesRoot->anchoredPosition().x, 0, 1);
}

TEST_F(AbilitiesScreen, ShowingAgainWithinTheHideTimeKeepsTheSelection) {
  SeedMenu(6);
  Seed("ABILITIES", "[4,30]");
  Seed("SELECTED_ABILITY", "30");
  ASSERT_TRUE(Open()) << Problems();
  ScreenAbilities* screen = Screen();
  EXPECT_EQ(screen->SelectedId(), AbilityItemID::WARLORD);
  EXPECT_EQ(screen->CachedId(), AbilityItemID::WARLORD) << "its preview plays";

  // Back before the clean-up after the hide has run: it is cancelled.
  screen->Hide();
  RealSeconds(0.1);
  screen->Show();
  // This wait is long on purpose. A clean-up that the second Show() had not cancelled would get
  // its time to run here and would clear both ids checked below.
  RealSeconds(0.8);
  EXPECT_EQ(screen->SelectedId(), AbilityItemID::WARLORD);
  EXPECT_EQ(screen->CachedId(), AbilityItemID::WARLORD);

  auto* ui = Zolt::UI::UIManager::Instance();
  ui->GoToComposition(Composition::META_MAIN);
  // Both conditions are needed, since the screen can be hidden while the clean-up that deselects
  // is still to come.
  ASSERT_TRUE(RunUntil([&] { return !screen->CleanUpPending() && !screen->Shown(); }, 5));
  EXPECT_EQ(screen->SelectedId(), AbilityItemID::NONE) << "the clean-up after the hide deselects";
  // Clearing the screen's own selection must not go through the path that saves a choice, or each
  // visit to the menu would end with 777 stored.
  EXPECT_EQ(SavedSelection(), R"({"m_Value":30})") << "the saved choice stays";
}

TEST_F(AbilitiesScreen, TheFirstVisitTeachesPickingACardThenLeaving) {
  SeedMenu(6);
  Seed("ABILITIES", "[4]");
  Boot();
  // A reference is needed here: the flags are changed in the live inventory after the boot, and a
  // copy would leave the lesson marked as it was.
  auto& stages = Inventory::Instance()->ftueStages.Value();
  stages.abilityScreenSelect = stages.abilityScreenExit = false;
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::META_ABILITIES);
  ASSERT_TRUE(RunUntil([this] { return Screen()->Shown() && !Screen()->ShowProcess(); }, 5));
  // Gives the lesson a moment to start after the screen has opened, because the highlight and the
  // finger are checked right below.
  RealSeconds(0.4);
  ScreenAbilities* screen = Screen();
  FTUEUtility* ftue = FTUEUtility::Instance();
  ScreenAbilitiesAbilityScrollItem* fire = Card(AbilityItemID::DOT_FIRE);
  // The lesson works on the first owned card in slot order. If another card stood in slot 1, the
  // checks after this one would be about the wrong object.
  ASSERT_EQ(screen->AbilityItems()[1].Get(), fire) << "the owned card leads after the none card";
  EXPECT_TRUE(ftue->Highlighted(fire->transform()));
  EXPECT_EQ(ftue->TapTarget(), &fire->transform()) << "the finger points at the card";
  EXPECT_FALSE(screen->abilitiesScroll->enabled()) << "the pages stay put meanwhile";

  // This tap is a normal choice and the end of the first lesson step at once: it saves the
  // ability, drops the highlight, frees the scrolling and sets the flag.
  TapObject(fire->selectBtn.Get());
  EXPECT_EQ(SavedSelection(), R"({"m_Value":4})");
  EXPECT_FALSE(ftue->Highlighted(fire->transform()));
  EXPECT_TRUE(screen->abilitiesScroll->enabled());
  EXPECT_TRUE(screen->abilitiesScroll->horizontal);
  EXPECT_TRUE(Inventory::Instance()->ftueStages.Value().abilityScreenSelect);
  // The finger does not move on at once, so the test waits before looking for it at the back
  // button.
  RealSeconds(1.2);
  EXPECT_EQ(ftue->TapTarget(), &screen->backBtn->transform()) << "then at the back button";
  EXPECT_EQ(ftue->TapOffset(), engine::Vec2(150, 0));

  ASSERT_TRUE(TapButton("ScreenAbilities/BackButton"));
  EXPECT_FALSE(ftue->isTapActive);
  // The exit flag is looked up in the saved text because a flag held just in memory would bring
  // the lesson back at the next start.
  EXPECT_NE(Saved("FTUE_STAGES").find(R"("abilityScreenExit":true)"), std::string::npos) << Saved("FTUE_STAGES");
}

TEST_F(AbilitiesScreen, TheSelectedAbilitysPreviewReplaysAfterItsLengthAndAPause) {
  SeedMenu(6);
  Seed("ABILITIES", "[30]");
  Seed("SELECTED_ABILITY", "30");
  ASSERT_TRUE(Open()) << Problems();
  ScreenAbilities* screen = Screen();
  ASSERT_EQ(screen->CachedId(), AbilityItemID::WARLORD);
  // One round is the pause plus the length of the particles. With 2 s and 3 s it is 5 s: at 2.5 s
  // the timer must be above 2, and 3 s later, at 5.5 s, it has started again and stands near 0.5.
  const float loop = screen->timeBetweenPlays + screen->ParticlesTime();
  Seconds(loop * 0.5);
  const float halfway = screen->PassedTime();
  EXPECT_GT(halfway, loop * 0.4f);
  Seconds(loop * 0.6);
  EXPECT_LT(screen->PassedTime(), halfway) << "started again once the loop was over";

  // The none card stops the loop.
  TapObject(screen->EmptyCard()->button.Get());
  // The timer is read after the tap and compared exactly later. More than a whole round passes in
  // between, so a loop still running would have moved it.
  const float stopped = screen->PassedTime();
  Seconds(loop * 1.2);
  EXPECT_EQ(screen->PassedTime(), stopped);
}

}  // namespace
}  // namespace shippedlevel
