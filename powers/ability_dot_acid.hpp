#pragma once
// The acid ability as its status effect reads it: how long the acid lasts and the time between its ticks.
#include "powers/ability.hpp"

class AbilityDotAcid : public Ability {
  ENGINE_TYPE(AbilityDotAcid, Ability, "AbilityDotAcid")

 public:
  float duration = 3;  // seconds
  float delay = 0.5f;  // seconds between ticks

  ENGINE_FIELDS(duration, delay)
};
