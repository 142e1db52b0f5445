#pragma once
// The tween runner: an engine service that owns every live tween and steps them in the frame loop: Normal tweens
// in F8 (Phase::Tweens), Late in F12 (Phase::LateTweens), Fixed in each fixed step (Phase::FixedTweens). Manual
// tweens are only kept here (for kills by target) and move through Tween::ManualUpdate or Goto.
// A tween made during a step is stepped from the next one. At engine shutdown every tween left becomes inert
// without callbacks.
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class TweenRunner : public EngineService {
 public:
  TweenRunner();
  ~TweenRunner() override;
  static TweenRunner& Current() { return Engine::Current().Service<TweenRunner>(); }

  // Takes a new tween into its update list.
  void Add(const TweenRef& tween);
  // Steps the tweens of one list by dt (scaled) or unscaledDt, each times its timeScale and tw::globalTimeScale.
  // The phase hooks call it; tests and benchmarks may too.
  void Update(UpdateType type, float dt, float unscaledDt);

  // Tweens whose target is `target` (nested tweens are left to their sequences). Returns how many were hit.
  int Kill(const Object* target, bool complete);
  int Complete(const Object* target);
  void KillAll(bool complete);
  bool IsTweening(const Object* target) const;  // a live, unfinished tween has this target
  int ActiveCount() const;                      // live tweens, nested ones excluded

 private:
  friend class Tween;
  friend class Sequence;
  void Enlist(Tween& t);
  void MarkDirty() { dirty_ = true; }
  void Compact();
  template <class F>
  int ForTarget(const Object* target, F&& f);

  std::vector<TweenRef> owned_;   // every tween taken, until it is killed (or nested) and out of the lists
  std::vector<Tween*> lists_[4];  // per update type; entries of moved, nested or killed tweens wait for Compact
  bool dirty_ = false;
  int updating_ = 0;
  int hooks_[3] = {0, 0, 0};
};

}  // namespace engine
