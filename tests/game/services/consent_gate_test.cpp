// The channel edition's start: the consent gate of the start scene (health tip, privacy layer, agree, refuse, the
// documents in the host's web view) and what the web view's pages send back.
#include "services/consent_gate.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/platform/scripted_host.hpp"
#include "engine/prefs/prefs.hpp"
#include "services/ads_manager_new.hpp"

namespace {

class ConsentGate : public shippedlevel::ShippedLevelTest {
 protected:
  void Configure(engine::EngineConfig& config) override {
    ShippedLevelTest::Configure(config);
    if (android) config.platform = engine::RuntimePlatform::Android;
  }

  void BootAtStart() { BootAt(""); }
  // False also when the gate is gone, as after a scene change, or has no layer assigned. A layer
  // under an inactive parent does not count as shown.
  bool PrivacyShown() const {
    const auto* gate = engine::Object::FindObjectOfType<LoadingScene_>();
    return gate && gate->privacyLayer.Get() && gate->privacyLayer->activeInHierarchy();
  }
  // Each argument is preceded by a space, so a call with one empty argument ends in a space. That
  // is why the tests below look for "sdkInit " and "Privacy " with the space.
  std::vector<std::string> HostCalls() {
    std::vector<std::string> out;
    for (const auto& c : HostDouble().Calls()) {
      std::string line = c.method;
      for (size_t i = 0; i < c.args.size(); ++i) line += " " + c.Arg(i);
      out.push_back(line);
    }
    return out;
  }
  bool Called(const std::string& line) {
    const auto calls = HostCalls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  int Logged(const std::string& text) {
    const auto texts = log().Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }

  bool android = false;
};

TEST_F(ConsentGate, AFirstStartShowsTheTipThenAsksAndAgreeingGoesOnAndIsKept) {
  BootAtStart();
  EXPECT_EQ(ActiveScene(), "Start");
  RealSeconds(1.9);
  EXPECT_FALSE(PrivacyShown()) << "the health tip holds for 2 s";
  EXPECT_EQ(ActiveScene(), "Start");
  // 1.9 s have passed, so the layer has to appear by about 2.4 s.
  ASSERT_TRUE(RunUntil([this] { return PrivacyShown(); }, 0.5)) << Problems();
  RealSeconds(3);
  EXPECT_EQ(ActiveScene(), "Start") << "the privacy layer waits for the player";

  ASSERT_TRUE(TapButton("PrivacyLayer/Dialog/Agree")) << Problems();
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Loading"; }, 1)) << Problems();
  EXPECT_EQ(engine::Prefs::GetInt(LoadingScene_::kAgreePolicyKey), 1);
  // The type matters as much as the value, since a stored string "1" is not taken as consent.
  EXPECT_EQ(engine::Prefs::Store().TypeOf(LoadingScene_::kAgreePolicyKey), engine::PrefType::Int);
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Menu"; }, 6)) << "the game goes on" << Problems();
}

TEST_F(ConsentGate, AStoredConsentSkipsThePrivacyLayer) {
  // Stored before the boot, so the gate finds it when it checks after the tip.
  engine::Prefs::SetInt(LoadingScene_::kAgreePolicyKey, 1);
  BootAtStart();
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Loading"; }, 3)) << Problems();
  // The tip is still shown to a player who has agreed before; the 0.05 s is tolerance for the
  // timing of frames.
  EXPECT_GE(engine::Time::realtimeAsDouble, 2 - 0.05) << "after the tip";
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "Loading"), 1);
  EXPECT_FALSE(engine().QuitRequested());
}

