// The engine object: construction and shutdown, the object store, services, phase hooks and quitting.
#include "engine/core/engine.hpp"

#include "engine/clock/wall_clock.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine_internal.hpp"

namespace engine {

void RegisterBuiltinTypes(TypeRegistry& registry);  // builtin_types.cpp

namespace {
// Set by the constructor and cleared at the end of the destructor, so at most one engine is
// current.
Engine* g_current = nullptr;
}  // namespace

void Engine::Impl::Adopt(std::unique_ptr<GameObject> go) { gameObjects.Put(std::move(go)); }

size_t OwnedGameObjects::Home(const GameObject* go) const {
  // Mixes the address bits, since aligned addresses share their low bits and would crowd into few
  // slots. The mask needs a power-of-two table that is not empty.
  auto x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(go));
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  return static_cast<size_t>(x) & (slots_.size() - 1);
}

void OwnedGameObjects::Grow() {
  std::vector<GameObject*> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
  for (GameObject* go : old)
    if (go) {
      // A home depends on the table's size, so each entry is placed afresh.
      size_t i = Home(go);
      while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = go;
    }
}

void OwnedGameObjects::Put(std::unique_ptr<GameObject> go) {
  if (!go) return;
  // Keeps the table at most half full, so a probe meets a free slot and ends. With 1024 slots and
  // 512 objects, the next one gives 1026 > 1024 and the table grows first.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t i = Home(go.get());
  while (slots_[i]) {
    if (slots_[i] == go.get()) {
      go.release();  // held already: one owner is enough
      return;
    }
    i = (i + 1) & mask;
  }
  slots_[i] = go.release();
  ++count_;
}

void OwnedGameObjects::Erase(const GameObject* go) {
  if (!go || slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  size_t i = Home(go);
  while (slots_[i] && slots_[i] != go) i = (i + 1) & mask;
  if (!slots_[i]) return;
  GameObject* held = slots_[i];
  slots_[i] = nullptr;
  --count_;
  // Backward shift: each later entry of the run moves into the hole if its home allows, so lookups need no markers.
  for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
    const size_t home = Home(slots_[j]);
    // The entry may move only if its home does not lie after the hole, counted around the table.
    // With the hole at 5 and an entry at 7, home 4 gives 3 >= 2 and it moves; home 6 gives 1 >= 2
    // and it stays, because a probe from 6 would never reach slot 5.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      slots_[j] = nullptr;
      i = j;
    }
  }
  delete held;
}

void OwnedGameObjects::Clear() {
  // The table is emptied before the deletes, so a destructor that reaches back into it finds no
  // pointer to a deleted object.
  std::vector<GameObject*> all = std::move(slots_);
  slots_.clear();
  count_ = 0;
  for (GameObject* go : all) delete go;
}

Engine& Engine::Current() {
  if (!g_current) throw std::runtime_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config) : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
  // The destructor does not run when a constructor throws, so the engine already running stays
  // current.
  if (g_current) throw std::logic_error("an engine is already running");
  g_current = this;
  Time::ResetForBoot();
  ResetApplicationForBoot(config_);
  Log::SetClock([] { return static_cast<int64_t>(Time::frameCount); }, [] { return Time::timeAsDouble; });
  Random::InitState(config_.seed);
  SystemRandom::SeedShared(config_.seed);
  if (config_.virtualClock)
    WallClock::UseVirtualClock(config_.wallClockEpoch, config_.utcOffsetMinutes, [] { return Time::realtimeAsDouble; });
  else
    WallClock::UseSystemClock();
  RegisterBuiltinTypes(Types());
  impl_->assets = std::make_unique<AssetDatabase>(config_.assets);
  if (const json* doc = impl_->assets->Document("project"))
    impl_->project = ProjectSettings::FromJson(*doc, impl_->assets->FileOf("project").string());
  else
    impl_->project = ProjectSettings::Defaults();
  Time::fixedDeltaTime = impl_->project.fixedDeltaTime;
  Time::maximumDeltaTime = impl_->project.maximumDeltaTime;
  if (config_.prefsPath == ":memory:")
    impl_->prefs = MemoryPrefs();
  else
    impl_->prefs = OpenSqlitePrefs(config_.prefsPath);
  Prefs::Install(impl_->prefs.get());
  // Runs last, so the resets find the assets, project settings and preferences in place.
  BootHooks::RunAll();
}

