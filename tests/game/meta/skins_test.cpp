// The skins screen of the shipped menu, opened by its menu button and driven by taps, drags and the scripted host's
// video answers: each card shows the state the store holds, buying and the last video save the skin as owned and
// worn, the strip and the rows snap as the player drags them, and the older single-list screen pages its cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit/shipped_level_fixture.hpp"
#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "meta/old_screen_skins.hpp"
#include "meta/screen_skins.hpp"
#include "meta/skins_scrolling.hpp"
#include "save/inventory.hpp"
#include "ui/sign_in.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using engine::Vec2;
using Zolt::Data::SkinItemID;
using Zolt::UI::Composition;
using Zolt::UI::NewScreenSkins;
using Zolt::UI::NewSkinScreenItem;
using Zolt::UI::NewSkinScrollingMan;

// One saved status, as the store keeps it.
std::string Status(SkinItemID id, bool found, bool unlocked, bool seen, bool selected, int adsWatched = 0) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return "{\"skinId\":" + std::to_string(static_cast<int>(id)) + ",\"found\":" + b(found) +
         ",\"unlocked\":" + b(unlocked) + ",\"seen\":" + b(seen) + ",\"selected\":" + b(selected) +
         ",\"adsWatched\":" + std::to_string(adsWatched) + "}";
}

bool Active(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }
bool Active(const engine::GameObject* go) { return go && go->activeInHierarchy(); }

class SkinsScreen : public ShippedLevelTest {
 protected:
  void Configure(engine::EngineConfig& config) override {
    ShippedLevelTest::Configure(config);
    config.platform = engine::RuntimePlatform::Android;  // the host bridge talks to the scripted host
  }

  // Boots into the lobby with that completion level, coins and saved statuses (the rest made by the load).
  void Start(int level, int coins, const std::vector<std::string>& statuses) {
    Seed("COMPLETION",
         "{\"level\":" + std::to_string(level) + ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":1}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"talentsUpgrade":true,"laboratoryButton":true})");
    Seed("COINS", std::to_string(coins));
    std::string list = "[";
    for (const std::string& s : statuses) list += (list.size() > 1 ? "," : "") + s;
    Seed("SKINS_STATUS", list + "]");
    HostDouble().OnCall("showRewardVideo", {});  // a video answers only when the test says so
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
    RealSeconds(1.5);
  }
  void Open() {
    ASSERT_TRUE(TapButton("WidgetSkinsButton/Root/Button")) << "the skins button is not shown" << Problems();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_SKINS; }, 5)) << Problems();
    RealSeconds(0.5);
  }

  NewScreenSkins* Screen() const { return engine::Object::FindObjectOfType<NewScreenSkins>(true); }
  NewSkinScreenItem* Card(SkinItemID id) const { return Screen() ? Screen()->Card(id) : nullptr; }
  // Taps a button of a card by its path below the card ("Found/Buy").
  bool TapCard(SkinItemID id, const std::string& below) {
    NewSkinScreenItem* card = Card(id);
    return card && TapButton(card->gameObject().Name() + "/" + below);
  }
  // The host's answer to the card's last video request.
  void Reward(SkinItemID id) {
    HostDouble().SendMessage(Card(id)->gameObject().Name(), "onReward", "");
    Step();
    Step();
  }
  int Videos() { return static_cast<int>(HostDouble().CallsOf("showRewardVideo").size()); }
  // The saved status of a skin, read back from the store.
  static engine::json SavedStatus(SkinItemID id) {
    const engine::json list = engine::json::parse(Saved("SKINS_STATUS"))["m_Value"];
    for (const auto& s : list)
      if (s["skinId"].get<int>() == static_cast<int>(id)) return s;
    return {};
  }
  static int SavedInt(const std::string& key) { return engine::json::parse(Saved(key))["m_Value"].get<int>(); }
  void Drag(Vec2 from, Vec2 to) {
    Input().Drag(from, to, 8);
    for (int i = 0; i < 11; ++i) Step();
  }
  void Settle() { RealSeconds(0.6); }
};

