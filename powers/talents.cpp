/*
 * Works out one number per talent, its modifier, and applies it to the hero's health, speed,
 * damage taken, healing or coins. Talent::Setup must run first, since the other methods only read
 * the modifier it leaves.
 */
#include "powers/talents.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "save/inventory.hpp"

using Zolt::Data::TalentItemID;

// A missing table or row throws, while an empty progression is only logged and leaves the modifier
// at 0.
void Talent::Setup() {
  abilityID = Zolt::Data::AbilityItemID::NONE;
  const int level = Inventory::Instance()->TalentGetLevel(talentId);
  auto* db = Zolt::Data::DB::Instance();
  auto* table = db->talents();
  if (!table || !table->HasItem(talentId))
    throw std::runtime_error(engine::text::Format("talent {0} has no row in the talent table", talentId));
  const auto& row = table->GetItem(talentId);
  const int n = static_cast<int>(row.progression.size());
  if (n == 0) {
    engine::Log::Error(engine::text::Format("talent {0} has an empty progression; its modifier stays 0", talentId));
    modifier = 0;
    return;
  }
  float value = 0;
  // Asked before the range check, so a game-plus value wins at any level, even one inside the
  // progression.
  if (auto* gamePlus = db->gamePlus())
    if (gamePlus->GetTalentValue(talentId, row.progression.back().value, n, level, value)) {
      modifier = value;
      return;
    }
  // A level past the progression without a game-plus value would read out of range: the last level holds.
  if (level < 0 || level >= n) {
    // With 5 levels, level 7 uses index 4 and level -1 uses index 0.
    engine::Log::Error(engine::text::Format("talent {0} level {1} lies outside its {2} levels; using level {3}",
                                            talentId, level, n, level < 0 ? 0 : n - 1));
    modifier = row.progression[level < 0 ? 0 : static_cast<size_t>(n - 1)].value;
    return;
  }
  modifier = row.progression[static_cast<size_t>(level)].value;
}

void TalentStrength::Setup() {
  // Set before the base setup, which looks up both level and row by this id.
  talentId = TalentItemID::HEALTH;
  Talent::Setup();
}

void TalentStrength::OnAdd(Character& character, bool) {
  character.Health().AddModifier(modifier, ModifierType::ADDITIVE, ModifierSource::TALENT);
}

void TalentPower::Setup() {
  talentId = TalentItemID::DAMAGE;
  Talent::Setup();
}

void TalentAttackSpeed::Setup() {
  talentId = TalentItemID::ATTACK_SPEED;
  Talent::Setup();
}

void TalentAttackSpeed::OnAdd(Character& character, bool playAddFx) {
  Talent::OnAdd(character, playAddFx);
  character.SetTimeScale(modifier);
}

void TalentShield::ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) {
  damage.AddModifier(-modifier, ModifierType::MULTIPLICATIVE, ModifierSource::TALENT);
}

void TalentInspiration::Heal(Character& character) const {
  // At 200 health and a modifier of 5 this heals 10.
  character.Heal(character.Health().Value() * modifier / 100, Zolt::RuntimeFlow::HealSource::OTHER);
}

int TalentIncome::ModifyCoins(int coins) const {
  const float c = static_cast<float>(coins);
  // The total is rounded, not the bonus: 105 coins at 10 percent give 115.5, so 115.
  return static_cast<int>(std::floor(c * modifier / 100 + c));
}
