#pragma once
// Lazy managers. Singleton<T>: the registered instance, else the first active T in the loaded scenes, else a new
// scene object "[<full type name>]" with a T. ResourcesSingleton<T>: a copy of the resource template
// "Services/[<short type name>]". Both run the subclass's Setup once per registration. An instance whose object has
// been destroyed counts as absent, so a later access registers another one.
//
// A subclass that overrides Awake must call Singleton<T>::Awake first.
#include <stdexcept>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/find.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/text/format.hpp"

namespace Zolt {

template <class T>
class Singleton : public engine::Behaviour {
  ENGINE_TYPE(Singleton, engine::Behaviour, "Zolt.Singleton")

 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    if (T* found = engine::Object::FindObjectOfType<T>()) {
      Register(found);
      return found;
    }
    auto* go = engine::GameObject::Create("[" + T::StaticType().name + "]");
    // Adding the component runs Awake, which registers it and runs Setup.
    T* made = go->template AddComponent<T>();
    _instance = made;
    return made;
  }

  static bool HasInstance() { return static_cast<bool>(_instance); }
  // Forgets the registered instance; the object itself is left alone.
  static void ResetInstance() { _instance = nullptr; }
  static void SetActive(bool active) { Instance()->gameObject().SetActive(active); }

 protected:
  virtual void Setup() = 0;

  void Awake() override {
    if (_instance) return;
    Register(static_cast<T*>(this));
  }

 private:
  static void Register(T* instance) {
    _instance = instance;
    static_cast<Singleton*>(instance)->Setup();
  }

  static inline engine::Ref<T> _instance;
};

template <class T>
class ResourcesSingleton : public engine::Behaviour {
  ENGINE_TYPE(ResourcesSingleton, engine::Behaviour, "Zolt.ResourcesSingleton")

 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    const std::string shortName(T::StaticType().ShortName());
    auto* tmpl = engine::Resources::Load<engine::GameObject>("Services/[" + shortName + "]");
    if (!tmpl)
      throw std::runtime_error(engine::text::Format("service {0} not found in resources", T::StaticType().name));
    engine::GameObject* copy = engine::Object::Instantiate(*tmpl);
    T* instance = copy->GetComponent<T>();
    if (!instance) {
      engine::Object::Destroy(copy);
      throw std::runtime_error(engine::text::Format("service {0} template has no {0} component", T::StaticType().name));
    }
    _instance = instance;
    copy->SetName("[" + shortName + "]");
    static_cast<ResourcesSingleton*>(instance)->Setup();
    return instance;
  }

  static bool HasInstance() { return static_cast<bool>(_instance); }
  static void ResetInstance() { _instance = nullptr; }

 protected:
  virtual void Setup() = 0;

 private:
  static inline engine::Ref<T> _instance;
};

}  // namespace Zolt
