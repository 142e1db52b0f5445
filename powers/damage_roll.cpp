// The damage table's rolls. They walk the roles of the hero's powers, so they live with the powers rather than
// with the table (data/table_damage.hpp).
#include <cmath>

#include "data/table_damage.hpp"
#include "engine/log/log.hpp"
#include "engine/math/math.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "powers/ability.hpp"

namespace Zolt::Data {

// Adds to the roll already in cachedAttack_, so callers set the base with Change first. The two
// role checks are independent: a power with both roles contributes both pairs of modifiers.
void TableDamage::AddMods(DamageItemID attack, const Abilities& abilities) {
  for (Ability* a : abilities) {
    if (!a) continue;
    const ModifierSource source = dynamic_cast<const Talent*>(a) ? ModifierSource::TALENT : ModifierSource::ABILITY;
    auto add = [&](float value, ModifierType type) {
      // A single NaN would turn the whole result into NaN, so it is logged and dropped while the
      // power's other modifiers still count.
      if (std::isnan(value)) {
        engine::Log::Error(engine::text::Format(
            "{0} ({1}) gives a {2} damage modifier that is not a number for {3}; "
            "the roll leaves it out",
            a->Name(), engine::EnumText(a->abilityID), engine::EnumText(type), engine::EnumText(attack)));
        return;
      }
      if (!engine::math::Approximately(value, 0.0f)) cachedAttack_.AddPooled(value, type, source);
    };
    if (auto* d = dynamic_cast<const IAbilityDamage*>(a)) {
      add(d->DamageMult(), ModifierType::MULTIPLICATIVE);
      add(d->DamageAdd(), ModifierType::ADDITIVE);
    }
    if (auto* c = dynamic_cast<const IAbilityCombo*>(a)) {
      add(c->DamageMult(attack), ModifierType::MULTIPLICATIVE);
      add(c->DamageAdd(attack), ModifierType::ADDITIVE);
    }
  }
}

// The critical draw comes first because it decides which damage range is rolled.
float TableDamage::GetFullDamage(DamageItemID fromAttack, const Abilities& abilities, bool& isCrit) {
  const DamageData& row = GetItem(fromAttack);
  float chance = row.criticalChance;
  // Casting a null entry gives null, so empty slots need no check.
  for (Ability* a : abilities)
    if (auto* crit = dynamic_cast<const AbilityCritical*>(a)) chance += crit->AddedChance();
  const int draw = engine::Random::Range(1, 100);
  // A chance of 25 succeeds on draws 1 to 25. Draws are whole numbers, so 25.9 succeeds on the
  // same ones.
  isCrit = chance > 0 && chance >= static_cast<float>(draw);
  const engine::Vec2 range = isCrit ? row.criticalDamage : row.damage;
  cachedAttack_.Change(engine::Random::Range(range.x, range.y));
  AddMods(fromAttack, abilities);
  return cachedAttack_.Value();
}

// Never critical: it rolls the normal range and returns BaseValue, where GetFullDamage returns
// Value. Both overwrite the shared cachedAttack_.
float TableDamage::GetBaseDamage(DamageItemID fromAttack, const Abilities& abilities) {
  const DamageData& row = GetItem(fromAttack);
  cachedAttack_.Change(engine::Random::Range(row.damage.x, row.damage.y));
  AddMods(fromAttack, abilities);
  return cachedAttack_.BaseValue();
}

float TableDamage::GetSpecialDamage(DamageItemID fromAttack, const Abilities& abilities) {
  return GetBaseDamage(fromAttack, abilities) * GetSuperPowerMultiplier(abilities);
}

// The first matching talent decides and later ones are ignored. A modifier of 20 gives 1.2;
// without the talent the factor is 1.
float TableDamage::GetSuperPowerMultiplier(const Abilities& abilities) {
  for (Ability* a : abilities)
    if (auto* t = dynamic_cast<const TalentSuperPowers*>(a)) return 1 + t->modifier / 100.0f;
  return 1;
}

}  // namespace Zolt::Data
