#pragma once
// Copies of templates, live objects and data assets. Authored fields are copied from the original's current
// state; references inside the copied subtree point into the copy, references outside are kept.
#include "engine/assets/assets.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

GameObject* InstantiateGameObject(const GameObject& src, Transform* parent, bool worldPositionStays, const Vec3* pos,
                                  const Quat* rot);
Object* InstantiateAsset(const Object& src);

namespace detail {
template <class T>
T* InstantiateImpl(const T& original, Transform* parent, bool wps, const Vec3* pos, const Quat* rot) {
  if constexpr (std::is_base_of_v<GameObject, T>) {
    return InstantiateGameObject(original, parent, wps, pos, rot);
  } else if constexpr (std::is_base_of_v<Component, T>) {
    const GameObject& src = original.gameObject();
    size_t index = 0;
    for (; index < src.components().size(); ++index)
      if (src.components()[index].get() == &original) break;
    GameObject* copy = InstantiateGameObject(src, parent, wps, pos, rot);
    if (index < copy->components().size()) return dynamic_cast<T*>(copy->components()[index].get());
    return nullptr;
  } else {
    return dynamic_cast<T*>(InstantiateAsset(original));
  }
}
}  // namespace detail

template <class T>
T* Object::Instantiate(const T& original) {
  return detail::InstantiateImpl(original, nullptr, true, nullptr, nullptr);
}
template <class T>
T* Object::Instantiate(const T& original, Transform* parent, bool worldPositionStays) {
  return detail::InstantiateImpl(original, parent, worldPositionStays, nullptr, nullptr);
}
template <class T>
T* Object::Instantiate(const T& original, Vec3 position, Quat rotation, Transform* parent) {
  return detail::InstantiateImpl(original, parent, true, &position, &rotation);
}

}  // namespace engine
