#pragma once
// Keeps score of the levels a run plays, for the front ends' output: one line per level result and a summary.
//
// The game tells a level's result by LevelReport::Finished; the coins are every credit to the saved coin balance
// while the level runs and while its result screen shows (the result's payout included). A level's line is closed
// when its result screen is left (the level's Runtime goes away as the menu reloads) or when the run stops.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/level_format.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "flow/level_report.hpp"

class Inventory;
class Runtime;

namespace zolt::app {

struct LevelLine {
  Zolt::RuntimeFlow::LevelReport::Result result;
  int coins = 0;
  double seconds = 0;  // simulated, from the previous line's close (or the run's start) to the result
};

// "level=1 result=win type=Normal waves=3/3 kills=12 coins=40 seconds=61.25"
std::string FormatLevelLine(const LevelLine& line);
// "summary levels=2 wins=1 defeats=1 frames=7200"
std::string FormatSummary(const std::vector<LevelLine>& lines, long long frames);
const char* LevelTypeText(Zolt::Data::LevelType type);

class LevelLedger {
 public:
  LevelLedger();
  ~LevelLedger();
  LevelLedger(const LevelLedger&) = delete;
  LevelLedger& operator=(const LevelLedger&) = delete;

  // Call after every engine step with the number of frames run so far. Returns the lines closed on this frame.
  std::vector<LevelLine> AfterFrame(long long frames);
  // Closes the open line, if any (the run stops on its result screen).
  std::optional<LevelLine> Close();

  int Results() const { return results_; }
  // Frames since the last result was told, while its line is open.
  std::optional<long long> FramesSinceOpenResult(long long frames) const;

 private:
  void WatchCoins();
  void OnResult(const Zolt::RuntimeFlow::LevelReport::Result& result);

  double elapsed_ = 0;  // simulated seconds of the frames run
  double start_ = 0;    // when the open level began
  engine::Subscription reportSub_;
  engine::Ref<Inventory> watched_;
  engine::Subscription coinSub_;
  int lastCoins_ = 0;
  int coins_ = 0;  // credited since the last line closed
  long long frames_ = 0;
  int results_ = 0;
  struct Open {
    LevelLine line;
    engine::Ref<Runtime> runtime;
    bool hadRuntime = false;  // without one, the line waits for the next result or the run's end
    long long frame = 0;
  };
  std::optional<Open> open_;
  std::vector<LevelLine> closed_;
};

}  // namespace zolt::app
