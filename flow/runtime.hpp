#pragma once
// Runtime: the level scene's owner of the level's flow graph (a Location) and that graph's agent. It picks the level
// from the saved completion, supplies the gameplay step DeltaTime, holds the level-wide counters and flags, and hosts
// the level's frame-spanning routines.
//
// DeltaTime is the engine's already scaled frame time times TimeScale and SuperTimeScale: since Runtime also writes
// TimeScale into the engine every frame, a slow motion acts twice on gameplay steps and once on engine-timed waits.
#include <string>
#include <vector>

#include "data/level_format.hpp"
#include "data/tables_world.hpp"
#include "engine/core/event.hpp"
#include "engine/flow/owner.hpp"
#include "foundation/gameplay_clock.hpp"
#include "powers/ability.hpp"

class Location;

// The cached instance is also the level pace that the layers below the level flow read (GameplayClock).
class Runtime : public engine::GraphOwner<Location>, public Zolt::ILevelPace {
  ENGINE_TYPE(Runtime, engine::GraphOwnerBase, "Runtime")

 public:
  // The cached instance, else the first in the loaded scenes (after the log "_instance null"), else a new "[Runtime]".
  static Runtime* Instance();
  static void ResetInstance() { Cache(nullptr); }
  static bool HasInstance() { return static_cast<bool>(_instance); }
  static bool IsPolygon() { return Instance()->isPolygon; }

  // ---- authored
  bool isPolygon = false;
  engine::Ref<Ability> shieldRevive;
  engine::Ref<Ability> shieldStealthy;
  bool completedLocation = false;

  ENGINE_FIELDS(isPolygon, shieldRevive, shieldStealthy, completedLocation)

 public:
  // ---- level state
  Zolt::Data::LocationItemID currentLocationID = Zolt::Data::LocationItemID::LOCATION_1;
  Zolt::Data::LocationData locationData;
  const Zolt::Data::LevelScript* LevelData = nullptr;
  bool inputEnabled = true;
  bool hasLevelStarted = false;
  bool isEndLevel = false, isArcadeStart = false, wasRevive = false, hasDied = false;
  float TimeScale = 1;
  float SuperTimeScale = 1;
  int CurrentLevel = 0;
  int CurrentWave = 0;
  int CurrentEnemies = 0;
  // The hero's experience level in this level, and the kills of a wave each level needs.
  int CurrentExpLevel = 0;
  std::vector<int> enemiesToLevelUp;
  bool IsMuteRuntimeSound = false;

  Location* CurrentLocation() const;
  float DeltaTime() const;
  float UnscaledDeltaTime() const;
  // Whether the level plays on a bonus location (its script is a bonus level).
  bool IsBonusLevel() const;

  int KilledEnemiesAtWave() const { return _killedEnemiesAtWave; }
  void SetKilledEnemiesAtWave(int v);
  int KilledEnemiesAtLevel() const { return _killedEnemiesAtLevel; }
  void SetKilledEnemiesAtLevel(int v);
  engine::Event<> KilledEnemiesAtWaveChanged;
  engine::Event<> KilledEnemiesAtLevelChanged;

  void Pause() { PauseBehaviour(); }
  void Resume() { StartBehaviour(); }

  float GameplayDeltaTime() const override { return DeltaTime(); }
  float GameplayTimeScale() const override { return TimeScale; }
  bool IsTestArena() const override { return isPolygon; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static void Cache(Runtime* runtime);
  static inline engine::Ref<Runtime> _instance;
  int _killedEnemiesAtWave = 0;
  int _killedEnemiesAtLevel = 0;
};
