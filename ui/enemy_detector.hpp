#pragma once
// EnemyDetector: lights a marker on the left or right screen edge while an enemy just outside the view is close to
// that edge.
#include "engine/core/gameobject.hpp"
#include "engine/ui/canvas.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class EnemyDetector : public Screen {
  ENGINE_TYPE(EnemyDetector, Screen, "Zolt.UI.EnemyDetector")

 public:
  engine::Ref<engine::GameObject> left;
  engine::Ref<engine::GameObject> right;
  float visibleZone = 5;

  ENGINE_FIELDS(left, right, visibleZone)

 public:
  void InitializeScreen() override { screenType = ScreenType::ENEMY_DETECTOR; }
  bool AttentionLeft() const { return attentionLeft; }
  bool AttentionRight() const { return attentionRight; }

 protected:
  void Update() override;

 private:
  bool attentionLeft = false;
  bool attentionRight = false;
  bool anyCloseLeft = false;
  bool anyCloseRight = false;
};

}  // namespace Zolt::UI
