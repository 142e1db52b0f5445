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
#include "engine/anim/curve.hpp"
#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"
#include "engine/flow/owner.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tween.hpp"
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
  // The coin and the token that fly over the game-over widget, and the camera that draws it.
  engine::Ref<engine::GameObject> _coinTemplate, _tokenTemplate;
  engine::Ref<engine::Camera> _gameOverUICamera;
  engine::Ref<Ability> shieldRevive;
  engine::Ref<Ability> shieldStealthy;
  bool completedLocation = false;

  ENGINE_FIELDS(isPolygon, _coinTemplate, _tokenTemplate, _gameOverUICamera, shieldRevive, shieldStealthy,
                completedLocation)

 public:
  // Global shader floats that tint the whole scene per colour channel (1 = untinted).
  static constexpr const char* GLOBAL_SHADE_R = "_GlobalShadeValueR";
  static constexpr const char* GLOBAL_SHADE_G = "_GlobalShadeValueG";
  static constexpr const char* GLOBAL_SHADE_B = "_GlobalShadeValueB";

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
  bool IsMuteRuntimeSound = false;
  // Kill thresholds of the experience levels, kept for the graph wave nodes and the HUD's experience bar.
  std::vector<int> enemiesToLevelUp;
  int CurrentExpLevel = 0;

  Location* CurrentLocation() const;
  float DeltaTime() const;
  float UnscaledDeltaTime() const;
  // Whether the level plays on a bonus location (its script is a bonus level).
  bool IsBonusLevel() const;

  // The game-plus cycle of the saved completion level; 0 without levels.
  int GamePlus() const;

  // Coins earned in the level, never above the drop manager's session escrow.
  int EarnedCoins() const { return earnedCoins; }
  void SetEarnedCoins(int value);
  engine::Event<int> OnCoinsChanged;

  int KilledEnemiesAtWave() const { return _killedEnemiesAtWave; }
  void SetKilledEnemiesAtWave(int v);
  int KilledEnemiesAtLevel() const { return _killedEnemiesAtLevel; }
  void SetKilledEnemiesAtLevel(int v);
  engine::Event<> KilledEnemiesAtWaveChanged;
  engine::Event<> KilledEnemiesAtLevelChanged;

  // The location's linear fog, from the row of the level's location.
  void SetRenderSettings();
  // Starts the fight: the graph's Play node runs.
  void Play();
  void Pause() { PauseBehaviour(); }
  void Resume() { StartBehaviour(); }
  // Stops the level's graph and starts the same copy again.
  void Reload();
  // Leaves the level: the time scales reset and the active scene loads again, which starts the next level.
  void GoToMenu();
  // Tints the scene toward target (per channel) over time scaled seconds, eased by curve.
  void FadeColors(engine::Vec3 target, float time, const engine::Curve& curve);
  // Returns the tint to 1; a negative time does it at once.
  void RestoreColors(float time, const engine::Curve& curve);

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
  // The location row of the level: the bonus container's on a bonus level, else the row at the level's position.
  const Zolt::Data::LocationData* LevelLocationRow() const;
  void ShadeTo(engine::Vec3 target, float time, const engine::Curve& curve);
  static inline engine::Ref<Runtime> _instance;
  int earnedCoins = 0;
  engine::TweenRef _shadeTween;
  int _killedEnemiesAtWave = 0;
  int _killedEnemiesAtLevel = 0;
};

namespace Zolt::RuntimeFlow {

// The level graph's Play event: Runtime.Play runs it, and the graph goes on from "Out" into the level script.
class Play : public engine::EventNode {
  ENGINE_TYPE(Play, engine::EventNode, "Zolt.RuntimeFlow.Play")

 public:
  void RegisterPorts() override { _out = &AddFlowOutput("Out"); }
  engine::Status Execute(engine::Component*, engine::Blackboard*, engine::Object*) override {
    _out->Call(engine::Flow::New());
    return engine::Status::Success;
  }

 private:
  engine::FlowOutput* _out = nullptr;
};

}  // namespace Zolt::RuntimeFlow
