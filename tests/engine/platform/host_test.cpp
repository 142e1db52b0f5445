/*
 * Follows host calls from game code out to a bridge and the answers back into behaviours. With the
 * scripted bridge a call is recorded and may trigger a rule that queues a message; a later frame
 * delivers it by object and method name to Receiver, which notes it in a shared journal with the
 * frame number. Other tests cover the logging bridge used when none is configured, and a writer
 * that prints calls as text lines and hands them to an inner bridge.
 */
#include "engine/platform/host.hpp"

#include <sstream>

#include "engine/platform/host_log.hpp"
#include "engine/platform/host_messages.hpp"
#include "engine/platform/scripted_host.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using engine::LogLevel;
using engine::Time;
using engine::platform::Host;
using engine::platform::HostArg;
using engine::platform::HostMessages;
using engine::platform::ScriptedHostBridge;

// What a receiver saw, as "<frame>:<what>", so delivery frames and their order against Update can be compared.
std::vector<std::string>& Journal() {
  // One journal serves the whole test program, so entries outlive a test unless the next one
  // clears them.
  static std::vector<std::string> j;
  return j;
}
void Note(const std::string& what) { Journal().push_back(std::to_string(Time::frameCount) + ":" + what); }

class Receiver : public engine::Behaviour {
  ENGINE_TYPE(Receiver, engine::Behaviour, "Test.HostReceiver")
  ENGINE_MESSAGES(Receiver, onReward, onText)
 public:
  void onReward() { Note("onReward"); }
  void onText(std::string text) { Note("onText " + text); }
  void Update() override {
    if (action) {
      auto a = std::move(action);
      // Cleared before the call, so an action may set a follow-up for the next Update without
      // losing it here. A moved-from std::function has no guaranteed state, hence the explicit
      // null.
      action = nullptr;
      a();
    }
    // Written after the action, so within one frame the action's notes come before "Update".
    if (journalUpdates) Note("Update");
  }
  std::function<void()> action;  // runs once, in the next Update
  bool journalUpdates = false;
};

class AndroidHostTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    Journal().clear();
    EngineFixture::SetUp();
  }
  void Configure(engine::EngineConfig& config) override {
    config.platform = engine::RuntimePlatform::Android;
    config.host = host_;
  }
  std::shared_ptr<ScriptedHostBridge> host_ = std::make_shared<ScriptedHostBridge>();
};

TEST_F(AndroidHostTest, RewardVideoAnswersOnRewardToThatObjectTwoFramesLater) {
  ASSERT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
  auto* receiver = Spawn<Receiver>("AdsReceiver");
  receiver->journalUpdates = true;
  Frames(1);
  int64_t callFrame = 0;
  receiver->action = [&] {
    callFrame = Time::frameCount;
    Host().Call("showRewardVideo", {"AdsReceiver", 7});
    Note("called");
  };
  // With callFrame 2 these are frames 2 to 5: called and Update in 2, Update alone in 3, onReward
  // then Update in 4, Update in 5.
  Frames(4);
  auto at = [&](int64_t d, const char* what) { return std::to_string(callFrame + d) + ":" + what; };
  // called inside Update; the answer comes in the messages phase, before that frame's Update
  std::vector<std::string> expected = {"1:Update",        at(0, "called"), at(0, "Update"), at(1, "Update"),
                                       at(2, "onReward"), at(2, "Update"), at(3, "Update")};
  EXPECT_EQ(Journal(), expected);
  ASSERT_EQ(host_->Calls().size(), 1u);
  const auto& call = host_->Calls()[0];
  EXPECT_EQ(call.method, "showRewardVideo");
  EXPECT_EQ(call.frame, callFrame);
  EXPECT_EQ(call.Arg(0), "AdsReceiver");
  // Arguments are recorded as text, so the number 7 reads as "7"; asking for an index past the
  // last argument is allowed.
  EXPECT_EQ(call.Arg(1), "7");
  EXPECT_EQ(call.Arg(2), "");
}

TEST_F(AndroidHostTest, ScriptedAnswersAndReplacedRules) {
  Spawn<Receiver>("AdsReceiver");
  host_->SetResult("getFlavors", "topon");
  EXPECT_EQ(Host().CallString("getFlavors"), "topon");
  EXPECT_EQ(Host().CallString("getCountry", {true}), "");
  // a rule of the test's own replaces the built-in reward: the ad is closed instead
  host_->OnCall("showRewardVideo", [](const engine::platform::HostCall& c, ScriptedHostBridge& h) {
    h.SendMessage(c.Arg(0), "onText", "closed", 1);
  });
  Host().Call("showRewardVideo", {"AdsReceiver"});
  Frames(3);
  ASSERT_EQ(Journal().size(), 1u);
  // Three frames have run since the call, so frameCount - 2 is the first of them: a delay of 1
  // asked between frames ends in the very next frame.
  EXPECT_EQ(Journal()[0], std::to_string(Time::frameCount - 2) + ":onText closed");
  // no rule: the call is only recorded
  host_->OnCall("showRewardVideo", {});
  Host().Call("showRewardVideo", {"AdsReceiver"});
  Frames(3);
  EXPECT_EQ(Journal().size(), 1u);
  auto shows = host_->CallsOf("showRewardVideo");
  EXPECT_EQ(shows.size(), 2u);
  // The list counts both string queries and both shows; entry 1 is getCountry, whose bool argument
  // was stored as "true".
  EXPECT_EQ(host_->Calls().size(), 4u);
  EXPECT_EQ(host_->Calls()[1].Arg(0), "true");
}

