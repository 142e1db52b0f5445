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
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/prefs.hpp"
#include "headless_run.hpp"

namespace {

namespace fs = std::filesystem;

using headlessrun::ReadFile;
using headlessrun::RunResult;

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
    std::vector<std::string> args{"--levels", "3", "--autoplay", "--seed", "1", "--prefs", Store(name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return headlessrun::Run(ZOLT_HEADLESS, args, ZOLT_SOURCE_DIR, dir_ / name);
  }
  fs::path Store(const std::string& name) const { return dir_ / (name + ".db"); }

  fs::path dir_;
};

bool Digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// The values of a "head k1=v1 k2=v2 ..." line with exactly these keys in this order, single spaces between; empty
// when the line has another shape. Parsed by hand: std::regex trips a false warning of gcc 12 under the sanitizers.
std::vector<std::string> Values(const std::string& line, const std::string& head,
                                const std::vector<std::string>& keys) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  std::string rebuilt;
  for (const auto& w : words) rebuilt += (rebuilt.empty() ? "" : " ") + w;
  if (rebuilt != line) return {};
  size_t first = 0;
  if (!head.empty()) {
    if (words.empty() || words[0] != head) return {};
    first = 1;
  }
  if (words.size() != first + keys.size()) return {};
  std::vector<std::string> values;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& w = words[first + i];
    if (w.rfind(keys[i] + "=", 0) != 0) return {};
    values.push_back(w.substr(keys[i].size() + 1));
  }
  return values;
}

// level, result, type, waves passed, waves total, kills, coins; empty for a malformed line.
std::vector<std::string> LevelLine(const std::string& line) {
  auto v = Values(line, "", {"level", "result", "type", "waves", "kills", "coins", "seconds"});
  if (v.empty()) return {};
  const size_t slash = v[3].find('/');
  const std::string passed = v[3].substr(0, slash), total = slash == std::string::npos ? "" : v[3].substr(slash + 1);
  const size_t dot = v[6].find('.');
  const bool seconds =
      dot != std::string::npos && Digits(v[6].substr(0, dot)) && v[6].size() == dot + 3 && Digits(v[6].substr(dot + 1));
  const bool type = v[2] == "Normal" || v[2] == "Bonus" || v[2] == "Ability" || v[2] == "Boss";
  if (!Digits(v[0]) || (v[1] != "win" && v[1] != "defeat") || !type || !Digits(passed) || !Digits(total) ||
      !Digits(v[4]) || !Digits(v[5]) || !seconds)
    return {};
  return {v[0], v[1], v[2], passed, total, v[4], v[5]};
}

TEST_F(AutoplayLevels, ThreeLevelsPlayOneAfterAnotherTheSameEveryTime) {
  const RunResult first = Run("first", {});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 4u) << first.out;
  int wins = 0, nextLevel = 1;
  for (int i = 0; i < 3; ++i) {
    const auto m = LevelLine(lines[i]);
    ASSERT_FALSE(m.empty()) << "malformed: " << lines[i];
    EXPECT_EQ(std::stoi(m[0]), nextLevel) << "a defeat plays the same level again, a win the next";
    const bool win = m[1] == "win";
    wins += win;
    if (win) {
      EXPECT_EQ(m[3], m[4]) << "a won level passed all its waves";
      // The shipped graphs end ability levels through a result that moves the player on, too.
      ++nextLevel;
    }
  }
  const auto s = Values(lines[3], "summary", {"levels", "wins", "defeats", "frames"});
  ASSERT_EQ(s.size(), 4u) << "malformed: " << lines[3];
  EXPECT_EQ(s[0], "3");
  EXPECT_TRUE(Digits(s[3])) << lines[3];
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
