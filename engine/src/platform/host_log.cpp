/*
 * Records host calls as single text lines and forwards them to a wrapped bridge. The line is
 * written and flushed before the call is forwarded, so it is kept even if that call throws. The
 * writer either owns a file stream or borrows the caller's, which must then outlive it.
 */
#include "engine/platform/host_log.hpp"

#include <stdexcept>

namespace engine::platform {

namespace {
// An empty argument is quoted, as it would otherwise vanish between two spaces. The unsigned char
// matters: bytes from 0x80 up, as in UTF-8 text, would be negative in a signed char and count as
// control characters.
bool NeedsQuotes(std::string_view s) {
  if (s.empty()) return true;
  for (unsigned char c : s)
    if (c <= ' ' || c == '"' || c == '\\' || c == 0x7f) return true;
  return false;
}

void AppendQuoted(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Other control bytes become two hex digits, high half first: 0x1b gives 1 and 11, written
        // \x1b. This keeps a call on one line.
        if (c < ' ' || c == 0x7f) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}
}  // namespace

std::string HostLogLine(std::string_view method, std::span<const HostArg> args) {
  std::string line(method);
  for (const auto& a : args) {
    line += ' ';
    std::string text = HostArgText(a);
    if (NeedsQuotes(text))
      AppendQuoted(line, text);
    else
      line += text;
  }
  return line;
}

HostLogWriter::HostLogWriter(std::shared_ptr<HostBridge> inner, const std::filesystem::path& file)
    : inner_(std::move(inner)), file_(std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc)) {
  if (!*file_) throw std::runtime_error("cannot open the host log " + file.string());
  // out_ is what Write uses in both constructors. Here it points into file_, which holds the
  // stream open.
  out_ = file_.get();
  if (!inner_) throw std::runtime_error("the host log needs a host to pass calls to");
}

HostLogWriter::HostLogWriter(std::shared_ptr<HostBridge> inner, std::ostream& out)
    : inner_(std::move(inner)), out_(&out) {
  if (!inner_) throw std::runtime_error("the host log needs a host to pass calls to");
}

void HostLogWriter::Write(std::string_view method, std::span<const HostArg> args) {
  *out_ << HostLogLine(method, args) << '\n';
  out_->flush();
}

void HostLogWriter::Call(std::string_view method, std::span<const HostArg> args) {
  Write(method, args);
  inner_->Call(method, args);
}

std::string HostLogWriter::CallString(std::string_view method, std::span<const HostArg> args) {
  Write(method, args);
  return inner_->CallString(method, args);
}

}  // namespace engine::platform
