#pragma once
// The running level's pace for code that sits below the level flow (effects, damage numbers, the camera): the
// gameplay step and time scale, and whether the level is the test arena. The level runtime publishes itself here
// while it is the level's runtime; without one the engine's own time applies and no level is the arena.
#include "engine/core/gameobject.hpp"

namespace Zolt {

// What the level runtime answers for the layers below it.
class ILevelPace {
 public:
  virtual ~ILevelPace() = default;
  virtual float GameplayDeltaTime() const = 0;
  virtual float GameplayTimeScale() const = 0;
  virtual bool IsTestArena() const = 0;
};

}  // namespace Zolt

struct GameplayClock {
  static float DeltaTime();
  static float TimeScale();
  static bool InTestArena();
  // The level's runtime, a behaviour that implements ILevelPace; null when it goes.
  static void Publish(engine::Behaviour* runtime);
};
