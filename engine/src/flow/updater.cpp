#include "engine/flow/updater.hpp"

#include <algorithm>

#include "engine/flow/graph.hpp"

namespace engine {

void FlowUpdaterBehaviour::Update() { Engine::Current().Service<FlowRuntime>().UpdateAll(); }

FlowUpdaterBehaviour* FlowUpdater::Existing() {
  auto* e = Engine::CurrentOrNull();
  auto* rt = e ? e->FindService<FlowRuntime>() : nullptr;
  FlowUpdaterBehaviour* b = rt ? rt->updater_.Get() : nullptr;
  return b && !b->IsDestroying() ? b : nullptr;
}

FlowUpdaterBehaviour& FlowUpdater::Host() {
  if (auto* b = Existing()) return *b;
  GameObject* go = GameObject::Create(kName);
  auto* b = go->AddComponent<FlowUpdaterBehaviour>();
  engine::Object::DontDestroyOnLoad(go);
  Engine::Current().Service<FlowRuntime>().updater_ = b;
  return *b;
}

GameObject& FlowUpdater::Object() { return Host().gameObject(); }

FlowRuntime::FlowRuntime() {
  // Graphs that keep running after their updater was destroyed get a new one before the next F7.
  hook_ = Engine::Current().AddPhaseHook(Phase::Messages, [this] {
    if (!running_.empty() && !FlowUpdater::Existing()) FlowUpdater::Host();
  });
}

FlowRuntime::~FlowRuntime() {
  if (auto* e = Engine::CurrentOrNull()) e->RemovePhaseHook(hook_);
}

void FlowRuntime::Add(FlowGraph* g) {
  if (std::find(running_.begin(), running_.end(), g) == running_.end()) running_.push_back(g);
}

void FlowRuntime::Remove(FlowGraph* g) {
  // Entries are blanked rather than erased so that an update pass in progress keeps its place.
  std::replace(running_.begin(), running_.end(), g, static_cast<FlowGraph*>(nullptr));
}

void FlowRuntime::UpdateAll() {
  for (size_t i = 0; i < running_.size(); ++i)
    if (FlowGraph* g = running_[i]) g->UpdateGraph();
  std::erase(running_, nullptr);
}

}  // namespace engine
