/*
 * Answers lookups on the loaded enemy, skin, location, laboratory and purchase tables. The methods
 * are const and keep no results between calls, so each answer follows the rows as they stand. Skin
 * choice is the longest path: kind to row, full health to range, then golden, hard or location
 * lists with the default list behind them. The purchase lookups all go through GetPurchaseObject
 * and narrow its result by cast. Skin and laboratory results point into the table, so changing the
 * rows can invalidate them.
 */
#include "data/tables_world.hpp"

#include "engine/random/random.hpp"
#include "engine/serial/serial.hpp"

namespace Zolt::Data {

// ---------------------------------------------------------------- enemies

namespace {
float FirstMultiplier(const std::vector<EnemiesData::HardLvlParameterMult>& list, ParametrType type) {
  for (const auto& m : list)
    if (m.type == type) return m.value;
  // 1 is the neutral factor, so a parameter that has no entry leaves the multiplied value as it
  // was.
  return 1;
}

// One switch serves both the hit and the death lookup. A new enemy kind has no sound name until it
// is added to one of the two groups.
std::optional<std::string> HurtSound(EnemyItemID key) {
  using E = EnemyItemID;
  switch (key) {
    case E::Fighter:
    case E::Archer:
    case E::MiddleFighter:
    case E::Ninja:
    case E::SuperNinja:
    case E::NinjaArmed:
    case E::Biker:
    case E::Roller:
    case E::PunkMolotov:
    case E::ArmedBandit:
    case E::ShieldBandit:
      return "enemy_hurt";
    case E::BigFighter:
    case E::GrenadeThrower1:
    case E::GrenadeThrower3:
    case E::RocketThug1:
    case E::RocketThug3:
    case E::CrusherThug:
    case E::Gangster:
    case E::BossBanditLeader:
    case E::BossSharkHead:
      return "big_enemy_hurt";
    default:
      return std::nullopt;
  }
}
}  // namespace

float TableEnemies::GetHardLvlMultiplier(EnemyItemID enemyID, ParametrType type) const {
  return FirstMultiplier(GetItem(enemyID).hardLevelParameters, type);
}

float TableEnemies::GetHardEnemyMultiplier(EnemyItemID enemyID, ParametrType type) const {
  return FirstMultiplier(GetItem(enemyID).hardEnemyParameters, type);
}

std::optional<std::string> TableEnemies::GetHitSoundForEnemyWithKey(EnemyItemID key) { return HurtSound(key); }
std::optional<std::string> TableEnemies::GetDeathSoundForEnemyWithKey(EnemyItemID key) { return HurtSound(key); }

const EnemiesData::SkinData* TableEnemySkins::GetSkin(EnemyItemID kind, float fullHealth, bool isHard,
                                                      LocationItemID location, bool isGolden) const {
  const EnemySkinData* row = nullptr;
  for (const EnemySkinData& r : items)
    if (r.itemID == kind) {
      row = &r;
      break;
    }
  if (!row) throw KeyNotFound("key " + engine::EnumText(kind) + " not found in table " + Name());

  const EnemiesData::HPRangeSetting* range = nullptr;
  for (size_t i = 0; i < row->Settings.size() && !range; ++i) {
    const auto& s = row->Settings[i];
    const bool last = i + 1 == row->Settings.size();
    // Both bounds are inclusive and the first match wins; the last range ignores its upper bound.
    // With ranges 0-100 and 100-300, health 100 takes the first and 500 the second. With 0-100 and
    // 150-300, health 120 falls in the gap and gets no skin.
    if (s.hpRange.x <= fullHealth && (last || fullHealth <= s.hpRange.y)) range = &s;
  }
  if (!range) return nullptr;

  const std::vector<EnemiesData::SkinData>* chosen = nullptr;
  if (isGolden) {
    // A missing golden list leaves chosen null and falls through to the default skins, whereas a
    // golden list that is present but empty ends in nullptr.
    chosen = range->goldenSkins ? &*range->goldenSkins : nullptr;
  } else if (isHard && range->hardSkins && !range->hardSkins->empty()) {
    chosen = &*range->hardSkins;
  } else {
    if (range->overrideSkins)
      for (const auto& o : *range->overrideSkins)
        if (o.location == location) {
          // The first entry for the location wins, even with an empty list, which then gives
          // nullptr instead of the default skins.
          chosen = &o.skins;
          break;
        }
    if (!chosen && range->defaultSkins) chosen = &*range->defaultSkins;
  }
  if (!chosen && range->defaultSkins) chosen = &*range->defaultSkins;
  if (!chosen || chosen->empty()) return nullptr;
  // The empty check above keeps this range from being 0 to 0; the index relies on Range leaving
  // out its upper bound.
  return &(*chosen)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(chosen->size())))];
}

