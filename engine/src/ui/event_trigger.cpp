/*
 * Keeps callbacks grouped by event type and invokes those matching a fired event.
 */
#include "engine/ui/event_trigger.hpp"

namespace engine {

Subscription EventTrigger::AddListener(EventTriggerType id, std::function<void(PointerEventData&)> fn) {
  // The first entry with this id is reused; a new one is appended only if none matches.
  for (auto& e : triggers)
    if (e.eventID == id) return e.callback.AddListener(std::move(fn));
  triggers.emplace_back();
  triggers.back().eventID = id;
  return triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Fire(EventTriggerType id, PointerEventData& data) {
  // By index: a callback may add entries.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i].eventID == id) triggers[i].callback.Invoke(data);
}

}  // namespace engine
