#pragma once
// The products of the shop as data assets, as far as the purchases table and the saved state read them: the key,
// the product id, the price text, the bundle contents and the starter pack's offer length. Granting the effects
// belongs to the purchase service.
#include <string>
#include <vector>

#include "data/base_data.hpp"
#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"

namespace Zolt::Purchasing {

struct DescValue {
  std::string description;
  int value = 0;
  ENGINE_STRUCT_FIELDS(description, value)
};

class PurchaseObject : public engine::Asset {
  ENGINE_TYPE(PurchaseObject, engine::Asset, "Zolt.Purchasing.PurchaseObject")

 public:
  std::string purchaseName;
  Data::PurchaseKey key = Data::PurchaseKey::NO_ADS;
  std::string id;     // the product id by which it is bought
  std::string price;  // shown on buy buttons
  std::vector<Data::PurchaseKey> groupPurchases;
  Data::TemplateRef bundleOfferTemplatePfb;
  Data::TemplateRef bundleShopTemplatePfb;

  ENGINE_FIELDS(purchaseName, key, id, price, groupPurchases, bundleOfferTemplatePfb, bundleShopTemplatePfb)
};

class BundlePurchaseObject : public PurchaseObject {
  ENGINE_TYPE(BundlePurchaseObject, PurchaseObject, "Zolt.Purchasing.BundlePurchaseObject")

 public:
  DescValue coins;
  DescValue tokens;
  std::vector<Data::SkinItemID> skins;
  std::vector<Data::AbilityItemID> abilities;
  Data::SuperpowerItemID superPower = Data::SuperpowerItemID::NONE;

  ENGINE_FIELDS(coins, tokens, skins, abilities, superPower)
};

class StarterPackPurchaseObject : public BundlePurchaseObject {
  ENGINE_TYPE(StarterPackPurchaseObject, BundlePurchaseObject, "Zolt.Purchasing.StarterPackPurchaseObject")

 public:
  float lifeTime = 0;  // the offer's length in minutes
  float lastChanceTime = 0;

  ENGINE_FIELDS(lifeTime, lastChanceTime)
};

}  // namespace Zolt::Purchasing
