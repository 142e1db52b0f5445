// The shop, its bundle cards and the offers around it in the shipped menu, bought by tapping their buttons: each
// purchase pays its coins and tokens once (also when the menu goes while they fly), an unknown product fails, and a
// card completes only on the answer for its own product.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../kit/shipped_level_fixture.hpp"
#include "data/db.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "meta/offers.hpp"
#include "meta/purchase_effects.hpp"
#include "meta/shop_screen.hpp"
#include "save/inventory.hpp"
#include "services/shop_manager.hpp"
#include "ui/reward_flyers.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::PurchaseKey;
using Zolt::UI::BundleCard;
using Zolt::UI::Composition;

// A store that answers only when the test says so.
class HeldStore : public Zolt::Purchasing::IStore {
 public:
  // Purchases in the order they were asked, each with its product id and the callback that awaits
  // the answer. A test reads the size to learn whether the store was asked at all.
  std::vector<std::pair<std::string, std::function<void(bool)>>> pending;
  void Purchase(const std::string& id, std::function<void(bool)> done) override {
    // Keeping the callback unanswered leaves the purchase open across any number of frames.
    pending.emplace_back(id, std::move(done));
  }
  void Answer(const std::string& id, bool paid) {
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (it->first == id) {
        // The callback is moved out and its entry erased before the call, because the answer may
        // start another purchase. That would append to pending, and the iterator could then no
        // longer be used.
        auto done = std::move(it->second);
        pending.erase(it);
        done(paid);
        return;
      }
    FAIL() << "no pending purchase of " << id;
  }
};

// Fixture for the shop tests. StartAt seeds and boots, Open switches the composition, and TapBuy
// presses a card's button as a player would. SetGroup, SetId and HoldPayments change shared data
// or the store, and TearDown undoes them.
class ShopMenu : public ShippedLevelTest {
 protected:
  // Runs after failed assertions too, so changed products cannot leak into the next test. The data
  // and the store are put back before the base class takes the game down, and the instance check
  // covers a test that ended without a ShopManager.
  void TearDown() override {
    for (auto& [product, ids] : groups_) product->groupPurchases = ids;
    for (auto& [product, id] : ids_) product->id = id;
    if (ShopManager::HasInstance()) ShopManager::Instance()->SetStore(nullptr);
    ShippedLevelTest::TearDown();
  }

