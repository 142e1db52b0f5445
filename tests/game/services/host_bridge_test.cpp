// The host ad bridge: its host calls and timers on Android and their absence elsewhere, rewarded videos reaching
// exactly the object that asked, once, each delayed interstitial showing its own slot, and the interval URL and its
// answer treated as outside input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"

namespace {

using Strings = std::vector<std::string>;

class HostBridgeTest : public AdsFixture {};

// The requests fall due at 1.0 s for game_js and 1.5 s for game_jn, while game_sz skips the delay.
// The checks at 0.5, 1.1 and 1.6 s see one, two and three calls, so a later request must neither
// overwrite the slot of a waiting one nor restart its delay.
TEST_F(HostBridgeTest, DelayedInterstitialsEachShowTheirOwnSlotOneSecondLater) {
  auto* bridge = MakeBridge();
  bridge->ShowInterstitial("game_js");
  Seconds(0.5);
  bridge->ShowInterstitial("game_jn");
  bridge->NowShowInterstitial("game_sz");
  EXPECT_EQ(HostCalls(), (Strings{"showInterstitial game_sz"}));
  Seconds(0.6);
  EXPECT_EQ(CountCalls("showInterstitial game_js"), 1);
  EXPECT_EQ(CountCalls("showInterstitial game_jn"), 0);
  Seconds(0.5);
  EXPECT_EQ(HostCalls(), (Strings{"showInterstitial game_sz", "showInterstitial game_js", "showInterstitial game_jn"}));
  EXPECT_EQ(bridge->stlId, "game_jn");
  // Shown requests leave the queue.
  EXPECT_EQ(bridge->QueuedInterstitials(), 0u);
}

class RewardedTest : public HostBridgeTest {
 protected:
  void SetUp() override {
    HostBridgeTest::SetUp();
    bridge = MakeBridge();
    // The object carries the name the tests pass to ShowRewarded(), which can find the asking
    // object by name.
    popup = SpawnObject("PopupRevive");
  }
  // Notes the object and the kind of a granted request, so a test sees who was rewarded, for what
  // and how often.
  AdsManagerNew::RewardCallback Record() {
    return [this](const RewardedRequest& r) { granted.push_back(r.objectName + "/" + r.kind); };
  }
  AdsManagerNew* bridge = nullptr;
  engine::GameObject* popup = nullptr;
  Strings granted;
};

TEST_F(RewardedTest, TheHostsRewardReachesTheAskingObjectOnceWithItsKind) {
  bridge->ShowRewarded(Record(), "PopupRevive", "revive");
  EXPECT_EQ(HostCalls(), (Strings{"showRewardVideo PopupRevive"}));
  // The request waits from the host call until the reward message, and is looked up by the object,
  // not by its name.
  ASSERT_TRUE(bridge->PendingRewarded(*popup));
  EXPECT_EQ(bridge->PendingRewarded(*popup)->kind, "revive");
  Frames(3);  // the scripted host answers two frames later
  EXPECT_EQ(granted, (Strings{"PopupRevive/revive"}));
  // The request is removed when it is granted, which is what makes a repeated message harmless.
  EXPECT_FALSE(bridge->PendingRewarded(*popup));

  // the same message again, and one to an object that never asked: both dropped
  auto* other = SpawnObject("SkinCard_3");
  // With a receiver attached the message does arrive at this object, so the drop is decided by the
  // missing request and not by a missing listener.
  other->AddComponent<AdRewardReceiver>();
  HostDouble().SendMessage("PopupRevive", "onReward", "");
  HostDouble().SendMessage("SkinCard_3", "onReward", "");
  Frames(2);
  EXPECT_EQ(granted.size(), 1u);
  EXPECT_TRUE(LoggedContaining("onReward for PopupRevive without a waiting request: dropped"));
  EXPECT_TRUE(LoggedContaining("onReward for SkinCard_3 without a waiting request: dropped"));
}

TEST_F(RewardedTest, ANewerRequestOfTheSameObjectReplacesTheWaitingOne) {
  // An empty handler replaces the scripted answer, so the host takes the call and sends nothing
  // back. The request for x2 therefore stays waiting.
  HostDouble().OnCall("showRewardVideo", {});  // the first video is closed without a reward
  bridge->ShowRewarded(Record(), *popup, "x2");
  Frames(5);
  EXPECT_TRUE(granted.empty());
  HostDouble().OnCall("showRewardVideo",
                      [](const engine::platform::HostCall& c, engine::platform::ScriptedHostBridge& h) {
                        // Answers again after two frames, addressed to the object name that came
                        // as the call's first argument.
                        h.SendMessage(c.Arg(0), "onReward", "", 2);
                      });
  bridge->ShowRewarded(Record(), *popup, "x3");
  Frames(3);
  // One reward message gives one grant, of the newer kind; x2 was replaced and not queued in front
  // of it.
  EXPECT_EQ(granted, (Strings{"PopupRevive/x3"}));
  EXPECT_EQ(bridge->PendingRewardedCount(), 0u);
}

TEST_F(RewardedTest, ACancelledRequestOrAnObjectThatIsGoneGrantsNothing) {
  bridge->ShowRewarded(Record(), *popup, "revive");
  // The host call has already gone out and its answer still comes two frames later, but it finds
  // no request.
  bridge->CancelRewarded(*popup);
  Frames(3);
  EXPECT_TRUE(granted.empty());

  // the asking object dies before the answer; a newcomer of the same name asked for nothing
  bridge->ShowRewarded(Record(), *popup, "revive");
  engine::Object::Destroy(popup);
  auto* newcomer = SpawnObject("PopupRevive");
  // The host addresses its message by name, so it reaches the newcomer. The request belongs to the
  // object that asked, so the newcomer gets nothing and the request is cleared away.
  newcomer->AddComponent<AdRewardReceiver>();
  Frames(3);
  EXPECT_TRUE(granted.empty());
  EXPECT_EQ(bridge->PendingRewardedCount(), 0u);
  EXPECT_TRUE(LoggedContaining("the object that asked is gone, dropped"));
}

TEST_F(RewardedTest, AVideoForAnObjectThatIsNotThereIsNotAsked) {
  // The name is resolved before the host is asked: without an object to receive the reward no
  // video starts and no request is kept.
  bridge->ShowRewarded(Record(), "NoSuchObject", "x");
  EXPECT_EQ(CountCalls("showRewardVideo NoSuchObject"), 0);
  EXPECT_EQ(bridge->PendingRewardedCount(), 0u);
}

TEST_F(HostBridgeTest, PlayShowsTheBannerAndTheHostsIntervalRepeatsAnInterstitial) {
  auto* bridge = MakeBridge("Ads");
  // The return value is false even though the banner call goes out, so it does not tell whether a
  // banner is shown.
  EXPECT_FALSE(bridge->ShowBanner());
  EXPECT_EQ(HostCalls(), (Strings{"showMessageAdWithDPOnBottom msg_tm", "showBanner AdId"}));
  // The interval URL is asked for 20 s after play begins: not yet at 19.9 s, once at 20.1 s.
  Seconds(19.9);
  EXPECT_EQ(CountCalls("getTimeUrl Ads"), 0);
  Seconds(0.2);
  EXPECT_EQ(CountCalls("getTimeUrl Ads"), 1);

  HttpDouble().Respond("https://ads.example/interval", R"({"paramValue":"5"})");
  // The host delivers the URL as a message to the bridge's object by name, and the bridge then
  // fetches it.
  HostDouble().SendMessage("Ads", "GetTimeUrlSuccess", "https://ads.example/interval");
  Frames(3);
  EXPECT_EQ(HttpDouble().Requests(), (Strings{"https://ads.example/interval"}));
  EXPECT_EQ(Logged("GetTimeUrlSuccess ADS: 5"), 1);
  HostDouble().ClearCalls();
  Seconds(2.05);  // first after 1 s, through the 1 s delay
  EXPECT_EQ(HostCalls(), (Strings{"showInterstitial game_yxz"}));
  // With an interval of 5 s the ads appear about 2, 7 and 12 s after the answer, which makes three
  // by now.
  Seconds(10);
  EXPECT_EQ(CountCalls("showInterstitial game_yxz"), 3);

  // a second answer replaces the series
  HttpDouble().Respond("http://ads.example/slow", R"({"paramValue":60})");
  bridge->GetTimeUrlSuccess("http://ads.example/slow");
  Frames(2);
  HostDouble().ClearCalls();
  // The new series shows its first ad after about 2 s and the next one 60 s later, so 30 s hold
  // exactly one. A surviving 5 s series would add several.
  Seconds(30);
  EXPECT_EQ(CountCalls("showInterstitial game_yxz"), 1);

  // the main menu ends it
  bridge->HideBanner();
  EXPECT_EQ(CountCalls("hideBanner AdId"), 1);
  HostDouble().ClearCalls();
  // Two minutes cover two rounds of the 60 s series, so a timer left running would show up.
  Seconds(120);
  EXPECT_EQ(CountCalls("showInterstitial game_yxz"), 0);
}

TEST_F(HostBridgeTest, TheIntervalIsAskedOncePerPlayAndNeverAfterTheMenu) {
  auto* bridge = MakeBridge("Ads");
  bridge->ShowBanner();
  Seconds(10);
  // Leaving at 10 s cancels the 20 s wait. The clock then runs to 25 s, past the moment the
  // request would have gone out.
  bridge->HideBanner();
  Seconds(15);
  EXPECT_EQ(CountCalls("getTimeUrl Ads"), 0);

  // two plays without the menu between wait once
  bridge->ShowBanner();
  Seconds(5);
  bridge->ShowBanner();
  // Two separate waits would have ended 20 and 25 s after the first play; by 30 s both would have
  // been counted.
  Seconds(25);
  EXPECT_EQ(CountCalls("getTimeUrl Ads"), 1);

  // an answer already on its way when the menu comes back
  HttpDouble().SetLatencyFrames(30);
  HttpDouble().Respond("https://ads.example/i", R"({"paramValue":"3"})");
  bridge->GetTimeUrlSuccess("https://ads.example/i");
  Frames(2);
  // The request was sent 2 frames ago and needs 30, so the menu comes back while it is under way.
  // The 40 frames below let the answer arrive, and it must not start a series.
  bridge->HideBanner();
  Frames(40);
  EXPECT_FALSE(bridge->IsInvoking("ShowInterstitialYXZ"));
}

// ok tells whether the HTTP double answers or fails; fetched and series are the expected results,
// whether a request goes out and whether the repeating timer runs afterwards.
struct IntervalCase {
  const char* name;
  std::string url;
  std::string body;
  bool ok;
  bool fetched;
  bool series;
};

TEST_F(HostBridgeTest, TheIntervalUrlAndAnswerAreCheckedBeforeASeriesStarts) {
  // The body is well-formed and its value acceptable, and the padding alone already fills the
  // limit, so size is the one reason to reject it.
  const std::string big =
      R"({"paramValue":"5","pad":")" + std::string(AdsManagerNew::kMaxIntervalResponseBytes, 'x') + "\"}";
  // A series needs an http or https URL with a host, the scheme in any case, and a paramValue that
  // is a positive whole number, given as a number or as text made up of digits alone. A refused
  // URL causes no request; a refused answer causes no series.
  const std::vector<IntervalCase> cases = {
      {"https text", "https://a.example/t", R"({"paramValue":"30"})", true, true, true},
      {"http number", "HTTP://a.example/t", R"({"paramValue":30})", true, true, true},
      {"file url", "file:///data/local/tmp/interval.json", R"({"paramValue":"30"})", true, false, false},
      {"content url", "content://provider/interval", R"({"paramValue":"30"})", true, false, false},
      {"no scheme", "a.example/t", R"({"paramValue":"30"})", true, false, false},
      {"no host", "https:///t", R"({"paramValue":"30"})", true, false, false},
      {"zero", "https://a.example/t", R"({"paramValue":"0"})", true, true, false},
      {"negative", "https://a.example/t", R"({"paramValue":"-5"})", true, true, false},
      {"trailing text", "https://a.example/t", R"({"paramValue":"12abc"})", true, true, false},
      {"spaces", "https://a.example/t", R"({"paramValue":" 12"})", true, true, false},
      {"plus sign", "https://a.example/t", R"({"paramValue":"+12"})", true, true, false},
      {"fraction", "https://a.example/t", R"({"paramValue":12.5})", true, true, false},
      {"too large", "https://a.example/t", R"({"paramValue":"99999999999"})", true, true, false},
      {"missing field", "https://a.example/t", R"({"value":"30"})", true, true, false},
      {"not an object", "https://a.example/t", R"(["30"])", true, true, false},
      {"not json", "https://a.example/t", "30", true, true, false},
      {"oversized", "https://a.example/t", big, true, true, false},
      {"failed request", "https://a.example/t", "", false, true, false},
  };
  auto* bridge = MakeBridge("Ads");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the series an earlier case may have started; without this the timer of the accepted
    // cases would still be running when the later ones are checked.
    bridge->HideBanner();
    if (c.ok)
      HttpDouble().Respond(c.url, c.body);
    else
      HttpDouble().Fail(c.url, "unreachable");
    // The double keeps its request list across the cases, so growth is measured and not the total.
    const size_t before = HttpDouble().Requests().size();
    bridge->GetTimeUrlSuccess(c.url);
    Frames(2);
    const bool fetched = HttpDouble().Requests().size() > before;
    EXPECT_EQ(fetched, c.fetched) << "only web URLs are fetched";
    EXPECT_EQ(bridge->IsInvoking("ShowInterstitialYXZ"), c.series);
  }
}

