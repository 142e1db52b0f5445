#include "engine/core/engine.hpp"

#include <chrono>
#include <cmath>

#include "engine/clock/wall_clock.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "engine_internal.hpp"

namespace engine {

void RegisterBuiltinTypes(TypeRegistry& registry);  // builtin_types.cpp

namespace {
Engine* g_current = nullptr;
std::vector<std::function<void()>>& BootList() {
  static std::vector<std::function<void()>> list;
  return list;
}
RuntimePlatform g_platform = RuntimePlatform::LinuxPlayer;
bool g_debugBuild = true;
NetworkReachability g_reachability = NetworkReachability::NotReachable;
}  // namespace

// ---------------------------------------------------------------- statics

float Time::deltaTime = 0, Time::unscaledDeltaTime = 0, Time::time = 0, Time::unscaledTime = 0,
      Time::realtimeSinceStartup = 0, Time::fixedDeltaTime = 0.02f, Time::fixedTime = 0, Time::fixedUnscaledTime = 0,
      Time::maximumDeltaTime = 1.0f / 3.0f, Time::timeScale = 1, Time::smoothDeltaTime = 0;
int Time::frameCount = 0;
bool Time::inFixedTimeStep = false;
double Time::timeAsDouble = 0, Time::unscaledTimeAsDouble = 0, Time::realtimeAsDouble = 0;

void Time::ResetForBoot() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = fixedUnscaledTime = 0;
  smoothDeltaTime = 0;
  fixedDeltaTime = 0.02f;
  maximumDeltaTime = 1.0f / 3.0f;
  timeScale = 1;
  frameCount = 0;
  inFixedTimeStep = false;
  timeAsDouble = unscaledTimeAsDouble = realtimeAsDouble = 0;
}

int Application::targetFrameRate = -1;
RuntimePlatform Application::platform() { return g_platform; }
bool Application::isDebugBuild() { return g_debugBuild; }
void Application::Quit() {
  if (auto* e = Engine::CurrentOrNull()) e->RequestQuit();
}
NetworkReachability Application::internetReachability() { return g_reachability; }
void Application::SetInternetReachability(NetworkReachability r) { g_reachability = r; }
std::string Application::persistentDataPath() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zolt";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zolt";
  return ".";
}

void BootHooks::Add(std::function<void()> fn) { BootList().push_back(std::move(fn)); }
void BootHooks::RunAll() {
  for (auto& f : BootList()) f();
}

// ---------------------------------------------------------------- Impl

void Engine::Impl::Adopt(std::unique_ptr<GameObject> go) {
  const GameObject* key = go.get();
  gameObjects.emplace(key, std::move(go));
}

void Engine::Impl::RegisterBehaviour(Behaviour* b) {
  if (!b->started_) {
    // joins the per-frame lists after its Start
    if (!b->startQueued_) {
      b->startQueued_ = true;
      startQueue.emplace_back(b, b->LifeToken());
    }
    return;
  }
  const TypeInfo& t = b->GetType();
  uint32_t hooks = (t.cpp == std::type_index(typeid(*b))) ? t.hooks : kHookAll;
  int order = Engine::Current().Types().ExecutionOrder(t);
  b->enableSeq_ = ++enableSeq;
  static constexpr uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
  for (int i = 0; i < 3; ++i) {
    if (!(hooks & bits[i])) continue;
    auto& list = lists[i];
    auto& v = list.items;
    // Keep (order, enable sequence) ascending; the common case appends.
    size_t pos = v.size();
    while (pos > 0 && v[pos - 1] && Engine::Current().Types().ExecutionOrder(v[pos - 1]->GetType()) > order) --pos;
    v.insert(v.begin() + static_cast<long>(pos), b);
    for (size_t k = pos; k < v.size(); ++k)
      if (v[k]) v[k]->slot_[i] = static_cast<int>(k);
  }
}

void Engine::Impl::UnregisterBehaviour(Behaviour* b) {
  for (int i = 0; i < 3; ++i) {
    int s = b->slot_[i];
    if (s >= 0 && s < static_cast<int>(lists[i].items.size()) && lists[i].items[s] == b) {
      lists[i].items[s] = nullptr;
      lists[i].holes = true;
    }
    b->slot_[i] = -1;
  }
}

