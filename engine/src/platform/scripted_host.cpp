/*
 * Records host calls and answers them from tables of rules and results keyed by method name. Call
 * stores the call first and then runs the rule registered for that method, if there is one;
 * CallString does the same and then looks up the stored text. Replies go back through HostMessages
 * after a number of frames.
 */
#include "engine/platform/scripted_host.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/host_messages.hpp"

namespace engine::platform {

ScriptedHostBridge::ScriptedHostBridge() {
  rules_["showRewardVideo"] = [](const HostCall& call, ScriptedHostBridge& host) {
    // The first string argument names the receiving object; arguments of other types before it are
    // skipped.
    for (const auto& a : call.args)
      if (auto name = std::get_if<std::string>(&a)) {
        host.SendMessage(*name, "onReward", "", kRewardDelayFrames);
        return;
      }
    Log::Warning("scripted host: showRewardVideo without an object name grants no reward");
  };
}

HostCall ScriptedHostBridge::Record(std::string_view method, std::span<const HostArg> args) {
  HostCall call{std::string(method), {args.begin(), args.end()}, Engine::CurrentOrNull() ? Time::frameCount : 0};
  calls_.push_back(call);
  return call;
}

void ScriptedHostBridge::Call(std::string_view method, std::span<const HostArg> args) {
  HostCall call = Record(method, args);
  if (auto it = rules_.find(method); it != rules_.end()) {
    Rule rule = it->second;  // the rule may replace itself
    rule(call, *this);
  }
}

std::string ScriptedHostBridge::CallString(std::string_view method, std::span<const HostArg> args) {
  Call(method, args);
  // Looked up after the rule has run, so text stored by the rule is what this very call returns.
  auto it = results_.find(method);
  return it == results_.end() ? std::string() : it->second;
}

std::vector<HostCall> ScriptedHostBridge::CallsOf(std::string_view method) const {
  std::vector<HostCall> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

void ScriptedHostBridge::SetResult(std::string method, std::string text) {
  results_[std::move(method)] = std::move(text);
}

// An empty rule removes the entry, the built-in one for showRewardVideo included.
void ScriptedHostBridge::OnCall(std::string method, Rule rule) {
  if (rule)
    rules_[std::move(method)] = std::move(rule);
  else if (auto it = rules_.find(method); it != rules_.end())
    rules_.erase(it);
}

void ScriptedHostBridge::SendMessage(std::string objectName, std::string method, std::string arg, int afterFrames) {
  HostMessages::Send(std::move(objectName), std::move(method), std::move(arg), afterFrames);
}

}  // namespace engine::platform
