/*
 * Sells products by id and connects buy buttons to the shop. A purchase goes from the button
 * through PurchaseProductWithID to the store, whose answer comes back as the
 * PurchaseSuccessfullyCompleted event. Saved state is changed only through the static grants
 * functions. The button subscribes when enabled and for each purchase, and drops its subscriptions
 * when disabled.
 */
#include "services/shop_manager.hpp"

#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
#include "engine/text/enum.hpp"
#include "engine/ui/selectable.hpp"

using Zolt::Data::PurchaseKey;
using Zolt::Data::SerializedProduct;

// Takes ownership and destroys the store held before. After a null store the next purchase creates
// a LocalStore.
void ShopManager::SetStore(std::unique_ptr<Zolt::Purchasing::IStore> store) { _store = std::move(store); }

const SerializedProduct* ShopManager::FindProduct(const std::string& id) {
  Zolt::Data::TablePurchases* table = Zolt::Data::DB::Instance()->purchases();
  if (!table) {
    engine::Log::Error("ShopManager: the purchases table is missing");
    return nullptr;
  }
  const SerializedProduct* found = nullptr;
  for (const SerializedProduct& row : table->Items()) {
    if (!row.purchase || row.id() != id) continue;
    // The search goes on after the first match so that a second one is noticed. An ambiguous id
    // yields no product rather than whichever row comes first.
    if (found) {
      engine::Log::Error("ShopManager: Error: two rows of DB.purchases have the product id " + id);
      return nullptr;
    }
    found = &row;
  }
  return found;
}

void ShopManager::PurchaseProductWithID(const std::string& id) {
  const SerializedProduct* row = FindProduct(id);
  if (!row) {
    engine::Log::Error("ShopManager: Error: no product with id " + id + " in DB.purchases");
    // An unknown id is answered through the same event as a store result, so a waiting subscriber
    // still hears back.
    PurchaseSuccessfullyCompleted.Invoke(false, id);
    return;
  }
  if (!_store) _store = std::make_unique<Zolt::Purchasing::LocalStore>();
  // The key is copied because the store may answer later; the callback then does not depend on the
  // row pointer staying valid.
  const PurchaseKey key = row->Key();
  engine::Ref<ShopManager> self(this);
  _store->Purchase(id, [self, key, id](bool paid) {
    if (!self) return;
    // Only the no-ads key is granted here. For another product the event alone reports the
    // payment, and this method changes no saved state.
    if (paid && key == PurchaseKey::NO_ADS && grants.setNoAds) grants.setNoAds();
    self->PurchaseSuccessfullyCompleted.Invoke(paid, id);
  });
}

void ShopManager::RestorePurchases() {
  engine::Log::Error("ShopManager: EXCEPTION: shop not initialized - will not restore");
}

void ShopManager::WriteReward(const std::string& id) {
  const SerializedProduct* row = FindProduct(id);
  if (!row) {
    engine::Log::Error("ShopManager: Error: WriteReward failed to find product with id " + id + " in DB.purchases");
    return;
  }
  // Each grant function is tested before use, because calling an empty std::function throws.
  // Unlike a purchase, this path raises no event.
  if (row->Key() == PurchaseKey::NO_ADS) {
    if (grants.setNoAds) grants.setNoAds();
  } else if (grants.applyInstant) {
    grants.applyInstant(*row->purchase);
  }
}

void ShopManager::Update() {
  if (canBeInitialized && !_initialized && !_initializing &&
      engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    _initializing = true;
}

namespace Zolt::Purchasing {

const Data::SerializedProduct* NoAdsBuyButton::product() const {
  Data::TablePurchases* table = Data::DB::Instance()->purchases();
  if (!table) return nullptr;
  // The first row with the key wins; duplicates are not looked for, unlike in FindProduct. The
  // loop variable is a reference because its address is returned.
  for (const auto& row : table->Items())
    if (row.purchase && row.Key() == key) return &row;
  return nullptr;
}

void NoAdsBuyButton::SetProductPrice(const std::string& price) {
  if (hasPrice && priceLabel) priceLabel->text = price;
}

void NoAdsBuyButton::Purchase() {
  // A no-ads button does nothing once the saved state says that ads are already off. Without a
  // noAds function the purchase goes ahead.
  if (key == Data::PurchaseKey::NO_ADS && ShopManager::grants.noAds && ShopManager::grants.noAds()) return;
  const Data::SerializedProduct* row = product();
  if (!row) {
    engine::Log::Error("NoAdsBuyButton " + gameObject().Name() + ": no product row has the key " +
                       engine::EnumText(key));
    return;
  }
  ShopManager* shop = ShopManager::Instance();
  // Drops the subscription of an earlier press that is still unanswered, so that one result does
  // not call this button twice.
  shop->PurchaseSuccessfullyCompleted.Remove(completed_);
  engine::Ref<NoAdsBuyButton> self(this);
  completed_ = shop->PurchaseSuccessfullyCompleted.Add(self, [self](bool success, std::string id) {
    if (self) self->PurchaseCompleted(success, id);
  });
  // Must come after subscribing: LocalStore answers inside this call, and a later subscription
  // would miss the event.
  shop->PurchaseProductWithID(row->id());
}

// Ends the subscription at the first result, whichever product it is for and whether or not it was
// paid.
void NoAdsBuyButton::PurchaseCompleted(bool, const std::string&) {
  ShopManager::Instance()->PurchaseSuccessfullyCompleted.Remove(completed_);
  completed_ = {};
}

void NoAdsBuyButton::OnEnable() {
  engine::Ref<NoAdsBuyButton> self(this);
  if (auto* btn = GetComponent<engine::Button>())
    click_ = btn->onClick.AddListener([self] {
      if (self) self->Purchase();
    });
  ShopManager* shop = ShopManager::Instance();
  restored_ = shop->PurchasesRestored.Add(self, [self](bool ok) {
    if (self) self->PurchaseRestored(ok);
  });
  // a store that reports its products refreshes the price shown
  initialized_ = shop->OnInitializeProduct.Add(self, [self](const Data::SerializedProduct& row) {
    if (self && row.purchase && row.Key() == self->key) self->SetProductPrice(row.price());
  });
  // Shows the price from the table at once; OnInitializeProduct may replace it later.
  if (const Data::SerializedProduct* row = product()) SetProductPrice(row->price());
}

void NoAdsBuyButton::OnDisable() {
  if (auto* btn = GetComponent<engine::Button>()) btn->onClick.runtime.Remove(click_);
  // The shop may already be gone, for example at shutdown, and is then not asked for.
  if (ShopManager::HasInstance()) {
    ShopManager* shop = ShopManager::Instance();
    shop->PurchasesRestored.Remove(restored_);
    shop->OnInitializeProduct.Remove(initialized_);
    shop->PurchaseSuccessfullyCompleted.Remove(completed_);
  }
  // Clears the handles so that none from this enabled period is removed again later.
  click_ = restored_ = initialized_ = completed_ = {};
}

}  // namespace Zolt::Purchasing
