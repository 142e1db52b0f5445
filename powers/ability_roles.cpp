#include "powers/ability_roles.hpp"

#include <algorithm>
#include <vector>

#include "combat/character.hpp"

namespace {
// Walks a snapshot, so hooks may add or remove powers; a copy that left the list meanwhile is skipped.
template <class Role, class Call>
void Walk(Zolt::RuntimeFlow::Character& character, Call call) {
  const std::vector<Ability*> snapshot = character.Abilities();
  for (Ability* a : snapshot) {
    const auto& live = character.Abilities();
    if (std::find(live.begin(), live.end(), a) == live.end()) continue;
    if (auto* role = dynamic_cast<Role*>(a)) call(*role);
  }
}
}  // namespace

void AbilityHooks::BeginWave(Zolt::RuntimeFlow::Character& character) {
  Walk<IAbilityWaveBegin>(character, [&](IAbilityWaveBegin& r) { r.BeginWave(character); });
}

void AbilityHooks::EndWave(Zolt::RuntimeFlow::Character& character) {
  Walk<IAbilityWaveEnd>(character, [&](IAbilityWaveEnd& r) { r.EndWave(character); });
}

void AbilityHooks::EndLevel(Zolt::RuntimeFlow::Character& character) {
  Walk<IAbilityLevelEnd>(character, [&](IAbilityLevelEnd& r) { r.EndLevel(character); });
}
