/*
 * Connects the game to the host's ads: requests go out through Host, the Ryl ad classes and HTTP,
 * and answers come back as named messages or handler calls. A rewarded request waits in pending_
 * under its object's name until AdRewardReceiver passes the answer to DeliverReward. The repeating
 * interstitial starts at ShowBanner and goes through a 20-second wait, a URL from the host and a
 * fetched number of seconds to InvokeRepeating. HideBanner or a newer URL raises
 * intervalGeneration_, which outdates an answer still under way.
 */
#include "services/ads_manager_new.hpp"

#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/application.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/host.hpp"
#include "engine/platform/http.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "services/ryl_ads.hpp"

namespace {

using engine::platform::Host;

// Only plain web addresses are fetched: the URL comes from the host and must not reach local files or providers.
bool IsWebUrl(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string name = url.substr(0, scheme);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name != "http" && name != "https") return false;
  const std::string rest = url.substr(scheme + 3);
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;  // no host
  // Spaces, line breaks and other control characters are refused anywhere in the URL; bytes above
  // 0x7f pass.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// A plain decimal integer: an optional minus and digits, nothing else, within int.
std::optional<int> ParseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t start = text[0] == '-' ? 1 : 0;
  // A lone "-" has no digits and is refused.
  if (start == text.size()) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int value = 0;
  // from_chars reports a value outside int as an error instead of wrapping: "3000000000" gives
  // nullopt, while "-5" gives -5 and "007" gives 7.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Outside text in a log line: bounded, so a hostile answer cannot flood the log.
std::string Bounded(const std::string& text) {
  constexpr size_t kMax = 200;
  return text.size() > kMax ? text.substr(0, kMax) + "..." : text;
}
std::string Quoted(const std::string& text) { return "\"" + Bounded(text) + "\""; }

}  // namespace

// Maps the names used by Invoke, InvokeRepeating and host messages to methods. A method called by
// name needs an entry here with exactly the same spelling, including LoadRewaredAds. The table is
// built once, on the first call, and continues in the base class's table.
const engine::MethodTable& AdsManagerNew::StaticMethods() {
  static const engine::MethodTable table = [] {
    engine::MethodTable t(&Super::StaticMethods());
    using Self = AdsManagerNew;
    // This is the overload without a parameter, which takes its slot from the queue; a message
    // argument is ignored.
    t.Add("ShowInterstitial",
          [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->ShowInterstitial(); });
    t.Add("ShowInterstitialYXZ",
          [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->ShowInterstitialYXZ(); });
    t.Add("GetAdTimeUrl", [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->GetAdTimeUrl(); });
    t.Add("showMessageButton",
          [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->showMessageButton(); });
    t.Add("InvokeAndroidPrivacy",
          [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->InvokeAndroidPrivacy(); });
    t.Add("LoadRewaredAds",
          [](engine::Object* o, const engine::MessageArg&) { static_cast<Self*>(o)->LoadRewaredAds(); });
    t.Add("GetTimeUrlSuccess", [](engine::Object* o, const engine::MessageArg& a) {
      static_cast<Self*>(o)->GetTimeUrlSuccess(engine::detail::MessageArgText(a));
    });
    return t;
  }();
  return table;
}

void AdsManagerNew::Log(const std::string& msg) { engine::Log::Info("ADS: " + msg); }

bool AdsManagerNew::OnHost() { return Zolt::Ads::HostAvailable(); }

// ---- lifecycle