const std::vector<std::string> kCommonStatuses = {
    Status(SkinItemID::STANDARD, true, true, true, true),
    Status(SkinItemID::BLACK, true, false, false, false, 1),  // video skin, 1 of 3 watched
    Status(SkinItemID::CYCLOPS, true, false, true, false),    // 1500 coins
    Status(SkinItemID::HITMAN, true, true, true, false),      // owned, not worn
};

TEST_F(SkinsScreen, CardsShowTheSavedStateOfEachSkin) {
  Start(8, 2000, kCommonStatuses);
  Open();
  ASSERT_NE(Screen(), nullptr);

  NewSkinScreenItem* worn = Card(SkinItemID::STANDARD);
  ASSERT_NE(worn, nullptr);
  EXPECT_TRUE(Active(worn->_selectBtn.Get()));
  EXPECT_TRUE(Active(worn->_selectionIndicator.Get()));
  EXPECT_EQ(Screen()->SelectedItem(), worn);

  NewSkinScreenItem* video = Card(SkinItemID::BLACK);
  EXPECT_TRUE(Active(video->_watchAdBtn.Get()));
  EXPECT_EQ(video->_watchAdBtnText->text, "1/3");
  EXPECT_FALSE(Active(video->_claimBtn.Get()));
  EXPECT_FALSE(Active(video->_buyBtn.Get()));
  EXPECT_TRUE(Active(video->_notification.Get())) << "found and not seen";

  NewSkinScreenItem* coins = Card(SkinItemID::CYCLOPS);
  EXPECT_TRUE(Active(coins->_buyBtnEnabled.Get()));
  EXPECT_FALSE(Active(coins->_buyBtnDisabled.Get()));
  EXPECT_EQ(coins->_buyBtnEnabledText->text, "1500");
  EXPECT_FALSE(Active(coins->_selectBtn.Get()));

  // level 9 is the unlock level of the next common skin: still hidden at completion 8, shown with its level
  NewSkinScreenItem* hidden = Card(SkinItemID::CHROMAVEL);
  EXPECT_TRUE(Active(hidden->_hiddenState.Get()));
  EXPECT_FALSE(Active(hidden->_foundState.Get()));
  EXPECT_EQ(hidden->ReachLevelText()->text, "10关解锁");

  NewSkinScreenItem* owned = Card(SkinItemID::HITMAN);
  EXPECT_TRUE(owned->gameObject().activeSelf());
  EXPECT_TRUE(owned->_selectBtn->gameObject().activeSelf());
  EXPECT_FALSE(owned->_buyBtn->gameObject().activeSelf());
  EXPECT_FALSE(owned->_selectionIndicator->activeSelf());

  // VIP skins come only from a purchase or a grant, whatever the level
  NewSkinScreenItem* vip = Card(SkinItemID::VIP_ROBOT);
  EXPECT_TRUE(vip->_hiddenState->gameObject().activeSelf());
  EXPECT_EQ(vip->ReachLevelText()->text, NewSkinScreenItem::kVipReachText);
  Screen()->UpdateInAppSkinItem(SkinItemID::VIP_ROBOT);
  EXPECT_TRUE(vip->_foundState->activeSelf());
  EXPECT_TRUE(vip->_selectBtn->gameObject().activeSelf());
  EXPECT_FALSE(vip->_skinLockedImg->gameObject().activeSelf());

  // found skins are ordered first, and the tab's dot shows the unseen one
  const auto& commons = Screen()->Tabs()[0]->Items();
  ASSERT_GE(commons.size(), 4u);
  EXPECT_EQ(commons[0]->Data().itemId, SkinItemID::STANDARD);
  EXPECT_EQ(commons[1]->Data().itemId, SkinItemID::BLACK);
  EXPECT_EQ(commons[2]->Data().itemId, SkinItemID::CYCLOPS);
  EXPECT_TRUE(Screen()->TabToggles()[0]->_notification->gameObject().activeSelf());
  EXPECT_TRUE(NewScreenSkins::_notification);

  // leaving the tab clears its dot and marks all its cards seen, the hidden ones too
  TapAt(ScreenCenter(Screen()->TabToggles()[1]->gameObject()));
  EXPECT_FALSE(Screen()->TabToggles()[0]->_notification->gameObject().activeSelf());
  EXPECT_TRUE(SavedStatus(SkinItemID::BLACK)["seen"].get<bool>());
  EXPECT_TRUE(SavedStatus(SkinItemID::CHROMAVEL)["seen"].get<bool>());
  EXPECT_FALSE(Active(video->_notification.Get()));
}

