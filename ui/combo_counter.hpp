#pragma once
// The HUD's combo display as the hero's combo counter drives it: shown from the fourth hit of a run, updated with
// every hit, growing its text and changing its colours at the counter's milestones.
#include "engine/assets/assets.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/ui/text.hpp"

namespace Zolt::UI {

class ComboCounter : public engine::Behaviour {
  ENGINE_TYPE(ComboCounter, engine::Behaviour, "Zolt.UI.ComboCounter")

 public:
  // The combo-counter asset (an AbilityComboCounter) whose last milestone sizes the growth step of the punch.
  engine::Ref<engine::Asset> comboCounter;
  engine::Ref<engine::Text> counterText;
  float textSizeStep = 4;

  ENGINE_FIELDS(comboCounter, counterText, textSizeStep)

 public:
  void Show();
  void Hide();
  // The accumulated punch strength back to 0.
  void Reset();
  void UpdateCounter(int count, int max);
  void IncreaseTextSize();
  void SetGradient(const engine::VertexGradient& gradient);

  bool Shown() const { return _shown; }
  int Count() const { return _count; }
  int MaxHits() const { return _maxHits; }
  int TextSizeSteps() const { return _textSizeSteps; }
  float PunchStrength() const { return _punchStrength; }
  const engine::VertexGradient& Gradient() const { return _gradient; }

 protected:
  void Awake() override;

 private:
  bool _shown = false;
  int _count = 0;
  int _maxHits = 0;
  int _textSizeSteps = 0;
  float _punchStrength = 0;
  float _baseFontSize = 0;
  engine::VertexGradient _gradient;
};

}  // namespace Zolt::UI