// Scenes go first, then the remaining roots, the object table, the assets and the services. The
// engine stays current until the last line, so code run during the teardown can still reach it
// through Current.
Engine::~Engine() {
  auto& impl = *impl_;
  impl.scenes.Shutdown();
  // templates and loose objects: no callbacks for templates (never awakened)
  std::vector<GameObject*> rest;
  // Roots are collected before any is destroyed, because destruction may change the table being
  // walked.
  impl.gameObjects.ForEach([&rest](GameObject& go) {
    if (!go.transform().parent()) rest.push_back(&go);
  });
  // Table order follows addresses, which differ between runs; instance ids give a repeatable
  // order.
  std::sort(rest.begin(), rest.end(),
            [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  for (auto* go : rest)
    if (go->IsAlive()) Lifecycle::DestroyNow(go);
  impl.gameObjects.Clear();
  impl.looseObjects.clear();
  impl.scheduler.StopAll();
  impl.assets->Clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  services_.clear();
  // Guarded because an exception that leaves a destructor ends the process.
  Guarded("flushing the preferences at shutdown", [&] { impl.prefs->Flush(); });
  // Uninstalled before impl_ goes, since impl_ owns the store.
  Prefs::Install(nullptr);
  impl_.reset();
  Log::SetClock(nullptr, nullptr);
  g_current = nullptr;
}

TypeRegistry& Engine::Types() {
  static TypeRegistry registry;  // types are process-wide; every engine registers the same set
  return registry;
}
AssetDatabase& Engine::Assets() { return *impl_->assets; }
ProjectSettings& Engine::Project() { return impl_->project; }
PrefsStore& Engine::Prefs() { return *impl_->prefs; }
Scheduler& Engine::Routines() { return impl_->scheduler; }
SceneSystem& Engine::Scenes() { return impl_->scenes; }
uint64_t Engine::FrameIndex() const { return static_cast<uint64_t>(Time::frameCount); }

// An empty name means the first build scene. If loading throws, booted_ is not set.
void Engine::Boot(std::string_view startScene) {
  std::string name(startScene);
  if (name.empty()) {
    if (impl_->project.buildScenes.empty()) throw AssetError("assets/project.json", "buildScenes", "no start scene");
    name = impl_->project.buildScenes.front();
  }
  impl_->scenes.LoadNow(name, LoadSceneMode::Single);
  booted_ = true;
}

int Engine::AddPhaseHook(Phase phase, std::function<void()> fn, int order) {
  auto& slot = impl_->hooks[phase];
  // Edits a copy, so a phase under way keeps walking its old list: a hook added to it from inside
  // first runs the next time that phase does.
  auto v = slot ? std::make_shared<std::vector<Impl::Hook>>(*slot) : std::make_shared<std::vector<Impl::Hook>>();
  int token = ++impl_->nextHookToken;
  Impl::Hook h{token, order, std::move(fn)};
  // Inserts after hooks of equal order, so those run as added: into orders 0, 0, 10 a new 0 goes
  // to index 2.
  auto pos = std::upper_bound(v->begin(), v->end(), order, [](int o, const Impl::Hook& x) { return o < x.order; });
  v->insert(pos, std::move(h));
  slot = std::move(v);
  return token;
}

// Tokens are unique across phases, so all are searched. A pass already under way still calls the
// removed hook if it had not reached it.
void Engine::RemovePhaseHook(int token) {
  for (auto& [p, slot] : impl_->hooks) {
    if (!slot) continue;
    auto v = std::make_shared<std::vector<Impl::Hook>>(*slot);
    if (std::erase_if(*v, [token](const Impl::Hook& h) { return h.token == token; })) slot = std::move(v);
  }
}

// Runs in the message phase of a Step, on the thread that drives the frames.
void Engine::Post(std::function<void()> fn) { impl_->posted.push_back(std::move(fn)); }

void Engine::SetApplicationPaused(bool paused) { impl_->pauseRequests.push_back(paused); }
// The state last delivered; a request still queued does not show here.
bool Engine::ApplicationPaused() const { return impl_->paused; }

// Keeps the first message only. As quit_ is set here too, a later RequestQuit returns at once and
// sends no OnApplicationQuit.
void Engine::Fail(std::string message) {
  if (!failed_) {
    failed_ = true;
    failure_ = std::move(message);
  }
  quit_ = true;
}

void Engine::RequestQuit() {
  if (quit_) return;
  // Set before the callbacks, so one that requests quitting again returns at once. A Step under
  // way still finishes.
  quit_ = true;
  // Gathered before the first call, so callbacks do not change the hierarchy while it is walked.
  std::vector<Behaviour*> all;
  for (auto* sd : impl_->scenes.LoadedInFindOrder())
    for (auto* r : sd->roots)
      for (auto* b : r->GetComponentsInChildren<Behaviour>(true)) all.push_back(b);
  for (auto* b : all) GuardedCallback("OnApplicationQuit", *b, [b] { b->OnApplicationQuit(); });
}

}  // namespace engine
