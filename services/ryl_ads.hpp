#pragma once
// The native ad bridges, one per ad format: static requests that call one host method each (on Android only), and
// the entry points through which the native side reports ad events. An entry point logs its event and raises the
// matching event when it has handlers. The readiness checks always answer yes; nothing in the game calls the entry
// points, and the component instances do nothing.
#include <string>

#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"

// The tag in front of every entry point's log line.
inline constexpr const char* kRylTag = "[RylAds] ";

class RylRewardsAds : public engine::Behaviour {
  ENGINE_TYPE(RylRewardsAds, engine::Behaviour, "RylRewardsAds")

 public:
  static inline engine::Event<std::string> onLoadSuccessHandler;
  static inline engine::Event<std::string, std::string> onLoadErrorHandler;
  static inline engine::Event<std::string> onShowHandler;
  static inline engine::Event<std::string, bool> onCloseHandler;
  static inline engine::Event<std::string, std::string> onShowErrorHandler;

  static void PlayRewardAd(const std::string& objectName, const std::string& slotId);
  static void setAndroidDelegate(const std::string& objectName);
  static void LoadRewardAd(const std::string& objectName, const std::string& slotId);
  static bool IsAdReady(const std::string& objectName, const std::string& slotId);
  static void setIOSDelegate() {}

  static void rewardLoadSuccess(const std::string& slotId);
  static void rewardLoadError(const std::string& slotId, const std::string& error);
  static void rewardOnShow(const std::string& slotId);
  static void rewardOnClose(const std::string& slotId, bool isReward);
  static void rewardOnShowError(const std::string& slotId, const std::string& error);
};

class RylInterstitialAds : public engine::Behaviour {
  ENGINE_TYPE(RylInterstitialAds, engine::Behaviour, "RylInterstitialAds")

 public:
  static inline engine::Event<std::string> onLoadSuccessHandler;
  static inline engine::Event<std::string, std::string> onLoadErrorHandler;
  static inline engine::Event<std::string> onCloseHandler;
  static inline engine::Event<std::string> onClickedHandler;

  static void ShowAd(const std::string& objectName, const std::string& slotId);
  static void setAndroidDelegate(const std::string& slotId);
  static void LoadAd(const std::string& objectName, const std::string& slotId);
  static bool IsAdReady(const std::string& objectName, const std::string& slotId);
  static void setIOSDelegate() {}

  static void interLoadSuccess(const std::string& slotId);
  static void interLoadError(const std::string& slotId, const std::string& error);
  static void interAdClose(const std::string& slotId);
  static void interAdClicked(const std::string& slotId);
};

class RylBannerAds : public engine::Behaviour {
  ENGINE_TYPE(RylBannerAds, engine::Behaviour, "RylBannerAds")

 public:
  static inline engine::Event<std::string> onLoadSuccessHandler;
  static inline engine::Event<std::string, std::string> onLoadErrorHandler;
  static inline engine::Event<std::string> onCloseHandler;
  static inline engine::Event<std::string> onClickedHandler;

  static void ShowAd(const std::string& objectName, const std::string& slotId, int position);
  static void setAndroidDelegate();
  static void hideBannerAd();
  static void DestroyAd(const std::string&, const std::string&) {}
  static void setIOSDelegate() {}

  static void bannerLoadSuccess(const std::string& slotId);
  static void bannerLoadError(const std::string& slotId, const std::string& error);
  static void bannerAdClose(const std::string& slotId);
  static void bannerAdClicked(const std::string& slotId);
};

namespace Zolt::Ads {
// Whether host calls go out at all: only on Android.
bool HostAvailable();
}  // namespace Zolt::Ads
