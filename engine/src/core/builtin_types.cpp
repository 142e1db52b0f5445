/*
 * Fills a type registry with the core object types first, then hands it to the modules to add
 * theirs.
 */
#include "engine/serial/serial.hpp"
#include "engine_internal.hpp"

namespace engine {

void RegisterModuleTypes(TypeRegistry& registry);  // generated: every module's register_types.cpp

void RegisterBuiltinTypes(TypeRegistry& r) {
  r.Register<GameObject>();
  r.Register<Transform>();
  r.Register<Component>();
  r.Register<Behaviour>();
  r.Register<Asset>();
  RegisterModuleTypes(r);
}

}  // namespace engine
