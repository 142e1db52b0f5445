// zolt-headless: the game on a virtual clock, no window. Same arguments, same bytes on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "autoplayer.hpp"
#include "bootstrap.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/host.hpp"
#include "engine/platform/host_log.hpp"
#include "engine/platform/scripted_host.hpp"
#include "level_ledger.hpp"

namespace {

constexpr const char* kUsage =
    "usage: zolt-headless [options]\n"
    "  --frames N      stop after N frames\n"
    "  --levels N      stop after N level results (a win or a defeat each)\n"
    "  --autoplay      the autoplayer drives input as a player would: presses Play, Continue, the first\n"
    "                  free choice of every popup, a free new skin, a full super-punch button and what a\n"
    "                  lesson lifts or points at (then back from the screen it led to); in the fight it steps\n"
    "                  off warning marks, back-dashes from a blow it sees coming and else taps the side\n"
    "                  of the nearest enemy\n"
    "  --scene NAME    start scene instead of the project's first build scene\n"
    "  --seed S        seed of every random generator (default 1)\n"
    "  --prefs PATH    preference store file, ':memory:' allowed\n"
    "                  (default $XDG_DATA_HOME/zolt/prefs.db)\n"
    "  --epoch UNIX    virtual wall clock at start, UTC seconds (default 1700000000)\n"
    "  --android       report the Android platform with the scripted host\n"
    "  --host-log FILE write each host call as one line to FILE\n"
    "  --log FILE      write the debug log to FILE (stderr otherwise)\n"
    "  --frame-times FILE  (debug) write each frame's wall time in microseconds and the living enemies\n"
    "  --help          this text\n";

// What the command line asks for. An unset frames or levels sets no limit, and an empty string
// means the option was not given, which is why Parse insists on non-empty values for the text
// options.
struct Options {
  std::optional<long long> frames;
  std::optional<long long> levels;
  bool autoplay = false;
  std::string scene;
  uint64_t seed = 1;
  std::string prefs;
  int64_t epoch = 1700000000;
  std::string log;
  bool android = false;
  std::string hostLog;
  std::string frameTimes;
};

using zolt::app::BadArguments;

// Reads the arguments from left to right and throws BadArguments at the first one it can't accept.
// Help is only noted in the out-parameter, so the arguments after it are still checked: "--help
// --bogus" ends as an error, not as the help text.
Options Parse(int argc, char** argv, bool& help) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::set<std::string> seen;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kLastEpoch = 253402300799;  // 9999-12-31 23:59:59 UTC, as far as calendar dates go
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only words in an option's place get here, because value() steps over the values. A second
    // --seed is refused rather than overriding the first.
    if (a.rfind("--", 0) == 0 && a != "--help" && !seen.insert(a).second) throw BadArguments(a + " is given twice");
    // Takes the next argument and moves i onto it, so a branch may call it only once. The
    // reference a stays on the option's name, which keeps the error messages right after the move.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BadArguments(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h")
      help = true;
    else if (a == "--frames")
      o.frames = zolt::app::WholeNumber(a, value(), 0, kMax);
    else if (a == "--levels")
      o.levels = zolt::app::WholeNumber(a, value(), 1, kMax);
    else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--scene")
      o.scene = zolt::app::NonEmpty(a, value(), "a scene name");
    else if (a == "--seed")
      o.seed = zolt::app::UnsignedNumber(a, value());
    // An empty path would quietly fall back to the player's real store.
    else if (a == "--prefs")
      o.prefs = zolt::app::NonEmpty(a, value(), "a path (':memory:' for a store in memory)");
    else if (a == "--epoch")
      o.epoch = zolt::app::WholeNumber(a, value(), 0, kLastEpoch);
    else if (a == "--log")
      o.log = zolt::app::NonEmpty(a, value(), "a path");
    else if (a == "--android")
      o.android = true;
    else if (a == "--frame-times")
      o.frameTimes = zolt::app::NonEmpty(a, value(), "a path");
    else if (a == "--host-log")
      o.hostLog = zolt::app::NonEmpty(a, value(), "a path");
    else
      throw BadArguments("unknown option '" + a + "'");
  }
  // Without either limit the loop in main could run on until the game itself quits or fails.
  // Asking for help needs no limit.
  if (!help && !o.frames && !o.levels) throw BadArguments("say when to stop: --frames N or --levels N");
  return o;
}

// Run from the repository root, or from anywhere in a build tree of it.
std::filesystem::path AssetsPath() {
  // The error_code overload keeps a failed lookup from throwing; it counts as "not here" and the
  // next choice is tried.
  std::error_code ec;
  if (std::filesystem::is_regular_file("assets/project.json", ec)) return "assets";
#ifdef ZOLT_SOURCE_DIR
  return std::filesystem::path(ZOLT_SOURCE_DIR) / "assets";
#else
  return "assets";
#endif
}

// How long the run waits on the last result screen for it to be left: 30 s of virtual frames.
constexpr long long kLastResultFrames = 30 * 60;

