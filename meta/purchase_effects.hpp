#pragma once
// What buying a product grants, and the few saved-state reads of the offers. The shop service asks for these
// through its grants, installed by InstallPurchaseGrants at start.
#include <cstdint>

#include "data/purchase_object.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"

namespace Zolt::Purchasing {

// A bundle's flyer start widgets and distance, chosen by the buying card.
struct BundleFlight {
  engine::Ref<engine::Transform> coinsRoot;
  engine::Ref<engine::Transform> tokensRoot;
  bool purchasedFromLab = false;
};

// The animated grant: coin and token flyers that credit on arrival (the reward ledger credits what has not arrived
// when the scene goes), then the common grant. A plain product grants nothing here.
void ApplyPurchaseEffect(PurchaseObject& product, const BundleFlight& flight);
// Coins and tokens credited and saved at once, then the common grant.
void ApplyPurchaseEffectInstant(PurchaseObject& product);
// Skins (the first one selected), abilities and the superpower of a bundle.
void ApplyCommonGrant(const BundlePurchaseObject& bundle);

// Raised when a bought skin became the selected one: the skin screens follow.
inline engine::Event<Data::SkinItemID> OnInAppSkinGranted;

// Seconds left of the starter pack, its last-chance window included; 0 when over.
int64_t StarterPackRemainingTime(int64_t now, int64_t startedTime, int64_t lastChanceTime, int64_t lastLoginTime);
int64_t StarterPackRemainingTime();

// Fills the shop service's grants from the saved state.
void InstallPurchaseGrants();

// Stamps the login time for the starter pack's last-chance window on its first frame.
class LastChanceWrite : public engine::Behaviour {
  ENGINE_TYPE(LastChanceWrite, engine::Behaviour, "Zolt.Purchasing.LastChanceWrite")

 protected:
  void Start() override;
};

}  // namespace Zolt::Purchasing