// Only the integer 1 is consent: anything else asks again at every start.
TEST_F(ConsentGate, AnyOtherStoredValueAsksAgain) {
  const std::vector<std::function<void()>> stores = {
      [] { engine::Prefs::SetInt(LoadingScene_::kAgreePolicyKey, 0); },
      [] { engine::Prefs::SetInt(LoadingScene_::kAgreePolicyKey, 2); },
      [] { engine::Prefs::SetString(LoadingScene_::kAgreePolicyKey, "1"); },
  };
  for (size_t i = 0; i < stores.size(); ++i) {
    SCOPED_TRACE(i);
    // Clears the value and type left by the round before, so each store is judged alone.
    engine::Prefs::DeleteAll();
    stores[i]();
    log().Clear();
    auto* gate = Spawn<LoadingScene_>("Gate");
    // Called directly, so the check runs without the boot and the 2 s tip. The two log lines tell
    // which way it went.
    gate->CheckPrivacy();
    EXPECT_EQ(Logged("未同意用户政策，弹出隐私政策"), 1);
    EXPECT_EQ(Logged("已经同意隐私政策"), 0);
    engine::Object::Destroy(&gate->gameObject());
    Frames(1);
  }
}

TEST_F(ConsentGate, RefusingDeletesEveryPreferenceAndQuits) {
  // A saved game and an unrelated setting are stored first, so that the empty key list proves more
  // than the removal of the consent key.
  Seed("COMPLETION", R"({"level":5,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
  engine::Prefs::SetInt("signDayNum", 3);
  BootAtStart();
  ASSERT_TRUE(RunUntil([this] { return PrivacyShown(); }, 3)) << Problems();
  ASSERT_TRUE(TapButton("PrivacyLayer/Dialog/Refuse"));
  EXPECT_TRUE(engine().QuitRequested());
  EXPECT_TRUE(engine::Prefs::Store().Keys().empty()) << "the saved game goes too";
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "Loading"), 0);
}

class AndroidConsentGate : public ConsentGate {
 protected:
  // Set in the constructor, before Configure() reads it.
  AndroidConsentGate() { android = true; }
};

TEST_F(AndroidConsentGate, TheToponChannelStoresTheConsentAndSkipsTheLayer) {
  auto& host = static_cast<engine::platform::ScriptedHostBridge&>(HostDouble());
  // The answer has to be in place before the boot, because the flavour is asked for while the game
  // starts.
  host.SetResult("getFlavors", "topon");
  BootAtStart();
  EXPECT_EQ(engine::Prefs::GetInt(LoadingScene_::kAgreePolicyKey), 1) << "the flavour stores the consent at once";
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Loading"; }, 3)) << Problems();
  EXPECT_FALSE(PrivacyShown());
  // Consent that is already stored starts the SDK through sdkInit. The Privacy call belongs to a
  // player who agrees in the dialog, as the next test shows.
  EXPECT_TRUE(Called("sdkInit ")) << testing::PrintToString(HostCalls());
  EXPECT_FALSE(Called("Privacy "));
}

TEST_F(AndroidConsentGate, AgreeingTellsTheHostAndTheLinksOpenTheDocumentsInItsWebView) {
  BootAtStart();
  ASSERT_TRUE(RunUntil([this] { return PrivacyShown(); }, 3)) << Problems();
  ASSERT_TRUE(TapButton("PrivacyLayer/Dialog/UserAgreementLink"));
  EXPECT_TRUE(Called("showUserPrivacy 50 50 50 500")) << testing::PrintToString(HostCalls());
  ASSERT_TRUE(TapButton("WebLayer/Close"));
  // Closing the layer also loads a blank page, so the document does not stay in the host's web
  // view.
  EXPECT_TRUE(Called("updateWebView about:blank false false 50 50 50 500"));
  ASSERT_TRUE(TapButton("PrivacyLayer/Dialog/PrivacyPolicyLink"));
  EXPECT_TRUE(Called("showPrivacyPolicy 50 50 50 500"));
  ASSERT_TRUE(TapButton("WebLayer/Close"));
  EXPECT_FALSE(engine::Object::FindObjectOfType<LoadingScene_>()->webLayer->activeSelf());

  ASSERT_TRUE(TapButton("PrivacyLayer/Dialog/Agree"));
  // The Privacy call does not leave within the tap itself, so some time has to pass before the
  // calls are read.
  RealSeconds(0.1);
  EXPECT_TRUE(Called("Privacy ")) << "the bridge tells the host a moment later";
  EXPECT_FALSE(Called("sdkInit "));
}

