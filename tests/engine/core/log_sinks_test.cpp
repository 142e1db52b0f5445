/*
 * Checks what the log does when a sink, in the middle of receiving a line, adds sinks, removes
 * them or logs again. The fixture wraps each sink so that it appends "name:text" to one shared
 * list before it runs the test's extra callback, so the expected lists show order as well as
 * delivery. Tokens are gathered as sinks are added and handed back in TearDown, because the sink
 * list is reached through Log and not through the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.hpp"

using engine::Log;
using engine::LogEntry;

namespace {

// Sinks that change the sink list while a line goes out: the line reaches the sinks present when it was written,
// and the changes hold from the next line on.
class LogSinks : public ::testing::Test {
 protected:
  // Tokens a test has already removed are still in the list, so RemoveSink receives them a second
  // time here.
  void TearDown() override {
    for (int t : tokens) Log::RemoveSink(t);
  }
  int Add(const std::string& name, std::function<void(const LogEntry&)> also = {}) {
    int t = Log::AddSink([this, name, also](const LogEntry& e) {
      heard.push_back(name + ":" + e.text);
      if (also) also(e);
    });
    tokens.push_back(t);
    return t;
  }
  std::vector<std::string> heard;
  std::vector<int> tokens;
};

TEST_F(LogSinks, ARemovedSinkHearsTheLineBeingWrittenButNotTheNext) {
  // Captured by reference because the token exists only after "b" is added; the callback first
  // reads it when "one" is logged.
  int second = 0;
  Add("a", [&](const LogEntry& e) {
    if (e.text == "one") Log::RemoveSink(second);
  });
  second = Add("b");
  Log::Info("one");
  Log::Info("two");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "b:one", "a:two"}));
}

TEST_F(LogSinks, ASinkAddedWhileALineIsWrittenHearsFromTheNextLine) {
  Add("a", [&](const LogEntry& e) {
    if (e.text == "one") Add("late");
  });
  Log::Info("one");
  Log::Info("two");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "a:two", "late:two"}));
}

TEST_F(LogSinks, RemovingAllFromASinkKeepsOnlyTheSinksAddedAfterwards) {
  Add("a", [&](const LogEntry& e) {
    if (e.text != "one") return;
    Log::RemoveAllSinks();
    Add("fresh");
  });
  Add("b");
  Log::Info("one");
  Log::Info("two");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "b:one", "fresh:two"}));
}

TEST_F(LogSinks, ASinkThatLogsHasItsOwnLinesDroppedAndLongLinesArriveWhole) {
  Add("a", [&](const LogEntry& e) {
    if (e.text == "short") Log::Info("from a sink");
  });
  const std::string longLine(300, 'x');
  Log::Info("short");
  Log::Warning(longLine);
  Log::Info("short");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:short", "a:" + longLine, "a:short"}));
}

}  // namespace
