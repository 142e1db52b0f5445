#pragma once
// Start-up shared by the front ends: registers the game's types on the engine.
#include "engine/engine.hpp"

namespace zolt::app {

// Registers every game type; call once per engine before Boot.
void RegisterGameTypes(engine::TypeRegistry& registry);

}  // namespace zolt::app