  // The level is the completed one, as in the save. Tests choose it by what the menu must offer:
  // the no-ads button is hidden at 1 and can be tapped at 2.
  void StartAt(int level) {
    Seed("COMPLETION",
         "{\"level\":" + std::to_string(level) + ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":0}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityScreenSelect":true})");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  }
  // The shop's opener is the navigation bar; the screens under test start from the composition.
  void Open(Composition c) {
    Zolt::UI::UIManager::Instance()->GoToComposition(c);
    ASSERT_TRUE(RunUntil([&] { return CurrentComposition() == c; }, 5)) << Problems();
  }
  Zolt::UI::ShopScreen* Shop() const { return Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ShopScreen>(); }
  BundleCard* Card(PurchaseKey key) const { return Shop()->CardOf(key); }
  // Drags the shop's list until the card's buy button lies inside its view, then taps it.
  bool TapBuy(PurchaseKey key) {
    // Without a card or a buy button the answer is false rather than a crash, so callers can
    // assert on it.
    BundleCard* card = Card(key);
    if (!card || !card->buyBtn) return false;
    auto* view = Shop()->GetComponentInChildren<engine::ScrollRect>();
    // At most eight drags, so a button that cannot be brought into view ends in a failed tap
    // instead of an endless loop. Without a scroll view the button is tapped where it stands.
    for (int i = 0; view && i < 8; ++i) {
      const auto c = view->viewRect().GetWorldCorners();
      const engine::Vec2 button = ScreenCenter(card->buyBtn->gameObject());
      // Corners 0 and 2 lie opposite each other; taking the smaller and larger y makes the range
      // independent of their order. The margin of 100 keeps the button's centre away from the
      // edges.
      const float low = std::min(c[0].y, c[2].y) + 100, high = std::max(c[0].y, c[2].y) - 100;
      if (button.y >= low && button.y <= high) break;
      const engine::Vec2 from((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
      // The drag covers the missing distance but at most 400 at a time. With low at 300 and the
      // button at -350, 650 are missing: the first drag moves 400 and, if the list follows one to
      // one, the next 250.
      const float by = std::clamp(button.y < low ? low - button.y : high - button.y, -400.0f, 400.0f);
      Input().Drag(from, from + engine::Vec2(0, by), 12);
      // The list may glide on after the drag, so its movement is given 40 frames to settle before
      // the button's place is read again.
      for (int f = 0; f < 40; ++f) Step();
    }
    // False when the button cannot be tapped, as on a card already bought; one test relies on that
    // answer.
    return TapButton(card->gameObject().Name() + "/EnabledState/BuyButton");
  }
  // Looks at the running inventory, and says nothing about how often the key is there. Tests that
  // care about duplicates count the keys themselves.
  bool Owns(PurchaseKey key) const {
    const auto& keys = Inventory::Instance()->purchaseKeys.Value();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  Zolt::Purchasing::PurchaseObject* Product(PurchaseKey key) const {
    return Zolt::Data::DB::Instance()->purchases()->GetPurchaseObject(key);
  }
  // Test-only data changes, undone at teardown since the assets outlive the test.
  void SetGroup(PurchaseKey key, std::vector<PurchaseKey> group) {
    auto* p = Product(key);
    // emplace keeps the first entry for a product, so a second change in the same test does not
    // replace the remembered original with an already changed value.
    groups_.emplace(p, p->groupPurchases);
    p->groupPurchases = std::move(group);
  }
  void SetId(PurchaseKey key, std::string id) {
    auto* p = Product(key);
    // As with the groups, the original id is remembered once, before it is overwritten.
    ids_.emplace(p, p->id);
    p->id = std::move(id);
  }
  // The part of both currencies that has been promised but not yet credited, added together. Zero
  // means that every coin and token has reached the inventory.
  int Pending() const {
    auto* ledger = Zolt::UI::RewardLedger::Instance();
    return ledger->Pending(Zolt::UI::RewardCurrency::Coins) + ledger->Pending(Zolt::UI::RewardCurrency::Tokens);
  }
  bool Settled() {
    return RunUntil([this] { return Pending() == 0; }, 5);
  }
  // The ShopManager takes ownership; the raw pointer lets the test look at the waiting purchases
  // and answer them. It must not be used after the store is replaced, which TearDown does.
  HeldStore* HoldPayments() {
    auto store = std::make_unique<HeldStore>();
    HeldStore* raw = store.get();
    ShopManager::Instance()->SetStore(std::move(store));
    return raw;
  }

 private:
  // The original values of changed products, keyed by the product itself so that TearDown can
  // write them back without a lookup.
  std::map<Zolt::Purchasing::PurchaseObject*, std::vector<PurchaseKey>> groups_;
  std::map<Zolt::Purchasing::PurchaseObject*, std::string> ids_;
};

TEST_F(ShopMenu, TheShopListsTheActiveBundlesInOrderWithTheirContents) {
  StartAt(3);
  Open(Composition::SHOP);
  const auto* table = Zolt::Data::DB::Instance()->purchases();
  // The sizes are compared with an ASSERT, since the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(Shop()->_offers.size(), table->ActiveBundles.size()) << Problems();
  for (size_t i = 0; i < table->ActiveBundles.size(); ++i)
    EXPECT_EQ(Shop()->_offers[i]->Offer()->key, table->ActiveBundles[i]);
  BundleCard* hero1 = Card(PurchaseKey::HERO1_BUNDLE);
  EXPECT_EQ(hero1->bundleName->text, "Hero1 Bundle");
  EXPECT_EQ(hero1->price->text, "¥30");
  EXPECT_EQ(hero1->coins->text, "10000");
  EXPECT_EQ(hero1->CurrentState(), BundleCard::State::Enabled);
  EXPECT_TRUE(hero1->noAds->activeSelf()) << "ads are not removed yet";
  // one ability fills the single card, none the pack
  BundleCard* hero2 = Card(PurchaseKey::HERO2_BUNDLE);
  // How a bundle is laid out depends on its number of abilities: HERO2 has its name on the ability
  // card and leaves the superpower card's name empty.
  EXPECT_FALSE(hero2->abilityCard->abilityName->text.empty());
  EXPECT_TRUE(hero2->superpowerCard->superpowerName->text.empty());
  EXPECT_FALSE(Card(PurchaseKey::HERO4_BUNDLE)->superpowerCard->superpowerName->text.empty());
}

TEST_F(ShopMenu, BuyingABundleCreditsItsCoinsOnceAndRecordsItsKeyAndSkin) {
  StartAt(3);
  // Starting from 100 rather than zero tells an added reward from one that overwrites the balance:
  // the end must be 10100, not 10000.
  Inventory::Instance()->Coins = 100;
  Open(Composition::SHOP);
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO1_BUNDLE)) << Problems();
  BundleCard* card = Card(PurchaseKey::HERO1_BUNDLE);
  // The card's state and the key change with the answer to the purchase, without waiting for the
  // coins. Only the balance lags behind until Settled.
  EXPECT_EQ(card->CurrentState(), BundleCard::State::Purchased);
  EXPECT_TRUE(card->purchasedState->activeSelf());
  EXPECT_FALSE(card->buyBtn->interactable);
  EXPECT_TRUE(Owns(PurchaseKey::HERO1_BUNDLE));
  // The save holds keys as numbers, so the digit is searched for instead of the name.
  EXPECT_NE(Saved("purchaseKeys").find('2'), std::string::npos) << Saved("purchaseKeys");
  EXPECT_LT(Inventory::Instance()->Coins.Value(), 10100) << "the coins fly to the counter first";
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 10100);
  // The save is compared as well as the live value, because the two could differ if the last flyer
  // credited without storing.
  EXPECT_EQ(Saved("COINS"), R"({"m_Value":10100})");
  const auto skin = static_cast<Zolt::Data::SkinItemID>(700);
  EXPECT_EQ(Inventory::Instance()->selectedSkin.Value(), skin);
  ASSERT_NE(Inventory::Instance()->GetSkinStatus(skin), nullptr);
  // A skin from a bundle is both unlocked and found, and it becomes the selected one without a
  // visit to another screen.
  EXPECT_TRUE(Inventory::Instance()->GetSkinStatus(skin)->unlocked);
  EXPECT_TRUE(Inventory::Instance()->GetSkinStatus(skin)->found);
  EXPECT_FALSE(TapBuy(PurchaseKey::HERO1_BUNDLE)) << "a bought card cannot be bought again";
  // the same key bought again through the card applies nothing
  card->PurchaseComplete(true, card->Offer()->id);
  // The call before this goes past the locked button, straight to the card's completion with its
  // own product id. The wait gives a wrongly started second flight time to land.
  RealSeconds(2);
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 10100);
  // Counted rather than asked through Owns, which would be true for a key recorded twice.
  EXPECT_EQ(std::count(Inventory::Instance()->purchaseKeys.Value().begin(),
                       Inventory::Instance()->purchaseKeys.Value().end(), PurchaseKey::HERO1_BUNDLE),
            1);
  EXPECT_TRUE(log().ContainsSubstring("Attempting to purchase already purchased item HERO1_BUNDLE"));
}

