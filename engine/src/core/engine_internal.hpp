#pragma once
// Engine internals shared by the core's source files.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/guard.hpp"
#include "engine/core/type_info.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/routine/scheduler.hpp"
#include "engine/scene/scene_system.hpp"

namespace engine {

constexpr int kTemplateScene = -2;

// Application facts from the configuration (time_application.cpp).
void ResetApplicationForBoot(const EngineConfig& config);

// "Update of Enemy 'Grunt'"; only the type once the object is gone (obj null).
std::string CallbackLabel(std::string_view hook, const TypeInfo& type, const Object* obj);

// Runs one lifecycle callback of obj under the guard. The label reads the object only if it is still alive, since
// a callback may destroy its own object before it throws.
template <class F>
void GuardedCallback(std::string_view hook, Object& obj, F&& fn) {
  const TypeInfo& type = obj.GetType();
  std::shared_ptr<detail::Life> life = obj.LifeToken();
  Guarded([&] { return CallbackLabel(hook, type, life->alive ? &obj : nullptr); }, std::forward<F>(fn));
}

// Behaviour::slot_ holds the position in a list, kNotListed, or kJoining while it waits in `joining`.
constexpr int kNotListed = -1;
constexpr int kJoining = -2;

struct BehaviourList {
  std::vector<Behaviour*> items;  // ascending (execution order, enable sequence); null where one left
  // Enabled while the list is walked: they join after the walk, so the walk's positions never shift.
  std::vector<Behaviour*> joining;
  std::vector<Behaviour*> joined;  // the last walk's joiners, emptied: its room is the next walk's
  bool holes = false;
  bool walking = false;
  int which = 0;  // index into Behaviour::slot_

  explicit BehaviourList(int which) : which(which) {}
};

// The game objects the engine owns, by address: open addressing, so that adopting one (dozens a spawn) makes no node.
class OwnedGameObjects {
 public:
  OwnedGameObjects() = default;
  OwnedGameObjects(const OwnedGameObjects&) = delete;
  OwnedGameObjects& operator=(const OwnedGameObjects&) = delete;
  ~OwnedGameObjects() { Clear(); }
  void Put(std::unique_ptr<GameObject> go);
  // Deletes go if held, after it has left the table (its destruction may adopt or release others).
  void Erase(const GameObject* go);
  // Deletes them all.
  void Clear();
  template <class F>
  void ForEach(F&& f) const {
    for (GameObject* go : slots_)
      if (go) f(*go);
  }

 private:
  size_t Home(const GameObject* go) const;
  void Grow();
  std::vector<GameObject*> slots_;  // null where free; a power of two long
  size_t count_ = 0;
};

struct Engine::Impl {
  OwnedGameObjects gameObjects;
  std::unordered_map<const Object*, std::unique_ptr<Object>> looseObjects;          // instantiated assets and others
  BehaviourList lists[3] = {BehaviourList(0), BehaviourList(1), BehaviourList(2)};  // Update, FixedUpdate, LateUpdate
  uint64_t enableSeq = 0;
  std::vector<std::pair<Behaviour*, std::shared_ptr<detail::Life>>> startQueue;
  std::vector<std::pair<Behaviour*, std::shared_ptr<detail::Life>>> startSpare;  // emptied, kept for its room
  std::vector<std::pair<Object*, std::shared_ptr<detail::Life>>> destroyQueue;
  struct Delayed {
    Object* obj;
    std::shared_ptr<detail::Life> life;
    double due;
  };
  std::vector<Delayed> delayed;
  struct InvokeTimer {
    Behaviour* target;
    std::shared_ptr<detail::Life> life;
    std::string method;
    double due;
    double rate;  // < 0: once
    uint64_t seq;
  };
  std::vector<InvokeTimer> invokes;
  uint64_t invokeSeq = 0;
  std::vector<std::function<void()>> posted;
  struct Hook {
    int token;
    int order;
    std::function<void()> fn;
  };
  // Copy-on-write per phase, so a frame walks its hooks without copying them (hooks may add or remove hooks).
  std::map<Phase, std::shared_ptr<const std::vector<Hook>>> hooks;
  int nextHookToken = 0;
  std::unique_ptr<PrefsStore> prefs;
  std::unique_ptr<AssetDatabase> assets;
  ProjectSettings project;
  Scheduler scheduler;
  SceneSystem scenes;
  std::vector<bool> pauseRequests;  // since the last platform phase, in order
  bool paused = false;              // as last delivered
  double fixedAccumulator = 0;
  double fixedTime = 0;  // behind Time::fixedTime: summed in double so long runs do not drift
  bool inDestroyPass = false;

  void RegisterBehaviour(Behaviour* b);
  void UnregisterBehaviour(Behaviour* b);
  void CompactLists();
  static bool IsListed(const Behaviour& b);
  static void Insert(BehaviourList& list, Behaviour* b);  // at its (order, enable sequence) place
  void Adopt(std::unique_ptr<GameObject> go);
};

// The lifecycle (awake, enable, start, per-frame dispatch, destruction) as the frame loop, the scenes and the
// builders drive it; a friend of the object classes.
struct Lifecycle {
  static void AwakeTree(GameObject& root);  // Awake + OnEnable in pre-order for active objects
  static void NotifyEnable(Component& c);
  static void NotifyDisable(Component& c);
  static void RunDestroyPass();
  static void SetActiveInHierarchy(GameObject& go, bool parentActive);
  static void CallAwake(Component& c);
  static void DestroyNow(Object* obj);
  static void MarkDestroying(Object* obj);
  static void StopBehaviourRoutines(Component* c);
  static void StartPass(Engine::Impl& impl);
  template <void (Behaviour::*Hook)()>
  static void Dispatch(BehaviourList& list, std::string_view hookName);
};

// What the scene builder (scene files, templates, copies) sets on objects it is assembling, before any callback
// runs: plain state, no lifecycle. A friend of the object classes; nothing else uses it.
struct SceneBuildAccess {
  static void SetTemplate(GameObject& go, bool isTemplate);
  static void SetScene(GameObject& go, int handle);
  static void SetActiveSelf(GameObject& go, bool active);
  static void SetActiveInHierarchy(GameObject& go, bool active);
  static void SetEnabled(Behaviour& b, bool enabled);
  // Links child under parent (appended); no scene or activation change.
  static void SetParent(Transform& child, Transform* parent);
  // The object's transform, its first component; room for `components` in all, transform included.
  static void AttachTransform(GameObject& go, std::unique_ptr<Component> transform, size_t components = 1);
  // Appended to the object's components.
  static void AttachComponent(GameObject& go, std::unique_ptr<Component> c);
};

}  // namespace engine