void Engine::Impl::CompactLists() {
  for (int i = 0; i < 3; ++i) {
    auto& l = lists[i];
    if (!l.holes) continue;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r) {
      if (!l.items[r]) continue;
      l.items[w] = l.items[r];
      l.items[w]->slot_[i] = static_cast<int>(w);
      ++w;
    }
    l.items.resize(w);
    l.holes = false;
  }
}

// ---------------------------------------------------------------- lifecycle

void Lifecycle::CallAwake(Component& c) {
  if (c.awakened_ || c.IsDestroying()) return;
  c.awakened_ = true;
  Guarded([&] { c.Awake(); });
}

void Lifecycle::NotifyEnable(Component& c) {
  c.enabledNotified_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Current().impl().RegisterBehaviour(b);
  Guarded([&] { c.OnEnable(); });
}

void Lifecycle::NotifyDisable(Component& c) {
  c.enabledNotified_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Current().impl().UnregisterBehaviour(b);
  Guarded([&] { c.OnDisable(); });
}

void Lifecycle::AwakeTree(GameObject& root) {
  std::vector<GameObject*> order;
  detail::PreOrder(root.transform(), false, [&](GameObject& go) {
    order.push_back(&go);
    return true;
  });
  for (auto* go : order) {
    if (!go->IsAlive() || !go->activeInHierarchy()) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      CallAwake(*c);
      if (i < go->components_.size() && go->components_[i].get() == c) c->RefreshEnabledState();
    }
  }
}

void Lifecycle::SetActiveInHierarchy(GameObject& go, bool parentActive) {
  bool now = parentActive && go.activeSelf_;
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  if (now) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component* c = go.components_[i].get();
      CallAwake(*c);
      if (i < go.components_.size() && go.components_[i].get() == c) c->RefreshEnabledState();
    }
  } else {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component* c = go.components_[i].get();
      c->RefreshEnabledState();
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
    }
  }
  auto kids = go.transform_->children_;
  for (auto* k : kids) SetActiveInHierarchy(k->gameObject(), now);
}

void Lifecycle::MarkDestroying(Object* obj) {
  obj->destroying_ = true;
  auto& impl = Engine::Current().impl();
  if (auto* b = dynamic_cast<Behaviour*>(obj)) impl.UnregisterBehaviour(b);
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    for (auto& c : go->components_) {
      c->destroying_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) impl.UnregisterBehaviour(b);
    }
    for (auto* k : go->transform_->children_) MarkDestroying(&k->gameObject());
  }
}
void Lifecycle::StopBehaviourRoutines(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    auto list = b->routines_;
    for (auto& s : list) Engine::Current().Routines().Stop(s);
  }
}

void Lifecycle::DestroyNow(Object* obj) {
  auto& engine = Engine::Current();
  auto& impl = engine.impl();
  if (!obj || !obj->IsAlive()) return;
  MarkDestroying(obj);
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<GameObject*> all;
    detail::PreOrder(go->transform(), true, [&](GameObject& g) {
      all.push_back(&g);
      return true;
    });
    for (auto* g : all)
      for (auto& c : g->components_) {
        if (c->enabledNotified_) NotifyDisable(*c);
        StopBehaviourRoutines(c.get());
      }
    for (auto* g : all)
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->awakened_ && !g->isTemplate_) Guarded([&] { c->OnDestroy(); });
      }
    if (Transform* p = go->transform_->parent_) {
      std::erase(p->children_, go->transform_);
      p->OnTransformChanged();
      go->transform_->parent_ = nullptr;
    } else if (!go->isTemplate_) {
      engine.Scenes().RemoveRoot(go);
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      GameObject* g = *it;
      for (auto& c : g->components_) c->life_->alive = false;
      g->life_->alive = false;
      impl.gameObjects.erase(g);
    }
    return;
  }
  if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c) && &c->gameObject().transform() == c) {
      c->destroying_ = false;
      Log::Error("Destroying the transform component is not allowed; destroy the game object instead.");
      return;
    }
    if (c->enabledNotified_) NotifyDisable(*c);
    StopBehaviourRoutines(c);
    if (c->awakened_) Guarded([&] { c->OnDestroy(); });
    c->life_->alive = false;
    auto& comps = c->gameObject().components_;
    std::erase_if(comps, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    return;
  }
  if (auto it = impl.looseObjects.find(obj); it != impl.looseObjects.end()) {
    obj->life_->alive = false;
    impl.looseObjects.erase(it);
    return;
  }
  obj->destroying_ = false;
  Log::Warning(text::Format("Destroying assets is not permitted to avoid data loss: {0}", obj->Name()));
}

