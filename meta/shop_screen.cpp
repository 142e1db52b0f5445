/*
 * Sells bundles: fills the cards from the purchases table, sends a purchase to ShopManager and
 * applies the result to the inventory. BundleCard does the buying, and both ShopScreen, which
 * lists the active bundles, and BundleScreen, which shows one offer, create their cards from the
 * product's own template. A tap runs Purchase, the shop's answer arrives in PurchaseComplete, and
 * the card's events let the hosting screen react. The saved list purchaseKeys decides what counts
 * as bought, so card states are derived from it.
 */
#include "meta/shop_screen.hpp"

#include <algorithm>
#include <cmath>

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/text/format.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "meta/purchase_effects.hpp"
#include "save/inventory.hpp"
#include "services/shop_manager.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Data::PurchaseKey;
using engine::text::Format;

namespace {

// Linear search of the saved keys; this is the test behind both the Purchased state and the guard
// against granting a bundle twice.
bool Owned(PurchaseKey key) {
  const auto& keys = Inventory::Instance()->purchaseKeys.Value();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void SetSprite(engine::Image* image, engine::Object* sprite) {
  // A null object or one that is not a sprite clears the image, because the cast then yields null.
  if (image) image->sprite = dynamic_cast<engine::Sprite*>(sprite);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// The buy button's scale and sound feedback follow its interactivity.
void SetFeedback(engine::Button* btn, bool on) {
  if (!btn) return;
  btn->interactable = on;
  if (auto* scale = btn->GetComponent<ButtonScaleBehaviour>()) scale->allow = on;
  if (auto* sound = btn->GetComponent<ButtonSoundBehaviour>()) sound->allow = on;
}

}  // namespace

// ---------------------------------------------------------------- info cards

void AbilityPurchaseInfoCard::Init(Data::AbilityItemID id) {
  const auto* table = Data::DB::Instance()->abilities();
  if (!table || !table->HasItem(id)) {
    engine::Log::Error(Format("AbilityPurchaseInfoCard {0}: ability {1} has no row", gameObject().Name(), id));
    return;
  }
  const auto& row = table->GetItem(id);
  SetSprite(ability.Get(), row.Icon.Get());
  if (abilityName) abilityName->text = row.Title;
}

// Fills the children of abilityPackRoot in order and switches off the rest: four abilities in six
// slots leave the last two hidden. With more abilities than slots the error is logged and the
// first ones are still shown.
void AbilityPackPurchaseInfoCard::Init(const std::vector<Data::AbilityItemID>& ids) {
  if (!abilityPackRoot) {
    engine::Log::Error("AbilityPackPurchaseInfoCard " + gameObject().Name() + ": abilityPackRoot is not set");
    return;
  }
  const auto* table = Data::DB::Instance()->abilities();
  const int slots = abilityPackRoot->childCount();
  if (slots < static_cast<int>(ids.size()))
    engine::Log::Error(
        Format("AbilityPackPurchaseInfoCard {0}: {1} abilities but {2} slots", gameObject().Name(), ids.size(), slots));
  for (int i = 0; i < slots; ++i) {
    engine::Transform* slot = abilityPackRoot->GetChild(i);
    const bool used = i < static_cast<int>(ids.size());
    slot->gameObject().SetActive(used);
    if (!used) continue;
    if (!table || !table->HasItem(ids[static_cast<size_t>(i)])) {
      engine::Log::Error(Format("AbilityPackPurchaseInfoCard {0}: ability {1} has no row", gameObject().Name(),
                                ids[static_cast<size_t>(i)]));
      continue;
    }
    SetSprite(slot->GetComponent<engine::Image>(), table->GetItem(ids[static_cast<size_t>(i)]).Icon.Get());
  }
}

void SuperpowerPurchaseInfoCard::Init(Data::SuperpowerItemID id) {
  const auto* table = Data::DB::Instance()->superpowers();
  if (!table || !table->HasItem(id)) {
    engine::Log::Error(Format("SuperpowerPurchaseInfoCard {0}: superpower {1} has no row", gameObject().Name(), id));
    return;
  }
  const auto& row = table->GetItem(id);
  SetSprite(superpower.Get(), row.Icon());
  if (superpowerName) superpowerName->text = row.Title();
}

// ---------------------------------------------------------------- bundle card

void BundleCard::InitCommon(Purchasing::PurchaseObject* bundle, Screen* owner) {
  // Missing parts are logged one by one and the setup goes on, so one badly authored template
  // reports all its gaps at once. Only a missing button ends it early, as nothing after that point
  // works without one.
  if (!bundle) engine::Log::Error("--- bundle null");
  if (!owner) engine::Log::Error("--- owner null");
  _offer = bundle;
  _screen = owner;
  if (bundle && bundle->price.empty()) engine::Log::Error("--- bundle.price null");
  if (!price) engine::Log::Error("--- price null");
  if (bundle && price && !bundle->price.empty()) price->text = bundle->price;
  if (bundle && bundleName) bundleName->text = bundle->purchaseName;
  if (!buyBtn) {
    engine::Log::Error("--- buyBtn null");
    return;
  }
  // Init may run again on the same card; clearing first keeps one tap from starting two purchases.
  // It also drops listeners added by others, so those must be added after Init.
  buyBtn->onClick.RemoveAllListeners();
  engine::Ref<BundleCard> self(this);
  buyBtn->onClick.AddListener([self] {
    if (self) self->Purchase();
  });
}

void BundleCard::Init(Purchasing::PurchaseObject* bundle, Screen* owner) { InitCommon(bundle, owner); }

// Adds the bundle's contents to the common setup. Content the bundle has but the template has no
// field for is logged, while content the bundle lacks leaves the template's field as authored.
void BundleCard::Init(Purchasing::BundlePurchaseObject* bundle, Screen* owner) {
  InitCommon(bundle, owner);
  if (!bundle) return;
  auto missing = [&](const char* what) { engine::Log::Error("Error: " + bundle->Name() + what); };
  if (bundle->coins.value != 0) {
    if (coins)
      coins->text = bundle->coins.description;
    else
      missing(" has coins but template's coins field is null");
  }
  if (bundle->tokens.value != 0) {
    if (tokens)
      tokens->text = bundle->tokens.description;
    else
      missing(" has tokens but template's tokens field is null");
  }
  // One ability uses the single card and two or more use the pack card; with none, neither is
  // touched.
  if (bundle->abilities.size() == 1) {
    if (abilityCard)
      abilityCard->Init(bundle->abilities.front());
    else
      missing(" has 1 ability but template's abilityInfoCard field is null");
  } else if (bundle->abilities.size() > 1) {
    if (abilityPackCard)
      abilityPackCard->Init(bundle->abilities);
    else
      missing(" has several abilities but template's abilityPackInfoCard field is null");
  }
  if (bundle->superPower != Data::SuperpowerItemID::NONE) {
    if (superpowerCard)
      superpowerCard->Init(bundle->superPower);
    else
      missing(" has superpower but template's superpowerInfoCard field is null");
  }
}

// Announces the purchase, subscribes to the shop's answer and only then sends the request. That
// order matters if the shop answers within the call: BundleScreen has already locked its back
// button and the handler is already in place.
void BundleCard::Purchase() {
  if (!_offer) {
    engine::Log::Error("BundleCard " + gameObject().Name() + ": no offer to buy");
    return;
  }
  onPurchaseInitiated.Invoke(this);
  ShopManager* shop = ShopManager::Instance();
  // Drops the subscription of an earlier attempt still waiting, so repeated taps leave a single
  // handler.
  shop->PurchaseSuccessfullyCompleted.Remove(_completion);
  engine::Ref<BundleCard> self(this);
  _completion = shop->PurchaseSuccessfullyCompleted.Add(self, [self](bool success, std::string id) {
    if (self) self->PurchaseComplete(success, id);
  });
  shop->PurchaseProductWithID(_offer->id);
}

// Handles the shop's answer, and is also called directly for the other members of a purchase
// group. On success it grants the effect, records the key, completes the group and refreshes the
// shop cards; on failure it leaves the buy button and the inventory alone. Either way listeners
// hear the result.
void BundleCard::PurchaseComplete(bool success, const std::string& id) {
  // another card's answer: keep waiting for ours
  if (!_offer || id != _offer->id) return;
  // Unsubscribes before granting, so a later answer with the same id does not come back through
  // this subscription.
  if (ShopManager::HasInstance()) ShopManager::Instance()->PurchaseSuccessfullyCompleted.Remove(_completion);
  _completion = {};
  if (success) {
    Inventory& inv = *Inventory::Instance();
    if (buyBtn) buyBtn->interactable = false;
    if (_offer->key == PurchaseKey::NO_ADS) inv.NoAds = true;
    // An owned key skips the effect and the second record, yet onPurchaseComplete below still
    // reports success.
    if (Owned(_offer->key)) {
      engine::Log::Error(Format("Error: Attempting to purchase already purchased item {0}!", _offer->key));
    } else {
      SetState(State::Purchased);
      Purchasing::BundleFlight flight;
      // The roots stay at their defaults when the template has no coins or tokens text.
      if (coins) flight.coinsRoot = &coins->transform();
      if (tokens) flight.tokensRoot = &tokens->transform();
      flight.purchasedFromLab =
          UIManager::HasInstance() && UIManager::Instance()->CurrentComposition() == Composition::META_LABORATORY;
      Purchasing::ApplyPurchaseEffect(*_offer, flight);
      // Recorded before the group loop, because that is what ends the recursion. If A lists B and
      // B lists A, A is saved first, B is completed from A's loop, and B then finds A owned and
      // skips it.
      inv.purchaseKeys.Value().push_back(_offer->key);
      inv.purchaseKeys.Save();
      if (!_offer->groupPurchases.empty()) {
        ShopScreen* shop = UIManager::HasInstance() ? UIManager::Instance()->GetScreen<ShopScreen>() : nullptr;
        for (PurchaseKey key : _offer->groupPurchases) {
          if (Owned(key)) continue;
          BundleCard* other = shop ? shop->CardOf(key) : nullptr;
          // A member is completed through its card in the shop, so one without a card is passed
          // over.
          if (!other || !other->Offer()) continue;
          // Passes the member's own id so that the id check at the top accepts it; the member then
          // goes through the full path with its own effect, key and event.
          other->PurchaseComplete(true, other->Offer()->id);
        }
        if (shop)
          for (const auto& card : shop->_offers)
            if (card) card->UpdateState();
      }
    }
  }
  // Fired on failure too, since BundleScreen relies on it to unlock its back button.
  onPurchaseComplete.Invoke(this, success);
}

void BundleCard::SetState(State state) {
  switch (state) {
    case State::Enabled:
      SetActive(enabledState, true);
      SetActive(disabledState, false);
      SetActive(purchasedState, false);
      SetFeedback(buyBtn.Get(), true);
      break;
    case State::Disabled:
      // The enabled root stays on here, so the disabled root adds to the normal look and does not
      // replace it.
      SetActive(enabledState, true);
      SetActive(disabledState, true);
      SetActive(purchasedState, false);
      SetFeedback(buyBtn.Get(), false);
      break;
    case State::Purchased:
      SetActive(enabledState, false);
      SetActive(disabledState, false);
      SetActive(purchasedState, true);
      SetFeedback(buyBtn.Get(), false);
      break;
    default:
      // An unknown value returns before _state is written, leaving the card and its recorded state
      // unchanged.
      return;
  }
  _state = state;
}

void BundleCard::UpdateNoADsIcon() {
  // ads bought from the no-ads popup set the flag without recording the key
  SetActive(noAds, !Owned(PurchaseKey::NO_ADS) && !Inventory::Instance()->NoAds.Value());
}

// Derives the state from ownership alone, so a card that was Disabled becomes Enabled or Purchased
// here.
void BundleCard::UpdateState() {
  UpdateNoADsIcon();
  if (!_offer) return;
  SetState(Owned(_offer->key) ? State::Purchased : State::Enabled);
}

// ---------------------------------------------------------------- shop screen

void ShopScreen::InitializeScreen() {
  if (_backBtn) {
    engine::Ref<ShopScreen> self(this);
    _backBtn->onClick.AddListener([self] {
      if (self) self->Back();
    });
  } else {
    engine::Log::Error("ShopScreen " + gameObject().Name() + ": _backBtn is not set");
  }
  _offers.clear();
  Data::TablePurchases* table = Data::DB::Instance()->purchases();
  if (!table) {
    engine::Log::Error("ShopScreen: the purchases table is missing; the shop is empty");
    return;
  }
  engine::Transform* root = _contentRoot ? _contentRoot.Get() : &transform();
  // Cards are created in the order of ActiveBundles. A bad entry is logged and skipped, so it does
  // not cost the shop its other cards.
  for (PurchaseKey key : table->ActiveBundles) {
    Purchasing::PurchaseObject* product = table->GetPurchaseObject(key);
    if (!product) {
      engine::Log::Error(Format("ShopScreen: active bundle {0} has no purchase row", key));
      continue;
    }
    if (!product->bundleShopTemplatePfb) {
      engine::Log::Error(Format("ShopScreen: {0} has no shop card template", product->Name()));
      continue;
    }
    engine::GameObject* made = engine::Object::Instantiate(*product->bundleShopTemplatePfb, root, false);
    made->SetName("BundleCard " + engine::EnumText(key));
    auto* card = made->GetComponent<BundleCard>();
    if (!card) {
      engine::Log::Error(Format("ShopScreen: the shop card template of {0} has no BundleCard", product->Name()));
      continue;
    }
    // Init is overloaded on the pointer's static type, so without this cast a bundle would get
    // only the common price and name.
    if (auto* bundle = dynamic_cast<Purchasing::BundlePurchaseObject*>(product))
      card->Init(bundle, this);
    else
      card->Init(product, this);
    _offers.push_back(card);
  }
}

// Shared by the animated and the instant show: returns the list to its top, normalized position 1,
// and tells each card it is visible.
void ShopScreen::AfterShow() {
  if (auto* scroll = gameObject().GetComponentInChildren<engine::ScrollRect>())
    scroll->SetVerticalNormalizedPosition(1);
  for (const auto& card : _offers)
    if (card) card->OnShow();
}

void ShopScreen::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  // Runs as soon as Screen::Show returns and is not chained to onComplete.
  AfterShow();
}

void ShopScreen::ShowInstant() {
  Screen::ShowInstant();
  AfterShow();
}

void ShopScreen::Back() {
  // Releases the lock that WidgetShopBtn::OnClick takes on the way in; without it the main menu
  // buttons would stay locked after a visit.
  UIManager::UnlockMainMenuButtons();
  UIManager::Instance()->GoToComposition(Composition::META_MAIN);
}

// Returns the first card whose offer has this key, or null when the shop lists none. The pointer
// is borrowed and the screen keeps the card.
BundleCard* ShopScreen::CardOf(PurchaseKey key) const {
  for (const auto& card : _offers)
    if (card && card->Offer() && card->Offer()->key == key) return card.Get();
  return nullptr;
}

// ---------------------------------------------------------------- bundle offer screen

void BundleScreen::InitializeScreen() {
  Data::TablePurchases* table = Data::DB::Instance()->purchases();
  _bundle = table ? table->GetActiveOffer() : nullptr;
  // Failing to build the card is logged without returning, so the back button below is still wired
  // and the player can leave.
  if (!_bundle) {
    engine::Log::Error("BundleScreen: no active starter-pack offer");
  } else if (!_bundle->bundleOfferTemplatePfb) {
    engine::Log::Error(Format("BundleScreen: {0} has no offer card template", _bundle->Name()));
  } else {
    engine::Transform* root = _offerRoot ? _offerRoot.Get() : &transform();
    engine::GameObject* made = engine::Object::Instantiate(*_bundle->bundleOfferTemplatePfb, root, false);
    _offerCard = made->GetComponent<BundleCard>();
    if (_offerCard)
      _offerCard->Init(_bundle.Get(), this);
    else
      engine::Log::Error(Format("BundleScreen: the offer card template of {0} has no BundleCard", _bundle->Name()));
  }
  if (_backBtn) {
    engine::Ref<BundleScreen> self(this);
    _backBtn->onClick.AddListener([self] {
      if (self) self->Back();
    });
  }
  auto* stage = engine::Object::FindObjectOfType<AbilitiesPreviewScene>();
  if (!stage) {
    engine::Log::Info("BundleScreen: no hero preview stage");
    return;
  }
  if (!_preview) return;
  const engine::Rect size = _preview->rectTransform().rect();
  // Sizes the stage's target to the preview rect, rounded to whole pixels: 511.6 becomes 512,
  // where a plain cast would give 511.
  engine::RenderTexture* target =
      stage->EnsureTarget(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)), false);
  _preview->texture = target;
}