std::string DefaultPrefsPath() { return engine::Application::persistentDataPath() + "/prefs.db"; }

}  // namespace

// Exit codes: 0 for a finished run or the help text, 2 for bad arguments, 1 for a failure during
// setup or play. Level lines and the summary go to stdout and error messages to stderr, so the
// results can be compared on their own.
int main(int argc, char** argv) {
  bool help = false;
  Options opt;
  try {
    opt = Parse(argc, argv, help);
  } catch (const BadArguments& e) {
    std::fprintf(stderr, "zolt-headless: %s\n%s", e.what(), kUsage);
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    // The sink is added before the engine is built, so that messages from its construction have
    // somewhere to go.
    if (opt.log.empty())
      engine::Log::AddStderrSink(engine::LogLevel::Warning);
    else
      engine::Log::AddFileSink(opt.log);
    engine::EngineConfig config;
    config.headless = true;
    config.assets = AssetsPath();
    config.seed = opt.seed;
    config.wallClockEpoch = opt.epoch;
    config.prefsPath = opt.prefs.empty() ? DefaultPrefsPath() : opt.prefs;
    std::shared_ptr<engine::platform::HostBridge> host;
    if (opt.android) {
      config.platform = engine::RuntimePlatform::Android;
      host = std::make_shared<engine::platform::ScriptedHostBridge>();
    } else {
      host = std::make_shared<engine::platform::LoggingHostBridge>();
    }
    // The writer wraps whichever host was chosen above, so the host log works with and without
    // --android.
    if (!opt.hostLog.empty()) host = std::make_shared<engine::platform::HostLogWriter>(host, opt.hostLog);
    config.host = host;
    // One object with two users: the autoplayer gets it by reference and the engine through its
    // config. Giving the engine another instance would cut the autoplayer off from the game.
    auto input = std::make_shared<engine::input::ScriptedInput>();
    config.input = input;
    engine::Engine eng(config);
    // The game's types have to be registered before Boot brings up the scene that uses them.
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    zolt::app::LevelLedger ledger;
    std::optional<zolt::app::Autoplayer> player;
    if (opt.autoplay) player.emplace(*input, zolt::app::AutoplayOptions{opt.android});
    std::vector<zolt::app::LevelLine> lines;
    // Printing also records the line. The size of lines decides when a --levels run may stop, and
    // the summary is made from the same list, so a level line printed any other way would be
    // missing from both.
    auto print = [&lines](const zolt::app::LevelLine& line) {
      std::printf("%s\n", zolt::app::FormatLevelLine(line).c_str());
      lines.push_back(line);
    };
    std::ofstream times;
    if (!opt.frameTimes.empty()) {
      // Opened before Boot, so that a path that can't be written ends the run with code 1 before a
      // frame is played.
      times.open(opt.frameTimes);
      if (!times) throw std::runtime_error("cannot write the frame times to " + opt.frameTimes);
    }
    // Comes before Boot so that the loading of the first scene is covered too.
    zolt::app::StopOnSceneLoadFailure(eng);
    eng.Boot(opt.scene);
    long long frames = 0;
    while (!eng.Failed() && !eng.QuitRequested()) {
      // Checked before the step: --frames 0 plays no frame and --frames 3 exactly three.
      if (opt.frames && frames >= *opt.frames) break;
      // Results() can run ahead of the printed lines. With --levels 2, the second result may be in
      // while lines still holds one entry; the loop then goes on until the second line is printed
      // or the result screen has been open for 1800 frames.
      if (opt.levels && ledger.Results() >= *opt.levels) {
        // The last result's line waits for its screen to be left, so that its payout counts; not for ever.
        if (static_cast<long long>(lines.size()) >= *opt.levels) break;
        // With no result open there is no wait to measure, and the 0 keeps the loop going.
        if (ledger.FramesSinceOpenResult(frames).value_or(0) >= kLastResultFrames) break;
      }
      // The measured time spans the autoplayer's turn and the engine's step, but not the ledger's
      // work or the printing of level lines.
      const auto began = std::chrono::steady_clock::now();
      // The autoplayer acts before the step, so that its input is there when the frame runs.
      if (player) player->Play();
      eng.Step();
      ++frames;
      if (times)
        times << frames << ' '
              << std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count()
              << ' ' << zolt::app::LivingEnemies() << '\n';
      // The count has already gone up, so the ledger sees the first frame as 1.
      for (const zolt::app::LevelLine& line : ledger.AfterFrame(frames)) print(line);
    }
    // A failure inside a callback was caught by the loop; the game stopped on it, so the run failed.
    if (eng.Failed()) {
      // Flushed first, so that the level lines come before the error message when both streams end
      // in the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "zolt-headless: %s\n", eng.FailureMessage().c_str());
      return 1;
    }
    // A line still open at the end is printed before the summary is made, because print is what
    // adds it to lines.
    if (const auto line = ledger.Close()) print(*line);
    std::printf("%s\n", zolt::app::FormatSummary(lines, frames).c_str());
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolt-headless: %s\n", e.what());
    return 1;
  }
}
