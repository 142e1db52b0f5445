#pragma once
// FindObjectOfType and friends: loaded scenes in load order (DontDestroyOnLoad last), hierarchy pre-order,
// active objects only unless includeInactive. A component found may not be awakened yet.
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

namespace detail {
// Visits every object of every loaded scene; visit returns false to stop.
void WalkLoadedScenes(bool includeInactive, const std::function<bool(GameObject&)>& visit);
}  // namespace detail

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  detail::WalkLoadedScenes(includeInactive, [&](GameObject& go) {
    if (go.IsDestroying()) return true;
    for (auto& c : go.components()) {
      if (c->IsDestroying()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) {
        if (!includeInactive) {
          if constexpr (std::is_base_of_v<Behaviour, T>)
            if (!static_cast<Behaviour*>(t)->enabled()) continue;
        }
        found = t;
        return false;
      }
    }
    return true;
  });
  return found;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  detail::WalkLoadedScenes(includeInactive, [&](GameObject& go) {
    if (go.IsDestroying()) return true;
    for (auto& c : go.components()) {
      if (c->IsDestroying()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) {
        if (!includeInactive) {
          if constexpr (std::is_base_of_v<Behaviour, T>)
            if (!static_cast<Behaviour*>(t)->enabled()) continue;
        }
        out.push_back(t);
      }
    }
    return true;
  });
  return out;
}

}  // namespace engine
