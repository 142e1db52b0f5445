// The laboratory in the shipped menu: the locked door takes one key per lock and opens the laboratory once, and the
// laboratory's invest buttons level the items at the table's token prices. The navigation bar's laboratory button
// is stood in for by the calls it makes (the door's composition, or the room's Show and ShowUI).
#include "meta/laboratory.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "meta/screen_laboratory.hpp"
#include "meta/screen_locked_room.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::LaboratoryItemID;
using Zolt::UI::Composition;

// Brings the shipped menu to the lobby, the locked door or the opened laboratory, then works the
// place by taps. A test seeds its save first, calls one of the To... helpers, and only then taps,
// because the rooms are set up from the loaded state. The static helpers read the results from the
// inventory, the price table, the saved text and the visible objects.
class LaboratoryMenu : public ShippedLevelTest {
 protected:
  // The default flags lack "laboratoryKeys", which makes the visit to the door the tutorial one.
  // Tests that want the normal door or room pass their own flags.
  void SeedLobby(const std::string& ftueStages = R"({"firstTutorial":true,"backdash":true})") {
    Seed("COMPLETION", R"({"level":3,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", ftueStages);
  }
  // The shared first leg of both ways below. The second of waiting after the composition change
  // lets the lobby settle before anything else is opened.
  void ToLobby() {
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
    RealSeconds(1);
  }
  // Goes to the door as a composition of its own and waits out its opening, so that the locks can
  // be tapped right after the call.
  void ToDoor() {
    ToLobby();
    Zolt::UI::UIManager::Instance()->GoToComposition(Composition::LABORATORY_LOCK);
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::LABORATORY_LOCK; }, 5)) << Problems();
    RealSeconds(0.6);
  }
  // The room is entered by its own two calls, Show() for the room and ShowUI() for its screens,
  // not by a composition change. The composition then follows by itself and serves as the sign
  // that the screens are up.
  void ToLaboratory() {
    ToLobby();
    Zolt::UI::Laboratory::Instance()->Show();
    Zolt::UI::Laboratory::Instance()->ShowUI();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_LABORATORY; }, 6)) << Problems();
    RealSeconds(0.6);
  }
  // A saved status with every item at level 0 and the door's locks as given.
  static std::string DoorStatus(const std::string& openedLocks) {
    // The locks are pasted in as JSON text, for example "[true,false,false]", and may be fewer
    // than the door has. Keys are marked as received, so the door gives none and a test's own KEYS
    // seed decides.
    return R"({"_keysReceived":true,"_openedLocks":)" + openedLocks +
           R"(,"_itemStatuses":[{"_itemId":0,"level":0,"_tokensInvested":0},{"_itemId":1,"level":0,)"
           R"("_tokensInvested":0},{"_itemId":2,"level":0,"_tokensInvested":0},{"_itemId":3,"level":0,)"
           R"("_tokensInvested":0}]})";
  }
  static Inventory& Inv() { return *Inventory::Instance(); }
  // Returns a reference into the live status, so the checks see the current values after each tap.
  static InventoryRecords::LaboratoryItemStatus& Item(LaboratoryItemID id) {
    return Inv().laboratoryStatus.Value().GetItem(id);
  }
  // The level is the one the item has now, and the result is the price of leaving it: level 0
  // gives the unlock price, level 1 that of the first upgrade.
  static int Price(LaboratoryItemID id, int level) {
    return Zolt::Data::DB::Instance()->laboratory()->GetCurrentLevelItemData(id, level).tokensToUnlock;
  }
  static Zolt::UI::ScreenLaboratory* Screen() {
    return Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenLaboratory>();
  }
  static Zolt::UI::ScreenLockedRoom* Door() {
    return Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenLockedRoom>();
  }
  // The saved status as a fresh load reads it.
  static std::string SavedLab() { return Saved("LABORATORY_STATUS"); }
  // The part before the first slash is matched against object names and the rest is looked up
  // beneath the match: "LabUnlockItem_HEARTS/Locked" finds "Locked" under that item. The search
  // goes on after an inactive match, since names may repeat. A missing object and a hidden one
  // both give false.
  bool Shows(const std::string& path) {
    for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>()) {
      const size_t slash = path.find('/');
      if (t->gameObject().Name() != path.substr(0, slash)) continue;
      engine::Transform* at = slash == std::string::npos ? t : t->Find(path.substr(slash + 1));
      if (at && at->gameObject().activeInHierarchy()) return true;
    }
    return false;
  }
  // Counts how often a composition was entered over the whole test, which reveals a room that is
  // opened twice.
  int Count(Composition c) const { return static_cast<int>(std::count(compositions.begin(), compositions.end(), c)); }
};

