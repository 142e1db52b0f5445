/*
 * Looks up modificators and levels in the progression, keeps the back links from commands to waves
 * and from waves to levels, and saves and loads the table field by field. Levels and waves sit by
 * value in vectors, so copying, moving or growing a list gives them new addresses that the links
 * must follow. The copy and move operations therefore end by relinking their direct parts, and
 * Relink does the same for the whole table after a load or an edit in place.
 */
#include "data/level_format.hpp"

#include <stdexcept>

#include "engine/serial/serial.hpp"

namespace Zolt::Data {

// The result points into parametrModificators and holds only until that vector changes. If a stat
// is listed twice, the earlier entry hides the later one.
const ParametrModificator* EnemyModificator::Find(ParametrType p) const {
  for (const ParametrModificator& m : parametrModificators)
    if (m.parametr == p) return &m;
  return nullptr;
}

// The result points into the caller's list, so the list must outlive it; a temporary would leave
// it dangling.
const EnemyModificator* FindModificator(const std::vector<EnemyModificator>& list, EnemyItemID enemy) {
  for (const EnemyModificator& m : list)
    if (m.enemy == enemy) return &m;
  return nullptr;
}

const LevelScript& TableProgression::GetLevel(int level) const {
  if (levels.empty()) throw std::runtime_error("progression " + Name() + " has no levels");
  // The remainder takes the sign of the level: with 10 levels, 23 gives index 3, while -3 gives
  // -3, which the next line turns into 0.
  int i = level % static_cast<int>(levels.size());
  if (i < 0) i = 0;
  return levels[static_cast<size_t>(i)];
}

int TableProgression::GamePlusCycle(int level) const {
  if (levels.empty()) return 0;
  // Pairs with GetLevel: with 10 levels, completion level 23 is index 3 in cycle 2, and levels 0
  // to 9 are cycle 0.
  return level / static_cast<int>(levels.size());
}

// The members are listed by hand, so a new field must be added here, in the move constructor and
// in the move assignment, or it is lost on the way.
WaveScript::WaveScript(const WaveScript& other)
    : modificators(other.modificators),
      commands(other.commands),
      isBossFight(other.isBossFight),
      boss(other.boss),
      waveIndex(other.waveIndex),
      enemiesOnLevel(other.enemiesOnLevel),
      waveReward(other.waveReward),
      level(other.level) {
  AdoptCommands();
}

// Being noexcept lets std::vector move waves when it grows instead of copying them, and the
// commands then follow the wave to its new address.
WaveScript::WaveScript(WaveScript&& other) noexcept
    : modificators(std::move(other.modificators)),
      commands(std::move(other.commands)),
      isBossFight(other.isBossFight),
      boss(other.boss),
      waveIndex(other.waveIndex),
      enemiesOnLevel(other.enemiesOnLevel),
      waveReward(other.waveReward),
      level(other.level) {
  AdoptCommands();
}

WaveScript& WaveScript::operator=(const WaveScript& other) {
  // Copies into a temporary first, so an exception during the copy leaves this wave as it was.
  if (this != &other) *this = WaveScript(other);
  return *this;
}

WaveScript& WaveScript::operator=(WaveScript&& other) noexcept {
  // Moving a vector onto itself may lose its contents, so self-assignment returns early.
  if (this == &other) return *this;
  modificators = std::move(other.modificators);
  commands = std::move(other.commands);
  isBossFight = other.isBossFight;
  boss = other.boss;
  waveIndex = other.waveIndex;
  enemiesOnLevel = other.enemiesOnLevel;
  waveReward = other.waveReward;
  level = other.level;
  AdoptCommands();
  return *this;
}

void WaveScript::AdoptCommands() {
  for (auto& command : commands)
    if (command) command->SetOwner(this);
}

// Copying the waves already points their commands at the new waves, but wave.level still names the
// source level until AdoptWaves runs.
LevelScript::LevelScript(const LevelScript& other)
    : waves(other.waves),
      type(other.type),
      abilityContainer(other.abilityContainer),
      bonusContainer(other.bonusContainer),
      levelIndex(other.levelIndex),
      endLevelReward(other.endLevelReward),
      endLevelKeysReward(other.endLevelKeysReward),
      endLevelTokensReward(other.endLevelTokensReward),
      location(other.location),
      IsHard(other.IsHard) {
  AdoptWaves();
}

// A moved vector hands over its buffer, so the waves keep their addresses and their commands stay
// linked; only wave.level has to change.
LevelScript::LevelScript(LevelScript&& other) noexcept
    : waves(std::move(other.waves)),
      type(other.type),
      abilityContainer(std::move(other.abilityContainer)),
      bonusContainer(std::move(other.bonusContainer)),
      levelIndex(other.levelIndex),
      endLevelReward(other.endLevelReward),
      endLevelKeysReward(other.endLevelKeysReward),
      endLevelTokensReward(other.endLevelTokensReward),
      location(other.location),
      IsHard(other.IsHard) {
  AdoptWaves();
}

LevelScript& LevelScript::operator=(const LevelScript& other) {
  if (this != &other) *this = LevelScript(other);
  return *this;
}

LevelScript& LevelScript::operator=(LevelScript&& other) noexcept {
  if (this == &other) return *this;
  waves = std::move(other.waves);
  type = other.type;
  abilityContainer = std::move(other.abilityContainer);
  bonusContainer = std::move(other.bonusContainer);
  levelIndex = other.levelIndex;
  endLevelReward = other.endLevelReward;
  endLevelKeysReward = other.endLevelKeysReward;
  endLevelTokensReward = other.endLevelTokensReward;
  location = other.location;
  IsHard = other.IsHard;
  AdoptWaves();
  return *this;
}

void LevelScript::AdoptWaves() {
  for (WaveScript& wave : waves) wave.level = this;
}

// Covers both link levels in one pass, and running it again changes nothing more.
void TableProgression::Relink() {
  for (LevelScript& level : levels)
    for (WaveScript& wave : level.waves) {
      wave.level = &level;
      for (auto& command : wave.commands)
        if (command) command->SetOwner(&wave);
    }
}

// The keys must match those in ReadFields. The members sheets and index are not written, so they
// do not survive a save.
void TableProgression::WriteFields(engine::json& out, engine::WriteContext& ctx) const {
  Asset::WriteFields(out, ctx);
  using engine::WriteField;
  WriteField(out, "levels", levels, ctx);
  WriteField(out, "tableUrl", tableUrl, ctx);
  WriteField(out, "sheetsIDs", sheetsIDs, ctx);
  WriteField(out, "columnLevel", columnLevel, ctx);
  WriteField(out, "columnWaveCommand", columnWaveCommand, ctx);
  WriteField(out, "columnWaveMult", columnWaveMult, ctx);
  WriteField(out, "columnWaveEnemy", columnWaveEnemy, ctx);
  WriteField(out, "columnWaveDirection", columnWaveDirection, ctx);
  WriteField(out, "columnWaveDropHeart", columnWaveDropHeart, ctx);
  WriteField(out, "columnWaveDropBerserk", columnWaveDropBerserk, ctx);
  WriteField(out, "columnWaveDropWeapon", columnWaveDropWeapon, ctx);
  WriteField(out, "columnWaveIsHard", columnWaveIsHard, ctx);
  WriteField(out, "columnWaveValue", columnWaveValue, ctx);
  WriteField(out, "columnOverride", columnOverride, ctx);
  WriteField(out, "columnIsGold", columnIsGold, ctx);
  WriteField(out, "columnBossName", columnBossName, ctx);
}

void TableProgression::ReadFields(const engine::json& in, engine::ReadContext& ctx) {
  Asset::ReadFields(in, ctx);
  using engine::ReadField;
  ReadField(in, "levels", levels, ctx);
  ReadField(in, "tableUrl", tableUrl, ctx);
  ReadField(in, "sheetsIDs", sheetsIDs, ctx);
  ReadField(in, "columnLevel", columnLevel, ctx);
  ReadField(in, "columnWaveCommand", columnWaveCommand, ctx);
  ReadField(in, "columnWaveMult", columnWaveMult, ctx);
  ReadField(in, "columnWaveEnemy", columnWaveEnemy, ctx);
  ReadField(in, "columnWaveDirection", columnWaveDirection, ctx);
  ReadField(in, "columnWaveDropHeart", columnWaveDropHeart, ctx);
  ReadField(in, "columnWaveDropBerserk", columnWaveDropBerserk, ctx);
  ReadField(in, "columnWaveDropWeapon", columnWaveDropWeapon, ctx);
  ReadField(in, "columnWaveIsHard", columnWaveIsHard, ctx);
  ReadField(in, "columnWaveValue", columnWaveValue, ctx);
  ReadField(in, "columnOverride", columnOverride, ctx);
  ReadField(in, "columnIsGold", columnIsGold, ctx);
  ReadField(in, "columnBossName", columnBossName, ctx);
  // Must come after levels is read, because the links point at the elements in their final place.
  Relink();
}

}  // namespace Zolt::Data
