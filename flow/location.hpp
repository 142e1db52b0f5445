#pragma once
// Location: the flow graph of one location and, while it runs, the live state of its level: the hero, the enemies
// created so far (dead ones stay listed), the playfield and the screen space. It is the factory through which the
// level creates its hero and runs event nodes for other code. Every level works on a fresh copy.
#include <memory>
#include <vector>

#include "engine/flow/graph.hpp"
#include "flow/screen_space.hpp"

class Enemy;
class World;
class Runtime;
namespace Zolt::RuntimeFlow {
class Character;
}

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

  ScreenSpace& CreateSpace(float depth);
  // Replaces the playfield with a copy of the template under the runtime's object (its local placement kept).
  ::World* CreateWorld(const engine::GameObject& tmpl);
  // Replaces the hero: a copy of the template under the runtime's object at point, set up with this level. None
  // without a Runtime agent.
  Zolt::RuntimeFlow::Character* CreateCharacter(const engine::GameObject& tmpl, engine::Vec3 point);
  // Runs every node of type T, in node order, with sender.
  template <class T>
  void ExecuteEvent(engine::Object* sender) {
    for (T* node : GetAllNodesOfType<T>()) ExecuteNode(*node, sender);
  }

  bool isBonus = false;
  bool isHard = false;
  int droppedCount = 0;
  int enemyCounter = 0;

 private:
  engine::Ref<Zolt::RuntimeFlow::Character> _character;
  std::vector<engine::Ref<Enemy>> _enemies;
  engine::Ref<::World> _world;
  std::unique_ptr<ScreenSpace> _space = std::make_unique<ScreenSpace>(1.0f);
  bool isWaveActive = false;
};