// ---------------------------------------------------------------- the door

TEST_F(LaboratoryMenu, TheFirstVisitGivesTheKeysAndEachTapOpensOneLockUntilTheLaboratoryOpens) {
  SeedLobby();
  ToDoor();
  // Three keys for three locks: the first visit gives just enough to open the door.
  EXPECT_EQ(Inv().Keys.Value(), 3);
  EXPECT_TRUE(Inv().laboratoryStatus.Value()._keysReceived);
  EXPECT_FALSE(Shows("ScreenLockedRoom/Back")) << "the tutorial door offers no way back";
  EXPECT_FALSE(Shows("ScreenLockedRoom/OpenAll"));
  ASSERT_EQ(Door()->items.size(), 3u);
  EXPECT_TRUE(FTUEUtility::Instance()->isTapActive) << "the finger points at the first lock";

  // The keys run down with the locks: 2 are left after lock 0, then 1, then 0.
  for (int lock = 0; lock < 3; ++lock) {
    ASSERT_TRUE(TapButton("LockItem" + std::to_string(lock) + "/Lock")) << "lock " << lock << Problems();
    EXPECT_EQ(Inv().Keys.Value(), 2 - lock);
    EXPECT_TRUE(Inv().laboratoryStatus.Value()._openedLocks[static_cast<size_t>(lock)]);
    // An opened lock takes no second key.
    EXPECT_FALSE(TapButton("LockItem" + std::to_string(lock) + "/Lock"));
    // The count is compared again after the refused tap, so a lock that took a key without
    // reacting would be noticed.
    EXPECT_EQ(Inv().Keys.Value(), 2 - lock);
  }
  // The opened state must already be set and saved here, before the change to the laboratory that
  // follows, so that leaving in between does not lose it.
  EXPECT_TRUE(Inv().laboratoryStatus.Value()._laboratoryOpened);
  EXPECT_TRUE(Inv().ftueStages.Value().laboratoryKeys);
  EXPECT_NE(SavedLab().find("\"_laboratoryOpened\":true"), std::string::npos) << SavedLab();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_LABORATORY; }, 6)) << Problems();
  // The room must be entered once, although every tap on a lock could be the one that finds all of
  // them open.
  EXPECT_EQ(Count(Composition::META_LABORATORY), 1);
}

TEST_F(LaboratoryMenu, ALockTappedWithoutKeysOnlyShakes) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  // Keys count as received and none are seeded, so the door is visited with zero keys.
  Seed("LABORATORY_STATUS", DoorStatus("[false,false,false]"));
  ToDoor();
  EXPECT_EQ(Inv().Keys.Value(), 0);
  EXPECT_FALSE(Shows("ScreenLockedRoom/OpenAll")) << "open-all needs a key per closed lock";
  ASSERT_TRUE(TapButton("LockItem0/Lock"));
  EXPECT_EQ(Inv().Keys.Value(), 0);
  EXPECT_FALSE(Door()->items[0]->opened);
  EXPECT_FALSE(Inv().laboratoryStatus.Value()._openedLocks[0]);
  // A running tween on the lock shows that the tap was noticed and answered, while the checks
  // above show that it changed nothing.
  EXPECT_TRUE(static_cast<bool>(Door()->items[0]->punchTween));
}

TEST_F(LaboratoryMenu, TheKeyTopUpNeverLowersKeysAndHappensOnce) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  // 7 is more than the door's gift of 3. No laboratory status is seeded, so the gift is still due
  // and would lower the count if it simply set the number.
  Seed("KEYS", "7");
  ToDoor();
  EXPECT_EQ(Inv().Keys.Value(), 7);
  ASSERT_TRUE(TapButton("LockItem0/Lock"));
  EXPECT_EQ(Inv().Keys.Value(), 6);
  ASSERT_TRUE(TapButton("ScreenLockedRoom/Back"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5)) << Problems();
  // 1 is below the 3 of the gift, so a second top-up on the next visit would be visible as a
  // higher number.
  Inv().Keys = 1;
  Zolt::UI::UIManager::Instance()->GoToComposition(Composition::LABORATORY_LOCK);
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::LABORATORY_LOCK; }, 5));
  EXPECT_EQ(Inv().Keys.Value(), 1) << "the keys are given once";
}

