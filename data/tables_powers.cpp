/*
 * Answers lookups over the ability, superpower, talent and skin tables and fills in authored
 * talent data. Most lookups scan the row list directly, so the first matching row counts and a
 * missing one gives an empty or zero result; GetRandomSuperpower goes through GetItem and throws
 * instead. The unlock-level queries read the progression table, either passed in or taken from the
 * database. For attack speed, ChangeCurve has to run before Calculate, because Calculate samples
 * the curve as it stands and copies the values into the rows.
 */
#include "data/tables_powers.hpp"

#include <algorithm>
#include <cstdio>

#include "data/db.hpp"
#include "data/level_format.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"

namespace Zolt::Data {

namespace {
// Takes the first match in list order, not the lowest levelIndex. The index counts from 0 and the
// result from 1, so a match with levelIndex 4 gives 5.
int FirstLevelOfType(const TableProgression& progression, LevelType type) {
  for (const LevelScript& level : progression.levels)
    if (level.type == type) return level.levelIndex + 1;
  throw std::runtime_error(engine::text::Format("progression has no level of type {0}", type));
}

const TableProgression& DatabaseProgression() {
  TableProgression* p = DB::Instance()->progression();
  if (!p) throw std::runtime_error("DB: no progression table");
  return *p;
}
}  // namespace

// ---------------------------------------------------------------- abilities

int TableAbilities::GetFirstAbilityUnlockLevel(const TableProgression& progression) {
  return FirstLevelOfType(progression, LevelType::Ability);
}

int TableAbilities::GetFirstAbilityUnlockLevel() const { return GetFirstAbilityUnlockLevel(DatabaseProgression()); }

std::optional<std::string> TableAbilities::GetAddSoundByAbilityItemID(AbilityItemID itemId) const {
  // A row with an empty sound is passed over even when its id matches, so a later duplicate that
  // has a sound can still answer.
  for (const AbilityData& row : items)
    if (!row.soundName.empty() && row.itemId == itemId) return row.soundName;
  return std::nullopt;
}

std::vector<std::optional<std::string>> TableAbilities::AbilitiesNamesForIDs(
    const std::vector<AbilityItemID>& ids) const {
  // The result has one entry per requested id, in the same order; an id without a row gets an
  // empty optional, so callers can pair the two lists by position.
  std::vector<std::optional<std::string>> names;
  for (AbilityItemID id : ids) {
    std::optional<std::string> name;
    for (const AbilityData& row : items)
      if (row.itemId == id) {
        name = row.Title;
        break;
      }
    names.push_back(std::move(name));
  }
  return names;
}

// ---------------------------------------------------------------- superpowers

SuperpowerItemID TableSuperpowers::GetRandomSuperpower(const std::vector<SuperpowerItemID>& owned) const {
  std::vector<SuperpowerItemID> candidates(engine::EnumValues<SuperpowerItemID>().begin(),
                                           engine::EnumValues<SuperpowerItemID>().end());
  // Puts the ids in enum order, which erase_if keeps, so the logged index refers to a fixed order
  // for the same owned set.
  std::sort(candidates.begin(), candidates.end());
  // The order of the tests matters: NONE and owned ids never reach GetItem. Every other enum value
  // needs a row, or KeyNotFound leaves this method.
  std::erase_if(candidates, [&](SuperpowerItemID id) {
    return id == SuperpowerItemID::NONE || std::find(owned.begin(), owned.end(), id) != owned.end() ||
           GetItem(id).inappPurchase;
  });
  // Once every superpower is owned there is nothing to award; the win screen treats NONE as nothing to unlock.
  if (candidates.empty()) return SuperpowerItemID::NONE;
  // The integer upper bound is exclusive, so three candidates give 0, 1 or 2. The empty list has
  // to be handled before this.
  const int index = engine::Random::Range(0, static_cast<int>(candidates.size()));
  const SuperpowerItemID pick = candidates[static_cast<size_t>(index)];
  engine::Log::Info(engine::text::Format("Index - {0}, selected superower - {1}", index, pick));
  return pick;
}

int TableSuperpowers::GetFirstSuperpowerUnlockLevel(const TableProgression& progression) {
  return FirstLevelOfType(progression, LevelType::Boss);
}

int TableSuperpowers::GetFirstSuperpowerUnlockLevel() const {
  return GetFirstSuperpowerUnlockLevel(DatabaseProgression());
}

// The first step counts from 0: milestones at 3, 8 and 15 give 3, 5 and 7. The list is not sorted
// here, so a milestone lower than its predecessor yields a negative step.
std::vector<int> TableSuperpowers::GetSuperpowersDeltas() const {
  if (superpowerProgressions.empty()) throw std::runtime_error("superpowers table " + Name() + " has no milestones");
  std::vector<int> deltas;
  int previous = 0;
  for (const auto& p : superpowerProgressions) {
    deltas.push_back(p.level - previous);
    previous = p.level;
  }
  return deltas;
}

std::vector<std::optional<std::string>> TableSuperpowers::SuperpowersNamesForIDs(
    const std::vector<SuperpowerItemID>& ids) const {
  std::vector<std::optional<std::string>> names;
  for (SuperpowerItemID id : ids) {
    std::optional<std::string> name;
    for (const SuperpowerData& row : items)
      if (row.itemId == id) {
        name = row.Title();
        break;
      }
    names.push_back(std::move(name));
  }
  return names;
}

bool TableSuperpowers::IsSuperpower(AbilityItemID id) const {
  return std::find(superpowers.begin(), superpowers.end(), id) != superpowers.end();
}

// ---------------------------------------------------------------- talents

bool TableTalents::ShowTalents(bool talentUpgradeDone, int completionLevel) const {
  if (talentUpgradeDone) return true;
  // Stands in when no progression entry is blocked, and caps the stage otherwise.
  int stage = 1000;
  for (const TalentData& row : items)
    for (const auto& p : row.progression)
      if (p.blocked) stage = std::min(stage, p.blockingStage);
  // Blocking stages count from 1, hence the + 1: with stages 5 and 8 blocked, the screen shows
  // from completion level 4 on.
  return completionLevel + 1 >= stage;
}

void TableTalents::Calculate() {
  std::vector<TalentData::TalentProgression> steps;
  const int n = attackSpeedLevelCount;
  for (int i = 0; i < n; ++i) {
    // A single level reads the start of the curve, which avoids dividing by zero.
    const float at = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    steps.push_back({upgradeCurve.Evaluate(at), false, 0});
  }
  for (TalentData& row : items)
    if (row.itemId == TalentItemID::ATTACK_SPEED) row.progression = steps;
}

void TableTalents::ChangeCurve() {
  // With one key, front and back are the same element and the second write would replace the
  // first; with none, both calls are undefined.
  if (upgradeCurve.keys.size() < 2) return;
  // Only the end keys are replaced, pinned to the span Calculate samples; keys between them keep
  // their shape.
  upgradeCurve.keys.front() = engine::Keyframe{0, attackSpeedValueRange.x, 0, 0};
  upgradeCurve.keys.back() = engine::Keyframe{1, attackSpeedValueRange.y, 0, 0};
}

// Rebuilds the price list as a straight line, dropping earlier entries. The defaults give 60
// prices: 100, 200 and so on up to 6000.
void TableTalents::fillMocupCost() {
  cost.clear();
  for (int i = 0; i < maxLevels; ++i) cost.push_back(startCost + increment * i);
}

// ---------------------------------------------------------------- skins

std::string TableSkins::GetSkinRarityString(SkinRarity rarity) const {
  auto it = _skinRarities.find(rarity);
  if (it == _skinRarities.end())
    throw KeyNotFound("skin rarity " + engine::EnumText(rarity) + " has no record in table " + Name());
  const engine::Color32 c = engine::Color32::FromColor(it->second.rarityStringColor);
  // Six hex digits and the terminator take 7 bytes. Alpha is left out, so white becomes FFFFFF.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.r, c.g, c.b);
  return "<color=#" + std::string(hex) + "> " + it->second.rarityString + " </color>";
}

int TableSkins::GetFirstSkinUnlockLevel() const {
  // Zero doubles as "none found yet", which is why rows with no positive level are skipped: levels
  // 0, 7 and 3 give 3.
  int best = 0;
  for (const SkinData& row : items)
    if (row.levelToUnlock > 0 && (best == 0 || row.levelToUnlock < best)) best = row.levelToUnlock;
  return best;
}

FX::FXType TableSkins::GetAppropriateRarityVfx(const SkinData& skin) {
  // There is no default case, so a value outside the enum falls through to the log below. A new
  // rarity needs its own case here.
  switch (skin.rarity) {
    case SkinRarity::COMMON:
      return FX::FXType::SkinRegular;
    case SkinRarity::RARE:
      return FX::FXType::SkinRare;
    case SkinRarity::EPIC:
      return FX::FXType::SkinLegendary;
    case SkinRarity::VIP:
      return FX::FXType::SkinVIP;
  }
  engine::Log::Error(engine::text::Format("Unknown skin rarity {0}", skin.rarity));
  return FX::FXType::None;
}

// Returns the enum names, not titles from rows, so it needs no table instance and an id without a
// row still gets its text.
std::vector<std::string> TableSkins::SkinsNamesForIDs(const std::vector<SkinItemID>& ids) {
  std::vector<std::string> names;
  for (SkinItemID id : ids) names.push_back(engine::EnumText(id));
  return names;
}

}  // namespace Zolt::Data