TEST_F(ShopMenu, LeavingTheMenuWhileABundlesCoinsFlyCreditsTheRestAtOnce) {
  StartAt(3);
  Inventory::Instance()->Coins = 0;
  // Both balances start at zero, so the bundle's amount can be read directly from the total.
  Inventory::Instance()->Tokens = 0;
  Open(Composition::SHOP);
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO3_BUNDLE)) << Problems();
  // Proves that the scene is left in mid-flight; without it a payment that had already finished
  // would pass unnoticed.
  ASSERT_GT(Pending(), 0) << "tokens in flight";
  // Loading the menu again ends the running scene together with its flyers. The open rest has to
  // reach the inventory and the save at that moment, since no flyer is left to deliver it.
  engine::SceneManager::LoadScene("Menu");
  Step();
  Step();
  EXPECT_EQ(Inventory::Instance()->Tokens.Value(), 80);
  EXPECT_EQ(Saved("TOKENS"), R"({"m_Value":80})");
  RealSeconds(2);
  EXPECT_EQ(Inventory::Instance()->Tokens.Value(), 80) << "no flyer pays twice";
}

TEST_F(ShopMenu, EightyTokensFlyAsFiftyFlyersThatCreditEighty) {
  StartAt(3);
  Inventory::Instance()->Tokens = 0;
  Open(Composition::SHOP);
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO3_BUNDLE));
  // every flyer launches within the stagger and none lands before the last one starts
  std::set<Zolt::UI::TokenOverUIObject*> flown;
  // The condition runs again and again until nothing is pending, and each time it gathers the
  // flyers then in the air. A set counts each object once, however many frames it is seen in.
  ASSERT_TRUE(RunUntil(
      [&] {
        for (auto* flyer : engine::Object::FindObjectsOfType<Zolt::UI::TokenOverUIObject>())
          if (flyer->Flying()) flown.insert(flyer);
        return Pending() == 0;
      },
      5));
  // Eighty tokens on fifty flyers means that some must carry more than one. Checking the count and
  // the sum together catches both a wrong cap and a remainder lost in the split.
  EXPECT_EQ(flown.size(), 50u);
  EXPECT_EQ(Inventory::Instance()->Tokens.Value(), 80);
}

