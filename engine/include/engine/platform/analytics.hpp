#pragma once
// The publisher's analytics SDK does not exist off the phone; the debug panel's reset only leaves a log line.
namespace engine {

struct Analytics {
  static void Reset();  // logs "analytics: reset"
};

}  // namespace engine
