#pragma once
// Character.Layer: one enemy lane, the enemies of one lane number on one side of the hero on one vertical domain,
// ordered by their distance to the hero so that the first is the nearest. The order changes only when an enemy
// joins or leaves; in between it may go stale as enemies move.
//
// Once per frame the hero pulls each lane of its domain: an enemy found off screen is held no farther from the hero
// than its distance at that moment plus 4, on its lane's side, until it is seen again, dies or its brain waits.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"

class Enemy;
class Location;
namespace engine {
class Camera;
}

namespace Zolt::RuntimeFlow {

class CharacterLayer {
 public:
  // A pull-back entry, shared by all lanes of all domains.
  struct Container {
    engine::Ref<Enemy> enemy;
    float distance = 0;  // the largest distance along x from the hero at which the enemy is held
  };

  // 1: enemies to the right of the hero (facing left); -1: to its left.
  int direction = 0;
  int index = 0;
  Location* location = nullptr;

  CharacterLayer(int direction, int index, Enemy* enemy);

  std::vector<engine::Ref<Enemy>>& enemies() { return _enemies; }
  const std::vector<engine::Ref<Enemy>>& enemies() const { return _enemies; }
  void SetEnemies(std::vector<engine::Ref<Enemy>> e) { _enemies = std::move(e); }
  // The first live enemy, or nullptr.
  Enemy* First() const;

  // Drops entries whose enemy is gone, appends the enemy and re-sorts by distance to the hero.
  void AddAndSort(Enemy* enemy);
  // Drops entries whose enemy is gone or is the given one, then re-sorts.
  void RemuveAndSort(Enemy* enemy);
  // The per-frame pull-back; true when at least one enemy of the lane is inside the camera's view.
  bool PullupEnemies(const engine::Camera& camera, const engine::Transform& hero);

  static std::vector<Container>& Containers() { return _containers; }

 private:
  void Sort();
  bool distanceComparison(const engine::Ref<Enemy>& a, const engine::Ref<Enemy>& b) const;

  static inline std::vector<Container> _containers;
  std::array<engine::Plane, 6> _planes{};
  engine::Bounds _bound{engine::Vec3(0), engine::Vec3(1)};
  std::vector<engine::Ref<Enemy>> _enemies;
};

}  // namespace Zolt::RuntimeFlow
