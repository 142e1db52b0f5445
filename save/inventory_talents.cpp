// Talent levels and video cooldowns, the completion record and the level and play-time stamps.
#include <cstdlib>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"

using engine::text::Format;

// ---------------------------------------------------------------- talents

Inventory::TalentLevel& Inventory::TalentRow(TalentID talent) {
  // Reuses the const search. Casting const away is allowed because this overload runs on a
  // non-const object, which owns the row.
  return const_cast<TalentLevel&>(static_cast<const Inventory&>(*this).TalentRow(talent));
}

const Inventory::TalentLevel& Inventory::TalentRow(TalentID talent) const {
  for (const auto& row : talents.Value())
    if (row.talent == talent) return row;
  throw std::runtime_error(Format("talent {0} not found in inventory!", talent));
}

int Inventory::TalentGetLevel(TalentID talent) const { return TalentRow(talent).level; }

void Inventory::TalentSetLevel(TalentID talent, int level) {
  TalentRow(talent).level = level;
  talents.Save();
}

void Inventory::TalentIncreaseLevel(TalentID talent) {
  // Incremented before it is read, so the report carries the new level: a row at 2 becomes 3 and 3
  // is sent. TalentSetLevel sends no report.
  int level = ++TalentRow(talent).level;
  talents.Save();
  Zolt::Ads::AdsManager::OnUnlockTalent(engine::EnumText(talent), level);
}

int Inventory::TalentGetSumLevel() const {
  int sum = 0;
  for (const auto& row : talents.Value()) sum += row.level;
  return sum;
}

std::pair<bool, int> Inventory::TalentUpgradeLocked(TalentID talentID) const {
  int current = TalentGetLevel(talentID);
  auto* db = Zolt::Data::DB::Instance();
  auto* table = db->talents();
  if (!table || !table->HasItem(talentID))
    throw std::runtime_error(Format("there are no talent {0} in table talents!!!!", talentID));
  const auto& row = table->GetItem(talentID);
  auto* gamePlus = db->gamePlus();
  if (!gamePlus) throw std::runtime_error("the game database has no game-plus table");
  int steps = static_cast<int>(row.progression.size());
  // The first result says whether the upgrade is locked, the second gives the blocking stage or 0.
  // With a maximum of 5, a current level of 4 is the last one and gives locked with stage 0.
  if (gamePlus->GetTalentMaxLevel(talentID, steps) - 1 == current) return {true, 0};
  // The range test has to pass before current may index progression.
  if (row.GetGamePlusLevel(current) < 0 && current >= 0 && current < steps) {
    const auto& step = row.progression[static_cast<size_t>(current)];
    // For blocking stage 5, completion level 3 gives 4 < 5, locked; level 4 gives 5 < 5, open. The
    // stage is returned in both cases, so a non-zero second value alone does not mean locked.
    if (step.blocked) return {completion.Value().level + 1 < step.blockingStage, step.blockingStage};
  }
  return {false, 0};
}

int64_t Inventory::GetTalentTimestamp(TalentID talentID) const {
  for (const auto& row : talentsCooldowns.Value())
    if (row.talent == talentID) return row.timestamp;
  throw std::runtime_error(Format("talent {0} has no cooldown row", talentID));
}

void Inventory::SetTalentTimestamp(TalentID talentID, int64_t timestamp) {
  // Updates rows that are already there and adds none; the list is saved either way.
  for (auto& row : talentsCooldowns.Value())
    if (row.talent == talentID) row.timestamp = timestamp;
  talentsCooldowns.Save();
}

// ---------------------------------------------------------------- completion and time

void Inventory::SetCompletion(int level, int wave, float superPunchFill) {
  auto& c = completion.Value();
  c.level = level;
  c.wave = wave;
  c.superPunchFill = superPunchFill;
  completion.Save();
}

void Inventory::SetLevelStartTimestamp() {
  levelStartTimestamp = DeviceNow();
  levelStartTimestamp.Save();
}

int64_t Inventory::CurrentLevelTime() const {
  // The absolute value keeps the elapsed part from going negative when the device clock is set
  // back: start 1000 and now 940 count as 60. A start stamp must be set first, since with 0 the
  // whole clock value would count as elapsed.
  return std::llabs(DeviceNow() - levelStartTimestamp.Value()) + levelTime.Value();
}

void Inventory::SaveCurrentLevelTime() {
  // Must run before the stamp is zeroed below. With 30 already saved, start 1000 and now 1090,
  // levelTime becomes 120. SetLevelStartTimestamp has to be called again before timing goes on.
  levelTime.Value() = CurrentLevelTime();
  engine::Log::Info(Format("save {0} for level {1}", levelTime.Value(), completion.Value().level));
  levelTime.Save();
  levelStartTimestamp = 0;
  levelStartTimestamp.Save();
}

void Inventory::ClearLevelTime() {
  levelTime = 0;
  levelTime.Save();
  levelStartTimestamp = 0;
  levelStartTimestamp.Save();
}

void Inventory::SetStartTimestamp() {
  startTimestamp = DeviceNow();
  startTimestamp.Save();
}

void Inventory::IncreaseTotalSeconds() {
  // The stamp is restarted afterwards so that the next call adds just the time since this one;
  // otherwise the same span would be counted twice.
  totalSecondsInGame = totalSecondsInGame.Value() + std::llabs(DeviceNow() - startTimestamp.Value());
  totalSecondsInGame.Save();
  SetStartTimestamp();
}
