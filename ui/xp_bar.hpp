#pragma once
// XPBar: the level-up bar of a level, fed by the kills of the wave. At each level's threshold it punches, empties and
// reads the next level; at the last level it stays full with the maximum text and sprite.
#include "engine/core/gameobject.hpp"
#include "engine/render/mesh.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"

class Runtime;

namespace Zolt::UI {

class XPBar : public engine::Behaviour {
  ENGINE_TYPE(XPBar, engine::Behaviour, "Zolt.UI.XPBar")

 public:
  engine::Ref<engine::Image> filler;
  engine::Ref<engine::Text> level;
  engine::Ref<engine::Text> levelMax;
  float timeToFill = 0.15f;
  engine::Ease fillEase = engine::Ease::OutExpo;
  float timeToEmpty = 0.4f;
  engine::Ease emptyEase = engine::Ease::OutExpo;
  float punchAmount = 1.4f;
  float timeToPunch = 0.15f;
  engine::Ref<engine::Image> fill;
  engine::Color fillNonMax = engine::Color::Blue();
  engine::Ref<engine::Sprite> maxFillSprite;

  ENGINE_FIELDS(filler, level, levelMax, timeToFill, fillEase, timeToEmpty, emptyEase, punchAmount, timeToPunch, fill,
                fillNonMax, maxFillSprite)

 protected:
  void Start() override;

 private:
  void OnKillsChanged();
  void ShowLevel(int shownLevel);
  void ShowMax();
  void LevelUp(int expLevel, int levels);
  engine::Ref<Runtime> runtime_;
};

}  // namespace Zolt::UI
