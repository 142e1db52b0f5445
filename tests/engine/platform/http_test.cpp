/*
 * Checks that an HTTP client does not complete a request inside Get: the callback runs in a later
 * frame, ahead of that frame's Update, for successes and failures alike. Requester starts each
 * request from its Update and journals its frames, which lets one loop compare the exact sequence
 * for file and scripted clients. Shorter tests cover a client destroyed before its answer and the
 * choice between the default and a configured client.
 */
#include "engine/platform/http.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/fixture.hpp"

namespace {

using engine::Time;
using engine::platform::FileHttpClient;
using engine::platform::HttpClient;
using engine::platform::HttpResult;
using engine::platform::ScriptedHttpClient;

std::vector<std::string> g_journal;
void Note(const std::string& what) { g_journal.push_back(std::to_string(Time::frameCount) + ":" + what); }

class Requester : public engine::Behaviour {
  ENGINE_TYPE(Requester, engine::Behaviour, "Test.HttpRequester")
 public:
  void Update() override {
    if (action) {
      auto a = std::move(action);
      action = nullptr;
      a();
    }
    Note("Update");
  }
  std::function<void()> action;
};

class HttpTest : public engine::testing::EngineFixture {
 protected:
  // No client configured: the default file client.
  void Configure(engine::EngineConfig& config) override { config.http = nullptr; }
  void SetUp() override {
    g_journal.clear();
    // The process id keeps test programs running at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("zolt-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "levels");
    std::ofstream(dir_ / "levels" / "table.csv") << "a,b\n1,2\n";
    std::ofstream(dir_ / "with space.txt") << "spaced";
    EngineFixture::SetUp();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(HttpTest, GetCompletesInTheMessagesPhaseOfALaterFrameWhateverTheOutcome) {
  auto files = std::make_shared<FileHttpClient>(dir_);
  auto scripted = std::make_shared<ScriptedHttpClient>();
  scripted->Respond("https://api.test/time", R"({"t":1})");
  scripted->Respond("https://api.test/broken", "oops", 500);
  scripted->Fail("https://api.test/down", "timeout");
  auto slow = std::make_shared<ScriptedHttpClient>();
  slow->SetLatencyFrames(3);
  slow->Respond("https://api.test/slow", "late");

  struct Case {
    const char* name;
    std::shared_ptr<HttpClient> client;
    std::string url;
    bool ok;
    int status;
    std::string bodyOrError;  // body when ok, else a part of the error
    // Frames from the request to its completion; the last case overrides it to match its client's
    // latency of 3.
    int frames = 1;
  };
  // Relative names are looked up under dir_, and escapes are decoded before the path is judged:
  // %2e%2e/x is refused with 403 just like a plain parent step. Status 0 marks requests that got
  // no HTTP answer at all.
  const Case cases[] = {
      {"relative file", files, "file://levels/table.csv", true, 200, "a,b\n1,2\n"},
      {"absolute file", files, "file://" + (dir_ / "levels/table.csv").string(), true, 200, "a,b\n1,2\n"},
      {"escaped name, query dropped", files, "file://" + dir_.string() + "/with%20space.txt?v=2", true, 200, "spaced"},
      {"missing file", files, "file://levels/none.csv", false, 404, "file not found"},
      {"directory", files, "file://levels", false, 404, "file not found"},
      {"parent step", files, "file://levels/../../etc/passwd", false, 403, "refused: parent-directory step"},
      {"escaped parent step", files, "file://%2e%2e/x", false, 403, "refused"},
      {"bad escape", files, "file://a%zz", false, 400, "malformed escape"},
      {"network url", files, "https://api.test/time", false, 0, "no network client"},
      {"scripted success", scripted, "https://api.test/time", true, 200, R"({"t":1})"},
      {"scripted server error", scripted, "https://api.test/broken", false, 500, "HTTP 500"},
      {"scripted failure", scripted, "https://api.test/down", false, 0, "timeout"},
      {"unscripted url", scripted, "https://api.test/other", false, 404,
       "no scripted response for https://api.test/other"},
      {"latency", slow, "https://api.test/slow", true, 200, "late", 3},
  };
  auto* requester = Spawn<Requester>();
  Frames(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_journal.clear();
    std::optional<HttpResult> got;
    int64_t asked = 0;
    requester->action = [&] {
      asked = Time::frameCount;
      c.client->Get(c.url, [&](HttpResult r) {
        got = std::move(r);
        Note("done");
      });
      // Get has just returned: a callback that ran during it would have filled got and put
      // "inside" in the journal.
      Note(got ? "inside" : "asked");
    };
    // One frame runs the action that asks, the others carry the wait.
    Frames(c.frames + 1);
    ASSERT_TRUE(got.has_value());
    std::vector<std::string> expected = {std::to_string(asked) + ":asked", std::to_string(asked) + ":Update"};
    // Frames that pass while waiting hold only an Update. With a latency of 3 and a request in
    // frame 10, that is 11 and 12, then done and Update in 13; with 1 the loop adds nothing.
    for (int f = 1; f < c.frames; ++f) expected.push_back(std::to_string(asked + f) + ":Update");
    expected.push_back(std::to_string(asked + c.frames) + ":done");  // F5, before that frame's Update
    expected.push_back(std::to_string(asked + c.frames) + ":Update");
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(got->ok, c.ok);
    EXPECT_EQ(got->status, c.status);
    if (c.ok)
      EXPECT_EQ(got->body, c.bodyOrError);
    else
      EXPECT_NE(got->error.find(c.bodyOrError), std::string::npos) << got->error;
  }
  // The unscripted URL is recorded as well, next to time, broken and down.
  EXPECT_EQ(scripted->Requests().size(), 4u);
}

TEST_F(HttpTest, ACompletionSurvivesItsClientAndADefaultClientServesFiles) {
  std::optional<HttpResult> got;
  {
    FileHttpClient shortLived(dir_);
    shortLived.Get("file://levels/table.csv", [&](HttpResult r) { got = std::move(r); });
  }
  // The client is gone by now, so the pending completion must itself hold what it needs.
  Frames(1);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ok);
  EXPECT_NE(dynamic_cast<FileHttpClient*>(&engine::platform::Http()), nullptr);
}

class ConfiguredHttpTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.http = client_; }
  std::shared_ptr<ScriptedHttpClient> client_ = std::make_shared<ScriptedHttpClient>();
};

TEST_F(ConfiguredHttpTest, HttpIsTheConfiguredClient) {
  engine::platform::Http().Get("https://x.test/", [](HttpResult) {});
  // Requests are recorded during Get, so no frame has to run first.
  EXPECT_EQ(client_->Requests(), std::vector<std::string>{"https://x.test/"});
}

}  // namespace