void AdsManagerNew::Awake() {
  // The first bridge to wake stays registered. A later one, for instance from a scene loaded
  // again, removes its own object and must return before it can replace instance_.
  if (instance_ && instance_.Get() != this) {
    engine::Log::Info("AdsManagerNew: a bridge is registered already, " + gameObject().Name() + " destroys itself");
    engine::Object::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::Object::DontDestroyOnLoad(&gameObject());
  engine::Log::Info("AdsManagerNew: registered " + gameObject().Name());
}

void AdsManagerNew::Start() {
  // The handlers below capture a bare this, so each registration also gets self, the reference to
  // the object they depend on.
  engine::Ref<engine::Object> self(this);
  RylRewardsAds::onShowHandler.Add(self, [this](std::string slot) { rewardAdOnShowStart(slot); });
  RylRewardsAds::onCloseHandler.Add(self,
                                    [this](std::string slot, bool reward) { rewardAdOnShowFinish(slot, reward); });
  RylRewardsAds::onShowErrorHandler.Add(
      self, [this](std::string slot, std::string error) { rewardAdOnShowError(slot, error); });
  RylInterstitialAds::onCloseHandler.Add(self, [this](std::string slot) { interAdOnClose(slot); });
  RylInterstitialAds::onClickedHandler.Add(self, [this](std::string slot) { interAdOnClicked(slot); });
  Invoke("LoadRewaredAds", 2);
}

// ---- interstitials

void AdsManagerNew::ShowInterstitial(const std::string& slotIdStr) {
  // Queues the slot and shows it a second later. The delayed call carries no argument, so
  // interstitialQueue_ keeps the slots in order, one per Invoke: "a" asked at 0.0 s and "b" at 0.4
  // s are shown at about 1.0 s and 1.4 s.
  if (noSdk) return;
  Log("ShowInterstitial " + slotIdStr);
  // Holds the slot asked for last, which may differ from the one shown next.
  stlId = slotIdStr;
  interstitialQueue_.push_back(slotIdStr);
  Invoke("ShowInterstitial", 1);
}

void AdsManagerNew::ShowInterstitial() {
  // Takes one slot for each call; a call that finds the queue empty does nothing.
  if (noSdk || interstitialQueue_.empty()) return;
  const std::string slot = interstitialQueue_.front();
  interstitialQueue_.pop_front();
  RylInterstitialAds::ShowAd(gameObject().Name(), slot);
}

void AdsManagerNew::NowShowInterstitial(const std::string& slotIdStr) {
  // Goes past the queue and its delay, so this ad can appear before slots that were asked for
  // earlier.
  if (noSdk) return;
  RylInterstitialAds::ShowAd(gameObject().Name(), slotIdStr);
}

// ---- rewarded videos

void AdsManagerNew::ShowRewarded(RewardCallback callback, const std::string& objectName, std::string kind) {
  if (noSdk) return;
  Log("ShowRewarded " + objectName);
  // Without a host no request is stored and the callback is not run.
  if (!OnHost()) return;
  engine::GameObject* receiver = engine::GameObject::Find(objectName);
  if (!receiver) {
    // the host's answer could reach nobody, so nothing is asked
    engine::Log::Warning("ADS: ShowRewarded: no active object named " + objectName + ", no video asked");
    return;
  }
  ShowRewarded(std::move(callback), *receiver, std::move(kind));
}

// Stores the request and asks the host for a video. At most one request waits per object name,
// because the host's answer is addressed by name only.
void AdsManagerNew::ShowRewarded(RewardCallback callback, engine::GameObject& receiver, std::string kind) {
  if (noSdk) return;
  const std::string& name = receiver.Name();
  if (!OnHost()) {
    Log("ShowRewarded " + name);
    return;
  }
  // The component must be on the object before the video is asked, since its onReward takes the
  // answer.
  if (!receiver.GetComponent<AdRewardReceiver>()) receiver.AddComponent<AdRewardReceiver>();
  if (auto it = pending_.find(name); it != pending_.end()) {
    Log("ShowRewarded " + name + " replaces its waiting request " + std::to_string(it->second.request.id));
    // The old entry has to go first: emplace would keep it and discard the new one. Its callback
    // is dropped without being run.
    pending_.erase(it);
  }
  Pending entry{
      {++nextRequestId_, name, std::move(kind)}, engine::Ref<engine::GameObject>(&receiver), std::move(callback)};
  Log("ShowRewarded " + name + " request " + std::to_string(entry.request.id) + " kind " + Quoted(entry.request.kind));
  // Stored before the host is asked, so that an answer arriving during the call already finds its
  // request.
  pending_.emplace(name, std::move(entry));
  RylRewardsAds::PlayRewardAd(name, "");
}

void AdsManagerNew::CancelRewarded(const engine::GameObject& receiver) {
  auto it = pending_.find(receiver.Name());
  // The name alone is not enough: another object with the same name must not cancel this request.
  if (it == pending_.end() || it->second.object.Get() != &receiver) return;
  Log("rewarded request " + std::to_string(it->second.request.id) + " of " + receiver.Name() + " cancelled");
  pending_.erase(it);
}

std::optional<RewardedRequest> AdsManagerNew::PendingRewarded(const engine::GameObject& receiver) const {
  auto it = pending_.find(receiver.Name());
  if (it == pending_.end() || it->second.object.Get() != &receiver) return std::nullopt;
  return it->second.request;
}

// Pays a waiting request once, and only to the very object that asked. The checks separate three
// cases: no request, an asker that no longer exists, and a different object with the same name.
void AdsManagerNew::DeliverReward(engine::GameObject& receiver) {
  const std::string name = receiver.Name();
  auto it = pending_.find(name);
  if (it == pending_.end()) {
    engine::Log::Warning("ADS: onReward for " + name + " without a waiting request: dropped");
    return;
  }
  if (!it->second.object) {
    // the object that asked is gone; a newcomer with its name asked for nothing
    engine::Log::Warning("ADS: onReward for " + name + ": the object that asked is gone, dropped");
    pending_.erase(it);
    return;
  }
  if (it->second.object.Get() != &receiver) {
    // The entry stays, as the object that asked still exists and can receive its own answer.
    engine::Log::Warning("ADS: onReward for " + name + " reached another object of that name: dropped");
    return;
  }
  // The request is moved out and erased before its callback runs. The callback may then ask for
  // another video under the same name without its new entry being erased or the old one being paid
  // twice.
  Pending granted = std::move(it->second);
  pending_.erase(it);
  Log("onReward " + name + " request " + std::to_string(granted.request.id));
  if (granted.callback) granted.callback(granted.request);
}

void AdRewardReceiver::onReward() {
  if (auto* bridge = AdsManagerNew::instance()) {
    bridge->DeliverReward(gameObject());
    return;
  }
  engine::Log::Warning("ADS: onReward for " + gameObject().Name() + " without an ad bridge: dropped");
}

// ---- banner, feed ads and the repeating interstitial

bool AdsManagerNew::ShowBanner() {
  // Also starts the wait for the interstitial interval and asks for the feed ad. The result is
  // false on every path, so it says nothing about whether a banner is visible.
  if (noSdk) return false;
  GetDelayTime();
  showMessageAdWithDPOnBottom();
  RylBannerAds::ShowAd(gameObject().Name(), "", 0);
  return false;
}

void AdsManagerNew::HideBanner() {
  if (noSdk) return;
  // Both timers are stopped: the one still waiting to ask for the URL and the series that may
  // already be running.
  CancelInvoke("GetAdTimeUrl");
  CancelInvoke("ShowInterstitialYXZ");
  ++intervalGeneration_;  // an interval answer still on its way must not start a series in the menu
  Log("取消ShowInterstitialYXZ");
  RylBannerAds::hideBannerAd();
}

void AdsManagerNew::GetDelayTime() {
  if (noSdk) return;
  Log("20秒后获取时间");
  CancelInvoke("GetAdTimeUrl");  // one wait at a time: two plays without the menu between ask once
  Invoke("GetAdTimeUrl", 20);
}

void AdsManagerNew::GetAdTimeUrl() {
  if (noSdk) return;
  Log("获取请求时间的地址 GetAdTimeUrl");
  // The object's name goes along so that the host can address its answer to this bridge.
  if (OnHost()) Host().Call("getTimeUrl", {gameObject().Name()});
}

void AdsManagerNew::GetTimeUrlSuccess(std::string timeUrl) {
  if (noSdk) return;
  // The old series ends and the generation rises before the URL is checked, so even a refused URL
  // leaves no earlier series running and no earlier answer valid.
  CancelInvoke("ShowInterstitialYXZ");
  const uint64_t generation = ++intervalGeneration_;
  if (!IsWebUrl(timeUrl)) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess refused " + Quoted(timeUrl) +
                         ": only http and https URLs are fetched");
    return;
  }
  // The request can outlast the bridge, so the callback holds a Ref and tests it instead of
  // capturing this.
  engine::Ref<AdsManagerNew> self(this);
  const double askedAt = engine::Time::realtimeAsDouble;
  engine::platform::Http().Get(timeUrl, [self, generation, askedAt](engine::platform::HttpResult result) {
    if (self) self->IntervalAnswered(generation, askedAt, result);
  });
}

