#include "engine/log/log.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {
struct LogState {
  std::map<int, LogSink> sinks;
  int next = 1;
  std::function<int64_t()> frame;
  std::function<double()> time;
  bool writing = false;
  // While a line is written, removals wait here until every sink present at its start has had it.
  std::vector<int> removed;
  LogEntry entry{LogLevel::Debug, {}, 0, 0};  // reused, so a line keeps the room of the longest before it
};
LogState& S() {
  static LogState s;
  return s;
}
}  // namespace

std::string_view Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  // A sink that logs would recurse forever; its own lines are dropped.
  if (s.writing) return;
  LogEntry& e = s.entry;
  e.level = level;
  e.text.assign(text);
  e.frame = s.frame ? s.frame() : 0;
  e.time = s.time ? s.time() : 0.0;
  s.writing = true;
  // The sinks present now, in token order: one added by a sink waits for the next line, one removed still hears
  // this one (the map is only changed once the walk is over).
  const int last = s.next - 1;
  for (auto it = s.sinks.begin(); it != s.sinks.end() && it->first <= last; ++it) {
    try {
      it->second(e);
    } catch (...) {
    }
  }
  s.writing = false;
  for (int token : s.removed) s.sinks.erase(token);
  s.removed.clear();
}

void Log::Debug(std::string_view t) { Write(LogLevel::Debug, t); }
void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }
void Log::Exception(const std::exception& e) { Write(LogLevel::Exception, e.what()); }
void Log::Exception(std::string_view t) { Write(LogLevel::Exception, t); }

int Log::AddSink(LogSink sink) {
  auto& s = S();
  int t = s.next++;
  s.sinks.emplace(t, std::move(sink));
  return t;
}
void Log::RemoveSink(int token) {
  auto& s = S();
  if (s.writing)
    s.removed.push_back(token);
  else
    s.sinks.erase(token);
}
void Log::RemoveAllSinks() {
  auto& s = S();
  if (s.writing)
    for (const auto& [token, sink] : s.sinks) s.removed.push_back(token);
  else
    s.sinks.clear();
}

int Log::AddStderrSink(LogLevel minimum) {
  return AddSink([minimum](const LogEntry& e) {
    if (e.level < minimum) return;
    std::fprintf(stderr, "[%s] %s\n", std::string(LevelName(e.level)).c_str(), e.text.c_str());
  });
}

int Log::AddFileSink(const std::string& path, LogLevel minimum) {
  auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
  if (!*file) throw std::runtime_error("cannot open log file " + path);
  return AddSink([file, minimum](const LogEntry& e) {
    if (e.level < minimum) return;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%lld %.3f ", static_cast<long long>(e.frame), e.time);
    *file << stamp << '[' << LevelName(e.level) << "] " << e.text << '\n';
    file->flush();
  });
}

void Log::SetClock(std::function<int64_t()> frame, std::function<double()> time) {
  S().frame = std::move(frame);
  S().time = std::move(time);
}

LogCapture::LogCapture() {
  token_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.text == text) return true;
  return false;
}
bool LogCapture::ContainsSubstring(std::string_view part) const {
  for (auto& e : entries_)
    if (e.text.find(part) != std::string::npos) return true;
  return false;
}
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}
std::vector<std::string> LogCapture::Texts(LogLevel minimum) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level >= minimum) out.push_back(e.text);
  return out;
}

}  // namespace engine
