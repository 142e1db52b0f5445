#pragma once
// The running engine's effects: steps every particle system and trail on an active object in F11, in the order they
// were enabled, then runs the stop actions of the systems that stopped.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace engine {

class ParticleSystem;
class TrailRenderer;

class EffectsWorld : public EngineService {
 public:
  EffectsWorld();
  static EffectsWorld& Get() { return Engine::Current().Service<EffectsWorld>(); }
  static EffectsWorld* Find() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->FindService<EffectsWorld>() : nullptr;
  }

  const std::vector<ParticleSystem*>& systems() const { return systems_; }
  const std::vector<TrailRenderer*>& trails() const { return trails_; }

  void Add(ParticleSystem* s);
  void Remove(ParticleSystem* s);
  void Add(TrailRenderer* t);
  void Remove(TrailRenderer* t);
  // One F11 pass; also callable by tools.
  void Step();

 private:
  template <class T>
  static void AddTo(std::vector<T*>& list, T* item);
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T* item);
  template <class T>
  static void Compact(std::vector<T*>& list);
  static void RunStopAction(ParticleSystem& s);
  std::vector<ParticleSystem*> systems_;
  std::vector<TrailRenderer*> trails_;
  bool stepping_ = false;
};

}  // namespace engine
