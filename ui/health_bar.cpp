/*
 * Track binds a bar to a target and its health, and Process then does the regular work: it places
 * the bar over the target, advances the heal indicators and compares the health with the last
 * shown _value. A change moves the main fill quickly and arms a timer for the ghost fill, which
 * FixedUpdate counts down before CatchUp sends the ghost after it. Both fills are drawn by moving
 * the right anchor, and targetHP is the fraction they share.
 */
#include "ui/health_bar.hpp"

#include <cmath>

#include "data/parametr.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/pool.hpp"
#include "save/inventory.hpp"

namespace Zolt::UI {

namespace {
bool Near(float a, float b) { return std::abs(a - b) < 1e-5f; }
float FullValue(const ::Health& h) { return h.Value(); }
}  // namespace

void HealthBar::SetMaxX(engine::RectTransform* rect, float x) {
  if (rect) rect->SetAnchorMax(engine::Vec2(x, rect->anchorMax().y));
}

void HealthBar::ShowLabel() {
  // Rounded half to even, as the number is shown everywhere else.
  if (auto* label = _label.Get()) label->text = std::to_string(static_cast<int>(std::nearbyint(_value)));
}

// The fills and label start from the _value already held, not from the health's current value; the
// next Process sees any difference and animates it. A missing health or a full value of 0 gives an
// empty bar.
void HealthBar::Store(engine::Transform& target, engine::Vec3 offset, ::Health* health) {
  _offset = offset;
  _target = &target;
  _health = health;
  ShowLabel();
  const float full = health ? FullValue(*health) : 0;
  const float shown = full > 0 ? _value / full : 0;
  SetMaxX(_fill.Get(), shown);
  SetMaxX(_ghostFill.Get(), shown);
}

void HealthBar::Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) {
  Store(target, offset, health);
  if (isHardEnemy) {
    if (auto* fist = _fist.Get()) fist->SetActive(true);
    if (auto* shield = _shield.Get()) shield->SetActive(false);
  }
}

HealthBar* HealthBar::Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, ::Parametr* armor) {
  _armor = armor;
  // The shield needs armor above 0; null or used-up armor hides it.
  if (auto* shield = _shield.Get()) shield->SetActive(armor && armor->Value() > 0);
  Store(target, offset, health);
  return this;
}

void HealthBar::ShowShield() {
  if (auto* shield = _shield.Get()) shield->SetActive(true);
}

void HealthBar::HideShield() {
  if (auto* shield = _shield.Get()) shield->SetActive(false);
}

void HealthBar::SetSelfName(const std::string& name) {
  engine::Text* label = _selfName.Get();
  if (!label) return;
  // The name appears only when it is not empty and the saved group value is above 0; otherwise the
  // label is switched off.
  const bool show = !name.empty() && ::Inventory::Instance()->ABGroupSprint20.Value() > 0;
  label->gameObject().SetActive(show);
  if (show) label->text = name;
}

void HealthBar::DigHealth(float amount) {
  if (!_health) return;
  const engine::Vec2 at = needToSetOffset2 ? _healIndicatorOffset2 : _healIndicatorOffset;
  ::HealDig* dig = nullptr;
  // A live indicator is reused, so further healing sets up the same one again; the pool is asked
  // only when none is left.
  if (!digs.empty()) dig = digs.front().Get();
  if (!dig) {
    engine::GameObject* made = _healIndicator ? Pool::Instance()->Get(_healIndicator.Get(), &transform()) : nullptr;
    dig = made ? made->GetComponent<::HealDig>() : nullptr;
    if (!dig) return;
    digs.emplace_back(dig);
  }
  dig->transform().SetLocalPosition(engine::Vec3(at, 0));
  dig->Setup(amount);
}

