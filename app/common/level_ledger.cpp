/*
 * Keeps one line per finished level and formats those lines and the closing summary as text. A
 * reported result opens a line, which stays open while its runtime lives, so coins gained after
 * the result still count for that level. AfterFrame closes the line once that runtime is gone and
 * hands over what has closed. It must run after each frame, because it also advances the clock and
 * the frame count that OnResult builds on.
 */
#include "level_ledger.hpp"

#include <cstdio>

#include "engine/core/time.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

namespace zolt::app {

const char* LevelTypeText(Zolt::Data::LevelType type) {
  switch (type) {
    case Zolt::Data::LevelType::Normal:
      return "Normal";
    case Zolt::Data::LevelType::Bonus:
      return "Bonus";
    case Zolt::Data::LevelType::Ability:
      return "Ability";
    case Zolt::Data::LevelType::Boss:
      return "Boss";
  }
  // Reached only by a value outside the cases above.
  return "Normal";
}

std::string FormatLevelLine(const LevelLine& line) {
  const auto& r = line.result;
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.2f", line.seconds);
  // Levels are counted from 0 inside and from 1 in the text: index 0 prints level=1.
  return "level=" + std::to_string(r.levelIndex + 1) + " result=" + (r.win ? "win" : "defeat") +
         " type=" + LevelTypeText(r.type) + " waves=" + std::to_string(r.wavesPassed) + "/" +
         std::to_string(r.wavesTotal) + " kills=" + std::to_string(r.kills) + " coins=" + std::to_string(line.coins) +
         " seconds=" + seconds;
}

std::string FormatSummary(const std::vector<LevelLine>& lines, long long frames) {
  int wins = 0;
  for (const LevelLine& l : lines) wins += l.result.win ? 1 : 0;
  return "summary levels=" + std::to_string(lines.size()) + " wins=" + std::to_string(wins) +
         " defeats=" + std::to_string(static_cast<int>(lines.size()) - wins) + " frames=" + std::to_string(frames);
}

LevelLedger::LevelLedger() {
  reportSub_ = Zolt::RuntimeFlow::LevelReport::Finished.Add(
      [this](const Zolt::RuntimeFlow::LevelReport::Result& r) { OnResult(r); });
}

LevelLedger::~LevelLedger() {
  // Both callbacks hold this ledger's address, so they must not outlive it.
  Zolt::RuntimeFlow::LevelReport::Finished.Remove(reportSub_);
  if (Inventory* inv = watched_.Get()) inv->Coins.OnChange.Remove(coinSub_);
}

// The coin balance of the loaded inventory; a new inventory (a store loaded again) starts a new baseline.
void LevelLedger::WatchCoins() {
  if (!Inventory::HasInstance()) return;
  Inventory* inv = Inventory::Instance();
  if (watched_.Get() == inv) return;
  watched_ = inv;
  lastCoins_ = inv->Coins.Value();
  coinSub_ = inv->Coins.OnChange.Add(engine::Ref<engine::Object>(inv), [this](const int& now) {
    // Only rises count; spending just lowers the baseline. A balance going 100, 150, 120, 130 adds
    // 50 and 10, so 60.
    if (now > lastCoins_) coins_ += now - lastCoins_;
    lastCoins_ = now;
  });
}

void LevelLedger::OnResult(const Zolt::RuntimeFlow::LevelReport::Result& result) {
  // A second result before the first was left: the first is closed as it stands.
  if (open_) closed_.push_back(*Close());
  ++results_;
  Open o;
  o.line.result = result;
  // Told during a frame: that frame counts.
  o.line.seconds = elapsed_ + engine::Time::unscaledDeltaTime - start_;
  o.runtime = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  // Remembers that there was a runtime, so that AfterFrame can tell one that has gone from one
  // that never existed.
  o.hadRuntime = static_cast<bool>(o.runtime);
  // frames_ still holds the count from the last AfterFrame: a result told after AfterFrame(40)
  // belongs to frame 41.
  o.frame = frames_ + 1;
  open_ = o;
}

std::vector<LevelLine> LevelLedger::AfterFrame(long long frames) {
  frames_ = frames;
  elapsed_ += engine::Time::unscaledDeltaTime;
  WatchCoins();
  if (open_ && open_->hadRuntime && !open_->runtime.Get()) closed_.push_back(*Close());
  std::vector<LevelLine> out;
  // The swap leaves closed_ empty, so each line is handed over once.
  out.swap(closed_);
  return out;
}

std::optional<LevelLine> LevelLedger::Close() {
  if (!open_) return std::nullopt;
  LevelLine line = open_->line;
  line.coins = coins_;
  // Coins and time start afresh for the next level from here, not from the moment of the result.
  coins_ = 0;
  start_ = elapsed_;
  open_.reset();
  return line;
}

std::optional<long long> LevelLedger::FramesSinceOpenResult(long long frames) const {
  if (!open_) return std::nullopt;
  // A result of frame 41 asked about at frame 101 gives 60.
  return frames - open_->frame;
}

}  // namespace zolt::app
