#pragma once
// SceneLoader: the persistent service through which the game loads, reloads and unloads its scenes by name.
#include <memory>
#include <string>

#include "engine/scene/scene.hpp"
#include "foundation/singleton.hpp"

class SceneLoader : public Zolt::Singleton<SceneLoader> {
  ENGINE_TYPE(SceneLoader, Zolt::Singleton<SceneLoader>, "SceneLoader")

 public:
  engine::Scene ActiveScene() const { return engine::SceneManager::GetActiveScene(); }
  void GoToScene(const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
  std::shared_ptr<engine::AsyncOperation> GoToSceneAsync(const std::string& name,
                                                         engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
  std::shared_ptr<engine::AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Loads the active scene again by its name, as the only scene.
  void ReloadActiveScene();
  engine::Scene GetSceneByName(const std::string& name) const { return engine::SceneManager::GetSceneByName(name); }

 protected:
  void Setup() override;
};
