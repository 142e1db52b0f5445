/*
 * Puts numbers and progress on labels and fill images, either at once or through tweens. Counter
 * keeps no number of its own and parses its label to read one back, while ValueCounter stores the
 * exact value and shows it truncated. The progress displays write the same fill to both of their
 * images and let the state decide which is seen. LinearProgress can also animate a fill, whose
 * completion leads into a crossfade and then the caller's callback.
 */
#include "ui/counter.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace Zolt::UI {

void Counter::SetValue(int v) {
  if (auto* t = text.Get()) t->text = std::to_string(v);
}

void Counter::SetValue(float v) {
  // One mantissa digit and a signed three-digit exponent: 1500 shows "2E+003".
  if (auto* t = text.Get()) {
    if (!std::isfinite(v)) {
      t->text = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
      return;
    }
    // Zero has no logarithm, so it gets exponent 0 directly. For 1500 the logarithm is about 3.18,
    // giving exponent 3 and mantissa 1.5, which rounds to 2.
    int exponent = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    double mantissa = v / std::pow(10.0, exponent);
    // Rounding here takes halves away from zero, so 2500 shows "3E+003"; leaving 2.5 to printf
    // could give 2.
    mantissa = std::round(mantissa);
    // Rounding can reach two digits: 9600 gives 9.6, then 10, which becomes 1 with the exponent
    // raised to 4, shown as "1E+004".
    if (std::fabs(mantissa) >= 10) {
      mantissa /= 10;
      ++exponent;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0fE%c%03d", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
    t->text = buf;
  }
}

void Counter::SetValue(const std::string& v) {
  if (auto* t = text.Get()) t->text = v;
}

// Reads the number back from the label, so text that is not a plain integer gives 0. That includes
// what the float overload writes: parsing "2E+003" stops at the E.
int Counter::Value() const {
  const auto* t = text.Get();
  if (!t || t->text.empty()) return 0;
  const std::string& s = t->text;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  long long n = std::strtoll(s.c_str(), &end, 10);
  // the whole label must be the number, as a strict integer parse would have it
  if (end == s.c_str() || *end != '\0' || errno == ERANGE || n > INT32_MAX || n < INT32_MIN) return 0;
  return static_cast<int>(n);
}

// Falls back to this object's own transform; null when that is not a RectTransform.
engine::RectTransform* Counter::CounterT() const {
  if (auto* r = counterT.Get()) return r;
  return dynamic_cast<engine::RectTransform*>(&transform());
}

}  // namespace Zolt::UI

void ValueCounter::SetValue(float value) {
  _value = value;
  auto* label = _label.Get();
  if (!label) return;
  // Truncation goes toward zero: 2.9 shows 2 and -2.9 shows -2. The fraction stays in _value, so a
  // tween reading GetValue continues without loss.
  const auto shown = static_cast<int64_t>(std::trunc(value));
  // The format is editable data; if it cannot be applied, the error is logged and the bare number
  // is shown.
  try {
    label->text = engine::text::Format(_format, shown);
  } catch (const std::exception& e) {
    engine::Log::Error(engine::text::Format("ValueCounter '{0}': bad format \"{1}\": {2}", Name(), _format, e.what()));
    label->text = std::to_string(shown);
  }
}

engine::TweenRef ValueCounter::DoValue(float value) {
  engine::Ref<ValueCounter> self(this);
  auto tween = engine::tw::Value([self] { return self ? self->GetValue() : 0.0f; },
                                 [self](float v) {
                                   if (self) self->SetValue(v);
                                 },
                                 value, _duration);
  // The target is the handle by which OnDestroy finds the tween, as no member holds it.
  tween->SetDelay(_delay).SetEase(_ease).SetUpdate(true).SetTarget(self);
  // With neither duration nor delay the value is applied before returning, not on a later tween
  // update.
  if (_duration <= 0 && _delay <= 0) tween->Complete();
  return tween;
}

void ValueCounter::OnDestroy() { engine::tw::Kill(engine::Ref<engine::Object>(this)); }

