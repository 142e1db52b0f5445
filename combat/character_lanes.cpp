// Character.Layer: the enemy lanes and their per-frame pull-back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/character.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// ref.Get() == enemy for a live enemy, without reaching the liveness of every entry that names another.
bool SameLive(const engine::Ref<Enemy>& ref, const Enemy* enemy) { return ref.Raw() == enemy && ref.Get(); }

// Every lane of every domain asks for the view volume each frame, mostly of an unmoved camera: the planes are kept
// for the projection and view matrices (bit for bit) they were made from.
const std::array<engine::Plane, 6>& ViewPlanes(const engine::Camera& camera) {
  struct Kept {
    engine::Mat4 projection{0};
    engine::Mat4 view{0};
    std::array<engine::Plane, 6> planes{};
    bool made = false;
  };
  static Kept kept;
  const engine::Mat4 projection = camera.projectionMatrix();
  const engine::Mat4 view = camera.worldToCameraMatrix();
  if (!kept.made || std::memcmp(&kept.projection, &projection, sizeof projection) != 0 ||
      std::memcmp(&kept.view, &view, sizeof view) != 0) {
    kept.planes = engine::GeometryUtility::CalculateFrustumPlanes(projection * view);
    kept.projection = projection;
    kept.view = view;
    kept.made = true;
  }
  return kept.planes;
}
}  // namespace

// Pull-back entries name enemies of one engine; a new engine starts without any.
ENGINE_ON_BOOT([] { CharacterLayer::Containers().clear(); });

CharacterLayer::CharacterLayer(int direction, int index, Enemy* enemy)
    : direction(direction), index(index), location(Runtime::Instance()->CurrentLocation()) {
  if (enemy) _enemies.emplace_back(enemy);
}

Enemy* CharacterLayer::First() const {
  for (const auto& e : _enemies)
    if (e) return e.Get();
  return nullptr;
}

bool CharacterLayer::distanceComparison(const engine::Ref<Enemy>& a, const engine::Ref<Enemy>& b) const {
  Character* hero = location ? location->Character() : nullptr;
  return a->DistanceTo(hero) < b->DistanceTo(hero);
}

void CharacterLayer::Sort() {
  std::sort(_enemies.begin(), _enemies.end(),
            [this](const engine::Ref<Enemy>& a, const engine::Ref<Enemy>& b) { return distanceComparison(a, b); });
}

void CharacterLayer::AddAndSort(Enemy* enemy) {
  std::erase_if(_enemies, [](const engine::Ref<Enemy>& e) { return !e; });
  _enemies.emplace_back(enemy);
  Sort();
}

void CharacterLayer::RemuveAndSort(Enemy* enemy) {
  std::erase_if(_enemies, [enemy](const engine::Ref<Enemy>& e) { return !e || e.Get() == enemy; });
  Sort();
}

bool CharacterLayer::PullupEnemies(const engine::Camera& camera, const engine::Transform& hero) {
  const float heroX = hero.position().x;
  const engine::Vec3 anchor(heroX, 0, 0);
  _planes = ViewPlanes(camera);
  bool inView = false;
  // Nothing in this walk touches the lane's list (an enemy's place is only read), so it is walked as it stands.
  for (const auto& ref : _enemies) {
    Enemy* enemy = ref.Get();
    if (!enemy) continue;
    _bound.center = enemy->Position();
    if (engine::GeometryUtility::TestPlanesAABB(_planes, _bound)) {
      std::erase_if(_containers,
                    [enemy](const Container& c) { return !c.enemy || c.enemy.Get() == enemy || c.enemy->IsDead(); });
      inView = true;
    } else {
      const bool held = std::any_of(_containers.begin(), _containers.end(),
                                    [enemy](const Container& c) { return SameLive(c.enemy, enemy); });
      if (!held) _containers.push_back({enemy, std::fabs(enemy->Position().x - heroX) + 4});
    }
  }
  for (size_t i = 0; i < _containers.size();) {
    Enemy* enemy = _containers[i].enemy.Get();
    const bool mine = enemy && std::any_of(_enemies.begin(), _enemies.end(),
                                           [enemy](const engine::Ref<Enemy>& e) { return SameLive(e, enemy); });
    AI* brain = mine ? enemy->AI() : nullptr;
    if (!brain) {
      ++i;
      continue;
    }
    const float held = std::min(_containers[i].distance, std::fabs(enemy->Position().x - heroX));
    brain->ReturnToBounds(anchor, direction, held);
    brain->UpdatePosition(0);
    if (brain->AIState() == AI::State::Wait) {
      _containers.erase(_containers.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  return inView;
}

}  // namespace Zolt::RuntimeFlow
