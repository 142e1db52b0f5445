/*
 * Measures the gap between two fighters' edges, checking through a Ref that the target still
 * exists before calling it.
 */
#include "combat/interfaces.hpp"

#include "engine/log/log.hpp"

namespace Zolt::RuntimeFlow {

float DistanceToTarget(engine::Vec3 from, float ownRadius, ITarget* target) {
  engine::Ref<ITarget> live(target);
  if (!live) {
    engine::Log::Error("DistanceTo: the target is missing");
    return 1000;
  }
  return engine::math::Distance(from, live->Position()) - live->Radius() - ownRadius;
}

}  // namespace Zolt::RuntimeFlow