TEST_F(SkinsScreen, BuyingSpendsThePriceOnceAndSavesTheSkinAsWorn) {
  Start(8, 1499, kCommonStatuses);
  Open();
  NewSkinScreenItem* card = Card(SkinItemID::CYCLOPS);
  ASSERT_NE(card, nullptr);
  // one coin short: the disabled variant, and a tap buys nothing
  EXPECT_FALSE(Active(card->_buyBtnEnabled.Get()));
  EXPECT_TRUE(Active(card->_buyBtnDisabled.Get()));
  ASSERT_TRUE(TapCard(SkinItemID::CYCLOPS, "Found/Buy"));
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 1499);
  EXPECT_FALSE(SavedStatus(SkinItemID::CYCLOPS)["unlocked"].get<bool>());

  // the exact price: the button follows the coins while shown, and the purchase leaves nothing
  Inventory::Instance()->Coins = 1500;
  Step();
  EXPECT_TRUE(Active(card->_buyBtnEnabled.Get()));
  ASSERT_TRUE(TapCard(SkinItemID::CYCLOPS, "Found/Buy"));
  EXPECT_EQ(SavedInt("COINS"), 0);
  const engine::json saved = SavedStatus(SkinItemID::CYCLOPS);
  EXPECT_TRUE(saved["unlocked"].get<bool>());
  EXPECT_TRUE(saved["selected"].get<bool>());
  EXPECT_FALSE(SavedStatus(SkinItemID::STANDARD)["selected"].get<bool>());
  EXPECT_EQ(SavedInt("SELECTED_SKINS"), static_cast<int>(SkinItemID::CYCLOPS));
  EXPECT_EQ(Inventory::Instance()->analytics.Value().spentSkins, 1500);
  EXPECT_TRUE(Active(card->_selectionIndicator.Get()));
  EXPECT_TRUE(Active(card->_selectBtn.Get()));
  EXPECT_FALSE(TapCard(SkinItemID::CYCLOPS, "Found/Buy")) << "a bought skin offers no buy button";
}

TEST_F(SkinsScreen, EachWatchedVideoCountsAndTheLastUnlocksAndEquips) {
  Start(8, 0,
        {Status(SkinItemID::STANDARD, true, true, true, true), Status(SkinItemID::BLACK, true, false, true, false)});
  Open();
  NewSkinScreenItem* card = Card(SkinItemID::BLACK);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->_watchAdBtnText->text, "0/3");

  ASSERT_TRUE(TapCard(SkinItemID::BLACK, "Found/Watch"));
  EXPECT_EQ(Videos(), 1);
  // no answer yet: nothing counted, and the request can be made again
  EXPECT_EQ(SavedStatus(SkinItemID::BLACK)["adsWatched"].get<int>(), 0);
  Reward(SkinItemID::BLACK);
  EXPECT_EQ(card->_watchAdBtnText->text, "1/3");
  EXPECT_TRUE(Active(card->_watchAdBtn.Get()));
  Reward(SkinItemID::BLACK);  // a second message without a request grants nothing
  EXPECT_EQ(SavedStatus(SkinItemID::BLACK)["adsWatched"].get<int>(), 1);

  ASSERT_TRUE(TapCard(SkinItemID::BLACK, "Found/Watch"));
  Reward(SkinItemID::BLACK);
  EXPECT_FALSE(Active(card->_watchAdBtn.Get()));
  EXPECT_TRUE(Active(card->_claimBtn.Get())) << "one video left: the claim button with its video icon";
  EXPECT_TRUE(Active(card->_claimBtnVideoIcon.Get()));
  EXPECT_FALSE(SavedStatus(SkinItemID::BLACK)["unlocked"].get<bool>());

  ASSERT_TRUE(TapCard(SkinItemID::BLACK, "Found/Claim"));
  Reward(SkinItemID::BLACK);
  const engine::json saved = SavedStatus(SkinItemID::BLACK);
  EXPECT_EQ(saved["adsWatched"].get<int>(), 3);
  EXPECT_TRUE(saved["unlocked"].get<bool>());
  EXPECT_TRUE(saved["selected"].get<bool>());
  EXPECT_EQ(SavedInt("SELECTED_SKINS"), static_cast<int>(SkinItemID::BLACK));
  EXPECT_EQ(Screen()->SelectedItem(), card);
  EXPECT_TRUE(Active(card->_selectBtn.Get()));
  EXPECT_EQ(Videos(), 3);
}

