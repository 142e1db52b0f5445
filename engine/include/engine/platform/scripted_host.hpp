#pragma once
// The host double for tests and `zolt-headless --android`: records every call, answers CallString from a table and
// runs rules by method name. Out of the box one rule stands in for the ad network: "showRewardVideo" with an object's
// name as its first text argument answers "onReward" (argument "") to that object kRewardDelayFrames frames later.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/host.hpp"

namespace engine::platform {

class ScriptedHostBridge : public HostBridge {
 public:
  using Rule = std::function<void(const HostCall&, ScriptedHostBridge&)>;
  static constexpr int kRewardDelayFrames = 2;

  ScriptedHostBridge();

  using HostBridge::Call;
  using HostBridge::CallString;
  // Both record the call, then run the method's rule (inside the call; its messages arrive later).
  void Call(std::string_view method, std::span<const HostArg> args) override;
  std::string CallString(std::string_view method, std::span<const HostArg> args) override;  // "" unless SetResult

  const std::vector<HostCall>& Calls() const { return calls_; }
  std::vector<HostCall> CallsOf(std::string_view method) const;
  void ClearCalls() { calls_.clear(); }

  void SetResult(std::string method, std::string text);  // SetResult("getFlavors", "topon")
  // Replaces the method's rule; an empty function removes it (so OnCall("showRewardVideo", {}) grants no rewards).
  void OnCall(std::string method, Rule rule);
  // A message as the host would send it; see HostMessages::Send for the timing.
  void SendMessage(std::string objectName, std::string method, std::string arg, int afterFrames = 0);

 private:
  HostCall Record(std::string_view method, std::span<const HostArg> args);
  std::vector<HostCall> calls_;
  std::map<std::string, std::string, std::less<>> results_;
  std::map<std::string, Rule, std::less<>> rules_;
};

}  // namespace engine::platform