// ---------------------------------------------------------------- locations

int TableLocations::GetDefeatReward(int completionLevel) const {
  int reward = 0;
  // There is no early exit, so the entries must ascend by fromLevel: with {0, 5000} and {3, 8000},
  // level 2 gives 5000 and level 5 gives 8000.
  for (const DefeatBonus& b : defeatRewards)
    if (b.fromLevel <= completionLevel) reward = b.reward;
  return reward;
}

// ---------------------------------------------------------------- laboratory

void LaboratoryItemProgression::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  using engine::WriteField;
  WriteField(out, "description", description, ctx);
  WriteField(out, "nextLevelDescription", nextLevelDescription, ctx);
  WriteField(out, "icon", icon, ctx);
  WriteField(out, "template", template_, ctx);
  WriteField(out, "tokensToUnlock", tokensToUnlock, ctx);
  WriteField(out, "value", value, ctx);
  WriteField(out, "multiplication", multiplication, ctx);
}

void LaboratoryItemProgression::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  using engine::ReadField;
  ReadField(in, "description", description, ctx);
  ReadField(in, "nextLevelDescription", nextLevelDescription, ctx);
  ReadField(in, "icon", icon, ctx);
  ReadField(in, "template", template_, ctx);
  ReadField(in, "tokensToUnlock", tokensToUnlock, ctx);
  ReadField(in, "value", value, ctx);
  ReadField(in, "multiplication", multiplication, ctx);
}

LaboratoryItemID TableLaboratory::GetFirstUnlockedLaboratoryItem() const {
  if (itemGroups.empty() || itemGroups.front().items.empty())
    throw std::runtime_error("laboratory table " + Name() + " has no first item group");
  // The items are a std::set, so this is the lowest ID in enum order, not the first one authored.
  return *itemGroups.front().items.begin();
}

int TableLaboratory::GetMaxLaboratoryLevel() const {
  int sum = 0;
  for (const LaboratoryItemData& row : items)
    if (!row.hide) sum += static_cast<int>(row.progression.size()) - 1;
  return sum;
}

const LaboratoryItemProgression& TableLaboratory::GetCurrentLevelItemData(LaboratoryItemID itemId, int level) const {
  const LaboratoryItemData& row = GetItem(itemId);
  if (level < 0 || static_cast<size_t>(level) >= row.progression.size())
    throw std::out_of_range("laboratory item " + engine::EnumText(itemId) + " has no level " + std::to_string(level));
  return row.progression[static_cast<size_t>(level)];
}

// ---------------------------------------------------------------- purchases

Purchasing::PurchaseObject* TablePurchases::GetPurchaseObject(PurchaseKey key) const {
  return GetItem(key).purchase.Get();
}

Purchasing::BundlePurchaseObject* TablePurchases::GetBundlePurchaseObject(PurchaseKey key) const {
  // The cast gives nullptr for a product of another type and for a null product alike.
  return dynamic_cast<Purchasing::BundlePurchaseObject*>(GetPurchaseObject(key));
}

Purchasing::StarterPackPurchaseObject* TablePurchases::GetStarterPackPurchaseObject(PurchaseKey key) const {
  return dynamic_cast<Purchasing::StarterPackPurchaseObject*>(GetPurchaseObject(key));
}

Purchasing::StarterPackPurchaseObject* TablePurchases::GetActiveOffer() const {
  return GetStarterPackPurchaseObject(starterPack);
}

std::vector<Purchasing::BundlePurchaseObject*> TablePurchases::GetWeekendOffers() const {
  return {GetBundlePurchaseObject(PurchaseKey::WEEKEND_OFFER_BUNDLE1),
          GetBundlePurchaseObject(PurchaseKey::WEEKEND_OFFER_BUNDLE2)};
}

}  // namespace Zolt::Data