TEST_F(LaboratoryMenu, OpenAllOpensOnlyTheLocksLeftAndOpensTheLaboratoryOnce) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  // One lock is open already, and 5 keys are more than the two closed ones need, so the rest must
  // remain with the player.
  Seed("LABORATORY_STATUS", DoorStatus("[true,false,false]"));
  Seed("KEYS", "5");
  ToDoor();
  ASSERT_EQ(Door()->items.size(), 2u) << "a lock opened earlier gets no item";
  // The index is the lock's number at the door and not its place in the list: the first item left
  // is lock 1.
  EXPECT_EQ(Door()->items[0]->index, 1);
  ASSERT_TRUE(TapButton("ScreenLockedRoom/OpenAll"));
  // A pause of 0.5 s before each lock, each held 0.15 s.
  RealSeconds(0.35);
  EXPECT_EQ(Inv().Keys.Value(), 5);
  RealSeconds(0.3);
  EXPECT_EQ(Inv().Keys.Value(), 4);
  RealSeconds(0.35);
  EXPECT_EQ(Inv().Keys.Value(), 4);
  RealSeconds(0.4);
  EXPECT_EQ(Inv().Keys.Value(), 3);
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_LABORATORY; }, 8)) << Problems();
  EXPECT_EQ(Inv().Keys.Value(), 3);
  EXPECT_EQ(Inv().laboratoryStatus.Value()._openedLocks, (std::deque<bool>{true, true, true}));
  // Waits on after the room has opened, so that a second opening, if there were one, would be
  // counted below.
  RealSeconds(1);
  EXPECT_EQ(Count(Composition::META_LABORATORY), 1);
}

TEST_F(LaboratoryMenu, ALockOfASaveWithFewerLocksIsRememberedOnceOpened) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  // The save knows a single lock while the door has three. The two it does not mention must be
  // treated as closed, hence the two items.
  Seed("LABORATORY_STATUS", DoorStatus("[true]"));
  Seed("KEYS", "5");
  ToDoor();
  ASSERT_EQ(Door()->items.size(), 2u);
  // Lock 2 is opened while lock 1 is still closed. The saved list has to grow to three entries,
  // with false filled in for the one skipped.
  ASSERT_TRUE(TapButton("LockItem2/Lock"));
  EXPECT_EQ(Inv().Keys.Value(), 4);
  EXPECT_NE(SavedLab().find("\"_openedLocks\":[true,false,true]"), std::string::npos) << SavedLab();
}

// ---------------------------------------------------------------- the laboratory

constexpr const char* kOpened =
    R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":0,"_tokensInvested":0},)"
    R"({"_itemId":1,"level":0,"_tokensInvested":0},{"_itemId":2,"level":0,"_tokensInvested":0},)"
    R"({"_itemId":3,"level":0,"_tokensInvested":0}]})";