TEST_F(ShopMenu, AnOwnedAbilityFromABundleIsStillSelectedAndNotified) {
  const auto ability = static_cast<Zolt::Data::AbilityItemID>(300);
  // The ability that the bundle contains is owned before the purchase, so adding it again would
  // leave it in the list twice.
  Seed("ABILITIES", "[300]");
  StartAt(3);
  Open(Composition::SHOP);
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO2_BUNDLE));
  Inventory& inv = *Inventory::Instance();
  EXPECT_EQ(std::count(inv.abilities.Value().begin(), inv.abilities.Value().end(), ability), 1);
  EXPECT_EQ(inv.selectedAbility.Value(), ability);
  // The notification and the selection are applied even though the list of abilities does not
  // grow.
  EXPECT_TRUE(inv.AbilityNotify(ability));
  EXPECT_NE(Saved("ABILITIES_NOTIFY").find("300"), std::string::npos);
}

TEST_F(ShopMenu, AnUnknownProductFailsAndTheCardAppliesNothing) {
  StartAt(3);
  Inventory::Instance()->Coins = 0;
  Open(Composition::SHOP);
  std::vector<std::pair<bool, std::string>> answers;
  // The service's event and the card's own event are recorded separately: first what was answered
  // and for which id, then what the card made of it.
  ShopManager::Instance()->PurchaseSuccessfullyCompleted.Add(
      [&](bool ok, std::string id) { answers.emplace_back(ok, id); });
  std::vector<bool> completions;
  Card(PurchaseKey::HERO1_BUNDLE)->onPurchaseComplete.Add([&](BundleCard*, bool ok) { completions.push_back(ok); });
  // the card sells a product that the purchases table no longer has
  auto* withdrawn = engine::Object::Instantiate(
      *Zolt::Data::DB::Instance()->purchases()->GetBundlePurchaseObject(PurchaseKey::HERO1_BUNDLE));
  // The id is changed on a copy, so the table's own asset stays as it is and TearDown has nothing
  // to undo. No row of the table matches the card's product any more.
  withdrawn->id = "com.zolt.brawl.withdrawn";
  // Init gives the existing card its new product. The card keeps its place in the shop, so TapBuy
  // still finds it.
  Card(PurchaseKey::HERO1_BUNDLE)->Init(withdrawn, Shop());
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO1_BUNDLE));
  // An ASSERT, because the next lines read the first entry. One tap must lead to one answer, a
  // failure included.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].first);
  EXPECT_EQ(answers[0].second, "com.zolt.brawl.withdrawn");
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_FALSE(Owns(PurchaseKey::HERO1_BUNDLE));
  // A failed purchase leaves the card buyable, so that the player can try again.
  EXPECT_EQ(Card(PurchaseKey::HERO1_BUNDLE)->CurrentState(), BundleCard::State::Enabled);
  RealSeconds(2);
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 0);
}

TEST_F(ShopMenu, TwoProductsWithOneIdAreADataErrorAndNeitherIsBought) {
  StartAt(3);
  Open(Composition::SHOP);
  // Two rows now share an id. The service cannot tell which one was meant, so it grants neither
  // and logs the conflict. TearDown restores the id.
  SetId(PurchaseKey::HERO2_BUNDLE, Product(PurchaseKey::HERO1_BUNDLE)->id);
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO1_BUNDLE));
  EXPECT_FALSE(Owns(PurchaseKey::HERO1_BUNDLE));
  EXPECT_FALSE(Owns(PurchaseKey::HERO2_BUNDLE));
  EXPECT_TRUE(log().ContainsSubstring("two rows of DB.purchases have the product id com.zolt.brawl.hero1_bundle"));
}