TEST_F(HostBridgeTest, StartUpSendsTheSdkOrPrivacyCallAndRepeatsTheFeedButton) {
  auto* bridge = MakeBridge("Ads");
  bridge->sdkInto();
  EXPECT_EQ(HostCalls(), (Strings{"sdkInit "}));
  // The feed button repeats every 30 s, first after 30 s; the extra 0.05 s steps over the edge.
  Seconds(30.05);
  EXPECT_EQ(CountCalls("showMessageButton msg_an"), 1);
  Seconds(30);
  EXPECT_EQ(CountCalls("showMessageButton msg_an"), 2);

  // agreeing later sends Privacy and restarts the feed-button timer, never a second series
  HostDouble().ClearCalls();
  bridge->okPrivacy();
  Frames(2);
  EXPECT_EQ(HostCalls(), (Strings{"Privacy "}));
  Seconds(60.05);
  // Two calls in 60 s fit one timer that started anew. If the first timer had kept running beside
  // it, there would be more.
  EXPECT_EQ(CountCalls("showMessageButton msg_an"), 2);
  EXPECT_EQ(CountCalls("sdkInit "), 0);
}

TEST_F(HostBridgeTest, FlavourCustomerTextAndExitComeFromTheHost) {
  HostDouble().SetResult("getFlavors", "topon");
  HostDouble().SetResult("getCustomer", "QQ 12345");
  auto* bridge = MakeBridge("Ads");
  // With this flavour the consent is stored as 1 when none is there yet. The default of -1 in the
  // check tells a missing value from a stored 0.
  bridge->GetFlavors();
  EXPECT_EQ(bridge->flavors, "topon");
  EXPECT_EQ(engine::Prefs::GetInt("AgreePolicyKey", -1), 1);
  EXPECT_EQ(bridge->GetCustomer(), "QQ 12345");
  bridge->ExitGame();
  EXPECT_EQ(CountCalls("ExitGame Ads"), 1);

  // a stored refusal stays
  engine::Prefs::SetInt("AgreePolicyKey", 0);
  // The flavour fills in a missing value but does not overwrite an existing one.
  bridge->GetFlavors();
  EXPECT_EQ(engine::Prefs::GetInt("AgreePolicyKey", -1), 0);
}

