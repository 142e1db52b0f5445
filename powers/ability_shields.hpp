#pragma once
// The absorbing shield as the hero's booster loading sees it: the booster's value becomes what the shield absorbs.
#include "powers/ability.hpp"

class AbilityShieldAbsorbing : public AbilityStackable<float> {
  ENGINE_TYPE(AbilityShieldAbsorbing, AbilityStackable<float>, "AbilityShieldAbsorbing")

 public:
  float absorbValue = 0;

  ENGINE_FIELDS(absorbValue)
};
