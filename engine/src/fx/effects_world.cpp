#include "engine/fx/effects_world.hpp"

#include <algorithm>

#include "engine/core/guard.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/log/log.hpp"

namespace engine {

namespace {

// Lists reused from step to step, so that a frame with stop actions makes none. A user takes the list and gives it
// back emptied; a nested user (stop actions run game code) finds it taken and starts an empty one.
template <class T>
struct Scratch {
  std::vector<T> list;
  std::vector<T> Take() { return std::move(list); }
  void Give(std::vector<T>&& used) {
    used.clear();
    if (used.capacity() > list.capacity()) list = std::move(used);
  }
};
Scratch<Ref<ParticleSystem>> g_due;
Scratch<Ref<Behaviour>> g_receivers;

}  // namespace

EffectsWorld::EffectsWorld() {
  Engine::Current().AddPhaseHook(Phase::Effects, [this] { Step(); });
}

// Removal leaves a hole that the next step closes, so a step that disables systems keeps its order and indices.
template <class T>
void EffectsWorld::AddTo(std::vector<T*>& list, T* item) {
  if (item->worldIndex_ >= 0) return;
  item->worldIndex_ = static_cast<int>(list.size());
  list.push_back(item);
}

template <class T>
void EffectsWorld::Compact(std::vector<T*>& list) {
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    list[w] = list[r];
    list[w]->worldIndex_ = static_cast<int>(w);
    ++w;
  }
  list.resize(w);
}

template <class T>
void EffectsWorld::RemoveFrom(std::vector<T*>& list, T* item) {
  int i = item->worldIndex_;
  if (i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)] == item)
    list[static_cast<size_t>(i)] = nullptr;
  item->worldIndex_ = -1;
}

void EffectsWorld::Add(ParticleSystem* s) { AddTo(systems_, s); }
void EffectsWorld::Remove(ParticleSystem* s) { RemoveFrom(systems_, s); }
void EffectsWorld::Add(TrailRenderer* t) { AddTo(trails_, t); }
void EffectsWorld::Remove(TrailRenderer* t) { RemoveFrom(trails_, t); }

void EffectsWorld::Step() {
  if (stepping_) return;
  stepping_ = true;
  Compact(systems_);
  Compact(trails_);
  const float scaled = Time::deltaTime;
  const float unscaled = Time::unscaledDeltaTime;
  for (size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i];
    if (!s || s->IsDestroying()) continue;
    const MainModule& m = s->main_;
    Guarded("particle system step", [&] { s->Simulate((m.useUnscaledTime ? unscaled : scaled) * m.simulationSpeed); });
  }
  // Decided after every system has moved, so a parent sees its children's particles of this frame.
  for (ParticleSystem* s : systems_)
    if (s && !s->IsDestroying() && s->ReadyToStop()) {
      s->state_ = ParticleSystem::State::Stopped;
      s->stopActionDue_ = true;
    }
  std::vector<Ref<ParticleSystem>> due = g_due.Take();
  for (ParticleSystem* s : systems_) {
    if (!s || !s->stopActionDue_) continue;
    s->stopActionDue_ = false;
    if (s->state_ == ParticleSystem::State::Stopped && s->main_.stopAction != ParticleSystemStopAction::None)
      due.emplace_back(s);
  }
  const double now = Time::timeAsDouble;
  for (size_t i = 0; i < trails_.size(); ++i)
    if (TrailRenderer* t = trails_[i]; t && !t->IsDestroying()) Guarded("trail step", [&] { t->Step(now); });
  stepping_ = false;
  // Last: stop actions run game code, which may play, disable or destroy effects.
  for (auto& ref : due) {
    ParticleSystem* s = ref.Get();
    if (!s || s->IsDestroying() || !s->isStopped() || !s->gameObject().activeInHierarchy()) continue;
    RunStopAction(*s);
  }
  g_due.Give(std::move(due));
}

void EffectsWorld::RunStopAction(ParticleSystem& s) {
  GameObject& go = s.gameObject();
  switch (s.main_.stopAction) {
    case ParticleSystemStopAction::None:
      return;
    case ParticleSystemStopAction::Disable:
      go.SetActive(false);
      return;
    case ParticleSystemStopAction::Destroy:
      Object::Destroy(&go);
      return;
    case ParticleSystemStopAction::Callback: {
      std::vector<Ref<Behaviour>> receivers = g_receivers.Take();
      for (auto& c : go.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
      for (auto& r : receivers)
        if (Behaviour* b = r.Get(); b && !b->IsDestroying())
          Guarded("OnParticleSystemStopped", [b] { b->OnParticleSystemStopped(); });
      g_receivers.Give(std::move(receivers));
      return;
    }
  }
}

}  // namespace engine
