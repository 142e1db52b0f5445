/*
 * Passes scene requests to the engine's scene manager from an object that outlives the scenes it
 * loads.
 */
#include "flow/scene_loader.hpp"

#include "engine/log/log.hpp"

// Without this, a Single load would destroy the loader together with the scene it was created in.
void SceneLoader::Setup() { engine::Object::DontDestroyOnLoad(&gameObject()); }

void SceneLoader::GoToScene(const std::string& name, engine::LoadSceneMode mode) {
  engine::SceneManager::LoadScene(name, mode);
}

std::shared_ptr<engine::AsyncOperation> SceneLoader::GoToSceneAsync(const std::string& name,
                                                                    engine::LoadSceneMode mode) {
  return engine::SceneManager::LoadSceneAsync(name, mode);
}

std::shared_ptr<engine::AsyncOperation> SceneLoader::UnloadSceneAsync(const std::string& name) {
  return engine::SceneManager::UnloadSceneAsync(name);
}

void SceneLoader::ReloadActiveScene() {
  const engine::Scene active = ActiveScene();
  // An invalid scene gives no usable name, so nothing is loaded and the current state stays.
  if (!active.IsValid()) {
    engine::Log::Error("SceneLoader: there is no active scene to reload");
    return;
  }
  GoToScene(active.name(), engine::LoadSceneMode::Single);
}
