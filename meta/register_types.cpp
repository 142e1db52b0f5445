#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/offers.hpp"
#include "meta/purchase_effects.hpp"
#include "meta/shop_screen.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::AbilityPurchaseInfoCard>();
  r.Register<Zolt::UI::AbilityPackPurchaseInfoCard>();
  r.Register<Zolt::UI::SuperpowerPurchaseInfoCard>();
  r.Register<Zolt::UI::BundleCard>();
  r.Register<Zolt::UI::ShopScreen>();
  r.Register<Zolt::UI::BundleScreen>();
  r.Register<Zolt::UI::WidgetShopBtn>();
  r.Register<Zolt::UI::NoAdsButton>();
  r.Register<Zolt::UI::PopupNoAds>();
  r.Register<Zolt::UI::StarterPackButton>();
  r.Register<Zolt::UI::WeekendOfferButton>();
  r.Register<Zolt::UI::WeekendOfferScreen>();
  r.Register<Zolt::Purchasing::LastChanceWrite>();
  // the purchase service writes ownership through the saved state, which lies above it
  Zolt::Purchasing::InstallPurchaseGrants();
}
