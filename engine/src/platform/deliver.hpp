#pragma once
// Later-frame delivery shared by host messages and HTTP completions.
#include <cstdint>
#include <functional>

#include "engine/core/engine.hpp"
#include "engine/platform/host.hpp"
#include "engine/platform/http.hpp"

namespace engine::platform::detail {

// Runs fn in the first messages phase (F5) of a frame >= dueFrame; never inside this call. Deliveries keep
// their arrival order among those due in the same frame. Throws std::runtime_error when no engine runs.
void DeliverAt(int64_t dueFrame, std::function<void()> fn);
int64_t CurrentFrame();

// Fallbacks when the configuration names no host or HTTP client.
struct PlatformDefaults : EngineService {
  LoggingHostBridge host;
  FileHttpClient http;
};

}  // namespace engine::platform::detail