TEST_F(ShopMenu, ACardCompletesOnlyOnTheAnswerForItsOwnProduct) {
  StartAt(3);
  Open(Composition::SHOP);
  // The store is swapped after the shop is open; from here a tap only queues the purchase, and the
  // test decides the order of the answers.
  HeldStore* store = HoldPayments();
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO1_BUNDLE));
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO2_BUNDLE));
  ASSERT_EQ(store->pending.size(), 2u);
  // The second purchase is answered first. Both cards are waiting for the same event at this
  // point, so each has to compare the id before it completes.
  store->Answer(Product(PurchaseKey::HERO2_BUNDLE)->id, true);
  EXPECT_TRUE(Owns(PurchaseKey::HERO2_BUNDLE));
  EXPECT_FALSE(Owns(PurchaseKey::HERO1_BUNDLE)) << "the waiting card took another product's answer";
  // The first card is still waiting here, and its look has not changed because of the other's
  // success.
  EXPECT_EQ(Card(PurchaseKey::HERO1_BUNDLE)->CurrentState(), BundleCard::State::Enabled);
  store->Answer(Product(PurchaseKey::HERO1_BUNDLE)->id, false);
  EXPECT_FALSE(Owns(PurchaseKey::HERO1_BUNDLE)) << "an unpaid purchase grants nothing";
}

TEST_F(ShopMenu, AGroupPurchaseCompletesTheOtherShopOfferButNotOneWithoutACard) {
  StartAt(3);
  Inventory::Instance()->Coins = 0;
  Open(Composition::SHOP);
  // One purchase stands for two more here. The bundle with a card in the shop is completed through
  // that card; the weekend bundle has none there and is left alone.
  SetGroup(PurchaseKey::HERO1_BUNDLE, {PurchaseKey::HERO2_BUNDLE, PurchaseKey::WEEKEND_OFFER_BUNDLE1});
  ASSERT_TRUE(TapBuy(PurchaseKey::HERO1_BUNDLE));
  EXPECT_TRUE(Owns(PurchaseKey::HERO1_BUNDLE));
  EXPECT_TRUE(Owns(PurchaseKey::HERO2_BUNDLE));
  EXPECT_FALSE(Owns(PurchaseKey::WEEKEND_OFFER_BUNDLE1)) << "the shop lists no card for it";
  EXPECT_EQ(Card(PurchaseKey::HERO1_BUNDLE)->CurrentState(), BundleCard::State::Purchased);
  EXPECT_EQ(Card(PurchaseKey::HERO2_BUNDLE)->CurrentState(), BundleCard::State::Purchased);
  ASSERT_TRUE(Settled());
  // 10000 from the bundle that was tapped and 10000 from the one completed with it. Settled waits
  // for both flights, as Pending covers them together.
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 20000) << "both bundles' coins";
}

TEST_F(ShopMenu, SavedPurchasesShowAsBoughtWhenTheShopOpens) {
  // Key 4 is HERO3, saved by an earlier session. The card must take its state from the save when
  // the shop opens, without a purchase event.
  Seed("purchaseKeys", "[4]");
  StartAt(3);
  Open(Composition::SHOP);
  EXPECT_EQ(Card(PurchaseKey::HERO3_BUNDLE)->CurrentState(), BundleCard::State::Purchased);
  EXPECT_EQ(Card(PurchaseKey::HERO1_BUNDLE)->CurrentState(), BundleCard::State::Enabled);
  ASSERT_TRUE(TapButton("ShopScreen/BackButton"));
  EXPECT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5));
}

