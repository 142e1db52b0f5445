#pragma once
// The level progression: a fixed list of levels, each a list of waves of commands (begin the wave, spawn a group,
// wait, wait for all kills, the ability step, end the wave). The completion level counts from 0 without end; the list
// wraps around, and each full pass is one game-plus cycle.
//
// Back references (a wave's level, a command's wave) are not saved: TableProgression::Relink sets them after every
// read and every edit of the lists, and a copied or moved wave or level points its own parts at itself.
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "engine/assets/assets.hpp"
#include "engine/serial/context.hpp"

namespace Zolt::Data {

enum class LevelType : int32_t { Normal = 0, Bonus = 1, Ability = 2, Boss = 3 };

enum class WaveCommand : int32_t {
  BeginWave = 0,
  EndWave = 1,
  Spawn = 2,
  WaitSeconds = 3,
  WaitKillAll = 4,
  Ability = 5,
  Boss = 6,
  Bonus = 7,
};

// In a wave: the new raw value of a stat for enemies of one kind. In the game-plus table: a multiplier per cycle.
struct ParametrModificator {
  ParametrType parametr = ParametrType::None;
  float value = 0;
  float step = 0;
  ENGINE_STRUCT_FIELDS(parametr, value, step)
};

struct EnemyModificator {
  EnemyItemID enemy = EnemyItemID::None;
  std::vector<ParametrModificator> parametrModificators;

  // The first modificator of that stat, or nullptr.
  const ParametrModificator* Find(ParametrType parametr) const;

  ENGINE_STRUCT_FIELDS(enemy, parametrModificators)
};

// The first entry for that enemy kind, or nullptr.
const EnemyModificator* FindModificator(const std::vector<EnemyModificator>& list, EnemyItemID enemy);

// The offer of an ability level: the secret boxes' abilities, money amounts and positions.
struct ContainerAbility {
  enum class RewardType : int32_t { Ability = 0, Money = 1 };

  struct Reward {
    RewardType type = RewardType::Money;
    int amount = 0;       // coins of a money box; tokens of the ability box when `tokens` is set
    bool tokens = false;  // the ability box gives `amount` tokens once no new ability is left
    AbilityItemID abilityID = AbilityItemID::NONE;
    int order = 0;  // box position 1..3
    Reward() = default;
    Reward(RewardType type_, int amount_, AbilityItemID abilityID_, int order_, bool tokens_)
        : type(type_), amount(amount_), tokens(tokens_), abilityID(abilityID_), order(order_) {}
    ENGINE_STRUCT_FIELDS(type, amount, tokens, abilityID, order)
  };

  static constexpr std::array<int, 3> Indexes{1, 2, 3};

  std::vector<AbilityItemID> ability;
  std::vector<int> rewards;
  int primaryAbility = -1;  // index in `ability`, -1 for none
  std::vector<Reward> orderedRewards;

  ENGINE_STRUCT_FIELDS(ability, rewards, primaryAbility, orderedRewards)
};

struct ContainerBonus {
  LocationItemID location = LocationItemID::LOCATION_1;
  ENGINE_STRUCT_FIELDS(location)
};

struct WaveScript;
struct LevelScript;

// A wave command. Its run-time behaviour (the routine it launches) belongs to the level script player.
class LevelNode : public engine::Serializable {
  ENGINE_TYPE(LevelNode, engine::Serializable, "Zolt.Data.LevelNode")

 public:
  WaveCommand command = WaveCommand::BeginWave;

  WaveCommand Command() const { return command; }
  WaveScript* Owner() const { return owner_; }
  void SetOwner(WaveScript* wave) { owner_ = wave; }

  ENGINE_FIELDS(command)

 protected:
  LevelNode() = default;
  LevelNode(WaveCommand c, WaveScript* owner) : command(c), owner_(owner) {}
  WaveScript* owner_ = nullptr;
};

}  // namespace Zolt::Data

namespace Zolt::RuntimeFlow {

class NodeBeginWave : public Data::LevelNode {
  ENGINE_TYPE(NodeBeginWave, Data::LevelNode, "Zolt.RuntimeFlow.NodeBeginWave")

 public:
  NodeBeginWave() : LevelNode(Data::WaveCommand::BeginWave, nullptr) {}
  explicit NodeBeginWave(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::BeginWave, owner) {}
  // isBossFight of the wave begun last (the wave widget and the defeat screen read it).
  static inline bool IsBossFight = false;
};

class NodeSpawnGroupEnemy : public Data::LevelNode {
  ENGINE_TYPE(NodeSpawnGroupEnemy, Data::LevelNode, "Zolt.RuntimeFlow.NodeSpawnGroupEnemy")

 public:
  // One enemy of the group: its kind, whether it is a hard enemy, and its boss name ("" for none).
  struct Entry {
    Data::EnemyItemID enemy = Data::EnemyItemID::Fighter;
    bool hard = false;
    std::string bossName;
    friend bool operator==(const Entry&, const Entry&) = default;
    ENGINE_STRUCT_FIELDS(enemy, hard, bossName)
  };

  NodeSpawnGroupEnemy() : LevelNode(Data::WaveCommand::Spawn, nullptr) {}
  explicit NodeSpawnGroupEnemy(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::Spawn, owner) {}

  // Parallel lists, one entry per enemy of the group.
  std::vector<Entry> enemies;
  std::vector<ScreenSpaceAnchor> directions;
  bool dropHeart = false;
  bool dropBerserk = false;
  bool dropWeapon = false;
  Data::EnemyItemID bossID = Data::EnemyItemID::None;  // enemies of this kind carry gold money
  std::vector<float> offsets;

