/*
 * Builds the default saved records from the game database and holds the rules for reading and
 * changing them. The default builders take one entry per table row, leaving out the empty booster
 * id, and throw when the table is missing. Boosters are found by search, while laboratory items
 * are found by position, so their order matters. The weekend offer combines its own stored week
 * number with the purchase keys kept in the Inventory. Changes are made in memory here; writing
 * them to the store is left to the caller.
 */
#include "save/records.hpp"

#include <algorithm>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/core/engine.hpp"
#include "engine/text/format.hpp"
#include "save/inventory.hpp"

using engine::text::Format;
using Zolt::Data::DB;

// Static, so one listener list serves all laboratory statuses. It outlives the objects that
// subscribe, which is why it is emptied at engine boot.
engine::Event<> InventoryRecords::LaboratoryItemStatus::TossablesLevelChanged;

// Listeners belong to one engine's objects.
ENGINE_ON_BOOT([] { InventoryRecords::LaboratoryItemStatus::TossablesLevelChanged.Clear(); });

namespace {

template <class T>
T& Table(T* table, const char* what) {
  if (!table) throw std::runtime_error(Format("the game database has no {0} table", what));
  return *table;
}

}  // namespace

// ---------------------------------------------------------------- boosters

InventoryRecords::BoostersStatus InventoryRecords::BoostersStatus::CreateDefault() {
  // Sorted by id so that the order of the saved list does not depend on the order of the table
  // rows.
  std::vector<BoosterID> ids;
  for (const auto& row : Table(DB::Instance()->boosters(), "boosters").Items())
    if (row.itemId != BoosterID::NONE) ids.push_back(row.itemId);
  std::sort(ids.begin(), ids.end());
  BoostersStatus status;
  for (BoosterID id : ids) status.boosters.emplace_back(0, id);
  return status;
}

// The pointer leads into the boosters list and must not be kept across a change of its size; null
// means the id has no entry.
InventoryRecords::Booster* InventoryRecords::BoostersStatus::GetItem(BoosterID boosterId) {
  for (auto& b : boosters)
    if (b.boosterId == boosterId) return &b;
  return nullptr;
}

float InventoryRecords::BoostersStatus::GetValue(BoosterID boosterId, int level) {
  // Level -1 stands for the saved level, which then passes the same range check as a given one.
  // With three progression entries, levels 0 to 2 are valid and 3 throws.
  if (level == -1) {
    Booster* saved = GetItem(boosterId);
    if (!saved) throw std::runtime_error(Format("booster {0} has no saved status", boosterId));
    level = saved->level;
  }
  const auto& row = Table(DB::Instance()->boosters(), "boosters").GetItem(boosterId);
  if (level < 0 || static_cast<size_t>(level) >= row.progression.size())
    throw std::out_of_range(
        Format("booster {0} has no level {1} (progression of {2})", boosterId, level, row.progression.size()));
  return row.progression[static_cast<size_t>(level)];
}

// ---------------------------------------------------------------- analytics