TEST_F(LaboratoryMenu, InvestingUnlocksAnItemAtItsPriceThenUpgradesItAtTheNext) {
  // All laboratory lessons are marked as done, so no finger step holds back the input or the
  // buttons while the test taps.
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS", kOpened);
  Seed("TOKENS", "100");
  ToLaboratory();
  // Prices come from the table, so the test follows a change of balance. A price above 1 is needed
  // to see a partly paid item, and both prices must fit into the 100 tokens.
  const int unlockPrice = Price(LaboratoryItemID::HEARTS, 0);
  const int upgradePrice = Price(LaboratoryItemID::HEARTS, 1);
  ASSERT_GT(unlockPrice, 1);
  ASSERT_LE(unlockPrice + upgradePrice, 100);
  EXPECT_FALSE(Shows("LabUnlockItem_TOSSABLES")) << "tossables wait for hearts and berserk";

  // Starting at 1 makes this one tap short of the price. For a price of 5 it is 4 taps, which
  // leave 96 tokens, 4 invested and the level still at 0.
  for (int i = 1; i < unlockPrice; ++i) ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Unlocked")) << i;
  EXPECT_EQ(Inv().Tokens.Value(), 100 - (unlockPrice - 1));
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS)._tokensInvested, unlockPrice - 1);
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS).level, 0);
  EXPECT_NE(SavedLab().find("\"_tokensInvested\":" + std::to_string(unlockPrice - 1)), std::string::npos);

  LaboratoryItemID described = LaboratoryItemID::NONE;
  // The event is static, and the handler holds a reference to a local variable, so it is removed
  // again below before the test ends.
  auto sub = Zolt::UI::ScreenLaboratory::OnDescriptionRequested.Add([&](LaboratoryItemID id) { described = id; });
  ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Unlocked"));
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS).level, 1);
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS)._tokensInvested, 0) << "the last token levels, it is not counted";
  EXPECT_EQ(Inv().Tokens.Value(), 100 - unlockPrice);
  EXPECT_FALSE(Shows("LabUnlockItem_HEARTS"));
  EXPECT_TRUE(Shows("LabUpgradeItem_HEARTS"));
  // The upgrade button is visible but must not take taps until the description of the new item has
  // been shown and closed.
  EXPECT_FALSE(TapButton("LabUpgradeItem_HEARTS/Unlocked")) << "the buttons wait for the description";
  ASSERT_TRUE(RunUntil([&] { return described == LaboratoryItemID::HEARTS; }, 2));
  Zolt::UI::ScreenLaboratory::OnDescriptionRequested.Remove(sub);
  auto* ui = Zolt::UI::UIManager::Instance();
  const auto popup = Zolt::UI::ScreenType::WIDGET_LABORATORY_ITEM_DESCRIPTION_POPUP;
  ASSERT_TRUE(ui->PopupPresent(popup));
  RealSeconds(0.5);
  auto* description = ui->GetScreen<Zolt::UI::WidgetLaboratoryItemDescriptionPopup>();
  EXPECT_EQ(description->_captionText->text, "Hearts");
  ASSERT_TRUE(TapButton("WidgetLaboratoryItemDescriptionPopup/Panel/Claim"));
  // Waits until the popup is gone and its closing has finished, since the upgrade taps below need
  // the buttons free again.
  ASSERT_TRUE(RunUntil([&] { return !ui->PopupPresent(popup) && !description->HideProcess(); }, 2));

  // This loop starts at 0 and pays the full price, so its last tap raises the level to 2.
  for (int i = 0; i < upgradePrice; ++i) ASSERT_TRUE(TapButton("LabUpgradeItem_HEARTS/Unlocked")) << i;
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS).level, 2);
  EXPECT_EQ(Inv().Tokens.Value(), 100 - unlockPrice - upgradePrice);
  // The sum runs over all items: 2 for hearts and 0 for the other three. The progress bar shows
  // the same number.
  EXPECT_EQ(Inv().laboratoryStatus.Value().GetSumItemLevel(), 2);
  auto* bar = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::WidgetLaboratoryLevelProgressBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->_levelNum->text, "2");
}

TEST_F(LaboratoryMenu, AFirstLevelDissolvesItsModelInAndALaterLevelSwapsTheOldModelOutFirst) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS", kOpened);
  Seed("TOKENS", "100");
  ToLaboratory();
  auto& sections = Zolt::UI::Laboratory::Instance()->_sections;
  // The section is looked up at each call because a new level puts another model into it. A
  // pointer kept from before would still mean the old one.
  auto model = [&]() -> Zolt::UI::LaboratoryItem* {
    auto it = sections.find(LaboratoryItemID::HEARTS);
    return it == sections.end() ? nullptr : it->second.Get();
  };
  // At level 0 the item has no model in the room at all.
  EXPECT_EQ(model(), nullptr);
  for (int i = 0; i < Price(LaboratoryItemID::HEARTS, 0); ++i) ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Unlocked"));
  ASSERT_NE(model(), nullptr);
  EXPECT_NE(model()->gameObject().Name().find("hearts_1"), std::string::npos) << model()->gameObject().Name();
  RealSeconds(0.7);
  // A value of 0 is the finished, fully visible model, while the new model further down waits at
  // 1, still dissolved.
  EXPECT_EQ(model()->val, 0) << "the first model dissolves in without waiting for an older one";
  // The reference turns false once its object is destroyed, which is how the test can see the old
  // model go. A plain pointer could not tell that.
  engine::Ref<Zolt::UI::LaboratoryItem> first(model());

  auto* ui = Zolt::UI::UIManager::Instance();
  // The description opened by the first level holds the upgrade buttons back, so it has to be
  // claimed before the next payments.
  ASSERT_TRUE(
      RunUntil([&] { return ui->PopupPresent(Zolt::UI::ScreenType::WIDGET_LABORATORY_ITEM_DESCRIPTION_POPUP); }, 2));
  RealSeconds(0.5);
  ASSERT_TRUE(TapButton("WidgetLaboratoryItemDescriptionPopup/Panel/Claim"));
  RealSeconds(0.5);
  for (int i = 0; i < Price(LaboratoryItemID::HEARTS, 1); ++i) ASSERT_TRUE(TapButton("LabUpgradeItem_HEARTS/Unlocked"));
  ASSERT_NE(model(), nullptr);
  EXPECT_NE(model()->gameObject().Name().find("hearts_2"), std::string::npos) << model()->gameObject().Name();
  ASSERT_TRUE(first) << "the old model dissolves out before it goes";
  EXPECT_EQ(model()->val, 1) << "the new model waits for the old one";
  // Long enough for both halves in a row: the old model dissolves and is destroyed, then the new
  // one comes in and reaches 0.
  RealSeconds(1.2);
  EXPECT_FALSE(first);
  EXPECT_EQ(model()->val, 0);
}

