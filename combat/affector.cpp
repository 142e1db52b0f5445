/*
 * Lets an effect leave its target and tell whether that target still lists it.
 */
#include "combat/affector.hpp"

#include <algorithm>

namespace Zolt::RuntimeFlow {

bool Affector::IsListed() const {
  IDamageable* target = _target.Get();
  if (!target) return false;
  const auto& list = target->Affectors();
  return std::any_of(list.begin(), list.end(), [this](const engine::Ref<Affector>& a) { return a.Get() == this; });
}

void Affector::RemoveFromTarget() {
  IDamageable* target = _target.Get();
  // Cleared before the call, so Target() is already null while the fighter drops the effect.
  _target = nullptr;
  if (target) target->RemoveAffector(*this);
}

}  // namespace Zolt::RuntimeFlow
