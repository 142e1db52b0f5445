#pragma once
// Loaded scenes, queued loads and unloads, the active scene and DontDestroyOnLoad.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

class SceneSystem {
 public:
  struct SceneData {
    int handle;
    std::string name;
    bool loaded = true;  // false while it is being built: not found, not activated
    std::vector<GameObject*> roots;
  };
  SceneSystem();
  ~SceneSystem();
  SceneData* Get(int handle);
  SceneData* ByName(std::string_view name);
  // Order for finds: load order, DontDestroyOnLoad last.
  std::vector<SceneData*> LoadedInFindOrder();
  int Active() const { return active_; }
  bool SetActive(int handle);
  int DontDestroyHandle();
  int CreateEmpty(std::string name);  // an empty loaded scene (tests, boot without a file)
  // Builds a scene now (boot): Awake and OnEnable run, sceneLoaded fires.
  int LoadNow(std::string_view name, LoadSceneMode mode);
  void Queue(std::string name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op, bool unload);
  std::shared_ptr<AsyncOperation> QueueAsync(std::string name, LoadSceneMode mode, bool unload);
  void ApplyQueued();  // F2
  void UnloadNow(int handle);
  void AddRoot(GameObject* go, int handle);
  void RemoveRoot(GameObject* go);
  std::vector<SceneData>& All() { return scenes_; }
  Event<Scene, LoadSceneMode> loaded;
  Event<Scene> unloaded;
  Event<Scene, Scene> activeChanged;
  // A queued load that failed (name, reason). The loaded scenes keep running; a front end that has nothing else to
  // show can stop on it rather than wait on a loading screen for ever.
  Event<std::string, std::string> loadFailed;
  void Shutdown();  // destroys every object of every scene

 private:
  struct Op {
    std::string name;
    LoadSceneMode mode;
    bool unload;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<SceneData> scenes_;
  std::vector<Op> queue_;
  int active_ = -1;
  int nextHandle_ = 1;
  int ddol_ = -1;
};

}  // namespace engine
