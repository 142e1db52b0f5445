/*
 * Looks up effect rows by scanning small tables in order, so the first matching row wins. One
 * table answers each call afresh; the other remembers its choice as pointers into its own vector,
 * so that vector must not grow or be reordered while a choice is in use.
 */
#include "fx/attack_fx.hpp"

#include "data/db.hpp"
#include "foundation/gameplay_clock.hpp"

namespace Zolt::FX {

using Zolt::Data::AbilityItemID;

const AttackFXContainer* FXAttack::EntryFor(AbilityItemID id, bool allowNone) const {
  if (id == AbilityItemID::NONE && !allowNone) return nullptr;
  for (const AttackFXContainer& c : containers)
    if (c.abilityID == id) return &c;
  return nullptr;
}

const PunchAttackFXContainer* FXPunchAttack::First(AttackFXType kind, AbilityItemID id) const {
  for (const PunchAttackFXContainer& c : containers)
    if (c.attackFXType == kind && c.abilityID == id) return &c;
  return nullptr;
}

void FXPunchAttack::ReselectIds(const std::vector<AbilityItemID>& heldAbilities) {
  const Zolt::Data::TableAbilities* table = Zolt::Data::DB::Instance()->abilities();
  for (AbilityItemID id : heldAbilities) {
    if (!table || !table->HasItem(id)) continue;
    bool listed = false;
    for (const PunchAttackFXContainer& c : containers) listed = listed || c.abilityID == id;
    if (!listed) continue;
    selectedAbilityID = id;
    punchFX = First(AttackFXType::Punch, id);
    swingFX = First(AttackFXType::Swing, id);
    // The first id that passes both checks ends the search, even when it has a row of one kind
    // only; the other pointer is then null.
    return;
  }
  if (selectedAbilityID == AbilityItemID::NONE) {
    punchFX = First(AttackFXType::Punch, AbilityItemID::NONE);
    swingFX = First(AttackFXType::Swing, AbilityItemID::NONE);
  }
}

void FXPunchAttack::Reset() {
  selectedAbilityID = AbilityItemID::NONE;
  // Elsewhere the old pointers stay until the next ReselectIds.
  if (GameplayClock::InTestArena()) {
    punchFX = nullptr;
    swingFX = nullptr;
  }
}

}  // namespace Zolt::FX
