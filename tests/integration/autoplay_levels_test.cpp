// Levels one after another, played by the autoplayer in the real zolt-headless on the shipped scenes from an empty
// store: one line per level and the summary, the same bytes every time, the completion saved, and on the Android
// host the interstitial, banner and rewarded-video requests.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/prefs.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class AutoplayLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / ("zolt_autoplay_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A run on a store of its own, empty at the start.
  RunResult Run(const std::string& name, const std::vector<std::string>& extra) {
    const fs::path out = dir_ / (name + ".out"), err = dir_ / (name + ".err");
    std::string cmd = "cd '" + std::string(ZOLT_SOURCE_DIR) + "' && '" + ZOLT_HEADLESS + "'";
    cmd += " --levels 3 --autoplay --seed 1 --prefs '" + Store(name).string() + "'";
    for (const auto& a : extra) cmd += " '" + a + "'";
    cmd += " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }
  fs::path Store(const std::string& name) const { return dir_ / (name + ".db"); }

  fs::path dir_;
};

const std::regex kLevelLine(
    R"(level=(\d+) result=(win|defeat) type=(Normal|Bonus|Ability|Boss) waves=(\d+)/(\d+) kills=(\d+) coins=(\d+) )"
    R"(seconds=\d+\.\d\d)");
const std::regex kSummary(R"(summary levels=3 wins=(\d) defeats=(\d) frames=(\d+))");

TEST_F(AutoplayLevels, ThreeLevelsPlayOneAfterAnotherTheSameEveryTime) {
  const RunResult first = Run("first", {});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 4u) << first.out;
  int wins = 0, nextLevel = 1;
  for (int i = 0; i < 3; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kLevelLine)) << lines[i];
    EXPECT_EQ(std::stoi(m[1]), nextLevel) << "a defeat plays the same level again, a win the next";
    const bool win = m[2] == "win";
    wins += win;
    if (win) {
      EXPECT_EQ(m[4], m[5]) << "a won level passed all its waves";
      // An ability level's win leaves the completion where it is.
      if (m[3] != "Ability") ++nextLevel;
    }
  }
  std::smatch s;
  ASSERT_TRUE(std::regex_match(lines[3], s, kSummary)) << lines[3];
  EXPECT_EQ(std::stoi(s[1]), wins);
  EXPECT_EQ(std::stoi(s[2]), 3 - wins);
  EXPECT_GT(wins, 0) << first.out;

  auto store = engine::OpenSqlitePrefs(Store("first").string());
  const auto completion = store->GetString("COMPLETION");
  ASSERT_TRUE(completion);
  EXPECT_NE(completion->find("\"level\":" + std::to_string(nextLevel - 1)), std::string::npos) << *completion;

  const RunResult second = Run("second", {});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
}

TEST_F(AutoplayLevels, OnTheAndroidHostTheAdsAreAskedFor) {
  const fs::path hostLog = dir_ / "host.log";
  const RunResult r = Run("android", {"--android", "--host-log", hostLog.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 4u) << r.out;
  const std::string calls = ReadFile(hostLog);
  for (const char* method : {"showInterstitial", "showBanner", "showRewardVideo"})
    EXPECT_NE(calls.find(method), std::string::npos) << method << " not asked for:\n" << calls;
}

}  // namespace