TEST_F(SkinsScreen, TappingAnOwnedCardWearsItAndBackReturnsToTheLobby) {
  Start(8, 0,
        {Status(SkinItemID::STANDARD, true, true, true, true), Status(SkinItemID::CYCLOPS, true, true, true, false),
         Status(SkinItemID::BLACK, true, true, true, false)});
  Open();
  ASSERT_TRUE(TapCard(SkinItemID::CYCLOPS, "Found/Face"));
  EXPECT_EQ(SavedInt("SELECTED_SKINS"), static_cast<int>(SkinItemID::CYCLOPS));
  EXPECT_FALSE(Active(Card(SkinItemID::STANDARD)->_selectionIndicator.Get())) << "the previous card un-previewed";
  // the select button moves the marks as well as the saved skin
  ASSERT_TRUE(TapCard(SkinItemID::BLACK, "Found/Select"));
  EXPECT_EQ(SavedInt("SELECTED_SKINS"), static_cast<int>(SkinItemID::BLACK));
  EXPECT_TRUE(Active(Card(SkinItemID::BLACK)->_selectionIndicator.Get()));
  EXPECT_FALSE(Active(Card(SkinItemID::CYCLOPS)->_selectionIndicator.Get()));
  ASSERT_TRUE(TapButton("NewScreenSkins/BackButton"));
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5));
  // leaving marks every found skin seen
  EXPECT_TRUE(SavedStatus(SkinItemID::CYCLOPS)["seen"].get<bool>());
  EXPECT_FALSE(NewScreenSkins::_notification);
}

