// Owned items, selections and usage marks of the saved state.
#include <algorithm>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"

using engine::text::Format;

namespace {

template <class V, class T>
bool Holds(const V& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---------------------------------------------------------------- abilities

void Inventory::AbilityAdd(AbilityID id) {
  // An id already owned ends the call here, so a repeated unlock adds no duplicate, saves nothing
  // and sends no second report to the ads manager.
  if (Holds(abilities.Value(), id)) return;
  abilities.Value().push_back(id);
  abilities.Save();
  Zolt::Ads::AdsManager::OnUnlockAbility(engine::EnumText(id));
}

bool Inventory::AbilityUnlocked(AbilityID id) const { return Holds(abilities.Value(), id); }

bool Inventory::AbilityUsed(AbilityID id) {
  // An empty key means the list is not yet bound to its saved value. No row is added then, because
  // it would be lost once the loaded value is moved in.
  if (usedAbilities.Key().empty()) {
    engine::Log::Warning("too early to query inventory now");
    return false;
  }
  auto& rows = usedAbilities.Value();
  const AbilityUsageStatus* last = nullptr;
  for (const auto& row : rows)
    if (row.id == id) last = &row;
  if (last) return last->used;
  // Kept in memory only: the row reaches the store with the next save of the list.
  rows.push_back({id, false});
  return false;
}

// Needs an existing row and throws without one; AbilityUsed creates it on the first query for an
// id. The save here also stores rows that AbilityUsed has added in memory.
void Inventory::AbilitySetUsed(AbilityID id) {
  for (auto& row : usedAbilities.Value()) {
    if (row.id != id) continue;
    if (row.used) return;
    row.used = true;
    usedAbilities.Save();
    return;
  }
  throw std::runtime_error(Format("ability {0} has no usage row", id));
}

bool Inventory::AbilityNotify(AbilityID id) const { return Holds(notifyAbilities.Value(), id); }

// Stops at the first owned ability that AbilityUsed reports as unused. One without a usage row
// counts as unused; with nothing owned the result is false.
bool Inventory::AbilitiesHasUnused() {
  // AbilityUsed may append rows, so walk a copy of the owned list.
  std::vector<AbilityID> owned = abilities.Value();
  for (AbilityID id : owned)
    if (!AbilityUsed(id)) return true;
  return false;
}

// Judges the usage rows alone: an owned ability without a row does not count, and an empty list
// gives true.
bool Inventory::AllAbilitiesUsed() const {
  const auto& rows = usedAbilities.Value();
  return std::all_of(rows.begin(), rows.end(), [](const AbilityUsageStatus& r) { return r.used; });
}

// ---------------------------------------------------------------- superpowers

void Inventory::SuperpowerAdd(SuperpowerID id) {
  if (Holds(superpowers.Value(), id)) return;
  superpowers.Value().push_back(id);
  superpowers.Save();
  Zolt::Ads::AdsManager::OnUnlockSuper(engine::EnumText(id));
}

bool Inventory::SuperpowerUnlocked(SuperpowerID id) const { return Holds(superpowers.Value(), id); }

// Saves a newly added row at once, unlike AbilityUsed, so the list must already be loaded: Save
// throws on an unbound one.
bool Inventory::SuperpowerUsed(SuperpowerID id) {
  for (const auto& row : usedSuperpowers.Value())
    if (row.id == id) return row.used;
  usedSuperpowers.Value().push_back({id, false});
  usedSuperpowers.Save();
  return false;
}

void Inventory::SuperpowerSetused(SuperpowerID id) {
  for (auto& row : usedSuperpowers.Value()) {
    if (row.id != id) continue;
    if (row.used) return;
    row.used = true;
    usedSuperpowers.Save();
    return;
  }
  throw std::runtime_error(Format("superpower {0} has no usage row", id));
}

bool Inventory::SuperpowerNotify(SuperpowerID id) const { return Holds(notifySuperpower.Value(), id); }

bool Inventory::SuperpowersHasUnused() {
  std::vector<SuperpowerID> owned = superpowers.Value();
  for (SuperpowerID id : owned)
    if (!SuperpowerUsed(id)) return true;
  return false;
}

// Compares two counts that both leave out in-app purchases. With 5 other superpowers in the game,
// owning 4 of them plus 2 bought ones gives 4 >= 5, so false. The count relies on SuperpowerAdd
// keeping duplicates out of the owned list.
bool Inventory::AllSuperpowersGet() const {
  const auto* table = Zolt::Data::DB::Instance()->superpowers();
  if (!table) throw std::runtime_error("the game database has no superpowers table");
  size_t needed = 0;
  for (SuperpowerID id : engine::EnumValues<SuperpowerID>())
    if (id != SuperpowerID::NONE && !table->GetItem(id).inappPurchase) ++needed;
  size_t owned = 0;
  for (SuperpowerID id : superpowers.Value())
    if (table->HasItem(id) && !table->GetItem(id).inappPurchase) ++owned;
  return owned >= needed;
}

// ---------------------------------------------------------------- skins

RuntimeSkinStatus* Inventory::GetSkinStatus(SkinID skinId) {
  // The walk goes on after a match so that a second row for the same skin is noticed and throws.
  // The returned pointer leads into the saved list and must not be kept across a change of its
  // size; null means no row.
  RuntimeSkinStatus* found = nullptr;
  for (auto& s : skinsStatus.Value()) {
    if (s.skinId != skinId) continue;
    if (found) throw std::runtime_error(Format("skin {0} has two saved statuses", skinId));
    found = &s;
  }
  return found;
}

void Inventory::SetSelectedSkin(SkinID skinId) {
  // Looked up before anything changes, so an unknown skin throws with the old selection intact.
  RuntimeSkinStatus* next = GetSkinStatus(skinId);
  if (!next) throw std::runtime_error(Format("skin {0} has no saved status", skinId));
  // Clearing comes before setting: when the selected skin is chosen again both pointers name the
  // same row, and the reverse order would leave it unselected. The lookup also needs selectedSkin
  // to still hold the old id.
  if (RuntimeSkinStatus* current = GetSkinStatus(selectedSkin.Value())) current->selected = false;
  next->selected = true;
  skinsStatus.Save();
  selectedSkin = skinId;
  selectedSkin.Save();
}

void Inventory::SetSkinUnlocked(const Zolt::Data::SkinData& skinData) {
  SetSkinUnlocked(skinData.itemId);
  Zolt::Ads::AdsManager::OnUnlockSkin(skinData.rarity, engine::EnumText(skinData.itemId));
}

void Inventory::SetSkinUnlocked(SkinID skinId) {
  for (auto& s : skinsStatus.Value()) {
    if (s.skinId != skinId) continue;
    s.unlocked = true;
    skinsStatus.Save();
    return;
  }
  throw std::runtime_error(Format("skin {0} has no saved status", skinId));
}
