// The native ad bridges, the channel framework with the feed-ad rectangle, and the older ad facade's answers and
// log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.hpp"
#include "engine/serial/serial.hpp"
#include "engine/ui/canvas.hpp"
#include "services/ads_manager.hpp"

namespace {

using Strings = std::vector<std::string>;

class NativeBridgeTest : public AdsFixture {};

// Nine requests leave four host calls, so the exact list also shows that both loads, DestroyAd()
// and the two readiness checks stay off the host.
TEST_F(NativeBridgeTest, RequestsCallOneHostMethodEach) {
  RylRewardsAds::PlayRewardAd("Card_1", "slot");
  RylInterstitialAds::ShowAd("Ads", "game_jn");
  RylInterstitialAds::LoadAd("Ads", "game_jn");
  // Neither the slot nor the 2 shows up in the recorded call. The host is given the fixed text
  // AdId, and hideBannerAd() sends the same one, so show and hide name the same banner.
  RylBannerAds::ShowAd("Ads", "slot", 2);
  RylBannerAds::hideBannerAd();
  RylBannerAds::DestroyAd("Ads", "slot");
  RylRewardsAds::LoadRewardAd("Ads", "slot");
  EXPECT_TRUE(RylRewardsAds::IsAdReady("Ads", "slot"));
  EXPECT_TRUE(RylInterstitialAds::IsAdReady("Ads", "slot"));
  EXPECT_EQ(HostCalls(),
            (Strings{"showRewardVideo Card_1", "showInterstitial game_jn", "showBanner AdId", "hideBanner AdId"}));
  EXPECT_EQ(Logged("实现插屏广告回调"), 1);
}

TEST_F(NativeBridgeTest, EntryPointsLogAndForwardOnlyToListeners) {
  // This line is logged when a callback is passed on to a listener, so its count tells forwarding
  // apart from the mere arrival of a callback.
  const std::string forwarded = std::string(kRylTag) + "收到加载回调，向上层回传";
  RylInterstitialAds::interAdClose("s1");  // nobody listens
  EXPECT_EQ(Logged(std::string(kRylTag) + "广告关闭"), 1);
  EXPECT_EQ(Logged(forwarded), 0);

  Strings seen;
  auto* owner = SpawnObject("Listener");
  // The handlers are static members and outlive this test, while the lambdas write to the local
  // seen. Tying them to the owner through this reference is what ends the subscription when the
  // owner dies.
  engine::Ref<engine::Object> ref(owner);
  RylRewardsAds::onCloseHandler.Add(ref,
                                    [&](std::string s, bool r) { seen.push_back("close " + s + (r ? " 1" : " 0")); });
  RylRewardsAds::onLoadErrorHandler.Add(ref,
                                        [&](std::string s, std::string e) { seen.push_back("error " + s + " " + e); });
  RylBannerAds::onClickedHandler.Add(ref, [&](std::string s) { seen.push_back("click " + s); });
  RylRewardsAds::rewardOnClose("r1", true);
  RylRewardsAds::rewardLoadError("r2", "no fill");
  RylBannerAds::bannerAdClicked("b1");
  EXPECT_EQ(seen, (Strings{"close r1 1", "error r2 no fill", "click b1"}));
  // One forwarding line for each of the three callbacks that had a listener; interAdClose() above
  // added none.
  EXPECT_EQ(Logged(forwarded), 3);

  engine::Object::Destroy(owner);
  Frames(1);
  RylBannerAds::bannerAdClicked("b2");
  EXPECT_EQ(seen.size(), 3u) << "a dead listener hears nothing";
}

// The fixture's constructor clears the android flag, which happens before SetUp(), so Configure()
// already finds it false and leaves the platform setting alone.
class DesktopNativeBridgeTest : public DesktopAdsFixture {};

TEST_F(DesktopNativeBridgeTest, OffAndroidRequestsOnlyLog) {
  RylRewardsAds::PlayRewardAd("Card_1", "slot");
  RylInterstitialAds::ShowAd("Ads", "game_jn");
  RylBannerAds::ShowAd("Ads", "slot", 0);
  EXPECT_EQ(HostCalls(), Strings{});
  EXPECT_EQ(Logged("播放激励视频：showRewardVideo"), 1);
  EXPECT_EQ(Logged("展示插屏广告"), 1);
  EXPECT_EQ(Logged("实现Banner广告回调"), 1);
}

// ---- channel framework

}  // namespace

