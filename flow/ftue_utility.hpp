#pragma once
// The tutorial utilities, as far as the progression strip uses them: the tooltip shown at a screen element.
// The tutorial round builds the finger, the highlight and the tooltip's look on top of this.
#include <string>

#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "foundation/singleton.hpp"

class FTUEUtility : public Zolt::Singleton<FTUEUtility> {
  ENGINE_TYPE(FTUEUtility, Zolt::Singleton<FTUEUtility>, "FTUEUtility")

 public:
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
};
