#pragma once
// The out-of-line part of a tween: what steady steps never read.
#include <functional>
#include <memory>
#include <optional>

#include "engine/tween/pool.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

struct Tween::Cold {
  // From the tween pool: every tween makes one.
  static void* operator new(std::size_t bytes) { return detail::TweenPoolAllocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { detail::TweenPoolFree(p, bytes); }

  TweenRunner* runner = nullptr;
  Sequence* parent = nullptr;
  std::shared_ptr<detail::Life> targetLife;
  Object* target = nullptr;
  int loops = 1;
  float delay = 0;
  float elapsedDelay = 0;
  float overshoot = kEaseDefault;
  float period = kEaseDefault;
  bool inList[4] = {false, false, false, false};
  bool autoKill = true;
  bool speedBased = false;
  int firing = 0;
  Slot firingSlot = nullptr;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
  std::optional<Curve> curve;
  std::function<float(float, float)> fn;
};

}  // namespace engine
