/*
 * Carries ad requests out to the Android host and ad events back to the game. Each show request
 * ends in its class's setAndroidDelegate, which makes one host call. In the other direction an
 * entry point writes its tagged log line and then uses Forward to raise a static event, so
 * handlers subscribe to the class and need no component instance.
 */
#include "services/ryl_ads.hpp"

#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/host.hpp"

namespace Zolt::Ads {
// On other platforms a request ends after its log line, if it has one, and no host call is made.
bool HostAvailable() { return engine::Application::platform() == engine::RuntimePlatform::Android; }
}  // namespace Zolt::Ads

namespace {

using Zolt::Ads::HostAvailable;

void EntryLog(const char* event) { engine::Log::Info(std::string(kRylTag) + event); }

// Raises the event when somebody listens, saying so in the log.
template <class E, class... A>
void Forward(E& event, A&&... args) {
  // Leaving before the log line means that the line appears only when a handler is about to be
  // called. Its text speaks of a load callback, but it is written for show, close, click and error
  // events too.
  if (event.Empty()) return;
  engine::Log::Info(std::string(kRylTag) + "收到加载回调，向上层回传");
  event.Invoke(std::forward<A>(args)...);
}

}  // namespace

// ---- rewarded

void RylRewardsAds::PlayRewardAd(const std::string& objectName, const std::string&) { setAndroidDelegate(objectName); }

// The rewarded format gives the host the object name; the slot id passed to PlayRewardAd goes no
// further.
void RylRewardsAds::setAndroidDelegate(const std::string& objectName) {
  engine::Log::Info("播放激励视频：showRewardVideo");
  if (HostAvailable()) engine::platform::Host().Call("showRewardVideo", {objectName});
}

void RylRewardsAds::LoadRewardAd(const std::string&, const std::string&) {}

bool RylRewardsAds::IsAdReady(const std::string&, const std::string&) { return true; }

void RylRewardsAds::rewardLoadSuccess(const std::string& slotId) {
  EntryLog("广告加载成功");
  Forward(onLoadSuccessHandler, slotId);
}

void RylRewardsAds::rewardLoadError(const std::string& slotId, const std::string& error) {
  EntryLog("广告加载失败");
  Forward(onLoadErrorHandler, slotId, error);
}

void RylRewardsAds::rewardOnShow(const std::string& slotId) {
  EntryLog("广告已经展示");
  Forward(onShowHandler, slotId);
}

// There is no separate reward event. Whether the reward was earned travels as isReward with the
// close event, so a handler has to test the flag and not take closing alone as success.
void RylRewardsAds::rewardOnClose(const std::string& slotId, bool isReward) {
  EntryLog("广告已经关闭");
  Forward(onCloseHandler, slotId, isReward);
}

// Playback failures have their own event, apart from load failures, so a handler that wants both
// subscribes twice.
void RylRewardsAds::rewardOnShowError(const std::string& slotId, const std::string& error) {
  EntryLog("广告播放错误");
  Forward(onShowErrorHandler, slotId, error);
}

// ---- interstitial

void RylInterstitialAds::ShowAd(const std::string&, const std::string& slotId) {
  engine::Log::Info("展示插屏广告");
  // Here the slot id goes to the host and the object name is dropped, the reverse of the rewarded
  // format.
  setAndroidDelegate(slotId);
}

void RylInterstitialAds::setAndroidDelegate(const std::string& slotId) {
  if (HostAvailable()) engine::platform::Host().Call("showInterstitial", {slotId});
}

// Writes a log line only; the host is not asked to load anything.
void RylInterstitialAds::LoadAd(const std::string&, const std::string&) { engine::Log::Info("实现插屏广告回调"); }

bool RylInterstitialAds::IsAdReady(const std::string&, const std::string&) { return true; }

void RylInterstitialAds::interLoadSuccess(const std::string& slotId) {
  EntryLog("广告加载成功");
  Forward(onLoadSuccessHandler, slotId);
}

void RylInterstitialAds::interLoadError(const std::string& slotId, const std::string& error) {
  EntryLog("广告加载失败");
  Forward(onLoadErrorHandler, slotId, error);
}

void RylInterstitialAds::interAdClose(const std::string& slotId) {
  EntryLog("广告关闭");
  Forward(onCloseHandler, slotId);
}

void RylInterstitialAds::interAdClicked(const std::string& slotId) {
  EntryLog("广告被点击");
  Forward(onClickedHandler, slotId);
}

// ---- banner

void RylBannerAds::ShowAd(const std::string&, const std::string&, int) {
  engine::Log::Info("实现Banner广告回调");
  // None of the three arguments is passed on, so the position has no effect on the host call.
  setAndroidDelegate();
}

void RylBannerAds::setAndroidDelegate() {
  if (HostAvailable()) engine::platform::Host().Call("showBanner", {std::string("AdId")});
}

// Sends the host the same fixed argument as showBanner does.
void RylBannerAds::hideBannerAd() {
  engine::Log::Info("实现隐藏Banner广告");
  if (HostAvailable()) engine::platform::Host().Call("hideBanner", {std::string("AdId")});
}

// Each ad class has its own static events. Handlers of the interstitial event with the same name
// are not called for a banner.
void RylBannerAds::bannerLoadSuccess(const std::string& slotId) {
  EntryLog("广告加载成功");
  Forward(onLoadSuccessHandler, slotId);
}

void RylBannerAds::bannerLoadError(const std::string& slotId, const std::string& error) {
  EntryLog("广告加载失败");
  Forward(onLoadErrorHandler, slotId, error);
}

void RylBannerAds::bannerAdClose(const std::string& slotId) {
  EntryLog("广告关闭");
  Forward(onCloseHandler, slotId);
}

void RylBannerAds::bannerAdClicked(const std::string& slotId) {
  EntryLog("广告被点击");
  Forward(onClickedHandler, slotId);
}
