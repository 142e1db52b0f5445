#pragma once
// Talents that the hero's own code asks for by class.
#include "powers/ability.hpp"

// Every heart heal grows by the modifier.
class TalentRecovery : public Talent {
  ENGINE_TYPE(TalentRecovery, Talent, "TalentRecovery")

 public:
  virtual float ModifyHealAmount(float amount) const { return modifier + amount; }
};

// The modifier is the share (percent) of an enemy's armour that does not count against punches.
class TalentArmorPenetration : public Talent {
  ENGINE_TYPE(TalentArmorPenetration, Talent, "TalentArmorPenetration")
};
