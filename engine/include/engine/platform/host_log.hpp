#pragma once
// Writes every host call as one line, `method arg1 arg2 ...`, then passes the call on (`zolt-headless --host-log`).
//
// Outside tools split the lines at single spaces, so an argument that is empty or holds a space, a control character,
// a double quote or a backslash is written in double quotes with C escapes (\" \\ \n \r \t, others \xHH); every
// other argument is written as is. Each line is flushed at once, so the file is complete up to a crash.
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "engine/platform/host.hpp"

namespace engine::platform {

// The line for one call, without the newline.
std::string HostLogLine(std::string_view method, std::span<const HostArg> args);

class HostLogWriter : public HostBridge {
 public:
  // Creates or truncates the file; throws std::runtime_error when it cannot be opened.
  HostLogWriter(std::shared_ptr<HostBridge> inner, const std::filesystem::path& file);
  // Writes to a stream the caller keeps alive (tests).
  HostLogWriter(std::shared_ptr<HostBridge> inner, std::ostream& out);

  using HostBridge::Call;
  using HostBridge::CallString;
  void Call(std::string_view method, std::span<const HostArg> args) override;
  std::string CallString(std::string_view method, std::span<const HostArg> args) override;
  HostBridge& Inner() { return *inner_; }

 private:
  void Write(std::string_view method, std::span<const HostArg> args);
  std::shared_ptr<HostBridge> inner_;
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_;
};

}  // namespace engine::platform