TEST_F(ShopMenu, AShopButtonOpensTheShopWithTheMenuLockedAndBackUnlocksIt) {
  StartAt(3);
  // a shop button placed on the menu's canvas, as a screen would carry one
  engine::GameObject* canvas = nullptr;
  // The canvas is found by its name among all rect transforms; a later match replaces an earlier
  // one.
  for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>())
    if (t->gameObject().Name() == "Canvas") canvas = &t->gameObject();
  ASSERT_NE(canvas, nullptr);
  engine::GameObject* go = engine::ui::NewObject("ShopButton", &canvas->transform());
  // A new object has neither size nor image, and both are set up here before the button is tapped
  // at its place.
  static_cast<engine::RectTransform&>(go->transform()).SetSizeDelta(engine::Vec2(200, 200));
  go->AddComponent<engine::Image>();
  auto* shopBtn = go->AddComponent<Zolt::UI::WidgetShopBtn>();
  shopBtn->btn = go->AddComponent<engine::Button>();
  // The object was made after the boot, so it is initialised by hand, once btn is set.
  shopBtn->InitializeScreen();
  bool shown = false;
  shopBtn->Show([&] { shown = true; });
  EXPECT_TRUE(shown) << "its show does nothing but answers at once";
  ASSERT_TRUE(TapButton("ShopButton"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::SHOP; }, 5)) << Problems();
  // The list is static and may hold references to buttons that are gone, so empty ones are
  // skipped. The pressed button is left out because it stays usable while the others are locked.
  for (const auto& b : Zolt::UI::UIManager::mainMenuButtons) {
    if (!b || b.Get() == shopBtn->btn.Get()) continue;
    EXPECT_FALSE(b->interactable) << b->gameObject().Name();
  }
  EXPECT_TRUE(shopBtn->btn->interactable);
  ASSERT_TRUE(TapButton("ShopScreen/BackButton"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5));
  // This time the pressed button is not left out: after the return every button still in the list
  // must be usable.
  for (const auto& b : Zolt::UI::UIManager::mainMenuButtons) {
    if (!b) continue;
    EXPECT_TRUE(b->interactable) << b->gameObject().Name();
  }
}

// ---------------------------------------------------------------- no ads

TEST_F(ShopMenu, TheNoAdsButtonShowsFromItsLevel) {
  // One level lower than in the next test, which taps the button at 2; together they fix the level
  // at which it appears.
  StartAt(1);
  auto* button = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::NoAdsButton>();
  ASSERT_NE(button, nullptr);
  // The screen itself counts as shown although its root is inactive. The level decides over the
  // root alone, so Shown says nothing about what the player sees.
  EXPECT_TRUE(button->Shown());
  EXPECT_FALSE(button->root->activeInHierarchy()) << "hidden below the table's level";
  EXPECT_FALSE(TapButton("NoAdsButton/Root/Button"));
}

TEST_F(ShopMenu, BuyingNoAdsInThePopupRemovesAdsAndTheButtonForGood) {
  StartAt(2);
  ASSERT_TRUE(TapButton("NoAdsButton/Root/Button")) << Problems();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::OFFER_NO_ADS; }, 5));
  auto* popup = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::PopupNoAds>();
  // The buy button is a component of its own inside the popup, and the pointer is kept for a
  // second purchase after the popup has closed.
  auto* buy = popup->GetComponentInChildren<Zolt::Purchasing::NoAdsBuyButton>();
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->priceLabel->text, "¥12");
  ASSERT_TRUE(TapButton("PopupNoAds/Panel/BuyButton"));
  EXPECT_TRUE(Inventory::Instance()->NoAds.Value());
  EXPECT_EQ(Saved("NoAds"), R"({"m_Value":true})");
  // The test presses no back button: the completed purchase itself leads back to the menu.
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5)) << Problems();
  EXPECT_FALSE(TapButton("NoAdsButton/Root/Button")) << "the no-ads button is gone";
  // bought again from the popup's button: nothing asked of the store
  HeldStore* store = HoldPayments();
  // Called directly, as the closed popup can no longer be tapped. The held store would list any
  // request, so an empty list shows that the button stops before it reaches the store.
  buy->Purchase();
  EXPECT_TRUE(store->pending.empty());
  // the shop's no-ads badges follow the removed ads
  Open(Composition::SHOP);
  EXPECT_FALSE(Card(PurchaseKey::HERO1_BUNDLE)->noAds->activeSelf());
}