// ---------------------------------------------------------------- what a page sends back

TEST(WebMediatorMessageTest, SplitsThePathAndDecodesTheArguments) {
  using Args = std::map<std::string, std::string, std::less<>>;
  struct Case {
    const char* raw;
    const char* path;
    Args args;
  };
  // The text is split first and decoded afterwards, so the %3D in the last case becomes a value
  // and not a separator; names are decoded too. A repeated name keeps its last value, text after a
  // second question mark is dropped, empty pieces are skipped, and a name without an equals sign
  // gets an empty value. A plus sign becomes a space, and broken escapes such as %G1 stay as they
  // are.
  const Case cases[] = {
      {"close?reason=user%20tap&id=3", "close", {{"reason", "user tap"}, {"id", "3"}}},
      {"close", "close", {}},
      {"", "", {}},
      {"a?k=1&k=2", "a", {{"k", "2"}}},
      {"a?k=1?x=2", "a", {{"k", "1"}}},
      {"a?flag&&v=a+b", "a", {{"flag", ""}, {"v", "a b"}}},
      {"a?bad=%G1%4", "a", {{"bad", "%G1%4"}}},
      {"a?%6B=%3D", "a", {{"k", "="}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    const WebMediatorMessage m(c.raw);
    EXPECT_EQ(m.path, c.path);
    EXPECT_EQ(m.args, c.args);
  }
}

TEST(WebMediatorMessageTest, JavascriptArgumentsCannotLeaveTheirString) {
  EXPECT_EQ(WebMediator::JsStringLiteral("plain text"), "\"plain text\"");
  // The quote inside the argument becomes \x22, so it cannot end the string, and the rest remains
  // text.
  EXPECT_EQ(WebMediator::JsStringLiteral("a\");alert(1);//"), "\"a\\x22);alert(1);//\"");
  // The percent sign is escaped too, because the literal travels in a javascript: URL, where %0a
  // could be decoded into a line break before the script is parsed.
  EXPECT_EQ(WebMediator::JsStringLiteral("</script>\n%0a"), "\"\\x3c/script\\x3e\\x0a\\x250a\"");
}

TEST_F(AndroidConsentGate, ScriptCallsTakeOnlyAFunctionName) {
  auto* web = Spawn<WebMediator>("WebView");
  // The parentheses and the semicolon make this more than a function name, so the whole call is
  // dropped and the host hears nothing.
  web->CallJavascript("alert(1);onMessage", "x");
  EXPECT_TRUE(HostCalls().empty()) << testing::PrintToString(HostCalls());
  // A dotted path is accepted as a name; the argument arrives as a quoted literal.
  web->CallJavascript("page.onMessage", "hi");
  EXPECT_EQ(HostCalls(),
            std::vector<std::string>{"updateWebView javascript:page.onMessage(\"hi\") false false 0 0 0 0"});
}
TEST_F(AndroidConsentGate, TheBackKeyInTheShippedMenuAsksForTheHostsExitDialog) {
  // The bridge and the key handling come from the shipped scenes here, nothing is spawned by the
  // test.
  Boot();
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Menu"; }, 6)) << Problems();
  HostDouble().ClearCalls();
  Input().Hold(engine::KeyCode::Escape, 2);
  RealSeconds(0.1);
  const auto calls = HostCalls();
  // Matched by its beginning, because the name of the bridge's object follows. Holding the key for
  // two frames must still give one request.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("ExitGame", 0) == 0; }),
            1)
      << testing::PrintToString(calls);
  EXPECT_FALSE(engine().QuitRequested()) << "the game itself does not quit";
}

}  // namespace
