#pragma once
// ComboCounter: the HUD's hit-combo number as the hero's combo counter drives it. It scales in when the combo shows,
// punches harder with every hit up to the last milestone, grows its text and blends to a new gradient at each
// milestone, and shrinks away when the combo drops. All of its motion runs on real time.
#include "engine/assets/assets.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"

namespace Zolt::UI {

class ComboCounter : public engine::Behaviour {
  ENGINE_TYPE(ComboCounter, engine::Behaviour, "Zolt.UI.ComboCounter")

 public:
  // The combo ability (an AbilityComboCounter) whose last milestone sizes the punch step.
  engine::Ref<engine::Asset> abilityComboCounter;
  engine::Ref<engine::Text> counter;
  engine::Ref<engine::Text> combo;
  float showScaleTime = 0.3f;
  engine::Ease showEase = engine::Ease::InOutBack;
  float hideTime = 0.5f;
  float punchTime = 0.1f;
  float punchMax = 0.5f;
  engine::Ease punchEase = engine::Ease::InOutBack;
  // The number's endless shake.
  float duration = 1;
  float strength = 3;
  float randomness = 90;
  int vibrato = 10;
  float colorChangeDuration = 0.5f;
  engine::Ref<engine::ParticleSystem> colorChangeFX;
  float maxTextSize = 150;
  int cutoffForMaxText = 5;

  ENGINE_FIELDS(abilityComboCounter, counter, combo, showScaleTime, showEase, hideTime, punchTime, punchMax, punchEase,
                duration, strength, randomness, vibrato, colorChangeDuration, colorChangeFX, maxTextSize,
                cutoffForMaxText)

 public:
  // Ignored while a show runs; a running hide is finished first.
  void Show();
  // Ignored while a hide runs; a running show is finished first.
  void Hide();
  // The accumulated punch back to 0.
  void Reset() { currentPunch = 0; }
  void UpdateCounter(int value, int maxHitsCount);
  void IncreaseTextSize();
  void SetGradient(const engine::VertexGradient& gradient);

  // Shown since the last Show, until the next Hide.
  bool Shown() const { return shown_; }
  // What the last UpdateCounter passed.
  int Count() const { return count_; }
  int MaxHits() const { return maxHits_; }
  // Growth steps since the text last went back to its starting size.
  int TextSizeSteps() const { return textSizeSteps_; }
  // The gradient the texts carry, or are blending to.
  const engine::VertexGradient& Gradient() const { return gradient_; }
  float PunchStrength() const { return currentPunch; }
  bool Showing() const { return Running(showTween); }
  bool Hiding() const { return Running(hideTween); }
  float CurrentPunch() const { return currentPunch; }
  float PunchStep() const { return punchStep; }
  float TextSizeStep() const { return textSizeStep; }

 protected:
  void Awake() override;

 private:
  static bool Running(const engine::TweenRef& t) { return t && t->IsActive() && !t->IsComplete(); }
  static void Finish(engine::TweenRef& t);

  bool shown_ = false;
  int count_ = 0;
  int maxHits_ = 0;
  int textSizeSteps_ = 0;
  engine::VertexGradient gradient_;
  float punchStep = 0;
  float currentPunch = 0;
  float textSizeStep = 0;
  float startTextSize = 0;
  engine::VertexGradient startGradient;
  engine::TweenRef colorTween;
  engine::TweenRef showTween;
  engine::TweenRef hideTween;
  engine::TweenRef punchTween;
};

}  // namespace Zolt::UI
