#pragma once
// The channel framework: a component singleton whose platform side is found by name, a creator of plain singletons,
// and the channel's ad manager. No channel ships a platform side in this edition, so the ad manager answers itself:
// every ad is ready, and placing or closing the native feed ad only leaves log lines.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/rect_transform.hpp"

namespace Jx {

// What a channel's platform side of the ad manager provides.
class IADManager {
 public:
  virtual ~IADManager() = default;
  virtual bool IsAdReady(const std::string& adName) = 0;
  virtual void OpenAd(const std::string& adName, float width, float height, float x, float y, float winSizeW,
                      float winSizeH) = 0;
  virtual void CloseAd(const std::string& adName) = 0;
};

namespace Extend {

// A place in the scene hierarchy a singleton would live at; carried along, read by nothing here.
struct MonoSingletonPath {
  explicit MonoSingletonPath(std::string pathInHierarchy) : PathInHierarchy(std::move(pathInHierarchy)) {}
  std::string PathInHierarchy;
};

struct SingletonInterfaceExtend {
  // The platform side of a singleton: the registered type "Jx.<tag>Android", which must implement I. None when no
  // such type is registered; a registered type that is not an I is a broken build and throws.
  template <class I>
  static void AssemblyCreate(const engine::Object& single, std::string_view tag, std::unique_ptr<I>& implementation) {
    (void)single;
    const std::string typeName = "Jx." + std::string(tag) + "Android";
    implementation.reset();
    auto made = engine::Engine::Types().Create(typeName);
    if (!made) return;
    auto* typed = dynamic_cast<I*>(made.get());
    if (!typed) throw std::runtime_error("Specified cast is not valid: " + typeName);
    made.release();
    implementation.reset(typed);
  }
};

// Plain singletons are built through their non-public constructor without parameters, then initialised once.
// Befriend SingletonCreator to allow it.
struct SingletonCreator {
  template <class T>
  static std::unique_ptr<T> CreateSingleton(std::string_view typeName) {
    if constexpr (std::is_default_constructible_v<T>) {
      // a public constructor means the class was not meant to be a singleton
      throw std::runtime_error("Non-Public Constructor() not found! in " + std::string(typeName));
    } else if constexpr (requires { new T(); }) {
      std::unique_ptr<T> made(new T());
      made->OnSingletonInit();
      return made;
    } else {
      throw std::runtime_error("Non-Public Constructor() not found! in " + std::string(typeName));
    }
  }
};

// The registered component, else the first live one in the loaded scenes (logging "More than 1!" when there are
// several), else a new one on the scene object named after the type, which also gets its platform side, its
// set-up and survives scene loads. I is the interface of the platform side; T may override OnSingletonInit.
template <class T, class I>
class MonoSingleton : public engine::Behaviour {
  ENGINE_TYPE(MonoSingleton, engine::Behaviour, "Jx.Extend.MonoSingleton")

 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    auto found = engine::Object::FindObjectsOfType<T>();
    if (!found.empty()) {
      if (found.size() > 1) engine::Log::Error("More than 1!");
      _instance = found.front();
      return found.front();
    }
    const std::string name(T::StaticType().ShortName());
    engine::Log::Info("Instance Name: " + name);
    engine::GameObject* go = engine::GameObject::Find(name);
    if (!go) go = engine::GameObject::Create(name);
    T* made = go->template AddComponent<T>();
    _instance = made;
    std::string tag = name;
    if (auto at = tag.find("Manager"); at != std::string::npos) tag.erase(at, 7);
    SingletonInterfaceExtend::AssemblyCreate(*made, tag, static_cast<MonoSingleton*>(made)->implementation_);
    static_cast<MonoSingleton*>(made)->OnSingletonInit();
    engine::Object::DontDestroyOnLoad(go);
    return made;
  }
  static bool HasInstance() { return static_cast<bool>(_instance); }
  static void ResetInstance() { _instance = nullptr; }

 protected:
  virtual void OnSingletonInit() {}
  I* Implementation() const { return implementation_.get(); }

 private:
  static inline engine::Ref<T> _instance;
  std::unique_ptr<I> implementation_;
};

}  // namespace Extend

class ADManager : public Extend::MonoSingleton<ADManager, IADManager> {
  using Base = Extend::MonoSingleton<ADManager, IADManager>;
  ENGINE_TYPE(ADManager, Base, "Jx.ADManager")

 public:
  bool IsAdReady(const std::string& adName);
  // Measures rect against its root canvas (left and top distances, canvas units) and opens the ad there.
  void OpenNativeAd(engine::RectTransform& rect, const std::string& adName);
  // The rectangle in screen pixels: canvas units scaled by the screen size over the canvas size.
  void OpenAd(const std::string& adName, float width, float height, float x, float y, float winSizeW, float winSizeH);
  void CloseAd(const std::string& adName);
};

}  // namespace Jx
