/*
 * Delivers messages to game objects by name in a later messages phase. The object is looked up at
 * delivery, not when sending, so it may be created in between. A missing object or method only
 * logs a warning.
 */
#include "engine/platform/host_messages.hpp"

#include "deliver.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine::platform {

namespace {
void Deliver(const std::string& objectName, const std::string& method, const std::string& arg) {
  GameObject* go = GameObject::Find(objectName);
  if (!go) {
    Log::Warning(text::Format("host message {0}: no active object named {1}", method, objectName));
    return;
  }
  bool answers = false;
  for (const auto& c : go->components())
    if (c->Methods().Find(method)) answers = true;
  if (!answers) {
    Log::Warning(text::Format("host message {0}: {1} has no such method", method, objectName));
    return;
  }
  go->SendMessage(method, MessageArg{arg});
}
}  // namespace

void HostMessages::Send(std::string objectName, std::string method, std::string arg, int afterFrames) {
  // Negative delays count as 0: at frame 10, afterFrames 3 is due at 13 and -2 at 10.
  int64_t due = detail::CurrentFrame() + (afterFrames > 0 ? afterFrames : 0);
  detail::DeliverAt(due, [objectName = std::move(objectName), method = std::move(method), arg = std::move(arg)] {
    Deliver(objectName, method, arg);
  });
}

}  // namespace engine::platform