// Singletons of their own, so the platform sides registered here never reach the game's ad manager.
namespace Jx {
// The platform side is looked up by a name that follows the manager's: Jx.ProbeManager finds
// Jx.ProbeAndroid, and Jx.BrokenManager finds Jx.BrokenAndroid. Renaming one of a pair breaks the
// match.
class ProbeManager : public Extend::MonoSingleton<ProbeManager, IADManager> {
  using Base = Extend::MonoSingleton<ProbeManager, IADManager>;
  ENGINE_TYPE(ProbeManager, Base, "Jx.ProbeManager")

 public:
  // Opens Implementation() to the tests, which check the concrete type behind it.
  IADManager* Platform() const { return Implementation(); }
  int inits = 0;

 protected:
  void OnSingletonInit() override { ++inits; }
};
class BrokenManager : public Extend::MonoSingleton<BrokenManager, IADManager> {
  using Base = Extend::MonoSingleton<BrokenManager, IADManager>;
  ENGINE_TYPE(BrokenManager, Base, "Jx.BrokenManager")
};
}  // namespace Jx

// A channel's platform side, found by its name.
class PlatformAd : public engine::Serializable, public Jx::IADManager {
  ENGINE_TYPE(PlatformAd, engine::Serializable, "Jx.ProbeAndroid")

 public:
  // Answers false where the game's ad manager answers true by itself, so a true from that manager
  // cannot have come from here.
  bool IsAdReady(const std::string&) override { return false; }
  void OpenAd(const std::string&, float, float, float, float, float, float) override {}
  void CloseAd(const std::string&) override {}
};

// Carries the name BrokenManager looks for but does not implement IADManager, so the lookup
// succeeds and the conversion to the interface cannot.
class NotAnAdPlatform : public engine::Serializable {
  ENGINE_TYPE(NotAnAdPlatform, engine::Serializable, "Jx.BrokenAndroid")
};

class PlainSingleton {
 public:
  int inits = 0;
  void OnSingletonInit() { ++inits; }

 private:
  // SingletonCreator has to be a friend to reach the private constructor, which is the shape it
  // demands of a plain singleton.
  friend struct Jx::Extend::SingletonCreator;
  PlainSingleton() = default;
};

// Its implicit constructor is public. OnSingletonInit() is there so that CreateSingleton()
// compiles for this type and the refusal comes as an exception at run time.
struct PublicSingleton {
  void OnSingletonInit() {}
};

namespace {

class ChannelTest : public AdsFixture {};

TEST_F(ChannelTest, TheAdManagerIsMadeOnceOnItsOwnObjectAndAnswersItself) {
  // SetUp() has reset the singleton, so this call is the one that creates the object and writes
  // the name line. The second Instance() below must return the same pointer.
  Jx::ADManager* manager = Jx::ADManager::Instance();
  EXPECT_EQ(Logged("Instance Name: ADManager"), 1);
  EXPECT_EQ(&manager->gameObject(), engine::GameObject::Find("ADManager"));
  EXPECT_EQ(Jx::ADManager::Instance(), manager);
  EXPECT_TRUE(manager->IsAdReady("buff_kelo"));
  manager->CloseAd("load_msg");
  EXPECT_EQ(Logged("ADManger CloseAd : load_msg"), 1);
  // The next scene holds no objects, so a manager still present afterwards was carried over and
  // not loaded again.
  LoadTestScene("Next", {{"format", "zolt-scene/1"}, {"objects", engine::json::array()}});
  Frames(1);
  EXPECT_EQ(Jx::ADManager::Instance(), manager) << "it survives scene loads";
}

// Instance() prefers a component that already exists: it takes the first one spawned, reports the
// surplus, and makes no object of its own, which the missing name line shows.
TEST_F(ChannelTest, ComponentsAlreadyInTheScenesAreUsedAndSeveralAreReported) {
  auto* first = Spawn<Jx::ADManager>("A");
  Spawn<Jx::ADManager>("B");
  EXPECT_EQ(Jx::ADManager::Instance(), first);
  EXPECT_EQ(Logged("More than 1!"), 1);
  EXPECT_EQ(Logged("Instance Name: ADManager"), 0);
}

TEST_F(ChannelTest, APlatformSideRegisteredByNameTakesTheAnswers) {
  // The type must be registered before Instance(), because the platform side is looked up while
  // the singleton is being made.
  engine::Engine::Types().Register<PlatformAd>();
  // The fixture resets just Jx::ADManager, so this manager has to drop any earlier instance
  // itself.
  Jx::ProbeManager::ResetInstance();
  auto* manager = Jx::ProbeManager::Instance();
  EXPECT_EQ(Logged("Instance Name: ProbeManager"), 1);
  EXPECT_EQ(manager->inits, 1);
  ASSERT_NE(dynamic_cast<PlatformAd*>(manager->Platform()), nullptr);
  // the game's ad manager has no platform side and answers itself
  EXPECT_TRUE(Jx::ADManager::Instance()->IsAdReady("skin_kelo"));
}

TEST_F(ChannelTest, APlatformSideOfTheWrongKindIsABrokenBuild) {
  engine::Engine::Types().Register<NotAnAdPlatform>();
  Jx::BrokenManager::ResetInstance();
  // The wrong kind is noticed while the instance is made, so the caller of Instance() gets the
  // exception instead of a manager without a platform side.
  EXPECT_THROW(Jx::BrokenManager::Instance(), std::runtime_error);
}

TEST_F(ChannelTest, PlainSingletonsNeedANonPublicConstructor) {
  auto made = Jx::Extend::SingletonCreator::CreateSingleton<PlainSingleton>("PlainSingleton");
  EXPECT_EQ(made->inits, 1);
  // A try block in place of EXPECT_THROW, because the message is checked as well: it has to name
  // the refused type.
  try {
    Jx::Extend::SingletonCreator::CreateSingleton<PublicSingleton>("PublicSingleton");
    FAIL() << "a public constructor must be refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Non-Public Constructor() not found! in PublicSingleton");
  }
}