void Lifecycle::RunDestroyPass() {
  auto& impl = Engine::Current().impl();
  if (impl.inDestroyPass) return;
  impl.inDestroyPass = true;
  if (!impl.delayed.empty()) {
    std::vector<Engine::Impl::Delayed> due;
    std::erase_if(impl.delayed, [&](const Engine::Impl::Delayed& d) {
      if (!d.life->alive) return true;
      if (Time::timeAsDouble + 1e-7 >= d.due) {
        due.push_back(d);
        return true;
      }
      return false;
    });
    for (auto& d : due)
      if (d.life->alive) Object::Destroy(d.obj);
  }
  while (!impl.destroyQueue.empty()) {
    auto q = std::move(impl.destroyQueue);
    impl.destroyQueue.clear();
    for (auto& [obj, life] : q)
      if (life->alive) DestroyNow(obj);
  }
  impl.CompactLists();
  impl.inDestroyPass = false;
}

void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || !obj->life_->alive || detail::RefuseAssetDestroy(obj)) return;
  auto& impl = Engine::Current().impl();
  if (delaySeconds > 0) {
    impl.delayed.push_back({obj, obj->life_, Time::timeAsDouble + delaySeconds});
    return;
  }
  if (obj->destroying_) return;
  if (auto* c = dynamic_cast<Component*>(obj); c && &c->gameObject().transform() == c) {
    Log::Error("Destroying the transform component is not allowed; destroy the game object instead.");
    return;
  }
  Lifecycle::MarkDestroying(obj);
  impl.destroyQueue.emplace_back(obj, obj->life_);
}