void HealthBar::Process(engine::Camera* camera, HPOverlay& overlay) {
  if (!_health) return;
  engine::Transform* target = _target.Get();
  if (!target) {
    // The owner went away without handing its bar back; its health went with it.
    _health = nullptr;
    _armor = nullptr;
    // The bar is handed back to the overlay, so nothing after this may use it; hence the immediate
    // return.
    overlay.Remove(gameObject());
    return;
  }
  engine::Vec2 local;
  if (overlay.WorldToLocal(camera, target->position() + _offset, local)) {
    if (IsSmoothMove && !IsFirst) {
      // Glides until the first glide ends; then the bar jumps with its target.
      if (glide_) glide_->Kill();
      const engine::Ref<HealthBar> self(this);
      glide_ = engine::tw::LocalMove(transform(), engine::Vec3(local, 0), 1);
      glide_->OnComplete([self] {
        if (self) self->IsSmoothMove = false;
      });
    } else {
      // The first placement jumps even for a smooth bar, so it does not slide in from wherever it
      // stood before.
      transform().SetLocalPosition(engine::Vec3(local, 0));
      IsFirst = false;
    }
  }
  // Walks backward so that erasing an entry does not shift one still to be visited.
  for (size_t i = digs.size(); i-- > 0;) {
    ::HealDig* dig = digs[i].Get();
    if (!dig) {
      digs.erase(digs.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    dig->Evaluate();
    if (dig->Ended()) {
      dig->ReturnToPool();
      digs.erase(digs.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  const float current = _health->CurrentValue();
  // Everything below runs only when the health has changed, whether down or up.
  if (Near(_value, current)) return;
  _value = current;
  const float full = FullValue(*_health);
  // A health of 30 out of 120 gives 0.25; a full value of 0 gives 0 and avoids the division.
  targetHP = full > 0 ? current / full : 0;
  if (engine::RectTransform* fill = _fill.Get()) {
    // The old tween must go first, or two would write the same anchor.
    if (fillTween_) fillTween_->Kill();
    const engine::Ref<engine::RectTransform> ref(fill);
    fillTween_ = engine::tw::Value([ref] { return ref ? ref->anchorMax().x : 0.0f; },
                                   [ref](float x) { SetMaxX(ref.Get(), x); }, targetHP, 0.1f);
    fillTween_->SetTarget(fill);
  }
  if (targetHP < 1) ++hit;
  // Each change restarts the wait, so quick hits hold the ghost back; the fourth change below full
  // health since the last catch-up sends it off at once.
  _ghostFillTimer = ghostFillDuration;
  if (hit == 4) CatchUp();
  if (!ghostRunning_) {
    // An inactive object gets no FixedUpdate to run the timer down, so its ghost catches up
    // immediately.
    if (gameObject().activeInHierarchy())
      ghostRunning_ = true;
    else
      CatchUp();
  }
  ShowLabel();
}

void HealthBar::FixedUpdate() {
  if (!ghostRunning_) return;
  if (_ghostFillTimer > 0)
    _ghostFillTimer -= engine::Time::fixedDeltaTime;
  else
    CatchUp();
}

// The ghost starts from its present anchor, so a catch-up cut short continues smoothly.
// ghostFillDuration serves both as the wait and as the length of this move. Clearing hit and
// ghostRunning_ lets the next change begin a new wait.
void HealthBar::CatchUp() {
  if (engine::RectTransform* ghost = _ghostFill.Get()) {
    if (ghostTween_) ghostTween_->Kill();
    const engine::Ref<engine::RectTransform> ref(ghost);
    ghostTween_ = engine::tw::Value([ref] { return ref ? ref->anchorMax().x : 0.0f; },
                                    [ref](float x) { SetMaxX(ref.Get(), x); }, targetHP, ghostFillDuration);
    ghostTween_->SetTarget(ghost);
  }
  hit = 0;
  ghostRunning_ = false;
}

void HealthBar::OnDestroy() {
  if (fillTween_) fillTween_->Kill();
  if (ghostTween_) ghostTween_->Kill();
  if (glide_) glide_->Kill();
}

}  // namespace Zolt::UI
