#pragma once
// Game-plus scaling: after the whole progression the level list starts again in a higher cycle, which scales coin
// and token rewards, strengthens overridden enemy parameters per location, and lets talents grow past their
// authored progression.
#include <vector>

#include "data/item_ids.hpp"
#include "data/level_format.hpp"
#include "data/table.hpp"

namespace Zolt::Data {

class TableTalents;

struct LocationGamePlus {
  LocationItemID id = LocationItemID::LOCATION_1;
  std::vector<EnemyModificator> enemyModificator;  // value + step x (cycle - 1) is a multiplier

  LocationItemID Key() const { return id; }

  ENGINE_STRUCT_FIELDS(id, enemyModificator)
};

using TableGamePlusRows = Table<LocationItemID, LocationGamePlus>;
class TableGamePlus : public TableGamePlusRows {
  ENGINE_TYPE(TableGamePlus, TableGamePlusRows, "Zolt.Data.TableGamePlus")

 public:
  struct MultiplierAndStep {
    float multiplier = 1;
    float step = 0.2f;
    // (multiplier + step x (level - 1)) x value.
    float CalculateValue(float value, int level) const {
      return (multiplier + step * static_cast<float>(level - 1)) * value;
    }
    ENGINE_STRUCT_FIELDS(multiplier, step)
  };

  struct Talent {
    enum class Type : int32_t { Steped = 0, Liniar = 1 };

    TalentItemID id = TalentItemID::ATTACK_SPEED;
    MultiplierAndStep cost;
    Type typeProgression = Type::Steped;
    MultiplierAndStep steped;
    int maxAdditiveLevel = 0;
    float maxValue = 0;

    int CalculateMaxLevel(int maxLevel) const;
    // (cost.multiplier + cost.step x (level - 1)) x value, rounded up.
    int CalculateCost(float value, int level) const;
    bool ShowSteped() const { return typeProgression == Type::Steped; }
    bool ShowLiniar() const { return typeProgression == Type::Liniar; }

    ENGINE_STRUCT_FIELDS(id, cost, typeProgression, steped, maxAdditiveLevel, maxValue)
  };

  MultiplierAndStep waveCoinsReward;
  MultiplierAndStep winCoinsReward;
  MultiplierAndStep abilityCoinsReward;
  MultiplierAndStep arkadeTokensReward;
  std::vector<Talent> talents;

  static float CalculateProgression(float value, float step, int level) {
    return static_cast<float>(level - 1) * step + value;
  }

  // The per-cycle multiplier of an overridden enemy stat at a location; false without a row, entry or stat.
  bool GetEnemyModify(LocationItemID location, EnemyItemID enemy, ParametrType parametr, int levelProgresion,
                      float& value) const;
  // maxLevel is the talent's number of progression entries.
  int GetTalentMaxLevel(TalentItemID id, int maxLevel) const;
  // False (the caller uses the authored price) inside the authored progression or without rows.
  bool GetTalentCost(TalentItemID id, float lastCost, int currentLevel, int& cost,
                     const TableTalents& talentsTable) const;
  bool GetTalentCost(TalentItemID id, float lastCost, int currentLevel, int& cost) const;
  // False (the caller uses the progression entry) inside the authored progression or without rows.
  bool GetTalentValue(TalentItemID id, float lastValue, int maxLevel, int currentLevel, float& value,
                      const TableTalents& talentsTable) const;
  bool GetTalentValue(TalentItemID id, float lastValue, int maxLevel, int currentLevel, float& value) const;

  const Talent* FindTalent(TalentItemID id) const;

  ENGINE_FIELDS(waveCoinsReward, winCoinsReward, abilityCoinsReward, arkadeTokensReward, talents)
};

}  // namespace Zolt::Data

ENGINE_ENUM(Zolt::Data::TableGamePlus::Talent::Type, (Steped, 0), (Liniar, 1));
