#include "ui/combo_counter.hpp"

#include <algorithm>
#include <string>

#include "powers/ability_combo_counter.hpp"

namespace Zolt::UI {

void ComboCounter::Awake() {
  if (auto* asset = dynamic_cast<AbilityComboCounter*>(comboCounter.Get())) _maxHits = asset->MaxHits();
  if (engine::Text* text = counterText.Get()) {
    _baseFontSize = text->fontSize;
    text->gameObject().SetActive(false);
  }
}

void ComboCounter::Show() {
  _shown = true;
  if (engine::Text* text = counterText.Get()) text->gameObject().SetActive(true);
}

void ComboCounter::Hide() {
  _shown = false;
  if (engine::Text* text = counterText.Get()) text->gameObject().SetActive(false);
}

void ComboCounter::Reset() {
  _punchStrength = 0;
  _textSizeSteps = 0;
  if (engine::Text* text = counterText.Get()) text->fontSize = _baseFontSize;
}

void ComboCounter::UpdateCounter(int count, int max) {
  _count = count;
  if (max > 0) {
    _maxHits = max;
    // The punch of the label grows with the run, full at the last milestone.
    _punchStrength = std::min(1.0f, _punchStrength + 1.0f / static_cast<float>(max));
  }
  if (engine::Text* text = counterText.Get()) text->text = std::to_string(count);
}

void ComboCounter::IncreaseTextSize() {
  ++_textSizeSteps;
  if (engine::Text* text = counterText.Get()) text->fontSize += textSizeStep;
}

void ComboCounter::SetGradient(const engine::VertexGradient& gradient) {
  _gradient = gradient;
  if (engine::Text* text = counterText.Get()) {
    text->enableVertexGradient = true;
    text->colorGradient = gradient;
  }
}

}  // namespace Zolt::UI