  ENGINE_FIELDS(enemies, directions, dropHeart, dropBerserk, dropWeapon, bossID, offsets)
};

class NodeWaitSeconds : public Data::LevelNode {
  ENGINE_TYPE(NodeWaitSeconds, Data::LevelNode, "Zolt.RuntimeFlow.NodeWaitSeconds")

 public:
  NodeWaitSeconds() : LevelNode(Data::WaveCommand::WaitSeconds, nullptr) {}
  explicit NodeWaitSeconds(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::WaitSeconds, owner) {}
  float waitSeconds = -1;
  ENGINE_FIELDS(waitSeconds)
};

class NodeWaitKillAll : public Data::LevelNode {
  ENGINE_TYPE(NodeWaitKillAll, Data::LevelNode, "Zolt.RuntimeFlow.NodeWaitKillAll")

 public:
  NodeWaitKillAll() : LevelNode(Data::WaveCommand::WaitKillAll, nullptr) {}
  explicit NodeWaitKillAll(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::WaitKillAll, owner) {}
};

class NodeAbility : public Data::LevelNode {
  ENGINE_TYPE(NodeAbility, Data::LevelNode, "Zolt.RuntimeFlow.NodeAbility")

 public:
  NodeAbility() : LevelNode(Data::WaveCommand::Ability, nullptr) {}
  explicit NodeAbility(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::Ability, owner) {}
};

class NodeEndWave : public Data::LevelNode {
  ENGINE_TYPE(NodeEndWave, Data::LevelNode, "Zolt.RuntimeFlow.NodeEndWave")

 public:
  NodeEndWave() : LevelNode(Data::WaveCommand::EndWave, nullptr) {}
  explicit NodeEndWave(Data::WaveScript* owner) : LevelNode(Data::WaveCommand::EndWave, owner) {}
  // The owning wave.
  Data::WaveScript* wave() const { return Owner(); }
};

}  // namespace Zolt::RuntimeFlow

namespace Zolt::Data {

struct WaveScript {
  WaveScript() = default;
  // The copy's commands belong to the copy; its level stays the one of the original until a level takes it.
  WaveScript(const WaveScript& other);
  WaveScript(WaveScript&& other) noexcept;
  WaveScript& operator=(const WaveScript& other);
  WaveScript& operator=(WaveScript&& other) noexcept;

  std::vector<EnemyModificator> modificators;
  std::vector<engine::Poly<LevelNode>> commands;
  bool isBossFight = false;
  EnemyItemID boss = EnemyItemID::None;
  int waveIndex = -1;
  int enemiesOnLevel = 0;  // enemies that the wave's spawn commands create in all
  int waveReward = -1;     // coins paid at the end of the wave
  LevelScript* level = nullptr;

  ENGINE_STRUCT_FIELDS(modificators, commands, isBossFight, boss, waveIndex, enemiesOnLevel, waveReward)

 private:
  void AdoptCommands();
};

struct LevelScript {
  LevelScript() = default;
  // The copy's waves belong to the copy.
  LevelScript(const LevelScript& other);
  LevelScript(LevelScript&& other) noexcept;
  LevelScript& operator=(const LevelScript& other);
  LevelScript& operator=(LevelScript&& other) noexcept;

  std::vector<WaveScript> waves;
  LevelType type = LevelType::Normal;
  std::optional<ContainerAbility> abilityContainer;
  std::optional<ContainerBonus> bonusContainer;
  int levelIndex = -1;
  int endLevelReward = -1;
  int endLevelKeysReward = -1;
  int endLevelTokensReward = -1;
  int location = -1;  // a LocationItemID value
  bool IsHard = false;

  ENGINE_STRUCT_FIELDS(waves, type, abilityContainer, bonusContainer, levelIndex, endLevelReward, endLevelKeysReward,
                       endLevelTokensReward, location, IsHard)

 private:
  void AdoptWaves();
};

class TableProgression : public engine::Asset {
  ENGINE_TYPE(TableProgression, engine::Asset, "Zolt.Data.TableProgression")

 public:
  std::vector<LevelScript> levels;

  // Importer settings and state.
  std::string tableUrl;
  std::vector<std::string> sheetsIDs;
  int columnLevel = -1;
  int columnWaveCommand = -1;
  int columnWaveMult = -1;
  int columnWaveEnemy = -1;
  int columnWaveDirection = -1;
  int columnWaveDropHeart = -1;
  int columnWaveDropBerserk = -1;
  int columnWaveDropWeapon = -1;
  int columnWaveIsHard = -1;
  int columnWaveValue = -1;
  int columnOverride = -1;
  int columnIsGold = -1;
  int columnBossName = -1;
  std::deque<std::string> sheets;
  int index = 0;

  // The level for a completion level: level mod n, a negative result taken as 0. Throws on an empty progression.
  const LevelScript& GetLevel(int level) const;
  // The game-plus cycle of a completion level: level / n; 0 for an empty progression.
  int GamePlusCycle(int level) const;
  int LevelCount() const { return static_cast<int>(levels.size()); }

  // Points every wave at its level and every command at its wave.
  void Relink();

  void WriteFields(engine::json& out, engine::WriteContext& ctx) const override;
  void ReadFields(const engine::json& in, engine::ReadContext& ctx) override;
};

}  // namespace Zolt::Data

ENGINE_ENUM(Zolt::Data::LevelType, (Normal, 0), (Bonus, 1), (Ability, 2), (Boss, 3));
ENGINE_ENUM(Zolt::Data::WaveCommand, (BeginWave, 0), (EndWave, 1), (Spawn, 2), (WaitSeconds, 3), (WaitKillAll, 4),
            (Ability, 5), (Boss, 6), (Bonus, 7));
ENGINE_ENUM(Zolt::Data::ContainerAbility::RewardType, (Ability, 0), (Money, 1));
