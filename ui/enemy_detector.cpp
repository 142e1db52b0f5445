/*
 * Each frame rebuilds the two closeness flags from the enemies in the hero's layers, then switches
 * a marker only when its flag differs from the state last applied. Without a hero the markers stay
 * as they are; without a camera both flags stay false and the markers go out.
 */
#include "ui/enemy_detector.hpp"

#include "enemies/enemy.hpp"
#include "engine/render/camera.hpp"
#include "ui/hp_overlay.hpp"
#include "ui/hud_level.hpp"

namespace Zolt::UI {

namespace {

// The point of the given screen edge (viewport x 0 or 1) at the enemy's height and depth.
engine::Vec3 EdgePoint(const engine::Camera& camera, engine::Vec3 viewport, float edgeX) {
  return camera.ViewportToWorldPoint(engine::Vec3(edgeX, viewport.y, viewport.z));
}

}  // namespace

void EnemyDetector::Update() {
  auto* hero = LevelHero();
  if (!hero) return;
  engine::Camera* camera = GameCamera();
  anyCloseLeft = anyCloseRight = false;
  if (camera) {
    for (const auto& layer : hero->Layers()) {
      if (!layer) continue;
      for (const auto& e : layer->enemies()) {
        Enemy* enemy = e.Get();
        if (!enemy) continue;
        const engine::Vec3 at = enemy->Position();
        const engine::Vec3 viewport = camera->WorldToViewportPoint(at);
        // Points behind the camera project mirrored and could light the wrong side.
        if (viewport.z <= 0) continue;
        // The distance is in world units: with visibleZone 5, an enemy 3 units past the edge
        // counts and one 6 units past does not.
        if (viewport.x > 1 && glm::length(at - EdgePoint(*camera, viewport, 1)) < visibleZone) anyCloseRight = true;
        if (viewport.x < 0 && glm::length(at - EdgePoint(*camera, viewport, 0)) < visibleZone) anyCloseLeft = true;
      }
    }
  }
  if (auto* marker = left.Get(); marker && attentionLeft != anyCloseLeft) {
    attentionLeft = anyCloseLeft;
    marker->SetActive(attentionLeft);
  }
  if (auto* marker = right.Get(); marker && attentionRight != anyCloseRight) {
    attentionRight = anyCloseRight;
    marker->SetActive(attentionRight);
  }
}

}  // namespace Zolt::UI
