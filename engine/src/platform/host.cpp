/*
 * Formats host calls as text and logs them when no real host is configured. Host() prefers the
 * bridge from the engine's configuration and otherwise returns the logging one in the
 * PlatformDefaults service, whose string calls answer with an empty string.
 */
#include "engine/platform/host.hpp"

#include "deliver.hpp"
#include "engine/log/log.hpp"

namespace engine::platform {

std::string HostArgText(const HostArg& arg) {
  if (auto s = std::get_if<std::string>(&arg)) return *s;
  if (auto i = std::get_if<int>(&arg)) return std::to_string(*i);
  return std::get<bool>(arg) ? "true" : "false";
}

// Strings are not quoted: save with a, 3 and true gives save(a, 3, true).
std::string HostCallText(std::string_view method, std::span<const HostArg> args) {
  std::string out(method);
  out += '(';
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += HostArgText(args[i]);
  }
  out += ')';
  return out;
}

void LoggingHostBridge::Call(std::string_view method, std::span<const HostArg> args) {
  Log::Info("host: " + HostCallText(method, args));
}

std::string LoggingHostBridge::CallString(std::string_view method, std::span<const HostArg> args) {
  Log::Info("host: " + HostCallText(method, args));
  return {};
}

HostBridge& Host() {
  auto& engine = Engine::Current();
  if (auto& h = engine.Config().host) return *h;
  return engine.Service<detail::PlatformDefaults>().host;
}

}  // namespace engine::platform