// Levels of HEARTS, BERSERK, TOSSABLES, WEAPONS in a saved status of an opened laboratory.
std::string Levels(int h, int b, int t, int w) {
  // Builds one item of the saved list. The ids 0 to 3 follow the order of the parameters, so
  // Levels(1, 0, 0, 1) unlocks hearts and weapons.
  auto item = [](int id, int level) {
    return R"({"_itemId":)" + std::to_string(id) + R"(,"level":)" + std::to_string(level) + R"(,"_tokensInvested":0})";
  };
  return R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[)" + item(0, h) + "," + item(1, b) + "," +
         item(2, t) + "," + item(3, w) + "]}";
}

TEST_F(LaboratoryMenu, TheLabHeroGoesFromUnlockedItemToItemAndStaysWithASingleOne) {
  struct Case {
    const char* what;
    std::string levels;
    std::vector<int> visits;  // the items whose idle plays, in order, from the first
    bool dissolves;
  };
  // No unlocked item leaves the hero hidden, a single one keeps him there without dissolving, and
  // two make him go back and forth between 3 and 0.
  for (const Case& c : {Case{"none", Levels(0, 0, 0, 0), {}, false}, Case{"one", Levels(0, 2, 0, 0), {1}, false},
                        Case{"two", Levels(1, 0, 0, 1), {3, 0, 3, 0}, true}}) {
    SCOPED_TRACE(c.what);
    SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
              R"("laboratoryBuilding":true})");
    Seed("LABORATORY_STATUS", c.levels);
    ToLaboratory();
    auto* lab = Zolt::UI::Laboratory::Instance();
    ASSERT_TRUE(lab->_labCharacter);
    EXPECT_EQ(lab->_labCharacter->activeSelf(), !c.visits.empty());
    std::vector<int> visits;
    bool dissolved = false;
    const double start = engine::Time::realtimeAsDouble;
    // The frames are stepped by hand for seven seconds of real time, so that a change lasting just
    // a few frames is not missed between two checks.
    while (engine::Time::realtimeAsDouble - start < 7) {
      Step();
      // An index is noted when it differs from the last one, so a long idle counts as one visit:
      // 3, 3, 3, 0, 0 is recorded as 3, 0.
      if (lab->_animating && (visits.empty() || visits.back() != lab->animIndex)) visits.push_back(lab->animIndex);
      dissolved = dissolved || lab->dissolving;
    }
    // Seven seconds may hold more visits than a case lists, so the record is cut to the listed
    // length before the comparison.
    if (visits.size() > c.visits.size()) visits.resize(c.visits.size());
    EXPECT_EQ(visits, c.visits);
    EXPECT_EQ(dissolved, c.dissolves);
    // Each case needs a freshly started game inside one test. Setting up again also leaves the
    // fixture ready for the framework's own TearDown after the last case.
    TearDown();
    SetUp();
  }
}

