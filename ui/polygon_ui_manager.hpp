#pragma once
// The test arena's screen manager: the menu's, without its per-frame layout pass.
#include "ui/ui_manager.hpp"

namespace Zolt::Polygon {

class UIManager : public Zolt::UI::UIManager {
  ENGINE_TYPE(UIManager, Zolt::UI::UIManager, "Zolt.Polygon.UIManager")

 protected:
  void Update() override {}
};

}  // namespace Zolt::Polygon