void Object::DestroyImmediate(Object* obj) {
  if (obj && obj->IsAlive() && detail::RefuseAssetDestroy(obj)) return;
  Lifecycle::DestroyNow(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
  GameObject* go = detail::GameObjectOf(obj);
  if (!go) return;
  if (go->transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  auto& scenes = Engine::Current().Scenes();
  int ddol = scenes.DontDestroyHandle();
  if (go->sceneHandle() == ddol) return;
  scenes.RemoveRoot(go);
  scenes.AddRoot(go, ddol);
}

// ---------------------------------------------------------------- Engine

Engine& Engine::Current() {
  if (!g_current) throw std::runtime_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config) : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
  if (g_current) throw std::logic_error("an engine is already running");
  g_current = this;
  Time::ResetForBoot();
  Application::targetFrameRate = -1;
  g_platform = config_.platform;
  g_debugBuild = config_.debugBuild;
  g_reachability = config_.headless ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork;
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
  if (config_.prefsPath == ":memory:") impl_->prefs = MemoryPrefs();
  else impl_->prefs = OpenSqlitePrefs(config_.prefsPath);
  Prefs::Install(impl_->prefs.get());
  BootHooks::RunAll();
}

Engine::~Engine() {
  auto& impl = *impl_;
  impl.scenes.Shutdown();
  // templates and loose objects: no callbacks for templates (never awakened)
  std::vector<GameObject*> rest;
  for (auto& [k, go] : impl.gameObjects)
    if (!go->transform().parent()) rest.push_back(go.get());
  std::sort(rest.begin(), rest.end(), [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  for (auto* go : rest)
    if (go->IsAlive()) Lifecycle::DestroyNow(go);
  impl.gameObjects.clear();
  impl.looseObjects.clear();
  impl.scheduler.StopAll();
  impl.assets->Clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  services_.clear();
  try {
    impl.prefs->Flush();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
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
  auto v = slot ? std::make_shared<std::vector<Impl::Hook>>(*slot) : std::make_shared<std::vector<Impl::Hook>>();
  int token = ++impl_->nextHookToken;
  Impl::Hook h{token, order, std::move(fn)};
  auto pos = std::upper_bound(v->begin(), v->end(), order, [](int o, const Impl::Hook& x) { return o < x.order; });
  v->insert(pos, std::move(h));
  slot = std::move(v);
  return token;
}

void Engine::RemovePhaseHook(int token) {
  for (auto& [p, slot] : impl_->hooks) {
    if (!slot) continue;
    auto v = std::make_shared<std::vector<Impl::Hook>>(*slot);
    if (std::erase_if(*v, [token](const Impl::Hook& h) { return h.token == token; })) slot = std::move(v);
  }
}

void Engine::Post(std::function<void()> fn) { impl_->posted.push_back(std::move(fn)); }

void Engine::RunPhase(Phase p) {
  auto it = impl_->hooks.find(p);
  if (it == impl_->hooks.end() || !it->second || it->second->empty()) return;
  std::shared_ptr<const std::vector<Impl::Hook>> hooks = it->second;  // stays valid if a hook edits the list
  for (auto& h : *hooks) Guarded(h.fn);
}

void Lifecycle::StartPass(Engine::Impl& impl) {
  while (!impl.startQueue.empty()) {
    auto q = std::move(impl.startQueue);
    impl.startQueue.clear();
    for (auto& [b, life] : q) {
      if (!life->alive) continue;
      b->startQueued_ = false;
      if (b->started_ || b->IsDestroying() || !b->IsEnabledNotified()) continue;
      b->started_ = true;
      Guarded([b = b] { b->Start(); });
      if (!b->IsDestroying() && b->IsEnabledNotified() && b->slot_[0] < 0 && b->slot_[1] < 0 && b->slot_[2] < 0)
        impl.RegisterBehaviour(b);
    }
  }
}

void Lifecycle::SetTemplate(GameObject& go, bool t) { go.isTemplate_ = t; }
void Lifecycle::SetScene(GameObject& go, int handle) { go.sceneHandle_ = handle; }
std::vector<std::unique_ptr<Component>>& Lifecycle::Components(GameObject& go) { return go.components_; }
void Lifecycle::SetGameObject(Component& c, GameObject* go) { c.gameObject_ = go; }
void Lifecycle::SetActiveSelfRaw(GameObject& go, bool a) { go.activeSelf_ = a; }
void Lifecycle::SetActiveInHierarchyRaw(GameObject& go, bool a) { go.activeInHierarchy_ = a; }
void Lifecycle::SetEnabledRaw(Behaviour& b, bool e) { b.enabled_ = e; }
void Lifecycle::SetParentRaw(Transform& child, Transform* parent) {
  child.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&child);
    parent->OnTransformChanged();
  }
  child.MarkDirty();
}
void Lifecycle::SetTransform(GameObject& go, Transform* t) { go.transform_ = t; }

template <void (Behaviour::*Hook)()>
void Lifecycle::Dispatch(BehaviourList& list) {
  // The lists hold started behaviours only; destroyed ones leave them when marked, disabled ones when disabled.
  const size_t n = list.items.size();
  size_t i = 0;
  while (i < n) {
    try {
      for (; i < n; ++i) {
        if (i >= list.items.size()) return;
        if (Behaviour* b = list.items[i]) (b->*Hook)();
      }
    } catch (const std::exception& e) {
      Log::Exception(e);
      ++i;
    } catch (...) {
      Log::Exception("unknown exception");
      ++i;
    }
  }
}

namespace {
std::chrono::steady_clock::time_point g_lastReal;
bool g_realStarted = false;
}  // namespace

void Engine::FixedPhase() {
  auto& impl = *impl_;
  impl.fixedAccumulator += Time::deltaTime;
  const double fixed = Time::fixedDeltaTime;
  if (fixed <= 0) return;
  float savedDelta = Time::deltaTime;
  while (impl.fixedAccumulator + 1e-7 >= fixed) {
    impl.fixedAccumulator -= fixed;
    Time::inFixedTimeStep = true;
    Time::fixedTime += static_cast<float>(fixed);
    Time::deltaTime = static_cast<float>(fixed);
    RunPhase(Phase::FixedPre);
    Lifecycle::Dispatch<&Behaviour::FixedUpdate>(impl.lists[1]);
    RunPhase(Phase::FixedTweens);
    RunPhase(Phase::FixedPhysics);
    impl.scheduler.ResumeFixed();
    Time::inFixedTimeStep = false;
    Time::deltaTime = savedDelta;
    Lifecycle::RunDestroyPass();
  }
  if (impl.fixedAccumulator < 0) impl.fixedAccumulator = 0;
}

void Engine::Step() {
  auto& impl = *impl_;
  // F0 clock
  double unscaled;
  if (config_.virtualClock) {
    int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    unscaled = 1.0 / target;
  } else {
    auto now = std::chrono::steady_clock::now();
    unscaled = g_realStarted ? std::chrono::duration<double>(now - g_lastReal).count() : 1.0 / 60;
    g_lastReal = now;
    g_realStarted = true;
  }
  double scale = std::max(0.0f, Time::timeScale);
  double clamped = std::min(unscaled, static_cast<double>(Time::maximumDeltaTime));
  double delta = clamped * scale;
  Time::frameCount++;
  Time::unscaledDeltaTime = static_cast<float>(clamped);
  Time::deltaTime = static_cast<float>(delta);
  Time::unscaledTimeAsDouble += clamped;
  Time::timeAsDouble += delta;
  Time::realtimeAsDouble += unscaled;
  Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
  Time::time = static_cast<float>(Time::timeAsDouble);
  Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);
  Time::smoothDeltaTime = Time::smoothDeltaTime == 0 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
  // F1 platform
  RunPhase(Phase::Platform);
  // F2 scenes
  impl.scenes.ApplyQueued();
  // F3 start
  Lifecycle::StartPass(impl);
  // F4 fixed
  FixedPhase();
  // F5 messages
  if (!impl.posted.empty()) {
    auto posted = std::move(impl.posted);
    impl.posted.clear();
    for (auto& fn : posted) Guarded(fn);
  }
  RunPhase(Phase::Messages);
  // F6 second start checkpoint, UI input
  Lifecycle::StartPass(impl);
  RunPhase(Phase::UIInput);
  // F7 update
  Lifecycle::Dispatch<&Behaviour::Update>(impl.lists[0]);
  // F8 tweens
  RunPhase(Phase::Tweens);
  // F9 routines, then Invoke timers
  impl.scheduler.ResumeUpdate();
  if (!impl.invokes.empty()) {
    std::vector<Impl::InvokeTimer> due;
    for (auto& t : impl.invokes)
      if (t.life->alive && Time::timeAsDouble + 1e-7 >= t.due) due.push_back(t);
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    std::erase_if(impl.invokes, [](const Impl::InvokeTimer& t) {
      return !t.life->alive || (t.rate < 0 && Time::timeAsDouble + 1e-7 >= t.due);
    });
    for (auto& t : impl.invokes)
      if (t.rate >= 0 && Time::timeAsDouble + 1e-7 >= t.due) t.due += std::max(t.rate, 1e-4);
    for (auto& t : due) {
      if (!t.life->alive || t.target->IsDestroying()) continue;
      if (auto fn = t.target->Methods().Find(t.method)) Guarded([&] { fn(t.target, {}); });
    }
  }
  // F10 animation, F11 effects
  RunPhase(Phase::Animation);
  RunPhase(Phase::Effects);
  // F12 late
  Lifecycle::Dispatch<&Behaviour::LateUpdate>(impl.lists[2]);
  RunPhase(Phase::LateTweens);
  // F13 destroy
  Lifecycle::RunDestroyPass();
  // F14 layout, F15 render
  RunPhase(Phase::Layout);
  RunPhase(Phase::Render);
  // F16 end of frame
  impl.scheduler.ResumeEndOfFrame();
  RunPhase(Phase::EndOfFrame);
  Lifecycle::RunDestroyPass();
  impl.CompactLists();
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !quit_; ++i) Step();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !quit_; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void Engine::Fail(std::string message) {
  if (!failed_) {
    failed_ = true;
    failure_ = std::move(message);
  }
  quit_ = true;
}

void Engine::RequestQuit() {
  if (quit_) return;
  quit_ = true;
  std::vector<Behaviour*> all;
  for (auto* sd : impl_->scenes.LoadedInFindOrder())
    for (auto* r : sd->roots)
      for (auto* b : r->GetComponentsInChildren<Behaviour>(true)) all.push_back(b);
  for (auto* b : all) Guarded([b] { b->OnApplicationQuit(); });
}

}  // namespace engine