TEST_F(ShopMenu, TheNoAdsPopupsBackButtonReturnsToTheMenu) {
  StartAt(2);
  ASSERT_TRUE(TapButton("NoAdsButton/Root/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::OFFER_NO_ADS; }, 5));
  ASSERT_TRUE(TapButton("PopupNoAds/Panel/BackButton"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 5));
  // Going back must not count as a purchase, although it ends in the same composition as one.
  EXPECT_FALSE(Inventory::Instance()->NoAds.Value());
  EXPECT_TRUE(TapButton("PlayWidget/Button")) << "the menu's buttons are unlocked again";
}

// ---------------------------------------------------------------- starter pack and weekend offer

TEST_F(ShopMenu, TheStarterPackScreenBuysItsBundleAndClosesAfterItsDelay) {
  StartAt(3);
  Inventory::Instance()->Coins = 0;
  Inventory::Instance()->Tokens = 0;
  Open(Composition::BUNDLE_OFFER);
  auto* screen = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::BundleScreen>();
  // The card is made for the offer when the screen opens, so it is checked before its name is used
  // to build the button's path.
  ASSERT_NE(screen->OfferCard(), nullptr) << Problems();
  EXPECT_EQ(screen->OfferCard()->bundleName->text, "Starter Pack");
  ASSERT_TRUE(
      TapButton("BundleScreen/OfferRoot/" + screen->OfferCard()->gameObject().Name() + "/EnabledState/BuyButton"))
      << Problems();
  EXPECT_FALSE(screen->_backBtn->interactable) << "no way back while the purchase completes";
  EXPECT_TRUE(Owns(PurchaseKey::STARTER_PACK));
  // The two waits enclose the closing delay: still open after about 2 seconds, back in the menu
  // within 3 more.
  RealSeconds(2);
  EXPECT_EQ(CurrentComposition(), Composition::BUNDLE_OFFER);
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 3)) << Problems();
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 5000);
  EXPECT_EQ(Inventory::Instance()->Tokens.Value(), 50);
}

TEST_F(ShopMenu, TheWeekendsSecondBundleSellsOnlyAfterTheFirst) {
  StartAt(3);
  Open(Composition::WEEKEND_OFFER);
  auto* screen = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::WeekendOfferScreen>();
  // Exactly two cards are expected before they are read by index; the order in the list is also
  // the order in which they sell.
  ASSERT_EQ(screen->_bundleCards.size(), 2u);
  BundleCard* first = screen->_bundleCards[0].Get();
  BundleCard* second = screen->_bundleCards[1].Get();
  ASSERT_NE(first->Offer(), nullptr) << "the cards sell the weekend bundles";
  ASSERT_NE(second->Offer(), nullptr);
  EXPECT_EQ(first->Offer()->key, PurchaseKey::WEEKEND_OFFER_BUNDLE1);
  EXPECT_EQ(second->Offer()->key, PurchaseKey::WEEKEND_OFFER_BUNDLE2);
  EXPECT_EQ(second->CurrentState(), BundleCard::State::Disabled);
  // The locked card shows both states at once, so its contents stay active along with the disabled
  // state. Its buy button therefore exists but must not react to the tap below.
  EXPECT_TRUE(second->enabledState->activeSelf());
  EXPECT_TRUE(second->disabledState->activeSelf());
  EXPECT_FALSE(TapButton("Bundle2/EnabledState/BuyButton"));
  ASSERT_TRUE(TapButton("Bundle1/EnabledState/BuyButton")) << Problems();
  // The second card opens in the same step in which the first is bought; no waiting or reopening
  // is needed.
  EXPECT_EQ(second->CurrentState(), BundleCard::State::Enabled);
  ASSERT_TRUE(TapButton("Bundle2/EnabledState/BuyButton"));
  EXPECT_TRUE(Owns(PurchaseKey::WEEKEND_OFFER_BUNDLE1));
  EXPECT_TRUE(Owns(PurchaseKey::WEEKEND_OFFER_BUNDLE2));
  EXPECT_EQ(second->CurrentState(), BundleCard::State::Purchased);
  // Opening the screen is enough to mark the offer as seen, and the mark is independent of the
  // purchases.
  EXPECT_TRUE(Inventory::Instance()->weekendOfferStatus.Value().seenAtLeastOnce);
}

// ---------------------------------------------------------------- the purchase service