TEST_F(SkinsScreen, DragsSnapToWholeTabsAndRows) {
  // completion 30: 9 common skins found (3 rows), the rare ones partly
  Start(30, 0, {Status(SkinItemID::STANDARD, true, true, true, true)});
  Open();
  NewSkinScrollingMan* scrolling = Screen()->GetComponent<NewSkinScrollingMan>();
  ASSERT_NE(scrolling, nullptr);
  auto stripX = [&] { return scrolling->horizontal->anchoredPosition().x; };
  const float w = scrolling->horizontal->rect().width / 4;
  ASSERT_GT(w, 0);
  auto on = [&](int tab) { return Screen()->TabToggles()[static_cast<size_t>(tab)]->toggle()->isOn(); };
  const Vec2 middle = ScreenCenter(Screen()->Tabs()[0]->gameObject());
  auto* canvasScale = Screen()->GetComponentInParent<engine::Canvas>();
  const float px = canvasScale ? canvasScale->rootCanvas()->scaleFactor() : 1.0f;

  // a short flick stays, a longer one turns the page and the tab's toggle on
  Drag(middle, middle + Vec2(-50 * px, 0));
  Settle();
  EXPECT_FLOAT_EQ(stripX(), 0);
  EXPECT_TRUE(on(0));
  Drag(middle, middle + Vec2(-300 * px, 0));
  // touching the strip while the snap runs moves nothing
  ASSERT_TRUE(scrolling->Snapping());
  Input().TouchDown(middle).Wait(1).TouchMove(middle + Vec2(-200 * px, 0)).Wait(1);
  Step();
  Step();
  EXPECT_TRUE(scrolling->Snapping());
  EXPECT_EQ(scrolling->direction.x, 0) << "the drag during the snap began no gesture";
  Input().TouchUp(middle + Vec2(-200 * px, 0));
  Settle();
  EXPECT_FLOAT_EQ(stripX(), -std::floor(w));
  EXPECT_TRUE(on(1));
  EXPECT_FALSE(on(0));
  Drag(middle, middle + Vec2(380 * px, 0));
  Settle();
  EXPECT_FLOAT_EQ(stripX(), 0);
  EXPECT_TRUE(on(0));

  // a drag that starts upward moves only the rows of the shown tab, however far it then goes sideways
  engine::RectTransform* rows = scrolling->vertical[0].Get();
  Input().TouchDown(middle).Wait(1).TouchMove(middle + Vec2(0, 40 * px)).Wait(1);
  Input().TouchMove(middle + Vec2(-500 * px, 120 * px)).Wait(1).TouchUp(middle + Vec2(-500 * px, 120 * px));
  for (int i = 0; i < 6; ++i) Step();
  Settle();
  EXPECT_FLOAT_EQ(stripX(), 0);
  EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 400) << "one row up";
  // nine cards are three rows: the column rests on row 1 at most
  Drag(middle, middle + Vec2(0, 700 * px));
  Settle();
  EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 400);

  // tapping a tab's toggle snaps the strip to it
  TapAt(ScreenCenter(Screen()->TabToggles()[2]->gameObject()));
  Settle();
  EXPECT_FLOAT_EQ(stripX(), -std::floor(2 * w));
}

TEST_F(SkinsScreen, ReleasesSettleByTheSwipeThresholds) {
  Start(8, 0, {Status(SkinItemID::STANDARD, true, true, true, true)});
  Open();
  NewSkinScrollingMan* s = Screen()->GetComponent<NewSkinScrollingMan>();
  const float w = s->horizontal->rect().width / 4;
  struct H {
    float x, dir;
    int tab;
  };
  for (const H h : {H{-0.05f * w, -1, 0}, H{-0.28f * w, -1, 1}, H{-0.65f * w, 1, 0}, H{-2.95f * w, -1, 3},
                    H{-3.4f * w, -1, 3}, H{0.3f * w, 1, 0}}) {
    s->direction = Vec2(h.dir, 0);
    EXPECT_EQ(s->HorizontalTarget(h.x), h.tab) << h.x / w;
  }
  struct V {
    float y, dir;
    int rows, row;
  };
  for (const V v :
       {V{150, 1, 3, 1}, V{30, 1, 3, 0}, V{900, 1, 3, 1}, V{300, -1, 3, 0}, V{500, 1, 2, 0}, V{1300, 1, 5, 3}}) {
    s->direction = Vec2(0, v.dir);
    EXPECT_EQ(s->VerticalTarget(v.y, v.rows), v.row) << v.y << " with " << v.rows << " rows";
  }
  s->direction = Vec2(0, 0);
}

