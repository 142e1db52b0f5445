#pragma once
// Location: the flow graph of one location and, while it runs, the live state of its level: the hero, the enemies
// created so far (dead ones stay listed), the playfield and the screen space. It is the factory through which the
// level creates its hero and runs event nodes for other code. Every level works on a fresh copy.
#include <memory>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"
#include "engine/flow/graph.hpp"
#include "flow/screen_space.hpp"

class BoosterBox;
class Enemy;
class World;
class Runtime;
namespace Zolt::RuntimeFlow {
class Character;
class NodeSpawnGroupEnemy;
}  // namespace Zolt::RuntimeFlow

// One row of the level's enemy catalogue: the kind, its template and its default lane.
struct EnemyContainer {
  Zolt::Data::EnemyItemID key = Zolt::Data::EnemyItemID::None;
  engine::Ref<engine::GameObject> template_;
  int layer = 0;
  ENGINE_STRUCT_FIELDS(key, template_, layer)
};

// An authored enemy placement of the lobby cutscenes: an offset from a screen anchor.
struct SpawnContainer {
  Zolt::RuntimeFlow::ScreenSpaceAnchor anchor = Zolt::RuntimeFlow::ScreenSpaceAnchor::Left;
  engine::Vec2 point{0};
  Zolt::Data::EnemyItemID key = Zolt::Data::EnemyItemID::None;
  ENGINE_STRUCT_FIELDS(anchor, point, key)
};

class Location : public engine::FlowGraph {
  ENGINE_TYPE(Location, engine::FlowGraph, "Location")

 public:
  Zolt::RuntimeFlow::Character* Character() const { return _character.Get(); }
  void SetCharacter(Zolt::RuntimeFlow::Character* hero);
  const std::vector<engine::Ref<Enemy>>& Enemies() const { return _enemies; }
  std::vector<engine::Ref<Enemy>>& Enemies() { return _enemies; }
  ::World* World() const { return _world.Get(); }
  void SetWorld(::World* world);
  ScreenSpace& Space() { return *_space; }
  bool IsWaveActive() const { return isWaveActive; }
  void SetIsWaveActive(bool v) {
    if (v != isWaveActive) isWaveActive = v;
  }
  // The graph's agent when it is a Runtime.
  ::Runtime* Runtime() const;

  const std::vector<EnemyContainer>& EnemyContainers() const { return _enemyContainers; }
  void SetEnemyContainers(std::vector<EnemyContainer> rows) { _enemyContainers = std::move(rows); }
  ::BoosterBox* BoosterBox() const { return boosterBox.Get(); }

  ScreenSpace& CreateSpace(float depth);
  // Replaces the playfield with a copy of the template under the runtime's object (its local placement kept).
  ::World* CreateWorld(const engine::GameObject& tmpl);
  // Replaces the hero: a copy of the template under the runtime's object at point, set up with this level. None
  // without a Runtime agent.
  Zolt::RuntimeFlow::Character* CreateCharacter(const engine::GameObject& tmpl, engine::Vec3 point);
  // A new enemy of a catalogue kind at point (lifted onto the playfield level there), set up for this level; none
  // for a kind without a row, or a row without a usable template (an error names the kind). modificator is the
  // spawn command creating it, or null; a negative layerOverride keeps the row's lane.
  Enemy* CreateEnemy(Zolt::Data::EnemyItemID key, engine::Vec3 point, int layerOverride,
                     Zolt::RuntimeFlow::NodeSpawnGroupEnemy* modificator, bool isHard, const std::string& selfName);
  // The booster box of a hard level beside the spawn point; none on other levels or without a box template.
  ::BoosterBox* CreateBoosterBox();
  // Runs every node of type T, in node order, with sender.
  template <class T>
  void ExecuteEvent(engine::Object* sender) {
    for (T* node : GetAllNodesOfType<T>()) ExecuteNode(*node, sender);
  }

  bool isBonus = false;
  bool isHard = false;
  int droppedCount = 0;
  int enemyCounter = 0;
  // Enemies created by the level script's spawn commands; the key and token lottery counts these only, so lobby
  // dummies do not push the draw past the script's count.
  int spawnedCounter = 0;
  engine::Ref<::BoosterBox> boosterBox;

 private:
  engine::Ref<Zolt::RuntimeFlow::Character> _character;
  std::vector<engine::Ref<Enemy>> _enemies;
  engine::Ref<::World> _world;
  std::unique_ptr<ScreenSpace> _space = std::make_unique<ScreenSpace>(1.0f);
  std::vector<EnemyContainer> _enemyContainers;
  // The key and token lottery of a new enemy (see CreateEnemy).
  void DrawKeysAndTokens(Enemy& enemy);
  bool isWaveActive = false;
};

// A debugging aid of the editor: names a location and a wave to start from. It does nothing at run time.
class LocationResolver : public engine::Asset {
  ENGINE_TYPE(LocationResolver, engine::Asset, "LocationResolver")

 public:
  engine::Ref<Location> location;
  int wave = 0;
  ENGINE_FIELDS(location, wave)

  static LocationResolver* GetResolver() { return nullptr; }
  void DebugPlay(Location*, int) {}
  void Dispose() {}
};
