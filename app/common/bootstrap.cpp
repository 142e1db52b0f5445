#include "bootstrap.hpp"

namespace zolt::app {

void RegisterGameTypes(engine::TypeRegistry& registry) {
  // Each game folder adds its Register<Dir>Types(registry) call here as it lands.
  (void)registry;
}

}  // namespace zolt::app
