#pragma once
// Messages from the host to a named game object (the native side's "send message to object" path).
// They are queued and delivered in the messages phase (F5) of a later frame, never inside Send, to the first active
// object of that name (GameObject::Find), through SendMessage with the text argument. When no active object has the
// name, or none of its components has the method, a warning is logged and nothing else happens.
#include <string>

namespace engine::platform {

struct HostMessages {
  // Delivered in the first messages phase that is at least afterFrames frames after the current one.
  // Throws std::runtime_error when no engine runs.
  static void Send(std::string objectName, std::string method, std::string arg, int afterFrames = 0);
};

}  // namespace engine::platform