// Checks the answer step by step and starts the series only if all checks pass. If generation 5
// asked and HideBanner has since raised the counter to 6, the answer carrying 5 is dropped here.
void AdsManagerNew::IntervalAnswered(uint64_t generation, double askedAt, const engine::platform::HttpResult& result) {
  if (generation != intervalGeneration_) {
    Log("GetTimeUrlSuccess: an older interval answer is dropped");
    return;
  }
  // Measured in real time, so pausing or slowing the game does not extend the limit.
  if (engine::Time::realtimeAsDouble - askedAt > kIntervalTimeoutSeconds) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess: the interval answer came too late, no repeating interstitial");
    return;
  }
  if (!result.ok) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess: the interval request failed (" + std::to_string(result.status) + " " +
                         Quoted(result.error) + "), no repeating interstitial");
    return;
  }
  // Checked before parsing, so an oversized body costs no parsing work.
  if (result.body.size() > kMaxIntervalResponseBytes) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess: the interval answer holds " + std::to_string(result.body.size()) +
                         " bytes, more than allowed, no repeating interstitial");
    return;
  }
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // check catches.
  const engine::json doc = engine::json::parse(result.body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("paramValue")) {
    engine::Log::Warning(
        "ADS: GetTimeUrlSuccess: the interval answer is not an object with \"paramValue\", "
        "no repeating interstitial");
    return;
  }
  const engine::json& field = doc["paramValue"];
  std::string value;
  // Text "90" and the number 90 both end up as "90" for ParseDecimal. A fractional number such as
  // 90.0 counts as neither and is refused.
  if (field.is_string())
    value = field.get<std::string>();
  else if (field.is_number_integer())
    value = field.dump();
  else {
    engine::Log::Warning(
        "ADS: GetTimeUrlSuccess: \"paramValue\" is neither text nor an integer, no repeating interstitial");
    return;
  }
  engine::Log::Info("GetTimeUrlSuccess ADS: " + Bounded(value));
  const std::optional<int> seconds = ParseDecimal(value);
  if (!seconds) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess: \"paramValue\" " + Quoted(value) +
                         " is not a decimal integer, no repeating interstitial");
    return;
  }
  // A repeat needs a positive period, so 0 and negative numbers end here.
  if (*seconds <= 0) {
    engine::Log::Warning("ADS: GetTimeUrlSuccess: an interval of " + std::to_string(*seconds) +
                         " s starts no repeating interstitial");
    return;
  }
  // The first call comes after 1 s. With 90 seconds the calls fall at 1, 91 and 181 s, and the ads
  // about a second later because ShowInterstitial adds its own delay.
  InvokeRepeating("ShowInterstitialYXZ", 1, static_cast<float>(*seconds));
}