TEST_F(HostBridgeTest, WithoutTheSdkAlmostNothingReachesTheHost) {
  HostDouble().SetResult("getCustomer", "mail");
  auto* bridge = MakeBridge();
  bridge->noSdk = true;
  auto* popup = SpawnObject("Popup");
  bool granted = false;
  EXPECT_FALSE(bridge->ShowBanner());
  bridge->ShowInterstitial("game_js");
  bridge->ShowRewarded([&](const RewardedRequest&) { granted = true; }, *popup, "x");
  bridge->sdkInto();
  // Long enough for both the 20 s interval request and the 30 s feed button, so neither timer may
  // reach the host.
  Seconds(40);
  EXPECT_EQ(HostCalls(), Strings{});
  EXPECT_FALSE(granted);
  EXPECT_FALSE(bridge->IsRewardedVideoAvailable(AdsManagerNew::AdName::RewardX2GameOver));
  EXPECT_EQ(bridge->GetCustomer(), "mail");
  bridge->InvokeAndroidPrivacy();
  // The customer text and the explicit privacy call still go through without the SDK.
  EXPECT_EQ(HostCalls(), (Strings{"getCustomer", "Privacy "}));
}

TEST_F(HostBridgeTest, OneBridgeLivesAcrossSceneLoadsAndALaterCopyRemovesItself) {
  auto* bridge = MakeBridge("Ads");
  // A Ref, because the copy destroys itself and its object within the next frame.
  engine::Ref<AdsManagerNew> copy(Spawn<AdsManagerNew>("Ads2"));
  Frames(1);
  EXPECT_FALSE(copy) << "the later copy is gone";
  EXPECT_EQ(engine::GameObject::Find("Ads2"), nullptr);
  LoadTestScene("Next", {{"format", "zolt-scene/1"}, {"objects", engine::json::array()}});
  Frames(1);
  EXPECT_EQ(AdsManagerNew::instance(), bridge);
  EXPECT_NE(engine::GameObject::Find("Ads"), nullptr);
  Seconds(2.1);
  // One line after two bridges were spawned: the surviving bridge loads its ads, and the copy is
  // gone before it would.
  EXPECT_EQ(Logged("Loading rewarded ads"), 1);
}