namespace Zolt::UI {

float RadialProgress::GetProgress() const { return _progress ? _progress->fillAmount : 0; }

// Both images get the value, so a change between locked and unlocked shows the same progress.
void RadialProgress::SetProgress(float progress) {
  if (auto* p = _progress.Get()) p->fillAmount = progress;
  if (auto* p = _lockedProgress.Get()) p->fillAmount = progress;
}

void RadialProgress::SetState(State state) {
  _state = state;
  // Other states are recorded but leave both objects as they are.
  if (state != State::Locked && state != State::Unlocked) return;
  const bool unlocked = state == State::Unlocked;
  if (auto* go = _unlockedState.Get()) go->SetActive(unlocked);
  if (auto* go = _lockedState.Get()) go->SetActive(!unlocked);
}

namespace {
// Null when the image is unset or has no CanvasGroup; callers then skip the fade for it.
engine::CanvasGroup* GroupOf(engine::Image* image) {
  return image ? image->gameObject().GetComponent<engine::CanvasGroup>() : nullptr;
}
}  // namespace

void LinearProgress::Awake() {
  if (auto* t = _fillingPercentageText.Get()) t->gameObject().SetActive(_showPercentage);
  if (auto* t = _filledPercentageText.Get()) t->gameObject().SetActive(_showPercentage);
}

void LinearProgress::OnDestroy() {
  if (_fill) _fill->Kill();
}

float LinearProgress::GetProgress() const { return _fillingProgress ? _fillingProgress->fillAmount : 0; }

void LinearProgress::SetState(State state) {
  _state = state;
  if (state != State::Filled && state != State::Filling) return;
  const bool filled = state == State::Filled;
  if (auto* g = GroupOf(_fillingProgress.Get())) g->alpha = filled ? 0 : 1;
  if (auto* g = GroupOf(_filledProgress.Get())) g->alpha = filled ? 1 : 0;
}

void LinearProgress::SetPercentageText(float progress) {
  // Rounding down keeps 100% for a full bar: 0.999 shows 99%.
  const std::string shown = engine::text::Format("{0}%", static_cast<int64_t>(std::floor(progress * 100)));
  if (auto* t = _fillingPercentageText.Get()) t->text = shown;
  if (auto* t = _filledPercentageText.Get()) t->text = shown;
}

void LinearProgress::SetProgress(float progress) {
  if (auto* p = _fillingProgress.Get()) p->fillAmount = progress;
  if (auto* p = _filledProgress.Get()) p->fillAmount = progress;
  SetState(progress >= 1 ? State::Filled : State::Filling);
  SetPercentageText(progress);
}

void LinearProgress::PlayCompletionFx() {
  if (auto* fx = _filledCompletionFx.Get()) {
    fx->gameObject().SetActive(true);
    fx->Play();
  }
}

// Jumps to from, then animates to to. A bar that starts full, or has no filling image, calls
// onComplete at once so that a waiting caller still goes on. If the bar is destroyed during the
// fill, onComplete is not called.
void LinearProgress::FillProgress(float from, float to, std::function<void()> onComplete) {
  SetProgress(from);
  if (from >= 1) {
    if (onComplete) onComplete();
    return;
  }
  if (_fill) _fill->Kill();
  engine::Image* filling = _fillingProgress.Get();
  if (!filling) {
    engine::Log::Error(engine::text::Format("LinearProgress '{0}': no filling image", Name()));
    if (onComplete) onComplete();
    return;
  }
  engine::Ref<LinearProgress> self(this);
  engine::Ref<engine::Image> image(filling);
  _fill = engine::tw::FillAmount(*filling, to, _fillDuration);
  _fill->SetDelay(_fillDelay).SetEase(_fillEase);
  _fill->OnStart([self] {
    if (auto* fx = self ? self->_fillingFillFx.Get() : nullptr) {
      fx->gameObject().SetActive(true);
      fx->Play();
    }
  });
  _fill->OnUpdate([self, image] {
    if (!self || !image) return;
    const float fill = image->fillAmount;
    if (auto* fx = self->_fillingFillFx.Get()) {
      // The effect rides the edge of the fill: a width of 200 at fill 0.5 puts it at 200 * 0.5 + 7
      // = 107.
      if (auto* rt = dynamic_cast<engine::RectTransform*>(&fx->transform()))
        rt->SetAnchoredPosition({image->rectTransform().rect().width * fill + 7, 0});
    }
    self->SetPercentageText(fill);
  });
  _fill->OnComplete([self, to, onComplete] {
    if (!self) return;
    if (auto* fx = self->_fillingFillFx.Get()) fx->Stop();
    // Only a target from 1 up to, but not including, 2 counts as full: 0.8 floors to 0 and ends
    // here without the crossfade.
    if (static_cast<int>(std::floor(to)) != 1) {
      if (onComplete) onComplete();
      return;
    }
    const float t = self->_stateCrossFadeTime;
    if (auto* g = GroupOf(self->_fillingProgress.Get())) engine::tw::Fade(*g, 0, t);
    engine::CanvasGroup* filled = GroupOf(self->_filledProgress.Get());
    // Runs after the crossfade, so the completion effect and onComplete come once the filled look
    // is in place. onComplete does not need the bar to be alive by then.
    auto done = [self, onComplete] {
      if (self) self->PlayCompletionFx();
      if (onComplete) onComplete();
    };
    // Without a group to fade, a delay of the same length keeps the caller's timing unchanged.
    if (filled)
      engine::tw::Fade(*filled, 1, t)->OnComplete(done);
    else
      engine::tw::Delay(t, done);
  });
}

}  // namespace Zolt::UI