void AdsManagerNew::ShowInterstitialYXZ() {
  if (noSdk) return;
  Log("加载信息流广告ShowInterstitialYXZ");
  ShowInterstitial("game_yxz");
}

void AdsManagerNew::showMessageAdWithDPOnBottom() {
  if (noSdk) return;
  Log("加载信息流广告showMessageAdWithDPOnBottom");
  if (OnHost()) Host().Call("showMessageAdWithDPOnBottom", {std::string("msg_tm")});
}

void AdsManagerNew::showMessageButton() {
  if (noSdk) return;
  Log("加载信息流广告showMessageButton");
  if (OnHost()) Host().Call("showMessageButton", {std::string("msg_an")});
}

void AdsManagerNew::invokeRepeat() {
  if (noSdk) return;
  // Both sdkInto and okPrivacy come here. Cancelling first keeps a single series going and
  // restarts its 30-second wait.
  CancelInvoke("showMessageButton");
  InvokeRepeating("showMessageButton", 30, 30);
}

// ---- start-up and host services

void AdsManagerNew::sdkInto() {
  if (noSdk) return;
  engine::Log::Info("sdkInfo");
  if (OnHost()) {
    engine::Log::Info("游戏当前平台:Android");
    engine::Log::Info("初始化SDK");
    Host().Call("sdkInit", {std::string()});
  }
  // Outside the host check, so the timer runs without a host too; showMessageButton then only
  // logs.
  invokeRepeat();
}

void AdsManagerNew::okPrivacy() {
  if (noSdk) return;
  // The call is deferred, so okPrivacy returns before the host is told.
  Invoke("InvokeAndroidPrivacy", 0.01f);
  invokeRepeat();
}

void AdsManagerNew::InvokeAndroidPrivacy() {
  Log("InvokeAndroidPrivacy");
  if (OnHost()) Host().Call("Privacy", {std::string()});
}

void AdsManagerNew::GetFlavors() {
  if (noSdk) return;
  Log(" AdsManager GetFlavors");
  if (!OnHost()) return;
  // RunPause compares this value when the game resumes; before this call it still holds its
  // earlier value.
  flavors = Host().CallString("getFlavors");
  Log("AdsManager GetFlavorsSuccess: " + Bounded(flavors));
  // Only a missing key is filled in, so a stored choice is kept whatever its value. Save writes it
  // out at once.
  if (flavors == "topon" && !engine::Prefs::HasKey("AgreePolicyKey")) {
    engine::Log::Info("ADS: flavour topon stores the consent");
    engine::Prefs::SetInt("AgreePolicyKey", 1);
    engine::Prefs::Save();
  }
}