// A 1080 x 1920 overlay canvas holding a 400 x 300 feed-ad rectangle at (100, 200) from the bottom left, with the
// native ad's child rectangle centred in it.
class FeedAdRectTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    auto* canvasObject = engine::GameObject::CreateWithTransform("Canvas", "engine.RectTransform");
    canvasObject->AddComponent<engine::Canvas>();
    auto* rectObject =
        engine::GameObject::CreateWithTransform("AdsRect", "engine.RectTransform", &canvasObject->transform());
    auto& rect = static_cast<engine::RectTransform&>(rectObject->transform());
    // With anchors and pivot at the bottom left corner, the anchored position below is that
    // corner's distance from the canvas corner.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({400, 300});
    rect.SetAnchoredPosition({100, 200});
    auto* realObject =
        engine::GameObject::CreateWithTransform("Real", "engine.RectTransform", &rectObject->transform());
    real = static_cast<engine::RectTransform*>(&realObject->transform());
    // Anchored to the middle of the parent, so its centre starts at (100 + 200, 200 + 150) = (300,
    // 350) on the canvas.
    real->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // A size far from the fitted 300 x 168, so the tests can tell whether the fitting has run.
    real->SetSizeDelta({10, 10});
    adsRect = rectObject->AddComponent<OriginAdsRect>();
    // Must be set before the first frame or the first Show(), since either one fits this
    // rectangle.
    adsRect->realTrans = real;
    // One test calls Show() before any frame has run, so the layout is forced here and not left to
    // a frame.
    engine::Canvas::ForceUpdateCanvases();
  }
  engine::RectTransform* real = nullptr;
  OriginAdsRect* adsRect = nullptr;
};

TEST_F(FeedAdRectTest, TheFirstFrameFitsTheNativeRectangleAndShowingPlacesTheAdThere) {
  // Read before the frame, because the fitting moves the rectangle down by 37.5.
  const float y0 = real->localPosition().y;
  Frames(1);
  EXPECT_EQ(OriginAdsRect::instance(), adsRect);
  EXPECT_FLOAT_EQ(real->localPosition().y, y0 - 37.5f);
  EXPECT_FLOAT_EQ(real->rect().width, 300);
  EXPECT_FLOAT_EQ(real->rect().height, 168);
  // A second fitting would lower the rectangle by another 37.5.
  adsRect->Init();  // once only
  EXPECT_FLOAT_EQ(real->localPosition().y, y0 - 37.5f);

  OriginAdsRect::ShowAds();
  // The position is measured from the top left. The fitted centre is (300, 350 - 37.5) = (300,
  // 312.5), so the left edge is 300 - 150 = 150 and the top edge is 312.5 + 84 = 396.5 above the
  // bottom, which is 1920 - 396.5 = 1523.5 below the top.
  EXPECT_EQ(Logged("width:300 height:168 x:150 y:1523.5 winWidth:1080 winHeight:1920"), 1);
  EXPECT_EQ(Logged("winSizeW:1080 winSizeH:1920"), 1);
  EXPECT_EQ(Logged(" w: 300  h:168  x:150  y:1523.5, 1080,1920"), 1);
  Frames(1);
  EXPECT_EQ(engine::GameObject::Find("temp"), nullptr) << "the measuring object is removed";
  OriginAdsRect::HideAds();
  // With no platform side registered, the close request ends in the ad manager itself, which logs
  // the slot name.
  EXPECT_EQ(Logged("ADManger CloseAd : load_msg"), 1);
}

