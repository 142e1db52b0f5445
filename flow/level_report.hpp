#pragma once
// How a level ended, told to whoever keeps score outside the game (the headless front end, the desktop autoplayer).
// The result sequence raises Finished once per level result, won or lost, before the result screen shows.
#include "data/level_format.hpp"
#include "engine/core/event.hpp"

namespace Zolt::RuntimeFlow {

struct LevelReport {
  struct Result {
    int levelIndex = 0;
    Data::LevelType type = Data::LevelType::Normal;
    int wavesPassed = 0;
    int wavesTotal = 0;
    int kills = 0;
    bool win = false;
  };
  // Listeners remove their own subscription: the event outlives every engine.
  static inline engine::Event<const Result&> Finished;
};

}  // namespace Zolt::RuntimeFlow
