#pragma once
// The tutorial overlay's toolkit as far as the HUD and the progression strip call it: a finger that taps over an
// object, a blackout with one object lifted above it, and a tooltip at a screen element. This form keeps the state
// the callers set; the tutorial round builds their look on top.
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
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

  void ShowToolTip(const std::string& text, engine::Transform& target, engine::Vec2 offset) {
    toolTipText = text;
    toolTipShown = true;
    toolTipTarget = &target;
    toolTipOffset = offset;
    engine::Log::Info("FTUEUtility: tooltip \"" + text + "\" at " + target.gameObject().Name());
  }
  void HideToolTip() { toolTipShown = false; }

  std::string toolTipText;
  bool toolTipShown = false;
  engine::Ref<engine::Transform> toolTipTarget;
  engine::Vec2 toolTipOffset{0};

 protected:
  void Setup() override {}

 private:
  engine::Ref<engine::Transform> tapTarget_;
  engine::Vec2 tapOffset_{0};
  bool tapFlippedLeft_ = false;
  std::vector<engine::Ref<engine::Transform>> highlighted_;
};
