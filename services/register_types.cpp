#include "services/register_types.hpp"

#include "services/ads_manager.hpp"
#include "services/purchase_object.hpp"

void RegisterServicesTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::Purchasing::PurchaseObject>();
  r.Register<Zolt::Purchasing::BundlePurchaseObject>();
  r.Register<Zolt::Purchasing::StarterPackPurchaseObject>();
  r.Register<Zolt::Ads::AdsManager>();
}
