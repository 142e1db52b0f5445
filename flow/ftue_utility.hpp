#pragma once
// FTUEUtility: the tutorial overlay's toolkit as the HUD's controls call it: a finger that taps over an object, and a
// blackout with one object lifted above it. This minimal form only keeps the state the callers set.
#include <vector>

#include "engine/core/gameobject.hpp"
#include "foundation/singleton.hpp"

enum class FTUEType { Default = 0, Attack = 1, Backdash = 2, LabUnlock = 3 };
ENGINE_ENUM(FTUEType, (Default, 0), (Attack, 1), (Backdash, 2), (LabUnlock, 3));

class FTUEUtility : public Zolt::Singleton<FTUEUtility> {
  ENGINE_TYPE(FTUEUtility, Zolt::Singleton<FTUEUtility>, "FTUEUtility")

 public:
  bool isTapActive = false;

  // The finger over the object, shifted by offset; flipped to point left or right.
  void ShowTap(engine::Transform& target, engine::Vec2 offset);
  void FlipLeftTap() { tapFlippedLeft_ = true; }
  void FlipRightTap() { tapFlippedLeft_ = false; }
  void HideTap();
  void BeginHighlight(engine::Transform& target, FTUEType type);
  void EndHighlight(engine::Transform& target);

  engine::Transform* TapTarget() const { return tapTarget_.Get(); }
  engine::Vec2 TapOffset() const { return tapOffset_; }
  bool TapFlippedLeft() const { return tapFlippedLeft_; }
  bool Highlighted(const engine::Transform& target) const;

 protected:
  void Setup() override {}

 private:
  engine::Ref<engine::Transform> tapTarget_;
  engine::Vec2 tapOffset_{0};
  bool tapFlippedLeft_ = false;
  std::vector<engine::Ref<engine::Transform>> highlighted_;
};
