#pragma once
// Float tweens of the plain kind: a float in memory eased from where it is to a value, with loops, on scaled or
// unscaled time, and nothing else (no callbacks, sequences or handles that own anything). They live in one flat
// array and step in the same phases as the tweens (Normal in F8, Late in F12), so thousands of them cost about as
// much as a hand-written loop. The target must outlive the tween, or the tween names an owner whose death ends it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class FlatTweens : public EngineService {
 public:
  // Names one tween; stale once it ends, so a kill through it never reaches a newer tween in the same slot.
  struct Id {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  struct Settings {
    Ease ease = Ease::Linear;  // the three-argument To takes tw::defaultEase
    int loops = 1;             // -1: for ever
    LoopType loopType = LoopType::Restart;
    UpdateType update = UpdateType::Normal;  // Normal or Late
    bool unscaled = false;
    const Object* owner = nullptr;  // ends the tween when it dies
  };

  FlatTweens();
  ~FlatTweens() override;
  static FlatTweens& Current() { return Engine::Current().Service<FlatTweens>(); }

  // From the target's value at the first step to `to` over duration seconds (at most 1e-6 s: ends at the first step).
  Id To(float& target, float to, float duration, const Settings& settings);
  Id To(float& target, float to, float duration);
  // Stops the tween where it is.
  void Kill(Id id);
  bool IsActive(Id id) const;
  int ActiveCount() const { return active_; }
  void Update(UpdateType type, float dt, float unscaledDt);

 private:
  // 32 bytes, so the step streams through memory like a hand-written loop; owners sit in a list of their own.
  struct Item {
    float* target;
    float from, to, duration, elapsed;
    int32_t loopsLeft;  // -1 for ever
    uint16_t completed;
    uint8_t ease;
    uint8_t flags;
  };
  void End(uint32_t slot);
  void StepSlow(size_t i, float step);

  std::vector<Item> items_;
  std::vector<std::shared_ptr<detail::Life>> owners_;
  std::vector<uint32_t> generations_;
  std::vector<uint32_t> free_;
  int active_ = 0;
  int hooks_[2] = {0, 0};
};

}  // namespace engine
