#pragma once
// The running level as the HUD reads it: the level runtime and its hero, none outside a level. Looking them up
// never makes a runtime.
#include "combat/character.hpp"
#include "engine/core/find.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"

namespace Zolt::UI {

inline Runtime* LevelRuntime() {
  if (Runtime::HasInstance()) return Runtime::Instance();
  return engine::Object::FindObjectOfType<Runtime>();
}

inline Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* runtime = LevelRuntime();
  Location* location = runtime ? runtime->CurrentLocation() : nullptr;
  return location ? location->Character() : nullptr;
}

}  // namespace Zolt::UI
