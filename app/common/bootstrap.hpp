#pragma once
// Start-up shared by the front ends: registers the game's types on the engine.
#include "engine/engine.hpp"

namespace zolt::app {

// Registers every game type; call once per engine before Boot.
void RegisterGameTypes(engine::TypeRegistry& registry);

// The game has no way past a scene that does not load (the loading screen would wait for it for ever), so a failed
// load stops the run as a failure.
void StopOnSceneLoadFailure(engine::Engine& eng);

}  // namespace zolt::app
