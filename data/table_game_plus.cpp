/*
 * Scales enemy stats, talent limits, talent prices and talent values beyond the authored
 * progression. The talent getters find the game-plus row by id, then ask the talents table how far
 * the current level lies past the authored entries; a missing row or a level still inside them
 * returns false, with the output holding the unscaled input. The overloads without a table
 * argument take the talents table from the database and throw when it has none.
 */
#include "data/table_game_plus.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/math/math.hpp"

namespace Zolt::Data {

namespace {
// The game-plus level of a talent, or nothing without its row.
std::optional<int> GamePlusLevel(const TableTalents& talents, TalentItemID id, int currentLevel) {
  // The first matching row answers, and a missing one gives nothing, unlike GetItem, which throws.
  // With 10 progression entries and 10 prices, level 9 gives 0 and level 10 gives 1, the first
  // game-plus level.
  for (const TalentData& row : talents.items)
    if (row.itemId == id) return row.GetGamePlusLevel(currentLevel);
  return std::nullopt;
}

const TableTalents& DatabaseTalents() {
  TableTalents* t = DB::Instance()->talents();
  if (!t) throw std::runtime_error("DB: no talents table");
  return *t;
}
}  // namespace

int TableGamePlus::Talent::CalculateMaxLevel(int maxLevel) const {
  switch (typeProgression) {
    case Type::Steped:
      // Stepped growth has no ceiling, so a caller must not add to this result: it would overflow.
      return INT_MAX;
    case Type::Liniar:
      return maxLevel + maxAdditiveLevel;
  }
  return maxLevel;
}

int TableGamePlus::Talent::CalculateCost(float value, int level) const {
  // Level 1 pays the plain multiplier. This rounds up, while GetTalentCost rounds to the nearest
  // integer, so 121.2 becomes 122 here and 121 there.
  return static_cast<int>(std::ceil((cost.multiplier + cost.step * static_cast<float>(level - 1)) * value));
}

const TableGamePlus::Talent* TableGamePlus::FindTalent(TalentItemID id) const {
  for (const Talent& t : talents)
    if (t.id == id) return &t;
  return nullptr;
}

bool TableGamePlus::GetEnemyModify(LocationItemID location, EnemyItemID enemy, ParametrType parametr,
                                   int levelProgresion, float& value) const {
  // Cleared first, so each false return leaves 0, which is not a usable multiplier; callers have
  // to check the result.
  value = 0;
  const LocationGamePlus* row = nullptr;
  for (const LocationGamePlus& r : items)
    if (r.id == location) {
      row = &r;
      break;
    }
  if (!row) return false;
  const EnemyModificator* entry = FindModificator(row->enemyModificator, enemy);
  if (!entry) return false;
  const ParametrModificator* mod = entry->Find(parametr);
  if (!mod) return false;
  // Cycle 1 uses the authored value alone: value 1.5 with step 0.25 gives 1.5 in cycle 1 and 2.0
  // in cycle 3.
  value = mod->value + mod->step * static_cast<float>(levelProgresion - 1);
  return true;
}

int TableGamePlus::GetTalentMaxLevel(TalentItemID id, int maxLevel) const {
  const Talent* t = FindTalent(id);
  return t ? t->CalculateMaxLevel(maxLevel) : maxLevel;
}

bool TableGamePlus::GetTalentCost(TalentItemID id, float lastCost, int currentLevel, int& cost,
                                  const TableTalents& talentsTable) const {
  // Set before the checks, so a false return still leaves the last price, with its fraction cut
  // off.
  cost = static_cast<int>(lastCost);
  const Talent* t = FindTalent(id);
  if (!t) return false;
  std::optional<int> gp = GamePlusLevel(talentsTable, id, currentLevel);
  if (!gp || *gp <= 0) return false;
  // With multiplier 1, step 0.2 and a last price of 500, the third game-plus level costs 1.4 x 500
  // = 700.
  cost = engine::math::RoundToInt((t->cost.multiplier + t->cost.step * static_cast<float>(*gp - 1)) * lastCost);
  return true;
}

bool TableGamePlus::GetTalentCost(TalentItemID id, float lastCost, int currentLevel, int& cost) const {
  return GetTalentCost(id, lastCost, currentLevel, cost, DatabaseTalents());
}

bool TableGamePlus::GetTalentValue(TalentItemID id, float lastValue, int maxLevel, int currentLevel, float& value,
                                   const TableTalents& talentsTable) const {
  (void)maxLevel;  // the extra levels come from the game-plus row itself
  value = lastValue;
  const Talent* t = FindTalent(id);
  if (!t) return false;
  std::optional<int> gp = GamePlusLevel(talentsTable, id, currentLevel);
  if (!gp || *gp <= 0) return false;
  switch (t->typeProgression) {
    case Talent::Type::Steped:
      value = (t->steped.multiplier + t->steped.step * static_cast<float>(*gp - 1)) * lastValue;
      break;
    case Talent::Type::Liniar: {
      // No extra levels means the last value is reached at once.
      const float share =
          t->maxAdditiveLevel > 0
              ? std::clamp(static_cast<float>(*gp) / static_cast<float>(t->maxAdditiveLevel), 0.0f, 1.0f)
              : 1.0f;
      // Moves from the last authored value to maxValue: from 20 towards 50 over 10 extra levels,
      // level 4 gives 20 + 30 x 0.4 = 32. The clamp holds levels past the tenth at 50.
      value = lastValue + (t->maxValue - lastValue) * share;
      break;
    }
  }
  return true;
}

bool TableGamePlus::GetTalentValue(TalentItemID id, float lastValue, int maxLevel, int currentLevel,
                                   float& value) const {
  return GetTalentValue(id, lastValue, maxLevel, currentLevel, value, DatabaseTalents());
}

}  // namespace Zolt::Data
