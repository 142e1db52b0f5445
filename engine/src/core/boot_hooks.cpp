// Resets registered by ENGINE_ON_BOOT, run at every engine construction.
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
std::vector<std::function<void()>>& BootList() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void BootHooks::Add(std::function<void()> fn) { BootList().push_back(std::move(fn)); }
void BootHooks::RunAll() {
  for (auto& f : BootList()) f();
}

}  // namespace engine
