#pragma once
// The fight fixture kit: a headless engine with the game's types, a small game database built in code, and a level
// assembled without a flow graph of its own making: the level runtime with a Location, a playfield with one ground
// level (and, on request, one tall object), the game camera, the HUD overlay, the hero from its shipped template and
// stand-in enemies that stand still until they are hit. Frames are fixed (1/60 s) and every random draw is seeded.
//
// Compiled once into the game_kit library; a test includes this header and the game headers of the types it
// uses (the kit's members are declared here only by name).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/fx_type.hpp"
#include "data/item_ids.hpp"
#include "documents.hpp"
#include "enemies/ai.hpp"
#include "engine/flow/node.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

class Enemy;
class Eye;
class Inventory;
class Location;
class Runtime;
class TallObject;
class World;
namespace Zolt::RuntimeFlow {
class Character;
class Drop;
class LandingCharacter;
}  // namespace Zolt::RuntimeFlow
namespace Zolt::UI {
class CoinsCounter;
class HPOverlay;
}  // namespace Zolt::UI

namespace kit {

using engine::json;
using Zolt::RuntimeFlow::Character;

// A brain that only keeps still: stand-in enemies wait to be punched and never strike on their own.
class StandInBrain : public AI {
  ENGINE_TYPE(StandInBrain, AI, "Kit.StandInBrain")

 public:
  void UpdatePosition(float) override {}
  // Tests set the state a pulled enemy should report, and the progress of a jump of its own.
  void ForceState(State s) { ChangeState(s); }
  void SetFlight(float evulate, float life) {
    _evulateFly = evulate;
    _lifeFly = life;
  }
  // The hero's jump punch: the blow lands at once.
  int cancels = 0;
  void CancelFly(PunchAttack&, std::function<void()> damageAction) override { Cancel(damageAction); }
  void CancelFlyToGround(PunchAttack&, std::function<void()> damageAction) override { Cancel(damageAction); }
  void CancelFlyToTallObject(PunchAttack&, std::function<void()> damageAction) override { Cancel(damageAction); }

 private:
  void Cancel(const std::function<void()>& damageAction) {
    ++cancels;
    damageAction();
  }
};

// Records what the level's hero-death event hands on.
class DeathProbe : public engine::FlowNode {
  ENGINE_TYPE(DeathProbe, engine::FlowNode, "Kit.DeathProbe")

 public:
  int calls = 0;
  Character* received = nullptr;
  float timeScaleSeen = -1;
  void RegisterPorts() override;
};

// What a fixture may change before the level is built.
struct KitOptions {
  uint64_t seed = 1;
  int damageTrimmer = 0;
  // Punch damage of every attack id (min, max) and its critical chance.
  float damageMin = 40, damageMax = 40, criticalChance = 0;
  int weaponsLevel = 0;
  float weaponMultiplication = 150.7f;  // percent at weapons level 1
  Zolt::Data::SuperpowerItemID superpower = Zolt::Data::SuperpowerItemID::NONE;
  bool superpowerTutorialDone = true;
  float superFillBooster = 0;  // percent
  // Drop ranges of the coin path.
  int coinsMin = 1, coinsMax = 2;
  // A static floor on the "Ground" layer under the playfield, so thrown drops land instead of falling for ever.
  bool ground = false;
  // The kit's effects play once (a short burst) and go back to the pool, instead of looping until returned.
  bool oneShotEffects = false;
};

class CombatKit : public engine::testing::EngineFixture {
 protected:
  KitOptions options;

  // Override to change the options before the level is built.
  virtual void Tune(KitOptions&) {}

  void Configure(engine::EngineConfig& config) override { config.seed = 1; }

  void SetUp() override;

  // ---------------------------------------------------------------- data

  void AddDatabase();
  // How often a sound group was played; the hero's groups come from the shipped audio banks.
  static int Played(const std::string& group);
  void AddDropManager();
  static json Template(const char* name, const char* type, json fields);
  static void SeedValue(const std::string& key, const std::string& value);
  void SeedSave();

  // ---------------------------------------------------------------- level

  Runtime* runtime = nullptr;
  Location* location = nullptr;
  DeathProbe* deathProbe = nullptr;
  Zolt::RuntimeFlow::LandingCharacter* landing = nullptr;
  World* world = nullptr;
  Eye* eye = nullptr;
  Zolt::UI::HPOverlay* overlay = nullptr;
  Zolt::UI::CoinsCounter* coinsCounter = nullptr;

  void BuildLevel();
  // Effects the tests watch: each type gets a template named after it, so a played item can be counted by name.
  void BuildEffects();
  // Active effect items played from the type's template.
  static int ActiveEffects(Zolt::FX::FXType type);
  // A tall object whose top spans [x - halfWidth, x + halfWidth) at the height, with hero and enemy spots of the
  // usual shape: each path starts `reach` outside the top and climbs to its edge.
  TallObject* AddTallObject(float x, float height = 3, float halfWidth = 3, float reach = 3);
  // The floor of options.ground: its top at y = 0 across the whole playfield.
  engine::GameObject* AddGround();

  // ---------------------------------------------------------------- fighters

  Character* hero = nullptr;

  Character* SpawnHero(float x = 0);
  // A stand-in enemy: a Fighter body with a still brain and a small ragdoll, joined to its lane.
  Enemy* SpawnEnemy(float x, float health = 60, float armor = 0, int lane = 0, float radius = 0.5f);

  // ---------------------------------------------------------------- driving

  void Tap(int side);
  // Frames until the hero's current attack is idle again (at most max).
  void UntilIdle(int max = 240);
  Zolt::RuntimeFlow::Drop& drop();
  Inventory& inventory();

 private:
  int spawned_ = 0;
};

}  // namespace kit
