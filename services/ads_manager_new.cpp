#include "services/ads_manager_new.hpp"

#include "engine/log/log.hpp"

void AdsManagerNew::Awake() {
  if (!instance_) instance_ = this;
}

void AdsManagerNew::ShowInterstitial(const std::string& slotIdStr) {
  if (noSdk) return;
  stlId = slotIdStr;
  engine::Log::Info("ADS: ShowInterstitial " + slotIdStr);
}

void AdsManagerNew::HideBanner() {
  if (noSdk) return;
  engine::Log::Info("ADS: HideBanner");
}
