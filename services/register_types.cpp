/*
 * Enters the component types of the services layer in the registry the caller passes, with one
 * call for each type. The list covers global types as well as those in the Zolt and Jx namespaces.
 */
#include "services/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "services/compliance.hpp"
#include "services/consent_gate.hpp"
#include "services/exit_view.hpp"
#include "services/jx_ad_manager.hpp"
#include "services/notification_manager.hpp"
#include "services/origin_ads_rect.hpp"
#include "services/ryl_ads.hpp"
#include "services/shop_manager.hpp"
#include "services/ui_public_controller.hpp"

void RegisterServicesTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::Ads::AdsManager>();
  r.Register<AdsManagerNew>();
  r.Register<OriginAdsRect>();
  r.Register<UIPublicController>();
  r.Register<AdRewardReceiver>();
  r.Register<RunPause>();
  r.Register<Test>();
  r.Register<RylRewardsAds>();
  r.Register<RylInterstitialAds>();
  r.Register<RylBannerAds>();
  // Only the manager itself is entered here. Its platform side is looked up under the name
  // "Jx.ADAndroid", formed by cutting "Manager" out of "ADManager", and a registry without that
  // name leaves the manager on its own fallback answers.
  r.Register<Jx::ADManager>();
  r.Register<ShopManager>();
  r.Register<Zolt::Purchasing::NoAdsBuyButton>();
  r.Register<Zolt::NotificationManager>();
  r.Register<WebMediator>();
  r.Register<LoadingScene_>();
  r.Register<SensitiveWordInit>();
  r.Register<ExitDetector>();
  r.Register<ExitView>();
  r.Register<UIMoreGame>();
  r.Register<UIPrivacPolicy>();
  r.Register<UIAgeTips>();
  r.Register<CommonChannelController>();
}