TEST_F(HostBridgeTest, TheNativeRewardedCloseRunsTheOldCallbackAndIsLogged) {
  auto* bridge = MakeBridge();
  int calls = 0;
  // The old-style callback has no request behind it. It runs on the close with a reward; the close
  // without one adds no run but is logged all the same.
  bridge->currentDel = [&] { ++calls; };
  RylRewardsAds::rewardOnClose("slot9", true);
  RylRewardsAds::rewardOnClose("slot9", false);
  RylInterstitialAds::interAdClicked("game_js");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Logged("ADS: reward ad on show finish , slotid: slot9 ,isReward: True"), 1);
  EXPECT_EQ(Logged("ADS: reward ad on show finish , slotid: slot9 ,isReward: False"), 1);
  EXPECT_EQ(Logged("ADS: interstitial ad on clicked, slotId:game_js"), 1);
}

TEST_F(HostBridgeTest, ComingBackFromTheBackgroundAsksForTheAwakenSlotExceptOnOneChannel) {
  auto* bridge = MakeBridge();
  Spawn<RunPause>("RunPause");
  Frames(1);
  for (const char* flavour : {"oppo", "twothreethree"}) {
    SCOPED_TRACE(flavour);
    HostDouble().ClearCalls();
    // The flavour is changed on the living bridge, so it has to be read when the game comes back
    // and not once at the start.
    bridge->flavors = flavour;
    engine().SetApplicationPaused(true);
    Frames(1);
    engine().SetApplicationPaused(false);
    Frames(1);
    // The awaken slot goes through the one-second delay of an ordinary interstitial, so the check
    // waits a little longer than that.
    Seconds(1.1);
    EXPECT_EQ(CountCalls("showInterstitial awaken"), std::string(flavour) == "oppo" ? 1 : 0);
  }
}