TEST_F(LaboratoryMenu, UnlockingTheFirstGroupShowsTheNextGroupsButtons) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS",
       R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":1,"_tokensInvested":0},)"
       R"({"_itemId":1,"level":0,"_tokensInvested":0},{"_itemId":2,"level":0,"_tokensInvested":0},)"
       R"({"_itemId":3,"level":0,"_tokensInvested":0}]})");
  Seed("TOKENS", "1000");
  ToLaboratory();
  EXPECT_FALSE(Shows("LabUnlockItem_TOSSABLES"));
  const int price = Price(LaboratoryItemID::BERSERK, 0);
  // Paying the full price for berserk completes the group, and the buttons of the next one must be
  // there right after the last tap.
  for (int i = 0; i < price; ++i) ASSERT_TRUE(TapButton("LabUnlockItem_BERSERK/Unlocked")) << i;
  EXPECT_EQ(Item(LaboratoryItemID::BERSERK).level, 1);
  EXPECT_TRUE(Shows("LabUnlockItem_TOSSABLES"));
  EXPECT_TRUE(Shows("LabUnlockItem_WEAPONS"));
}

TEST_F(LaboratoryMenu, WithoutTokensTheButtonsShowTheirLockedLookAndSayNotEnough) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS", kOpened);
  Seed("TOKENS", "0");
  ToLaboratory();
  EXPECT_TRUE(Shows("LabUnlockItem_HEARTS/Locked"));
  EXPECT_FALSE(Shows("LabUnlockItem_HEARTS/Unlocked"));
  // The locked look is a button too: tapping it answers with the label and invests nothing.
  ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Locked"));
  EXPECT_GT(Screen()->_notEnoughText->color.a, 0.5f) << "the not-enough label shows";
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS)._tokensInvested, 0);

  // The token is assigned directly, without a reward flow, so the buttons have to react to the
  // change of the value itself.
  Inv().Tokens = 1;
  Step();
  EXPECT_TRUE(Shows("LabUnlockItem_HEARTS/Unlocked")) << "crediting tokens switches the looks at once";
  ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Unlocked"));
  // The single token is spent, 1 - 1 = 0, so the same tap that invests it also has to bring the
  // locked look back.
  EXPECT_EQ(Inv().Tokens.Value(), 0);
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS)._tokensInvested, 1);
  EXPECT_TRUE(Shows("LabUnlockItem_HEARTS/Locked")) << "spending the last token locks them again";
}

TEST_F(LaboratoryMenu, AnItemAtItsMaximumShowsOnlyItsDescription) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  // The progression has an entry for level 0 as well, so the highest level is its length minus
  // one: six entries mean a maximum of 5.
  const int max =
      static_cast<int>(Zolt::Data::DB::Instance()->laboratory()->GetItem(LaboratoryItemID::HEARTS).progression.size()) -
      1;
  Seed("LABORATORY_STATUS",
       R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":)" +
           std::to_string(max) +
           R"(,"_tokensInvested":0},{"_itemId":1,"level":0,"_tokensInvested":0},)"
           R"({"_itemId":2,"level":0,"_tokensInvested":0},{"_itemId":3,"level":0,"_tokensInvested":0}]})");
  // Tokens are at hand, so a missing pay button is due to the level and not to an empty purse.
  Seed("TOKENS", "50");
  ToLaboratory();
  EXPECT_TRUE(Shows("LabUpgradeItem_HEARTS"));
  EXPECT_FALSE(Shows("LabUpgradeItem_HEARTS/Unlocked"));
  EXPECT_FALSE(Shows("LabUpgradeItem_HEARTS/Locked"));
  EXPECT_FALSE(TapButton("LabUpgradeItem_HEARTS/Unlocked"));
  EXPECT_EQ(Inv().Tokens.Value(), 50);
  auto* bar = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::WidgetLaboratoryRewardsBar>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetItem(LaboratoryItemID::HEARTS), nullptr);
  // At the maximum the rewards bar shows this text in place of a level number.
  EXPECT_EQ(bar->GetItem(LaboratoryItemID::HEARTS)->_itemLevel->text, "满级");
}

