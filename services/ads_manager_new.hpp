#pragma once
// The host-activity ad bridge: turns the game's ad requests into host calls by name (rewarded video, interstitials,
// the bottom banner, feed ads), reads the channel flavour and the customer-service text from the host and receives
// its messages. It lives for the whole run; a later copy destroys itself. Off Android every host call is skipped
// and only the log lines remain.
//
// Rewarded videos: the host answers "onReward" to the scene object whose name went out with "showRewardVideo". The
// bridge keeps one pending request per object; the object's AdRewardReceiver (added by ShowRewarded) hands the
// message back to the bridge, which calls the request's callback once and forgets it. A message without a pending
// request of that very object (stale, repeated, or sent to another object of the same name) is logged and dropped.
// Receivers therefore never declare an "onReward" of their own; they get the request, with its kind, in the callback.
//
// Interstitials asked through the one-second delay each show their own slot, in request order.
//
// The repeating interstitial: Play shows the banner and, 20 s later, asks the host for the interval URL; the answer
// is outside input, so only an http or https URL is fetched, an answer larger than kMaxIntervalResponseBytes or later
// than kIntervalTimeoutSeconds is dropped, "paramValue" must be a plain decimal integer, and no series starts for an
// interval of zero or less. Going back to the main menu cancels the wait, the series and any answer still on its way.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/gameobject.hpp"

namespace engine::platform {
struct HttpResult;
}

// What a rewarded request was: the receivers read their kind from here instead of keeping it themselves.
struct RewardedRequest {
  uint64_t id = 0;
  std::string objectName;
  std::string kind;
};

class AdsManagerNew : public engine::Behaviour {
  ENGINE_TYPE(AdsManagerNew, engine::Behaviour, "AdsManagerNew")

 public:
  bool noSdk = false;

  ENGINE_FIELDS(noSdk)

 public:
  using RewardedDel = std::function<void()>;
  using RewardCallback = std::function<void(const RewardedRequest&)>;

  // Slot numbers of the rewarded placements; only the argument type of IsRewardedVideoAvailable.
  enum class AdName : int32_t {
    Interstitial = 10001,
    RewardMoreSurvival = 10002,
    RewardKillAll = 10003,
    RewardMulriplierTime = 10004,
    RewardUpgradeHero = 10005,
    RewardOpenCard = 10006,
    RewardPresentBox = 10007,
    RewardX2CoinsPresent = 10008,
    RewardSpin = 10009,
    RewardX2GameOver = 10010,
    RewardX3Offline = 10011,
    RewardIncRatingArena = 10012,
    RewardIncRatingPVP = 10013,
  };

  static constexpr size_t kMaxIntervalResponseBytes = 16 * 1024;
  static constexpr double kIntervalTimeoutSeconds = 15;

  // The registered bridge; none before one has been created.
  static AdsManagerNew* instance() { return instance_.Get(); }

  std::string flavors = "editor";
  std::string customer;
  std::string stlId;
  RewardedDel currentDel;
  std::string pubIdIOS = "30571";
  std::string pubIdAndroid = "30572";
  int interstitialAdsCounter = 0;
  bool bannerLoaded = false;

  static void Log(const std::string& msg);

  // ---- interstitials
  // Queues the slot and asks the host for it one second later.
  void ShowInterstitial(const std::string& slotIdStr);
  // The delayed request's timer: shows the oldest queued slot.
  void ShowInterstitial();
  void NowShowInterstitial(const std::string& slotIdStr);
  size_t QueuedInterstitials() const { return interstitialQueue_.size(); }

  // ---- rewarded videos
  // Asks the host for a video for the named active object; the callback runs when its "onReward" arrives. A newer
  // request of the same object replaces an older one still waiting. Off Android (or without the SDK) nothing is
  // asked and nothing is recorded.
  void ShowRewarded(RewardCallback callback, const std::string& objectName, std::string kind = {});
  void ShowRewarded(RewardCallback callback, engine::GameObject& receiver, std::string kind = {});
  // Forgets the object's waiting request, so a late reward grants nothing.
  void CancelRewarded(const engine::GameObject& receiver);
  // The waiting request of that object, if any.
  std::optional<RewardedRequest> PendingRewarded(const engine::GameObject& receiver) const;
  size_t PendingRewardedCount() const { return pending_.size(); }
  // From the receiver of the host's "onReward": grants the object's waiting request once, or logs and drops.
  void DeliverReward(engine::GameObject& receiver);

  // ---- banner, feed ads and the repeating interstitial
  bool ShowBanner();
  void HideBanner();
  void GetDelayTime();
  void GetAdTimeUrl();
  void GetTimeUrlSuccess(std::string timeUrl);
  void ShowInterstitialYXZ();
  void showMessageAdWithDPOnBottom();
  void showMessageButton();
  void invokeRepeat();

  // ---- start-up and host services
  void sdkInto();
  void okPrivacy();
  void InvokeAndroidPrivacy();
  void GetFlavors();
  std::string GetCustomer();
  void ExitGame();
  void DoAnotherJob();
  bool IsRewardedVideoAvailable(AdName adName) const;
  void ShowLongToast(const std::string& content);
  void ShowShortToast(const std::string& content);
  void LoadRewaredAds();
  void TestSuite() {}
  void SetBannerListener(bool) {}
  void DecreaseInterstitialCounter();

  // ---- handlers of the native bridges
  void rewardAdOnLoadSuccess(const std::string& slotId);
  void rewardAdOnLoadError(const std::string& slotId, const std::string& error);
  void rewardAdOnShowStart(const std::string& slotId);
  void rewardAdOnShowFinish(const std::string& slotId, bool isReward);
  void rewardAdOnShowError(const std::string& slotId, const std::string& error);
  void interAdOnLoadSuccess(const std::string& slotId);
  void interAdOnLoadError(const std::string& slotId, const std::string& error);
  void interAdOnClose(const std::string& slotId);
  void interAdOnClicked(const std::string& slotId);

  // The timers by name and the host's "GetTimeUrlSuccess"; ShowInterstitial is the delayed request's timer.
  static const engine::MethodTable& StaticMethods();
  const engine::MethodTable& Methods() const override { return StaticMethods(); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  // Whether host calls go out: on Android only.
  static bool OnHost();
  void IntervalAnswered(uint64_t generation, double askedAt, const engine::platform::HttpResult& result);

  static inline engine::Ref<AdsManagerNew> instance_;
  std::deque<std::string> interstitialQueue_;
  struct Pending {
    RewardedRequest request;
    engine::Ref<engine::GameObject> object;
    RewardCallback callback;
  };
  std::map<std::string, Pending, std::less<>> pending_;
  uint64_t nextRequestId_ = 0;
  // Bumped whenever an interval answer on its way must be ignored.
  uint64_t intervalGeneration_ = 0;
};

// Put on a rewarded video's receiver object by ShowRewarded: answers the host's "onReward" there and hands it to the
// bridge, which decides whether it grants anything.
class AdRewardReceiver : public engine::Behaviour {
  ENGINE_TYPE(AdRewardReceiver, engine::Behaviour, "AdRewardReceiver")
  ENGINE_MESSAGES(AdRewardReceiver, onReward)

 public:
  void onReward();
};

// Asks for an interstitial when the application comes back from the background.
class RunPause : public engine::Behaviour {
  ENGINE_TYPE(RunPause, engine::Behaviour, "RunPause")

 protected:
  void OnApplicationPause(bool paused) override;
};

// Asks the registered bridge for the interval URL when created.
class Test : public engine::Behaviour {
  ENGINE_TYPE(Test, engine::Behaviour, "Test")

 protected:
  void Awake() override;
};