TEST_F(HostBridgeTest, TheTestComponentAsksForTheIntervalUrlWhenCreated) {
  MakeBridge("Ads");
  // The leading colons are needed: inside a test body the plain name Test means the gtest base
  // class. No frame runs afterwards, so the request must go out on creation.
  Spawn<::Test>("Test");
  EXPECT_EQ(HostCalls(), (Strings{"getTimeUrl Ads"}));
}

class DesktopBridgeTest : public DesktopAdsFixture {};

TEST_F(DesktopBridgeTest, OffAndroidOnlyTheLogLinesRemain) {
  auto* bridge = MakeBridge("Ads");
  auto* popup = SpawnObject("Popup");
  bool granted = false;
  bridge->ShowRewarded([&](const RewardedRequest&) { granted = true; }, *popup, "x");
  bridge->ShowBanner();
  bridge->ShowInterstitial("game_js");
  bridge->sdkInto();
  bridge->GetFlavors();
  // Off Android there is no host to ask, so GetCustomer() returns this field as it stands.
  bridge->customer = "stored";
  EXPECT_EQ(bridge->GetCustomer(), "stored");
  // Past the 20 s wait, so the interval request comes due and leaves its log line, but no host
  // call.
  Seconds(40);
  EXPECT_EQ(HostCalls(), Strings{});
  EXPECT_EQ(bridge->PendingRewardedCount(), 0u);
  EXPECT_FALSE(granted);
  EXPECT_EQ(bridge->flavors, "editor");
  EXPECT_EQ(Logged("ADS: ShowRewarded Popup"), 1);
  EXPECT_EQ(Logged("ADS: 获取请求时间的地址 GetAdTimeUrl"), 1);
  // This is the line RylRewardsAds writes off Android, so its absence shows that the bridge stops
  // before it gets there.
  EXPECT_EQ(Logged("播放激励视频：showRewardVideo"), 0);
}

}  // namespace
