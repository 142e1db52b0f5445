#pragma once
// BoosterBox: the box a hard level puts beside the hero's spawn point. The level flow creates it and reads its
// points; the booster sequence opens and dissolves it.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"

class BoosterBox : public engine::Behaviour {
  ENGINE_TYPE(BoosterBox, engine::Behaviour, "BoosterBox")

 public:
  engine::Ref<engine::Transform> characterPoint;
  engine::Ref<engine::Transform> cameraPoint;
  engine::Ref<engine::Animator> animator;
  // Shown once the box has been open for glowOffset seconds; hidden by Dissolve.
  std::vector<engine::Ref<engine::GameObject>> effects;
  float glowOffset = 0.5f;
  float dissolveDuration = 1;

  ENGINE_FIELDS(characterPoint, cameraPoint, animator, effects, glowOffset, dissolveDuration)

 public:
  // Plays the box's "Open" animation; the glow starts glowOffset seconds later.
  void OpenBox();
  // Hides the effects and fades the box's renderers out over dissolveDuration.
  void Dissolve();
  bool IsOpen() const { return _open; }

 private:
  bool _open = false;
  engine::TweenRef _glow;
};
