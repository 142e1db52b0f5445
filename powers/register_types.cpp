#include "powers/register_types.hpp"

#include "powers/ability.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_dot_acid.hpp"
#include "powers/ability_shield_stealthy.hpp"
#include "powers/ability_shields.hpp"
#include "powers/talents.hpp"

void RegisterPowersTypes(engine::TypeRegistry& registry) {
  registry.Register<Ability>();
  registry.Register<AbilityCritical>();
  registry.Register<Talent>();
  registry.Register<TalentSuperPowers>();
  registry.Register<AbilityComboCounter>();
  registry.Register<AbilityShieldAbsorbing>();
  registry.Register<TalentRecovery>();
  registry.Register<TalentArmorPenetration>();
  registry.Register<AbilityDotAcid>();
  registry.Register<AbilityShieldStealthy>();
}