TEST_F(FeedAdRectTest, ShowingBeforeTheFirstFrameFitsFirstAndWithoutAChildNothingOpens) {
  adsRect->Show();
  EXPECT_FLOAT_EQ(real->rect().width, 300);
  EXPECT_TRUE(LoggedContaining("width:300 height:168"));

  // Drops the size line of the first Show(), which would otherwise satisfy the search below.
  log().Clear();
  // realTrans stays unset here, and Show() has to return without opening an ad.
  auto* bare = engine::GameObject::CreateWithTransform("Bare", "engine.RectTransform")->AddComponent<OriginAdsRect>();
  bare->Show();
  EXPECT_FALSE(LoggedContaining("width:"));
}

// ---- the older facade

class OlderFacadeTest : public AdsFixture {};

TEST_F(OlderFacadeTest, HooksWriteTheirLinesAndVideosGrantAtOnce) {
  using Zolt::Ads::AdsManager;
  using Zolt::Data::LaboratoryItemID;
  AdsManager* facade = AdsManager::Instance();
  EXPECT_EQ(Logged("AdsManager: initialize"), 1);
  // Levels are counted from zero in the code and from one in the log: 4 is written as 5, 0 as 1
  // and 9 as 10.
  AdsManager::OnLevelStart(4);
  AdsManager::OnLevelFail(0);
  AdsManager::OnLevelClear(9);
  AdsManager::OnUnlockMap("Downtown");
  AdsManager::OnUnlockSkin(Zolt::Data::SkinRarity::RARE, "NINJA");
  AdsManager::OnUnlockTalent("DAMAGE", 3);
  for (auto id :
       {LaboratoryItemID::HEARTS, LaboratoryItemID::BERSERK, LaboratoryItemID::TOSSABLES, LaboratoryItemID::WEAPONS})
    AdsManager::OnUnlockBase(id, 1);
  // Comparing the whole log pins the order and rules out extra lines. HEARTS, TOSSABLES and
  // WEAPONS are written under other names, while BERSERK keeps its own. The rarity and the talent
  // and base levels are not written.
  EXPECT_EQ(log().Texts(),
            (Strings{"AdsManager: initialize", "--OnLevelStart 5", "--OnLevelFail 1", "--OnLevelClear 10",
                     "--OnUnlockMap Downtown", "--OnUnlockSkin NINJA", "--OnUnlockTalent DAMAGE",
                     "--OnUnlockBase healing_station_level", "--OnUnlockBase BERSERK", "--OnUnlockBase graviboot_level",
                     "--OnUnlockBase battle_staff_level"}));

  int granted = 0, failed = 0;
  facade->ShowRewardedVideo([&] { ++granted; }, [&] { ++failed; }, AdsManager::ability);
  EXPECT_EQ(granted, 1) << "granted in the same frame";
  // An empty grant callback is accepted: the call must neither throw nor fall back to the failure
  // callback.
  facade->ShowRewardedVideo(
      {}, [&] { ++failed; }, AdsManager::ability);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(facade->RVAvailable(AdsManager::skin));
  // Addresses are compared, so TalentPlace() has to return a reference to the shared place and not
  // a copy of it.
  EXPECT_EQ(&AdsManager::TalentPlace(Zolt::Data::TalentItemID::HEALTH), &AdsManager::talent_hp);
  EXPECT_EQ(&AdsManager::TalentPlace(Zolt::Data::TalentItemID::DAMAGE), &AdsManager::talent_attack);
}

}  // namespace
