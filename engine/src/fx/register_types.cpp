/*
 * Enters the particle system, its renderer and the trail renderer in the registry the caller
 * passes in.
 */
#include "engine/core/type_info.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_fx_Types(TypeRegistry& r) {
  r.Register<ParticleSystem>();
  r.Register<ParticleSystemRenderer>();
  r.Register<TrailRenderer>();
}

}  // namespace engine
