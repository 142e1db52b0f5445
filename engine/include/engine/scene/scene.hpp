#pragma once
// Scenes from assets/scenes/<name>.json. Loads and unloads are queued and applied in the scene phase of the next
// frame, never inside the call. Single loads destroy every loaded scene but the DontDestroyOnLoad one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int handle = -1;
  std::string name() const;
  bool isLoaded() const;
  bool IsValid() const;
  int rootCount() const;
  std::vector<GameObject*> GetRootGameObjects() const;
  friend bool operator==(const Scene& a, const Scene& b) { return a.handle == b.handle; }
};

// The progress of a queued load or unload. Callers hold it by shared handle, valid for as long as they keep it.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  bool allowSceneActivation = true;
  Event<AsyncOperation&> completed;

 private:
  friend class SceneSystem;
  bool done_ = false;
};

struct SceneManager {
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);
  static Scene GetSceneByName(std::string_view name);
  static Scene GetSceneAt(int index);
  static int sceneCount();
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  static Event<Scene, Scene>& activeSceneChanged();
};

}  // namespace engine