void InventoryRecords::Analytics::AddReceivedEnemies(int value) {
  receivedEnemies += value;
  // This running sum is what the level-end methods add to their own totals.
  currentLevelReceivedEnemies += value;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedLevelsWin(int value) {
  // Enemy earnings count towards the level's total but are already in globalEarned. With 40 from
  // enemies and a win value of 100, receivedLevelsWin grows by 140 and globalEarned by 100.
  receivedLevelsWin += value + currentLevelReceivedEnemies;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedLevelsLose(int value) {
  // Same split as for a win: the enemy part is left out of globalEarned to avoid counting it
  // twice.
  receivedLevelsLose += value + currentLevelReceivedEnemies;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedAdWin(int value) {
  receivedAdWin += value;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedAdLose(int value) {
  receivedAdLose += value;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedBoosters(int value) {
  receivedBoosters += value;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddReceivedArcade(int value) {
  receivedArcade += value;
  globalEarned += value;
}
void InventoryRecords::Analytics::AddSpentSkins(int value) {
  spentSkins += value;
  allSpent += value;
}
void InventoryRecords::Analytics::AddSpentTalents(int value) {
  spentTalents += value;
  allSpent += value;
}
void InventoryRecords::Analytics::AddSpentAbilities(int value) {
  spentAbilities += value;
  allSpent += value;
}

// ---------------------------------------------------------------- laboratory

InventoryRecords::LaboratoryItemStatus::LaboratoryItemStatus(LaboratoryID itemId, int level, int tokensInvested)
    : _itemId(itemId), _tokensInvested(tokensInvested) {
  // Going through set_level means that constructing a TOSSABLES status also raises the event. The
  // id is already set by then, as the check in set_level requires.
  set_level(level);
}

// Level changes should go through here, since a direct write to level raises no event. The event
// comes after the store, so listeners see the new level, and it is raised even when the value is
// the same.
void InventoryRecords::LaboratoryItemStatus::set_level(int value) {
  level = value;
  if (_itemId == LaboratoryID::TOSSABLES) TossablesLevelChanged.Invoke();
}

InventoryRecords::LaboratoryStatus InventoryRecords::LaboratoryStatus::CreateDefault() {
  LaboratoryStatus status;
  // Entries follow table order, while GetItem uses the id as an index, so the table must list ids
  // from 0 upwards without gaps.
  for (const auto& row : Table(DB::Instance()->laboratory(), "laboratory").Items())
    status._itemStatuses.emplace_back(row.itemId);
  return status;
}

InventoryRecords::LaboratoryItemStatus& InventoryRecords::LaboratoryStatus::GetItem(LaboratoryID itemId) {
  auto index = static_cast<size_t>(itemId);
  // The id with value 2 must sit at index 2. A list that is too short or out of order throws
  // instead of returning another item's status.
  if (index >= _itemStatuses.size() || _itemStatuses[index]._itemId != itemId)
    throw std::out_of_range(Format("laboratory item {0} is not at its place in the saved statuses", itemId));
  return _itemStatuses[index];
}

int InventoryRecords::LaboratoryStatus::GetSumItemLevel() const {
  int sum = 0;
  for (const auto& s : _itemStatuses) sum += s.level;
  return sum;
}

int InventoryRecords::LaboratoryStatus::GetItemsCount() const {
  return static_cast<int>(
      std::count_if(_itemStatuses.begin(), _itemStatuses.end(), [](const auto& s) { return s.level > 0; }));
}

// ---------------------------------------------------------------- weekend offer

int WeekOfYear(const engine::DateTime& date) {
  constexpr int kFirstDay = 1;  // Monday
  constexpr int kFullDays = 4;
  int dayOfYear = date.dayOfYear - 1;
  // Steps back from the date's weekday to that of 1 January. The result can be negative, down to
  // -6.
  int dayForJan1 = date.dayOfWeek - (dayOfYear % 7);
  // Days from 1 January to the first Monday. Adding 14 keeps the left side positive, because % on
  // a negative number gives a negative remainder.
  int offset = (kFirstDay - dayForJan1 + 14) % 7;
  // A first Monday four or more days away leaves at least four days before it, enough to form week
  // 1. With 1 January on a Thursday the offset is 4, becomes -3, and that day falls in week 1.
  if (offset != 0 && offset >= kFullDays) offset -= 7;
  int day = dayOfYear - offset;
  // Here day counts from the Monday of week 1: 0 to 6 give week 1, 13 gives week 2. With 1 January
  // on a Friday the offset is 3 and day is -3, so the call repeats for 31 December.
  if (day >= 0) return day / 7 + 1;
  // A January day before week 1 belongs to the last week of the year before.
  return WeekOfYear(date.Date().AddDays(-(dayOfYear + 1)));
}

bool InventoryRecords::WeekendOfferStatus::FreeOfferAvailable() const {
  // Nothing has to reset the offer: it opens again when the current week number differs from the
  // stored one.
  return WeekOfYear(engine::WallClock::LocalNow()) != weekNumberFreeRewardTaken;
}

void InventoryRecords::WeekendOfferStatus::SetFreeOfferAvailable(bool available) {
  // Passing true changes nothing, so an offer taken this week stays taken.
  if (!available) weekNumberFreeRewardTaken = WeekOfYear(engine::WallClock::LocalNow());
}

bool InventoryRecords::WeekendOfferStatus::AnyIAPTaken() const {
  // Purchases are read from the Inventory's key list, not from this record, so the Inventory
  // instance must exist.
  const auto& keys = Inventory::Instance()->purchaseKeys.Value();
  auto has = [&](Zolt::Data::PurchaseKey k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
  return has(Zolt::Data::PurchaseKey::WEEKEND_OFFER_BUNDLE1) || has(Zolt::Data::PurchaseKey::WEEKEND_OFFER_BUNDLE2);
}

bool InventoryRecords::WeekendOfferStatus::AllIAPsTaken() const {
  const auto& keys = Inventory::Instance()->purchaseKeys.Value();
  auto has = [&](Zolt::Data::PurchaseKey k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
  return has(Zolt::Data::PurchaseKey::WEEKEND_OFFER_BUNDLE1) && has(Zolt::Data::PurchaseKey::WEEKEND_OFFER_BUNDLE2);
}

bool InventoryRecords::WeekendOfferStatus::AnyOfferTaken() const { return AnyIAPTaken() || !FreeOfferAvailable(); }

int64_t InventoryRecords::WeekendOfferStatus::GetRemainingTime() const {
  engine::DateTime now = engine::WallClock::LocalNow();
  // Sunday is day 0 and gives 6, so it closes the week that began the Monday before; Wednesday,
  // day 3, gives 2.
  int sinceMonday = (now.dayOfWeek - 1 + 7) % 7;
  engine::DateTime end = now.Date().AddDays(-sinceMonday).AddDays(6).AddSeconds(23 * 3600 + 59 * 60 + 59);
  // The end is local time, so the UTC offset is applied before the UTC clock is subtracted. The
  // cast drops the fraction: 59.7 seconds left give 59, and the last moments after 23:59:59 on
  // Sunday give 0.
  double left =
      static_cast<double>(end.ToUnix(engine::WallClock::UtcOffsetMinutes())) - engine::WallClock::UtcNowUnixPrecise();
  return static_cast<int64_t>(left);
}

// ---------------------------------------------------------------- skins

std::vector<RuntimeSkinStatus> RuntimeSkinStatus::CreateDefaultList() {
  std::vector<RuntimeSkinStatus> list;
  for (const auto& row : Table(DB::Instance()->skins(), "skins").Items()) {
    // The reference holds until the next emplace_back may move the list, so it is used within this
    // pass alone.
    RuntimeSkinStatus& s = list.emplace_back(row.itemId);
    // Only the standard skin starts unlocked and selected. The other skins still get a row, which
    // SetSelectedSkin and SetSkinUnlocked need in order not to throw.
    if (row.itemId == SkinID::STANDARD) s.found = s.unlocked = s.seen = s.selected = s.previewing = true;
  }
  return list;
}