TEST_F(SkinsScreen, FindRowNeverScrollsPastTheLastFullPairOfRows) {
  // every rare skin owned, the worn one last of the ten by level: the fourth row
  std::vector<std::string> statuses = {Status(SkinItemID::STANDARD, true, true, true, false)};
  for (int id = 100; id <= 180; id += 10)
    statuses.push_back(Status(static_cast<SkinItemID>(id), true, true, true, false));
  statuses.push_back(Status(SkinItemID::GAMBIT, true, true, true, true));
  Seed("SELECTED_SKINS", std::to_string(static_cast<int>(SkinItemID::GAMBIT)));
  Start(40, 0, statuses);
  Open();
  const auto& tabs = Screen()->Tabs();
  ASSERT_EQ(Screen()->SelectedItem(), Card(SkinItemID::GAMBIT));
  EXPECT_TRUE(Screen()->TabToggles()[1]->toggle()->isOn()) << "the screen opens on the worn skin's tab";
  EXPECT_EQ(Screen()->FindRow(*tabs[1]), 1) << "ten cards: rows 0 and 1 only";
  EXPECT_EQ(Screen()->FindRow(*tabs[0]), 0);
  EXPECT_FLOAT_EQ(Screen()->GetComponent<NewSkinScrollingMan>()->vertical[1]->anchoredPosition().y, 400);
}

TEST(SkinsButtonRule, ShowsOnceTheFirstUnlockLevelIsNear) {
  using Zolt::UI::WidgetSkinsButton;
  struct Case {
    std::vector<int> levels;
    int completion;
    bool shown;
  };
  for (const Case& c :
       {Case{{-1, 2, 5}, 1, false}, Case{{-1, 2, 5}, 2, true}, Case{{-1, -1, 5}, 0, true}, Case{{-1}, 10, false}}) {
    EXPECT_EQ(WidgetSkinsButton::Reachable(c.levels, c.completion), c.shown) << c.completion;
  }
}

TEST_F(SkinsScreen, EqualLevelsListTheOneShownAfterTheLevelFirst) {
  Start(0, 0, {});
  Zolt::Data::SkinData a, b;
  a.itemId = SkinItemID::BLACK;
  b.itemId = SkinItemID::CYCLOPS;
  a.levelToUnlock = b.levelToUnlock = 5;
  b.showAfterLevelCompletion = true;
  EXPECT_EQ(Zolt::UI::SkinsTab::ComparisonSkinData(a, b), 1);
  EXPECT_EQ(Zolt::UI::SkinsTab::ComparisonSkinData(b, a), -1);
  b.showAfterLevelCompletion = false;
  EXPECT_EQ(Zolt::UI::SkinsTab::ComparisonSkinData(a, b), 0);
  a.levelToUnlock = 4;
  EXPECT_EQ(Zolt::UI::SkinsTab::ComparisonSkinData(a, b), -1);
}

// ---------------------------------------------------------------- the older screen

class SkinsLegacyScreen : public SkinsScreen {
 protected:
  OldScreenSkins* Legacy() const { return engine::Object::FindObjectOfType<OldScreenSkins>(true); }
  // Shown as a composition listing it would show it: the shipped menu lists it in none.
  void ShowLegacy() {
    Open();
    OldScreenSkins* old = Legacy();
    ASSERT_NE(old, nullptr);
    old->InitializeScreen();
    old->gameObject().SetActive(true);
    old->Show();
    RealSeconds(0.5);
  }
  OldSkinScreenItem* OldCard(SkinItemID id) const {
    for (const auto& c : Legacy()->Items())
      if (c && c->Data().itemId == id) return c.Get();
    return nullptr;
  }
};