std::string AdsManagerNew::GetCustomer() {
  Log(" AdsManager GetCustomer");
  if (OnHost()) {
    customer = Host().CallString("getCustomer");
    Log(" AdsManager GetCustomerSuccess " + customer);
  }
  // Without a host this is the value already held, and noSdk does not matter here.
  return customer;
}

void AdsManagerNew::ExitGame() {
  if (noSdk) return;
  Log(" AdsManager ExitGame");
  if (OnHost()) Host().Call("ExitGame", {gameObject().Name()});
}

void AdsManagerNew::DoAnotherJob() {
  if (noSdk) return;
  Log("DoAnotherJob");
  if (OnHost()) Host().Call("doAnotherJob", {gameObject().Name()});
}

// Depends on noSdk alone; the ad name is not looked at and the host is not asked.
bool AdsManagerNew::IsRewardedVideoAvailable(AdName) const { return !noSdk; }

void AdsManagerNew::ShowLongToast(const std::string& content) {
  if (noSdk) return;
  if (OnHost()) Host().Call("showLongToast", {content});
}

void AdsManagerNew::ShowShortToast(const std::string& content) {
  if (noSdk) return;
  if (OnHost()) Host().Call("showShortToast", {content});
}

void AdsManagerNew::LoadRewaredAds() {
  if (noSdk) return;
  engine::Log::Info("Loading rewarded ads");
}

void AdsManagerNew::DecreaseInterstitialCounter() {
  if (noSdk) return;
  if (interstitialAdsCounter == 0) interstitialAdsCounter = -1;
}

// ---- handlers of the native bridges

void AdsManagerNew::rewardAdOnLoadSuccess(const std::string& slotId) {
  Log("reward ad on load success , slotid: " + slotId);
}

void AdsManagerNew::rewardAdOnLoadError(const std::string& slotId, const std::string& error) {
  Log("reward ad on load error, slotid: " + slotId + " ,error: " + error);
}

void AdsManagerNew::rewardAdOnShowStart(const std::string& slotId) {
  if (noSdk) return;
  Log("reward ad on show start , slotid: " + slotId);
}

void AdsManagerNew::rewardAdOnShowFinish(const std::string& slotId, bool isReward) {
  if (noSdk) return;
  // currentDel is separate from the callbacks in pending_: those run from DeliverReward, so
  // finishing a video here does not settle a ShowRewarded request.
  if (isReward && currentDel) currentDel();
  Log("reward ad on show finish , slotid: " + slotId + " ,isReward: " + engine::text::ToText(isReward));
}

void AdsManagerNew::rewardAdOnShowError(const std::string& slotId, const std::string& error) {
  if (noSdk) return;
  Log("reward ad on show error, slotid: " + slotId + " ,error: " + error);
}

void AdsManagerNew::interAdOnLoadSuccess(const std::string& slotId) {
  Log("interstitial ad on laod success, slotId:" + slotId);
}

void AdsManagerNew::interAdOnLoadError(const std::string& slotId, const std::string& error) {
  Log("interstitial ad on laod error, slotId:" + slotId + " ,error: " + error);
}

void AdsManagerNew::interAdOnClose(const std::string& slotId) { Log("interstitial ad on close, slotId:" + slotId); }

void AdsManagerNew::interAdOnClicked(const std::string& slotId) { Log("interstitial ad on clicked, slotId:" + slotId); }

// ---- RunPause, Test

void RunPause::OnApplicationPause(bool paused) {
  engine::Log::Info("RunPause OnApplicationPause " + engine::text::ToText(paused));
  // Only the return to the game goes further; going into the background is just logged.
  if (paused) return;
  auto* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning("RunPause: no ad bridge registered");
    return;
  }
  // Goes through the queue, so the ad follows about a second after the return.
  if (bridge->flavors != "twothreethree") bridge->ShowInterstitial("awaken");
}

void Test::Awake() {
  engine::Log::Info("Test: asking for the interval URL");
  if (auto* bridge = AdsManagerNew::instance())
    bridge->GetAdTimeUrl();
  else
    engine::Log::Warning("Test: no ad bridge registered");
}
