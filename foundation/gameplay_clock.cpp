/*
 * Holds one reference to the published level runtime and answers pace questions through it,
 * falling back to fixed defaults or engine time when that reference yields no pace.
 */
#include "foundation/gameplay_clock.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace {
engine::Ref<engine::Behaviour>& Published() {
  static engine::Ref<engine::Behaviour> runtime;
  return runtime;
}

// A published behaviour that does not implement ILevelPace gives null here, so callers treat it
// like no runtime.
const Zolt::ILevelPace* Pace() {
  engine::Behaviour* runtime = Published().Get();
  return runtime ? dynamic_cast<const Zolt::ILevelPace*>(runtime) : nullptr;
}
}  // namespace

ENGINE_ON_BOOT([] { Published() = nullptr; });

void GameplayClock::Publish(engine::Behaviour* runtime) { Published() = runtime; }

float GameplayClock::DeltaTime() {
  const Zolt::ILevelPace* pace = Pace();
  return pace ? pace->GameplayDeltaTime() : engine::Time::deltaTime;
}

float GameplayClock::TimeScale() {
  const Zolt::ILevelPace* pace = Pace();
  return pace ? pace->GameplayTimeScale() : 1.0f;
}

bool GameplayClock::InTestArena() {
  const Zolt::ILevelPace* pace = Pace();
  return pace && pace->IsTestArena();
}
