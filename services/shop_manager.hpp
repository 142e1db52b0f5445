#pragma once
// The purchase service. Products are bought by id through a store behind IStore; this edition has no payment, so the
// local store pays every known product at once, while a real store would grant only on its own confirmed result.
// An id that no product row has is reported as failed, never as bought.
//
// Owning a product writes the saved state, which lies above the services: the meta layer fills `grants` at start.
#include <functional>
#include <memory>
#include <string>

#include "data/purchase_object.hpp"
#include "data/tables_world.hpp"
#include "engine/core/event.hpp"
#include "engine/ui/text.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Purchasing {

// A payment channel; answers each purchase once, with whether it was paid.
class IStore {
 public:
  virtual ~IStore() = default;
  virtual void Purchase(const std::string& productId, std::function<void(bool paid)> done) = 0;
};

// The desktop and test store: every purchase is paid at once.
class LocalStore : public IStore {
 public:
  void Purchase(const std::string&, std::function<void(bool)> done) override { done(true); }
};

// What owning a product changes in the saved state; set from above.
struct PurchaseGrants {
  std::function<bool()> noAds;
  std::function<void()> setNoAds;
  std::function<void(PurchaseObject&)> applyInstant;
};

}  // namespace Zolt::Purchasing

class ShopManager : public Zolt::Singleton<ShopManager> {
  ENGINE_TYPE(ShopManager, Zolt::Singleton<ShopManager>, "ShopManager")

 public:
  bool canBeInitialized = false;
  bool isRestoring = false;
  std::string pendingProductID;

  static inline Zolt::Purchasing::PurchaseGrants grants;

  engine::Event<bool, std::string> PurchaseSuccessfullyCompleted;
  engine::Event<bool> PurchasesRestored;
  engine::Event<const Zolt::Data::SerializedProduct&> OnInitializeProduct;

  bool IsInitialized() const { return _initialized; }
  bool IsInitializing() const { return _initializing; }
  // Marks the shop initialising unless it is initialised or initialising already.
  void Initialize() {
    if (_initialized || _initializing) return;
    _initializing = true;
  }

  // Replaces the store (the local one by default).
  void SetStore(std::unique_ptr<Zolt::Purchasing::IStore> store);
  // The row whose product id is id; nullptr when none has it or, logged as a data error, when two have it.
  static const Zolt::Data::SerializedProduct* FindProduct(const std::string& id);
  // Callers subscribe to PurchaseSuccessfullyCompleted first. A paid no-ads product sets the saved flag before the
  // event is raised.
  void PurchaseProductWithID(const std::string& id);
  // The shop is never initialised in this edition, so nothing is restored.
  void RestorePurchases();
  // Grants a product without its flyers.
  void WriteReward(const std::string& id);

 protected:
  void Setup() override { engine::Object::DontDestroyOnLoad(&gameObject()); }
  void Update() override;

 private:
  bool _initialized = false;
  bool _initializing = false;
  std::unique_ptr<Zolt::Purchasing::IStore> _store;
};

namespace Zolt::Purchasing {

// A buy button for one product.
class NoAdsBuyButton : public engine::Behaviour {
  ENGINE_TYPE(NoAdsBuyButton, engine::Behaviour, "Zolt.Purchasing.NoAdsBuyButton")

 public:
  Data::PurchaseKey key = Data::PurchaseKey::NO_ADS;
  bool hasPrice = true;
  engine::Ref<engine::Text> priceLabel;

  ENGINE_FIELDS(key, hasPrice, priceLabel)

 public:
  // The purchases-table row of key; nullptr without one.
  const Data::SerializedProduct* product() const;
  void SetProductPrice(const std::string& price);
  void Purchase();
  void PurchaseCompleted(bool success, const std::string& id);
  void PurchaseRestored(bool) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscription click_{}, restored_{}, initialized_{}, completed_{};
};

// Payment-channel numbers; nothing reads them.
struct PayTypeDef {
  static constexpr int PAY_TYPE_Free = -1, PAY_TYPE_NOFEE = 0, PAY_TYPE_QPAY = 1, PAY_TYPE_MM = 2, PAY_TYPE_CMGAME = 3,
                       PAY_TYPE_UNI = 4, PAY_TYPE_UNIWo = 5, PAY_TYPE_CTEStore = 6, PAY_TYPE_Egame = 7,
                       PAY_TYPE_Telecom = 9, PAY_TYPE_AliPay = 10, PAY_TYPE_WXPay = 11, PAY_TYPE_NetPay = 13,
                       PAY_TYPE_Amigo = 100, PAY_TYPE_Duoku = 101, PAY_TYPE_Kugou = 102, PAY_TYPE_360 = 103,
                       PAY_TYPE_OPPO = 104, PAY_TYPE_Anzhi = 105, PAY_TYPE_Mi = 106, PAY_TYPE_Vivo = 107,
                       PAY_TYPE_MiWeChat = 108, PAY_TYPE_Meizu = 109, PAY_TYPE_UC = 110, PAY_TYPE_Midas = 111,
                       PAY_TYPE_GooglePlay = 112, PAY_TYPE_Huawei = 113, PAY_TYPE_YSDK = 114, PAY_TYPE_COOLPAD = 115,
                       PAY_TYPE_AliGame = 116;
};

}  // namespace Zolt::Purchasing
