// zolt-headless seen from outside: bad arguments exit with 2 and say what is wrong; a scene that does not load
// exits with 1 and names the file, the place and the reason. The broken scenes live in a copy of the assets.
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

#include "headless_run.hpp"

namespace {

namespace fs = std::filesystem;

using headlessrun::ReadFile;
using headlessrun::RunResult;

// Runs the real binary in dir, which holds the assets folder it reads.
RunResult Headless(const std::vector<std::string>& args, const fs::path& dir) {
  return headlessrun::Run(ZOLT_HEADLESS, args, dir, dir / "run");
}

// The suite shares one copy of the assets, made before its first test and removed after its last.
// Scenes written by one test stay there for the tests after it, so a new broken scene needs a name
// that no other test starts or passes through; a test that must break a scene the game itself uses
// makes its own copy, as the Menu test does.
class CommandLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    dir_ = new fs::path(fs::temp_directory_path() / ("zolt_command_line_" + std::to_string(::getpid())));
    // A run that ended before its teardown may have left a folder under the same process id. It
    // has to go first, because the copy below does not overwrite and throws on a file that already
    // exists.
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    fs::copy(fs::path(ZOLT_SOURCE_DIR) / "assets", *dir_ / "assets", fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  // Writes a scene of one object with one component, a SpriteRenderer. The fields text goes in as
  // it is, so it must be a complete JSON object. ExpectLoadError looks for this exact layout,
  // objects[0] with id 1 and its components[0], so the two change together. The stream is a
  // temporary that closes at the end of the statement, so the file is complete before the binary
  // starts.
  static void WriteScene(const std::string& name, const std::string& fields) {
    std::ofstream(*dir_ / "assets" / "scenes" / (name + ".json"), std::ios::binary)
        << R"({ "format": "zolt-scene/1", "objects": [ { "id": 1, "name": "Sign", "components": [)"
        << R"( { "id": 2, "type": "engine.SpriteRenderer", "fields": )" << fields << " } ] } ] }\n";
  }
  // Writes the scene, starts the binary on it and checks the whole error: exit code 1, nothing on
  // standard output, the program's prefix, the scene file, the component's place, then each of the
  // mentions.
  static void ExpectLoadError(const std::string& scene, const std::string& fields,
                              const std::vector<std::string>& mentions) {
    SCOPED_TRACE(scene);
    WriteScene(scene, fields);
    // The frame limit ends the run even if the broken scene should load after all; the test then
    // fails on the exit code instead of waiting.
    const RunResult r = Headless({"--scene", scene, "--frames", "5", "--prefs", ":memory:"}, *dir_);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can only match at the very start, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(r.err.rfind("zolt-headless: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("assets/scenes/" + scene + ".json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("objects[0] (id 1).components[0]"), std::string::npos) << r.err;
    for (const std::string& m : mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
  }
  static fs::path* dir_;
};

fs::path* CommandLineTest::dir_ = nullptr;

TEST_F(CommandLineTest, BadArgumentsExitWithTwoAndSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The numeric limits are probed one step outside: 18446744073709551616 is 2^64, one more than
  // the largest seed, and 253402300800 is one more than the largest epoch. Text that only starts
  // as a number, such as 12abc or 1e9, must be refused whole and not read as 12 or 1.
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames cannot be negative, got '-1'"},
      {{"--frames", "ten"}, "--frames needs a whole number, got 'ten'"},
      {{"--frames", "12abc"}, "--frames needs a whole number, got '12abc'"},
      {{"--frames", "99999999999999999999"},
       "--frames must lie between 0 and 9223372036854775807, got '99999999999999999999'"},
      // An empty path would run on the player's own store.
      {{"--frames", "10", "--prefs", ""}, "--prefs needs a path (':memory:' for a store in memory), got an empty text"},
      {{"--frames", "10", "--seed", "-3"}, "--seed cannot be negative, got '-3'"},
      {{"--frames", "10", "--seed", "18446744073709551616"},
       "--seed must be at most 18446744073709551615, got '18446744073709551616'"},
      {{"--frames", "10", "--epoch", "1e9"}, "--epoch needs a whole number, got '1e9'"},
      {{"--frames", "10", "--epoch", "253402300800"},
       "--epoch must lie between 0 and 253402300799, got '253402300800'"},
      {{"--frames", "10", "--scene", ""}, "--scene needs a scene name, got an empty text"},
      {{"--frames", "10", "--log", ""}, "--log needs a path, got an empty text"},
      {{"--frames", "10", "--host-log", ""}, "--host-log needs a path, got an empty text"},
      {{"--frames", "10", "--frame-times", ""}, "--frame-times needs a path, got an empty text"},
      {{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
      {{"--frames"}, "--frames needs a value"},
      {{"--prefs", ":memory:"}, "say when to stop: --frames N or --levels N"},
      {{"--autoplay", "--android"}, "say when to stop: --frames N or --levels N"},
      {{"--levels", "0"}, "--levels must lie between 1 and 9223372036854775807, got '0'"},
      {{"--levels", "-2"}, "--levels cannot be negative, got '-2'"},
      {{"--levels", "two"}, "--levels needs a whole number, got 'two'"},
      {{"--levels"}, "--levels needs a value"},
      {{"--levels", "1", "--autoplay", "--levels", "2"}, "--levels is given twice"},
      {{"--levels", "1", "--autoplay", "--autoplay"}, "--autoplay is given twice"},
      {{"--frames", "1", "--fast"}, "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = Headless(c.args, *dir_);
    EXPECT_EQ(r.exitCode, 2);
    // The line break and the usage text belong to the expected start, so the message must match to
    // its last character; extra words after it would fail.
    EXPECT_EQ(r.err.rfind("zolt-headless: " + c.message + "\nusage: zolt-headless", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The counterpart of the refused values: 2^64 - 1 is the last seed that fits, and 0 is the lowest
// epoch.
TEST_F(CommandLineTest, TheLargestValuesAreAccepted) {
  const RunResult r =
      Headless({"--frames", "3", "--prefs", ":memory:", "--seed", "18446744073709551615", "--epoch", "0"}, *dir_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "summary levels=0 wins=0 defeats=0 frames=3\n");
}

// Whichever of --frames and --levels comes first stops the run; the autoplayer's run is the same bytes every time.
TEST_F(CommandLineTest, TheAutoplayerRunsToTheFirstStopConditionAndGivesTheSameBytes) {
  // Five levels do not finish within 240 frames, so the frame limit is the one that ends this run.
  const std::vector<std::string> args = {"--levels", "5", "--frames", "240", "--autoplay", "--prefs", ":memory:"};
  const RunResult first = Headless(args, *dir_);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  const std::string summary = "summary levels=0 wins=0 defeats=0 frames=240\n";
  // Without this check a shorter output would make the subtraction below wrap around, and substr
  // would throw instead of the test failing with a message.
  ASSERT_GE(first.out.size(), summary.size());
  // Only the end is compared, which leaves room for other lines before the summary.
  EXPECT_EQ(first.out.substr(first.out.size() - summary.size()), summary) << first.out;
  const RunResult second = Headless(args, *dir_);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
}

TEST_F(CommandLineTest, TheUsageNamesTheAutoplayOptions) {
  // Asking for help needs no stop condition and is no error: the usage comes on standard output
  // with exit code 0, while bad arguments leave standard output empty.
  const RunResult r = Headless({"--help"}, *dir_);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--levels N      stop after N level results"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--autoplay"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, ASceneThatDoesNotLoadExitsWithOneNamingFilePlaceAndReason) {
  struct Case {
    const char* scene;
    const char* fields;
    std::vector<std::string> mentions;  // besides the file and the component
  };
  // 4294967296 is 2^32, one past what 32 bits can hold; the error must repeat the value and not a
  // wrapped 0.
  const Case cases[] = {
      {"WrongType", R"({ "flipX": "yes" })", {"flipX", "expected bool"}},
      {"OutOfRange", R"({ "sortingOrder": 4294967296 })", {"sortingOrder", "out of range", "4294967296"}},
  };
  for (const Case& c : cases) ExpectLoadError(c.scene, c.fields, c.mentions);
}

TEST_F(CommandLineTest, ASceneWithAReferenceToAMissingAssetExitsWithOne) {
  ExpectLoadError("BrokenAsset", R"({ "sprite": { "$asset": "sprites/none" } })", {"sprite", "sprites/none"});
}

// The start scene loads, the menu it goes to does not: the run must stop with the menu's error, not wait on the
// loading screen (a run bounded by levels has no other end).
TEST_F(CommandLineTest, AMenuThatDoesNotLoadAfterTheLoadingScreenExitsWithOne) {
  // This test replaces the real Menu scene, so it works on a copy of its own and the shared assets
  // keep theirs. The copy lies inside the shared folder and is removed with it.
  const fs::path dir = *dir_ / "broken_menu";
  fs::create_directories(dir);
  fs::copy(*dir_ / "assets", dir / "assets", fs::copy_options::recursive);
  // Both objects carry id 1. The first is fine by itself, so the error is expected at the second,
  // objects[1].
  std::ofstream(dir / "assets" / "scenes" / "Menu.json", std::ios::binary)
      << R"({ "format": "zolt-scene/1", "objects": [ { "id": 1, "name": "A", "components": [] },)"
      << R"( { "id": 1, "name": "B", "components": [] } ] })"
      << "\n";
  const RunResult r =
      headlessrun::Run(ZOLT_HEADLESS, {"--scene", "Loading", "--levels", "1", "--autoplay", "--prefs", ":memory:"}, dir,
                       dir / "run", 120);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  // The run was started on Loading, so an error that names Menu shows that the first scene loaded
  // and the failure came from the change of scene.
  EXPECT_NE(r.err.find("zolt-headless: loading scene 'Menu': "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("assets/scenes/Menu.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("objects[1]"), std::string::npos) << r.err;
}

}  // namespace