// Subscribes to the card on each show and must be paired with BeforeHide, or a second show would
// add a second set of handlers.
void BundleScreen::AfterShow() {
  BundleCard* card = _offerCard.Get();
  if (card) {
    card->OnShow();
    engine::Ref<BundleScreen> self(this);
    // The way out is closed while a purchase is pending, and a failed result opens it again.
    _initiated = card->onPurchaseInitiated.Add(self, [self](BundleCard*) {
      if (self && self->_backBtn) self->_backBtn->interactable = false;
    });
    _completed = card->onPurchaseComplete.Add(self, [self](BundleCard*, bool success) {
      if (!self) return;
      if (!success) {
        if (self->_backBtn) self->_backBtn->interactable = true;
        return;
      }
      // A successful purchase leaves the screen up for _closeAfterPurchaseDelay before going back.
      // The handle is kept so that BeforeHide can cancel the wait.
      self->_close = BehaviourExtensions::Wait(*self, self->_closeAfterPurchaseDelay, [self] {
        if (!self) return;
        if (self->_backBtn) self->_backBtn->interactable = true;
        self->Back();
      });
    });
  }
  if (auto* stage = engine::Object::FindObjectOfType<AbilitiesPreviewScene>()) stage->ShowStarterPackScene();
}

// Undoes AfterShow.
void BundleScreen::BeforeHide() {
  // Without this, a wait still running would call Back after the screen was hidden and pull the
  // player to the main menu from wherever they had gone.
  _close.Kill();
  if (BundleCard* card = _offerCard.Get()) {
    card->OnHide();
    card->onPurchaseInitiated.Remove(_initiated);
    card->onPurchaseComplete.Remove(_completed);
  }
  // Cleared so the next hide does not remove handlers by stale handles.
  _initiated = _completed = {};
  if (auto* stage = engine::Object::FindObjectOfType<AbilitiesPreviewScene>()) stage->HideStarterPackScene();
}

