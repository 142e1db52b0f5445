/*
 * Keeps the list of scenes and moves root objects in and out of it. The SceneManager facade only
 * queues loads and unloads; ApplyQueued later takes them in order and runs LoadNow or UnloadNow,
 * which build or destroy the object trees and fire the scene events. Scenes are referred to by
 * integer handles given out in rising order, with -1 for none, and callers look a handle up again
 * with Get at each use. The DontDestroyOnLoad scene is made on demand and is kept out of name
 * lookup, activation and single-mode unloading.
 */
#include "engine/scene/scene_system.hpp"

#include "../assets/scene_builder.hpp"
#include "../core/engine_internal.hpp"
#include "engine/text/format.hpp"

namespace engine {

SceneSystem::SceneSystem() = default;
SceneSystem::~SceneSystem() = default;

SceneSystem::SceneData* SceneSystem::Get(int handle) {
  for (auto& s : scenes_)
    if (s.handle == handle) return &s;
  return nullptr;
}

// With several loaded scenes of one name, the first in list order wins. A scene still being built
// is not found.
SceneSystem::SceneData* SceneSystem::ByName(std::string_view name) {
  for (auto& s : scenes_)
    if (s.name == name && s.handle != ddol_ && s.loaded) return &s;
  return nullptr;
}

// The DontDestroyOnLoad scene goes last whatever its place in the list, so searches and Shutdown
// reach the ordinary scenes first.
std::vector<SceneSystem::SceneData*> SceneSystem::LoadedInFindOrder() {
  std::vector<SceneData*> out;
  SceneData* d = nullptr;
  for (auto& s : scenes_) {
    if (!s.loaded) continue;  // still being built
    if (s.handle == ddol_)
      d = &s;
    else
      out.push_back(&s);
  }
  if (d) out.push_back(d);
  return out;
}

bool SceneSystem::SetActive(int handle) {
  auto* s = Get(handle);
  if (!s || handle == ddol_) return false;
  // Choosing the scene that is already active succeeds without firing activeChanged.
  if (handle == active_) return true;
  Scene old{active_};
  active_ = handle;
  activeChanged.Invoke(old, Scene{handle});
  return true;
}

int SceneSystem::DontDestroyHandle() {
  if (ddol_ < 0) {
    ddol_ = nextHandle_++;
    scenes_.push_back(SceneData{ddol_, "DontDestroyOnLoad", true, {}});
  }
  return ddol_;
}

// The first scene made while none is active becomes active at once, and no event is fired for it.
int SceneSystem::CreateEmpty(std::string name) {
  int h = nextHandle_++;
  scenes_.push_back(SceneData{h, std::move(name), true, {}});
  if (active_ < 0) active_ = h;
  return h;
}

// An unknown handle, such as -1, falls back to the active scene. If that is gone too, active_ is
// reset first so that CreateEmpty makes the new "Untitled" scene the active one.
void SceneSystem::AddRoot(GameObject* go, int handle) {
  if (!Get(handle)) {
    if (active_ < 0 || !Get(active_)) {
      active_ = -1;
      CreateEmpty("Untitled");
    }
    handle = active_;
  }
  Get(handle)->roots.push_back(go);
  // The handle is stamped on the whole subtree, not just the root, because each object reports its
  // scene from its own field. The lambda is a named std::function so that it can call itself.
  std::function<void(GameObject&)> set = [&](GameObject& g) {
    g.sceneHandle_ = handle;
    for (auto* c : g.transform().children()) set(c->gameObject());
  };
  set(*go);
}

void SceneSystem::RemoveRoot(GameObject* go) {
  if (auto* s = Get(go->sceneHandle())) std::erase(s->roots, go);
}

int SceneSystem::LoadNow(std::string_view name, LoadSceneMode mode) {
  auto& engine = Engine::Current();
  std::string path = "scenes/" + std::string(name);
  const json* doc = engine.Assets().Document(path);
  if (!doc)
    throw AssetError(
        engine.Assets().FileOf(path).string(), "",
        text::Format("Scene '{0}' couldn't be loaded because it is not in the build settings or the assets", name));
  // Built whole before anything of the loaded scenes goes, and kept out of finds and activation meanwhile: a file
  // that fails to build leaves the loaded scenes as they were. No callback runs while building.
  int handle = nextHandle_++;
  scenes_.push_back(SceneData{handle, std::string(name), false, {}});
  ReadContext ctx;
  ctx.file = engine.Assets().FileOf(path).string();
  std::vector<GameObject*> roots;
  try {
    roots = SceneBuilder::Build(*doc, BuildTarget{handle, false}, ctx);
    ctx.ResolveDeferred();
  } catch (...) {
    // roots is filled only once Build has returned, so this loop undoes a failure in
    // ResolveDeferred.
    for (auto* r : roots)
      if (r->IsAlive()) Lifecycle::DestroyNow(r);
    std::erase_if(scenes_, [handle](const SceneData& s) { return s.handle == handle; });
    throw;
  }
  // Old scenes go only after the new one is built. UnloadNow may pass activity along on the way:
  // with 1 active, 2 loaded and 3 being built, unloading 1 activates 2, and unloading 2 leaves -1,
  // since 3 is not yet marked loaded.
  if (mode == LoadSceneMode::Single) {
    std::vector<int> old;
    for (auto& s : scenes_)
      if (s.handle != ddol_ && s.handle != handle) old.push_back(s.handle);
    for (int h : old) UnloadNow(h);
  }
  // Set before the awake calls, so code that runs in them can already find this scene by name.
  Get(handle)->loaded = true;
  bool becameActive = false;
  // Read after the unloads above, so after a single-mode load listeners usually get -1 as the old
  // scene.
  Scene old{active_};
  if (mode == LoadSceneMode::Single || active_ < 0 || !Get(active_)) {
    active_ = handle;
    becameActive = true;
  }
  // Objects awake before either event fires, so listeners see a scene whose active objects are
  // already awake.
  for (auto* r : roots)
    if (r->IsAlive() && r->activeInHierarchy()) Lifecycle::AwakeTree(*r);
  if (becameActive) activeChanged.Invoke(old, Scene{handle});
  loaded.Invoke(Scene{handle}, mode);
  return handle;
}

void SceneSystem::UnloadNow(int handle) {
  auto* s = Get(handle);
  if (!s) return;
  // The roots are moved to a local list, so a RemoveRoot call during destruction cannot change the
  // list being walked.
  auto roots = std::move(s->roots);
  s->roots.clear();
  for (auto* r : roots)
    if (r->IsAlive()) Lifecycle::DestroyNow(r);
  s = Get(handle);
  std::string name = s ? s->name : std::string();
  std::erase_if(scenes_, [handle](const SceneData& d) { return d.handle == handle; });
  // The first other loaded scene in list order takes over. If there is none, active_ stays -1 and
  // activeChanged is not fired.
  if (active_ == handle) {
    active_ = -1;
    for (auto& d : scenes_)
      if (d.handle != ddol_ && d.loaded) {
        active_ = d.handle;
        break;
      }
    if (active_ >= 0) activeChanged.Invoke(Scene{handle}, Scene{active_});
  }
  // The scene has left the list by now, so listeners can compare the handle but name() gives an
  // empty string.
  unloaded.Invoke(Scene{handle});
}

void SceneSystem::Queue(std::string name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op, bool unload) {
  // Every queued entry owns an operation, so ApplyQueued can use it without a null check.
  if (!op) op = std::make_shared<AsyncOperation>();
  queue_.push_back(Op{std::move(name), mode, unload, std::move(op)});
}

std::shared_ptr<AsyncOperation> SceneSystem::QueueAsync(std::string name, LoadSceneMode mode, bool unload) {
  auto op = std::make_shared<AsyncOperation>();
  Queue(std::move(name), mode, op, unload);
  return op;
}

void SceneSystem::ApplyQueued() {
  if (queue_.empty()) return;
  // The queue is emptied before any work, so requests made by callbacks wait for the next call
  // instead of extending this loop.
  auto list = std::move(queue_);
  queue_.clear();
  std::vector<Op> later;
  for (auto& op : list) {
    // A load whose activation is held back is not even started; it goes back to the queue. Unloads
    // ignore the flag.
    if (!op.op->allowSceneActivation && !op.unload) {
      later.push_back(std::move(op));
      continue;
    }
    std::string reason = "unknown exception";
    const bool ok =
        Guarded([&] { return text::Format(op.unload ? "unloading scene '{0}'" : "loading scene '{0}'", op.name); },
                [&] {
                  if (op.unload) {
                    if (auto* s = ByName(op.name))
                      UnloadNow(s->handle);
                    else
                      Log::Error(text::Format("Scene '{0}' is not loaded and cannot be unloaded", op.name));
                    return;
                  }
                  try {
                    LoadNow(op.name, op.mode);
                  } catch (const std::exception& e) {
                    // The text is kept for loadFailed, then the exception goes on to Guarded.
                    // Anything not derived from std::exception leaves the default reason.
                    reason = e.what();
                    throw;
                  }
                });
    if (!ok && !op.unload) Guarded("scene load failure listener", [&] { loadFailed.Invoke(op.name, reason); });
    // The operation is marked done even after a failure, so code waiting on it does not wait
    // forever.
    op.op->done_ = true;
    auto keep = op.op;
    Guarded("scene operation listener", [&] { keep->completed.Invoke(*keep); });
  }
  for (auto& op : later) queue_.push_back(std::move(op));
}

// Destroys the loaded scenes without firing scene events, and drops queued operations without
// completing them. nextHandle_ is not reset, so handles held from before match no later scene.
void SceneSystem::Shutdown() {
  auto order = LoadedInFindOrder();
  std::vector<int> handles;
  for (auto* s : order) handles.push_back(s->handle);
  for (int h : handles) {
    auto* s = Get(h);
    if (!s) continue;
    auto roots = std::move(s->roots);
    s->roots.clear();
    for (auto* r : roots)
      if (r->IsAlive()) Lifecycle::DestroyNow(r);
  }
  scenes_.clear();
  queue_.clear();
  active_ = -1;
  ddol_ = -1;
}

// ---------------------------------------------------------------- facades

std::string Scene::name() const {
  auto* s = Engine::Current().Scenes().Get(handle);
  return s ? s->name : std::string();
}
bool Scene::isLoaded() const { return Engine::Current().Scenes().Get(handle) != nullptr; }
bool Scene::IsValid() const { return handle >= 0 && Engine::Current().Scenes().Get(handle) != nullptr; }
int Scene::rootCount() const {
  auto* s = Engine::Current().Scenes().Get(handle);
  return s ? static_cast<int>(s->roots.size()) : 0;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  auto* s = Engine::Current().Scenes().Get(handle);
  return s ? s->roots : std::vector<GameObject*>{};
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  Engine::Current().Scenes().Queue(std::string(name), mode, nullptr, false);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return Engine::Current().Scenes().QueueAsync(std::string(name), mode, false);
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  return Engine::Current().Scenes().QueueAsync(std::string(name), LoadSceneMode::Additive, true);
}
Scene SceneManager::GetActiveScene() { return Scene{Engine::Current().Scenes().Active()}; }
bool SceneManager::SetActiveScene(Scene s) { return Engine::Current().Scenes().SetActive(s.handle); }
Scene SceneManager::GetSceneByName(std::string_view name) {
  auto* s = Engine::Current().Scenes().ByName(name);
  return Scene{s ? s->handle : -1};
}
// The index counts loaded scenes in find order, skipping DontDestroyOnLoad by name. With A and B
// loaded, 1 gives B, while 2 or a negative index gives handle -1.
Scene SceneManager::GetSceneAt(int index) {
  auto order = Engine::Current().Scenes().LoadedInFindOrder();
  int i = 0;
  for (auto* s : order) {
    if (s->name == "DontDestroyOnLoad") continue;
    if (i++ == index) return Scene{s->handle};
  }
  return Scene{-1};
}
int SceneManager::sceneCount() {
  int n = 0;
  for (auto* s : Engine::Current().Scenes().LoadedInFindOrder()) n += s->name != "DontDestroyOnLoad";
  return n;
}
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Current().Scenes().loaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Engine::Current().Scenes().unloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Engine::Current().Scenes().activeChanged; }

}  // namespace engine
