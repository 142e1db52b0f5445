#pragma once
// Effects: particle systems and trails, stepped in F11.
#include "engine/fx/effects_world.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
