#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/type_info.hpp"
#include "engine/physics/physics.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_physics_Types(TypeRegistry& r) {
  r.Register<Rigidbody>();
  r.Register<Collider>();
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
  r.Register<CapsuleCollider>();
  r.Register<PointJoint>();
}

}  // namespace engine

// Statics outlive engines (tests run many): each engine starts from its project's settings.
ENGINE_ON_BOOT([] {
  engine::Physics::gravity = engine::Engine::Current().Project().gravity;
  engine::Physics::autoSimulation = true;
});