TEST_F(ShopMenu, TheServiceSetsNoAdsBeforeItsSuccessAndRestoresNothing) {
  StartAt(3);
  bool flagAtEvent = false;
  ShopManager::Instance()->PurchaseSuccessfullyCompleted.Add(
      [&](bool, std::string) { flagAtEvent = Inventory::Instance()->NoAds.Value(); });
  // The service is called without a popup or card, so setting the flag has to be its own work and
  // not that of a button.
  ShopManager::Instance()->PurchaseProductWithID("com.zolt.brawl.no_ads");
  // The flag was read inside the event handler. Listeners may rely on NoAds being set by then; if
  // the event came first, they would refresh themselves with ads still on.
  EXPECT_TRUE(flagAtEvent);
  bool restored = false;
  ShopManager::Instance()->PurchasesRestored.Add([&](bool) { restored = true; });
  ShopManager::Instance()->RestorePurchases();
  // No restored event is raised, neither as a success nor as a failure; the log line is the
  // visible result.
  EXPECT_FALSE(restored);
  EXPECT_TRUE(log().ContainsSubstring("ShopManager: EXCEPTION: shop not initialized - will not restore"));
}

TEST_F(ShopMenu, AnInstantRewardCreditsAtOnceAndSelectsOnlyTheFirstSkin) {
  StartAt(3);
  Inventory::Instance()->Coins = 0;
  auto* bundle = Zolt::Data::DB::Instance()->purchases()->GetBundlePurchaseObject(PurchaseKey::HERO1_BUNDLE);
  // The bundle is a shared asset, so its skins are kept here and put back right after the call. No
  // assertion stands in between that could leave the test early with the changed list.
  const auto skins = bundle->skins;
  bundle->skins = {static_cast<Zolt::Data::SkinItemID>(700), static_cast<Zolt::Data::SkinItemID>(701)};
  ShopManager::Instance()->WriteReward(bundle->id);
  bundle->skins = skins;
  // WriteReward pays without flyers, so the full sum is there in the same step and Settled is not
  // needed.
  EXPECT_EQ(Inventory::Instance()->Coins.Value(), 10000);
  EXPECT_EQ(Inventory::Instance()->selectedSkin.Value(), static_cast<Zolt::Data::SkinItemID>(700));
  // The second skin is unlocked as well, but the selection stays on the first.
  EXPECT_TRUE(Inventory::Instance()->GetSkinStatus(static_cast<Zolt::Data::SkinItemID>(701))->unlocked);
  // An id that is in no row is logged and otherwise ignored.
  ShopManager::Instance()->WriteReward("com.zolt.brawl.withdrawn");
  EXPECT_TRUE(log().ContainsSubstring(
      "ShopManager: Error: WriteReward failed to find product with id com.zolt.brawl.withdrawn in DB.purchases"));
}

TEST(ShopStarterPack, RemainingTimeCountsTheOfferThenItsLastChanceWindow) {
  struct Case {
    int64_t now, started, lastChance, lastLogin, left;
  } cases[] = {
      {900, 1000, 1500, 0, 100},      // the offer runs
      {1300, 1000, 1500, 1200, 200},  // logged in since it ended: the last chance
      {1300, 1000, 1500, 900, 0},     // no login since it ended
      {1600, 1000, 1500, 1200, 0},    // the last chance is over
  };
  // Before started the result is started - now, so 1000 - 900 gives 100. After it the result is
  // lastChance - now, so 1500 - 1300 gives 200, provided that lastLogin is not before started. In
  // the remaining cases it is zero.
  for (const Case& c : cases)
    EXPECT_EQ(Zolt::Purchasing::StarterPackRemainingTime(c.now, c.started, c.lastChance, c.lastLogin), c.left)
        << "now " << c.now << " last login " << c.lastLogin;
}

TEST(ShopWeekendTimer, MoreThanThreeDaysLeftShowsZeroAndRefreshesEverySecond) {
  struct Case {
    int64_t seconds;
    const char* text;
    float wait;
  } cases[] = {{300000, "0S", 1}, {7200, "2H 0M", 60}, {3600, "1H 0M", 1}, {59, "59S", 1}};
  // 300000 seconds exceed three days, which are 259200, and give 0S. At 7200 the text changes by
  // the minute and the wait is 60; at exactly 3600 it still reads in hours, but the wait is
  // already one second.
  for (const Case& c : cases) {
    // TimerText returns the wait through its second argument. Starting at -1 exposes a branch that
    // leaves it unset.
    float wait = -1;
    EXPECT_EQ(Zolt::UI::WeekendOfferScreen::TimerText(c.seconds, wait), c.text);
    EXPECT_EQ(wait, c.wait) << c.seconds;
  }
}

}  // namespace
}  // namespace shippedlevel