TEST_F(LaboratoryMenu, BackLeavesTheRoomAndGivesTheLevelBack) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS", kOpened);
  ToLaboratory();
  EXPECT_TRUE(Zolt::UI::Laboratory::Instance()->_shown);
  // The room uses its own field of view. The same camera is checked again after leaving, where it
  // must be back at 60.
  EXPECT_EQ(Eye::Instance()->Camera()->fieldOfView, 75);
  // The level's objects are switched off while the room is shown, child by child. The second loop
  // makes sure that none of them is forgotten on the way back.
  for (engine::Transform* child : Runtime::Instance()->transform().children())
    EXPECT_FALSE(child->gameObject().activeSelf()) << child->gameObject().Name() << " shows in the room";
  ASSERT_TRUE(TapButton("ScreenLaboratory/Back"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5)) << Problems();
  EXPECT_FALSE(Zolt::UI::Laboratory::Instance()->_shown);
  EXPECT_EQ(Eye::Instance()->Camera()->fieldOfView, 60);
  for (engine::Transform* child : Runtime::Instance()->transform().children())
    EXPECT_TRUE(child->gameObject().activeSelf()) << child->gameObject().Name() << " stays hidden";
  Zolt::RuntimeFlow::Character* hero = Runtime::Instance()->CurrentLocation()->Character();
  ASSERT_NE(hero, nullptr);
  // The lobby pose has to be started again, because the hero was inactive with the rest of the
  // level during the visit.
  EXPECT_TRUE(hero->animator()->GetCurrentAnimatorStateInfo(0).IsName("MainMenuIdle0")) << "the lobby idle again";
  // A lookup that fails may just leave a line in the log, so the log is searched for it as well.
  EXPECT_FALSE(log().ContainsSubstring("could not be found")) << Problems();
  // A tap that gets through to the play button shows that the room has handed back the input too.
  EXPECT_TRUE(TapButton("PlayWidget/Button")) << "the lobby plays again";
}

TEST_F(LaboratoryMenu, ATapOnARoomObjectOpensItsDescriptionOnlyOnItsLayerAndWithinReach) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
            R"("laboratoryBuilding":true})");
  Seed("LABORATORY_STATUS", kOpened);
  ToLaboratory();
  engine::Camera* cam = Eye::Instance()->Camera();
  ASSERT_NE(cam, nullptr);
  // Left of the item buttons, so that the tap reaches the room.
  const engine::Vec2 at(cam->pixelWidth() * 0.08f, cam->pixelHeight() * 0.5f);
  // The ray goes through the same screen point that is tapped later, so a box placed on it lies
  // under the tap at whatever distance.
  const engine::Ray ray = cam->ScreenPointToRay(engine::Vec3(at.x, at.y, 0));
  struct Case {
    const char* what;
    int layer;
    float distance;
    bool opens;
  };
  // The second and third case differ from the first in one thing each, the layer or the distance,
  // so a failure names the rule that broke.
  for (const Case& c : {Case{"clickable layer, near", 14, 6, true}, Case{"another layer", 0, 6, false},
                        Case{"beyond reach", 14, 130, false}}) {
    SCOPED_TRACE(c.what);
    auto* go = engine::GameObject::Create("Tappable");
    go->SetLayer(c.layer);
    go->transform().SetPositionAndRotation(ray.GetPoint(c.distance), engine::Quat());
    // Makes a box three units wide with its centre on the ray, so the tap does not depend on
    // hitting an edge.
    go->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(3));
    go->AddComponent<Zolt::UI::Laboratory3DClickable>()->item = LaboratoryItemID::BERSERK;
    // One frame lets the new object take its place in the scene before it is tapped.
    Step();
    LaboratoryItemID described = LaboratoryItemID::NONE;
    // Subscribed anew for each case and removed right after the tap, since the handler refers to a
    // variable that lives for one round of the loop.
    auto sub = Zolt::UI::ScreenLaboratory::OnDescriptionRequested.Add([&](LaboratoryItemID id) { described = id; });
    TapAt(at);
    Zolt::UI::ScreenLaboratory::OnDescriptionRequested.Remove(sub);
    EXPECT_EQ(described, c.opens ? LaboratoryItemID::BERSERK : LaboratoryItemID::NONE);
    // The box and a popup opened by the tap are cleared away, or they could catch the tap of the
    // next case.
    engine::Object::Destroy(go);
    Zolt::UI::UIManager::Instance()->HideAllPopups();
    RealSeconds(0.5);
  }
}

