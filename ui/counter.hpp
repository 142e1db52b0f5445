#pragma once
// Number and progress displays the screens build on: the currency counter screen base (the manager stacks the shown
// ones in slots), a label that counts to a value, and the radial and linear bars of the laboratory.
#include <string>

#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/text/enum.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class Counter : public Screen {
  ENGINE_TYPE(Counter, Screen, "Zolt.UI.Counter")

 public:
  int order = 0;  // slot order among the shown counters, lower first
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::RectTransform> counterT;  // what the manager moves between slots

  ENGINE_FIELDS(order, icon, text, counterT)

 public:
  void InitializeScreen() override {}
  virtual void SetValue(int v);
  void SetValue(float v);
  void SetValue(const std::string& v);
  // The shown number; 0 when the label does not hold one.
  int Value() const;
  // counterT, else this object's own rectangle; none on a plain transform.
  engine::RectTransform* CounterT() const;
};

}  // namespace Zolt::UI

// A label that counts to a value through a format with one placeholder.
class ValueCounter : public engine::Behaviour {
  ENGINE_TYPE(ValueCounter, engine::Behaviour, "ValueCounter")

 public:
  engine::Ref<engine::Text> _label;
  std::string _format;
  float _duration = 0.3f;
  float _delay = 0;
  engine::Ease _ease = engine::Ease::OutSine;

  ENGINE_FIELDS(_label, _format, _duration, _delay, _ease)

 public:
  float GetValue() const { return _value; }
  // The label shows the format with the value truncated toward zero.
  void SetValue(float value);
  // Counts from the shown value on real time; a zero duration lands at once.
  engine::TweenRef DoValue(float value);

 protected:
  void OnDestroy() override;

 private:
  float _value = 0;
};

namespace Zolt::UI {

class RadialProgress : public engine::Behaviour {
  ENGINE_TYPE(RadialProgress, engine::Behaviour, "Zolt.UI.RadialProgress")

 public:
  enum class State : int32_t { Locked = 10, Unlocked = 20, None = 1000 };

  engine::Ref<engine::GameObject> _lockedState;
  engine::Ref<engine::GameObject> _unlockedState;
  engine::Ref<engine::Image> _progress;
  engine::Ref<engine::Image> _lockedProgress;
  State _state = State::Unlocked;

  ENGINE_FIELDS(_lockedState, _unlockedState, _progress, _lockedProgress, _state)

 public:
  float GetProgress() const;
  void SetProgress(float progress);
  void SetState(State state);
};

class LinearProgress : public engine::Behaviour {
  ENGINE_TYPE(LinearProgress, engine::Behaviour, "Zolt.UI.LinearProgress")

 public:
  enum class State : int32_t { Filling = 10, Filled = 20, None = 1000 };

  bool _showPercentage = false;
  float _fillDelay = 0;
  engine::Ease _fillEase = engine::Ease::OutSine;
  float _fillDuration = 0.5f;
  float _stateCrossFadeTime = 0.15f;
  engine::Ref<engine::Image> _fillingProgress;
  engine::Ref<engine::Image> _filledProgress;
  engine::Ref<engine::Text> _fillingPercentageText;
  engine::Ref<engine::Text> _filledPercentageText;
  engine::Ref<engine::ParticleSystem> _fillingFillFx;
  engine::Ref<engine::ParticleSystem> _filledCompletionFx;
  State _state = State::Filling;

  ENGINE_FIELDS(_showPercentage, _fillDelay, _fillEase, _fillDuration, _stateCrossFadeTime, _fillingProgress,
                _filledProgress, _fillingPercentageText, _filledPercentageText, _fillingFillFx, _filledCompletionFx,
                _state)

 public:
  float GetProgress() const;
  void SetProgress(float progress);
  void SetState(State state);
  void SetPercentageText(float progress);
  // Animates the filling bar from `from` to `to` on game time; the filled look and its effect follow when `to`
  // reaches a whole bar.
  void FillProgress(float from, float to, std::function<void()> onComplete);
  void PlayCompletionFx();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::TweenRef _fill;
};

}  // namespace Zolt::UI

ENGINE_ENUM(Zolt::UI::RadialProgress::State, (Locked, 10), (Unlocked, 20), (None, 1000));
ENGINE_ENUM(Zolt::UI::LinearProgress::State, (Filling, 10), (Filled, 20), (None, 1000));