void BundleScreen::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  AfterShow();
}

void BundleScreen::ShowInstant() {
  Screen::ShowInstant();
  AfterShow();
}

void BundleScreen::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  BeforeHide();
}

void BundleScreen::HideInstant() {
  Screen::HideInstant();
  BeforeHide();
}

void BundleScreen::Back() {
  UIManager::UnlockMainMenuButtons();
  UIManager::Instance()->GoToComposition(Composition::META_MAIN);
}

// ---------------------------------------------------------------- shop button

void WidgetShopBtn::InitializeScreen() {
  if (!btn) {
    engine::Log::Error("WidgetShopBtn " + gameObject().Name() + ": btn is not set");
    return;
  }
  engine::Ref<WidgetShopBtn> self(this);
  btn->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

// Does not call Screen::Show; the button has nothing to animate here, so the callback runs at once
// and the caller is not left waiting.
void WidgetShopBtn::Show(Callback onComplete) {
  if (onComplete) onComplete();
}

void WidgetShopBtn::OnClick() {
  // Locks the main menu buttons before the change of composition; ShopScreen::Back unlocks them on
  // return.
  UIManager::LockMainMenuButtons(btn.Get());
  UIManager::Instance()->GoToComposition(Composition::SHOP);
}

}  // namespace Zolt::UI