TEST_F(AndroidHostTest, MessageThatFindsNoReceiverIsLoggedAndHarmsNothing) {
  Spawn<Receiver>("Sleeper")->gameObject().SetActive(false);
  SpawnObject("Plain");
  Spawn<Receiver>("AdsReceiver");
  struct Case {
    const char* object;
    const char* warning;
  };
  const Case cases[] = {
      {"Ghost", "host message onReward: no active object named Ghost"},
      {"Sleeper", "host message onReward: no active object named Sleeper"},
      {"Plain", "host message onReward: Plain has no such method"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    // Starts each case with an empty log, so the count of exactly one warning below belongs to
    // this message alone.
    log().Clear();
    HostMessages::Send(c.object, "onReward", "");
    EXPECT_EQ(log().Count(LogLevel::Warning), 0);  // queued, not delivered inside Send
    Frames(1);
    EXPECT_TRUE(log().Contains(c.warning)) << ::testing::PrintToString(log().Texts());
    EXPECT_EQ(log().Count(LogLevel::Warning), 1);
    EXPECT_EQ(log().Count(LogLevel::Error) + log().Count(LogLevel::Exception), 0);
  }
  EXPECT_TRUE(Journal().empty());  // the inactive receiver heard nothing
  HostMessages::Send("AdsReceiver", "onText", "still fine");
  Frames(1);
  EXPECT_EQ(Journal(), std::vector<std::string>{std::to_string(Time::frameCount) + ":onText still fine"});
}

// No host configured: the desktop default.
class DesktopHostTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.host = nullptr; }
};

TEST_F(DesktopHostTest, EveryHostCallOnlyLogs) {
  ASSERT_EQ(engine::Application::platform(), engine::RuntimePlatform::LinuxPlayer);
  Journal().clear();
  Spawn<Receiver>("AdsReceiver");
  EXPECT_NE(dynamic_cast<engine::platform::LoggingHostBridge*>(&Host()), nullptr);
  Host().Call("showRewardVideo", {"AdsReceiver"});
  Host().Call("logEvent", {"level_start", 3, false});
  EXPECT_EQ(Host().CallString("getFlavors"), "");
  // The scripted reward arrives after two frames; five leave enough time for an unwanted answer to
  // show up in the journal.
  Frames(5);
  EXPECT_TRUE(Journal().empty());
  std::vector<std::string> expected = {"host: showRewardVideo(AdsReceiver)", "host: logEvent(level_start, 3, false)",
                                       "host: getFlavors()"};
  std::vector<std::string> hostLines;
  // The log may hold other Info lines, so only those with the host prefix are compared, in their
  // logged order.
  for (const auto& t : log().Texts(LogLevel::Info))
    if (t.starts_with("host: ")) hostLines.push_back(t);
  EXPECT_EQ(hostLines, expected);
}

TEST(HostLogWriter, WritesOneParsableLinePerCallAndPassesCallsOn) {
  struct Case {
    const char* method;
    std::vector<HostArg> args;
    const char* line;
  };
  // Arguments are separated by spaces, so one that is empty or contains a space is quoted. Quotes,
  // backslashes and control bytes are escaped inside the quotes, which keeps a newline from
  // splitting the record, while the UTF-8 text in the last case stays bare.
  const Case cases[] = {
      {"showRewardVideo", {"AdsReceiver"}, "showRewardVideo AdsReceiver"},
      {"logEvent", {"level_start", 3, true}, "logEvent level_start 3 true"},
      {"getFlavors", {}, "getFlavors"},
      {"setText", {"two words", ""}, R"(setText "two words" "")"},
      {"setText", {"a\"b\\c\nd\x01"}, R"(setText "a\"b\\c\nd\x01")"},
      {"setText", {"等级"}, "setText 等级"},
  };
  auto inner = std::make_shared<ScriptedHostBridge>();
  inner->SetResult("getFlavors", "topon");
  inner->OnCall("showRewardVideo", {});  // no engine runs here to deliver a reward
  std::ostringstream out;
  engine::platform::HostLogWriter writer(inner, out);
  std::string expected;
  for (const auto& c : cases) {
    // Both ways of calling must give the same kind of line; CallString also hands back the inner
    // bridge's answer.
    if (std::string_view(c.method) == "getFlavors")
      EXPECT_EQ(writer.CallString(c.method, c.args), "topon");
    else
      writer.Call(c.method, c.args);
    expected += std::string(c.line) + "\n";
  }
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(inner->Calls().size(), std::size(cases));

  EXPECT_THROW(engine::platform::HostLogWriter(inner, "/nonexistent-dir/host.log"), std::runtime_error);
}

}  // namespace