TEST_F(SkinsLegacyScreen, PagesOfEightAndSurplusPagesRemoved) {
  Start(8, 5000, kCommonStatuses);
  OldScreenSkins* old = Legacy();
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(old->gameObject().activeSelf()) << "the current screen keeps it off";
  ShowLegacy();
  const size_t rows = Zolt::Data::DB::Instance()->skins()->items.size();
  EXPECT_EQ(old->Items().size(), rows);
  EXPECT_EQ(old->_itemsSpace->Pages.size(), (rows + 7) / 8);
  EXPECT_EQ(old->_itemsSpace->Dots.size(), (rows + 7) / 8);
  // rows are found up to the level, but never an in-app one: found, it would sell for its price of nothing
  EXPECT_TRUE(Inventory::Instance()->GetSkinStatus(SkinItemID::BLACK)->found);
  EXPECT_FALSE(Inventory::Instance()->GetSkinStatus(SkinItemID::VIP_ROBOT)->found);
  EXPECT_TRUE(OldCard(SkinItemID::VIP_ROBOT)->_hiddenState->gameObject().activeSelf());
  EXPECT_EQ(old->Items()[0]->Data().itemId, SkinItemID::STANDARD);
  OldSkinScreenItem* hidden = OldCard(SkinItemID::CHROMAVEL);
  EXPECT_TRUE(hidden->_hiddenState->gameObject().activeSelf());
  EXPECT_EQ(hidden->_rarityWidgets.at(Zolt::Data::SkinRarity::COMMON)._reachLevelText->text, "9关解锁");
  // a locked card's select button stays but cannot be pressed
  OldSkinScreenItem* locked = OldCard(SkinItemID::CYCLOPS);
  EXPECT_TRUE(locked->_selectBtn->gameObject().activeSelf());
  EXPECT_FALSE(locked->_selectBtn->interactable);
  EXPECT_EQ(OldCard(SkinItemID::BLACK)->_claimBtnText->text, "GET");
}

TEST_F(SkinsLegacyScreen, ATapEndingADragBuysNothingAndATapBuys) {
  Start(8, 5000, kCommonStatuses);
  ShowLegacy();
  OldSkinScreenItem* card = OldCard(SkinItemID::CYCLOPS);
  ASSERT_NE(card, nullptr);
  // the skin sits on the second page: a long drag to the left pages on
  const Vec2 view = ScreenCenter(Legacy()->_itemsSpace->gameObject());
  Drag(view, view + Vec2(-600, 0));
  RealSeconds(1.5);
  EXPECT_EQ(Legacy()->_itemsSpace->AlignTarget(), 1);
  const Vec2 buy = ScreenCenter(card->_buyBtn->gameObject());
  Input().TouchDown(buy).Wait(1).TouchMove(buy + Vec2(-30, 0)).Wait(1).TouchMove(buy).Wait(1).TouchUp(buy);
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 5000) << "the tap ended a drag";
  EXPECT_FALSE(Inventory::Instance()->GetSkinStatus(SkinItemID::CYCLOPS)->unlocked);
  RealSeconds(1.5);
  TapAt(ScreenCenter(card->_buyBtn->gameObject()));
  EXPECT_EQ(SavedInt("COINS"), 3500);
  EXPECT_TRUE(SavedStatus(SkinItemID::CYCLOPS)["unlocked"].get<bool>());
  EXPECT_EQ(SavedInt("SELECTED_SKINS"), static_cast<int>(SkinItemID::CYCLOPS));
  EXPECT_EQ(Legacy()->SelectedItem(), card);
}

// The daily sign-in's skin day grants a VIP skin: its card shows found and owned at once, without a price.
TEST_F(SkinsScreen, ASkinFromTheSignInShowsOwnedOnItsCard) {
  Start(8, 0, kCommonStatuses);
  auto* sign = SignController::Instance();
  ASSERT_NE(sign, nullptr);
  const auto& days = sign->signConfig->Items();
  const SignItemConfig* skinDay = nullptr;
  for (const auto& day : days)
    for (const auto& item : day.items)
      if (item.signItemType == SignItemType::Skin) skinDay = &item;
  ASSERT_NE(skinDay, nullptr) << "a sign-in day grants a skin";
  NewSkinScreenItem* card = Card(skinDay->skinId);
  ASSERT_NE(card, nullptr);
  SignController::inAppSkinGranted.Invoke(skinDay->skinId);
  EXPECT_TRUE(card->_foundState->activeSelf());
  EXPECT_FALSE(card->_buyBtn && card->_buyBtn->gameObject().activeSelf());
  EXPECT_FALSE(card->_watchAdBtn && card->_watchAdBtn->gameObject().activeSelf());
  EXPECT_TRUE(card->_selectBtn->gameObject().activeSelf());
}

}  // namespace
}  // namespace shippedlevel