TEST_F(LaboratoryMenu, TheFreeTokensComeOnceAndThenTheButtonAsksForVideos) {
  // The flag for the tokens is left out here, which is what makes the button offer the free ones.
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  Seed("LABORATORY_STATUS", kOpened);
  ToLaboratory();
  EXPECT_FALSE(Shows("WidgetLaboratoryGetTokensButton/Video"));
  ASSERT_TRUE(TapButton("WidgetLaboratoryGetTokensButton/Free"));
  // The flag is set by the tap and saved before the tokens have been waited for, so the offer is
  // used up even while they are still on their way.
  EXPECT_TRUE(Inv().ftueStages.Value().laboratoryTokens);
  EXPECT_NE(Saved("FTUE_STAGES").find("\"laboratoryTokens\":true"), std::string::npos);
  ASSERT_TRUE(RunUntil([] { return Inventory::Instance()->Tokens.Value() == 50; }, 5)) << Problems();
  // A further second would bring a second payment to light, which the wait for exactly 50 could
  // not.
  RealSeconds(1);
  EXPECT_EQ(Inv().Tokens.Value(), 50) << "the free tokens are paid once";
  EXPECT_TRUE(Zolt::UI::UIManager::Instance()->inputAllowed) << "the building step gives the input back";
  EXPECT_FALSE(Shows("WidgetLaboratoryGetTokensButton/Free"));
  ASSERT_TRUE(TapButton("WidgetLaboratoryGetTokensButton/Video"));
  RealSeconds(1);
  // No video is completed in this test, so the tap must not pay, even after a second.
  EXPECT_EQ(Inv().Tokens.Value(), 50) << "without a watched video nothing more is paid";
}

TEST_F(LaboratoryMenu, AfterTheFreeTokensTheFingerPointsAtTheFirstItemUntilItsFirstInvest) {
  SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true})");
  Seed("LABORATORY_STATUS", kOpened);
  ToLaboratory();
  auto* ftue = FTUEUtility::Instance();
  EXPECT_TRUE(ftue->isTapActive) << "the finger shows the free tokens";
  ASSERT_TRUE(TapButton("WidgetLaboratoryGetTokensButton/Free"));
  // Input is closed between the tap and the arrival of the tokens, so the player cannot leave or
  // tap elsewhere in the middle of the step.
  EXPECT_FALSE(Zolt::UI::UIManager::Instance()->inputAllowed) << "nothing else until the tokens arrive";
  ASSERT_TRUE(RunUntil([] { return Inventory::Instance()->Tokens.Value() == 50; }, 5)) << Problems();
  RealSeconds(0.5);
  EXPECT_TRUE(ftue->isTapActive) << "the finger moves to the first item";
  // The way out stays closed until the lesson's one investment is made; the same button is checked
  // again after it.
  EXPECT_FALSE(Screen()->_backBtn->interactable);
  ASSERT_TRUE(TapButton("LabUnlockItem_HEARTS/Unlocked"));
  // One token is enough to end the lesson: the item is far from bought, but the flag is set and
  // saved, and the finger goes away.
  EXPECT_TRUE(Inv().ftueStages.Value().laboratoryBuilding);
  EXPECT_NE(Saved("FTUE_STAGES").find("\"laboratoryBuilding\":true"), std::string::npos);
  EXPECT_FALSE(ftue->isTapActive);
  EXPECT_TRUE(Screen()->_backBtn->interactable);
  EXPECT_EQ(Item(LaboratoryItemID::HEARTS)._tokensInvested, 1);
}

TEST_F(LaboratoryMenu, TheFirstVisitRevealsTheRoomBeforeTheScreensAndLaterVisitsOpenAtOnce) {
  struct Case {
    // The stored mark of an earlier visit, and the bounds in seconds for the way from Show() to
    // the laboratory's composition.
    int visited;
    double atLeast, atMost;
  };
  // The first visit must take about three seconds because of the reveal, and a later one less than
  // half a second. The lower bounds matter as well: they fail if the reveal is skipped.
  for (const Case& c : {Case{0, 2.5, 3.2}, Case{1, 0.05, 0.4}}) {
    SCOPED_TRACE(c.visited);
    SeedLobby(R"({"firstTutorial":true,"backdash":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
              R"("laboratoryBuilding":true})");
    Seed("LABORATORY_STATUS", kOpened);
    // The mark is set before the game is started, so the room finds it as if left by an earlier
    // session.
    engine::Prefs::SetInt(Zolt::UI::Laboratory::kFirstTimeKey, c.visited);
    ToLobby();
    // The clock starts right before Show(). ToLaboratory() is not used here because its extra
    // waiting at the end would be counted too.
    const double start = engine::Time::realtimeAsDouble;
    Zolt::UI::Laboratory::Instance()->Show();
    Zolt::UI::Laboratory::Instance()->ShowUI();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_LABORATORY; }, 6));
    const double took = engine::Time::realtimeAsDouble - start;
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
    // After either visit the mark is 1, so a reveal that has been seen is not played again.
    EXPECT_EQ(engine::Prefs::GetInt(Zolt::UI::Laboratory::kFirstTimeKey), 1);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace shippedlevel
