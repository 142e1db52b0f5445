#include "deliver.hpp"

#include <stdexcept>

#include "engine/core/time.hpp"

namespace engine::platform::detail {

namespace {
void PostUntilDue(Engine& engine, int64_t due, std::function<void()> fn) {
  // Posts made during F5 land in the next frame's F5, so re-posting waits one frame at a time.
  engine.Post([&engine, due, fn = std::move(fn)]() mutable {
    if (Time::frameCount >= due)
      fn();
    else
      PostUntilDue(engine, due, std::move(fn));
  });
}
}  // namespace

int64_t CurrentFrame() { return Time::frameCount; }

void DeliverAt(int64_t dueFrame, std::function<void()> fn) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) throw std::runtime_error("host messages and HTTP requests need a running engine");
  PostUntilDue(*engine, dueFrame, std::move(fn));
}

}  // namespace engine::platform::detail
