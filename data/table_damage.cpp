/*
 * Rolls the damage of an attack: a raw number is drawn from the attack's row, the held abilities
 * add flat and percent modifiers, and the stat combines them. The rolls share cachedAttack_, so
 * each one overwrites the last, and Change has to run before AddMods, which only appends. An
 * attack without a row throws from GetItem before anything is drawn.
 */
#include "data/table_damage.hpp"

#include "engine/math/math.hpp"
#include "engine/random/random.hpp"

namespace Zolt::Data {

// With raw 10, a flat 5 and percents of 20 and 10, sum is 15 and the result 15 + 3 + 1.5 = 19.5;
// compounding would give 19.8.
float TableDamage::CachedAttack::Compute(bool talentsOnly) const {
  // Additives first, then every percent of the sum after additives; percents do not compound.
  float sum = raw;
  for (const Mod& m : mods)
    if (!m.percent && (!talentsOnly || m.talent)) sum += m.value;
  float result = sum;
  for (const Mod& m : mods)
    if (m.percent && (!talentsOnly || m.talent)) result += sum * m.value / 100.0f;
  return result;
}

void TableDamage::AddMods(DamageItemID attack, const Abilities& abilities) {
  for (Ability* a : abilities) {
    if (!a) continue;
    const bool talent = dynamic_cast<const Talent*>(a) != nullptr;
    auto add = [&](float value, bool percent) {
      if (!engine::math::Approximately(value, 0.0f)) cachedAttack_.mods.push_back({value, percent, talent});
    };
    if (auto* d = dynamic_cast<const IAbilityDamage*>(a)) {
      add(d->DamageMult(), true);
      add(d->DamageAdd(), false);
    }
    // Not an else: an ability with both interfaces contributes through both. Percents may be
    // pushed before flat values because Compute makes two passes.
    if (auto* c = dynamic_cast<const IAbilityCombo*>(a)) {
      add(c->DamageMult(attack), true);
      add(c->DamageAdd(attack), false);
    }
  }
}

float TableDamage::GetFullDamage(DamageItemID fromAttack, const Abilities& abilities, bool& isCrit) {
  const DamageData& row = GetItem(fromAttack);
  float chance = row.criticalChance;
  for (Ability* a : abilities)
    if (auto* crit = dynamic_cast<const AbilityCritical*>(a)) chance += crit->AddedChance();
  const int draw = engine::Random::Range(1, 100);
  // The draw is at least 1, so a chance of 0.5 cannot crit, while 25 crits on draws 1 to 25.
  isCrit = chance > 0 && chance >= static_cast<float>(draw);
  const engine::Vec2 range = isCrit ? row.criticalDamage : row.damage;
  cachedAttack_.Change(engine::Random::Range(range.x, range.y));
  AddMods(fromAttack, abilities);
  return cachedAttack_.Value();
}

float TableDamage::GetBaseDamage(DamageItemID fromAttack, const Abilities& abilities) {
  const DamageData& row = GetItem(fromAttack);
  cachedAttack_.Change(engine::Random::Range(row.damage.x, row.damage.y));
  AddMods(fromAttack, abilities);
  return cachedAttack_.BaseValue();
}

float TableDamage::GetSpecialDamage(DamageItemID fromAttack, const Abilities& abilities) {
  return GetBaseDamage(fromAttack, abilities) * GetSuperPowerMultiplier(abilities);
}

float TableDamage::GetSuperPowerMultiplier(const Abilities& abilities) {
  for (Ability* a : abilities)
    if (auto* t = dynamic_cast<const TalentSuperPowers*>(a)) return 1 + t->modifier / 100.0f;
  return 1;
}

}  // namespace Zolt::Data
