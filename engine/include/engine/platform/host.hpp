#pragma once
// The bridge to the native host (the Android activity on phones). Calls go out by method name with text, integer and
// flag arguments; some answer with text. Answers that come later arrive as host messages (host_messages.hpp).
//
// The game skips host calls off Android, so the desktop's LoggingHostBridge only ever sees calls made on purpose;
// tests and `zolt-headless --android` use ScriptedHostBridge (scripted_host.hpp).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::platform {

using HostArg = std::variant<std::string, int, bool>;

// Integers in decimal, flags as "true"/"false" (the host's own spelling), text as is.
std::string HostArgText(const HostArg& arg);

struct HostCall {
  std::string method;
  std::vector<HostArg> args;
  int64_t frame = 0;  // Time::frameCount at the call
  // The argument as text; empty past the end.
  std::string Arg(size_t i) const { return i < args.size() ? HostArgText(args[i]) : std::string(); }
};

class HostBridge {
 public:
  virtual ~HostBridge() = default;
  virtual void Call(std::string_view method, std::span<const HostArg> args) = 0;
  virtual std::string CallString(std::string_view method, std::span<const HostArg> args) = 0;

  // Host().Call("showRewardVideo", {name}). Derived classes bring these back with `using`.
  void Call(std::string_view method, std::initializer_list<HostArg> args = {}) {
    Call(method, std::span<const HostArg>(args.begin(), args.size()));
  }
  std::string CallString(std::string_view method, std::initializer_list<HostArg> args = {}) {
    return CallString(method, std::span<const HostArg>(args.begin(), args.size()));
  }
};

// The desktop host: logs "host: method(arg1, arg2)" at info level and answers "" to every CallString.
class LoggingHostBridge : public HostBridge {
 public:
  using HostBridge::Call;
  using HostBridge::CallString;
  void Call(std::string_view method, std::span<const HostArg> args) override;
  std::string CallString(std::string_view method, std::span<const HostArg> args) override;
};

// "method(arg1, arg2)", the form the logging host writes after "host: ".
std::string HostCallText(std::string_view method, std::span<const HostArg> args);

// The running engine's host: EngineConfig::host, or a LoggingHostBridge when none was configured.
// Throws std::runtime_error when no engine runs.
HostBridge& Host();

}  // namespace engine::platform
