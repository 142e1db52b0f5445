#pragma once
// One log for the whole engine and game, with replaceable sinks. Tests attach a LogCapture and assert lines word for
// word.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level;
  std::string text;
  int64_t frame;
  double time;  // Time::time when logged
};

using LogSink = std::function<void(const LogEntry&)>;

class Log {
 public:
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Exception(const std::exception& e);
  static void Exception(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static int AddSink(LogSink sink);  // returns a token for RemoveSink
  static void RemoveSink(int token);

  // Sinks that the front ends install.
  static int AddStderrSink(LogLevel minimum = LogLevel::Info);
  static int AddFileSink(const std::string& path, LogLevel minimum = LogLevel::Debug);  // throws on open failure
  static void RemoveAllSinks();
  static std::string_view LevelName(LogLevel level);

  // Frame and time stamps come from the running engine; set by it.
  static void SetClock(std::function<int64_t()> frame, std::function<double()> time);
};

// Records every entry while alive. Scoped: tests create one per case.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(std::string_view text) const;  // an entry whose text equals text
  bool ContainsSubstring(std::string_view part) const;
  int Count(LogLevel level) const;
  std::vector<std::string> Texts(LogLevel minimum = LogLevel::Debug) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int token_;
};

}  // namespace engine
