/*
 * Keeps a pool that takes hits before the hero's health does, and the HUD bar that shows it. Two
 * numbers run side by side: `currentAbsorbingValue` is what protects the hero, and
 * `absorbingHealth` is what the bar draws, which climbs towards it while a fill plays. OnAdd and
 * BeginWave size the pool and then show the bar, in that order, because the fill aims at the
 * computed size. ModifyDamage drains the pool and hides the bar once it is empty. The tween
 * callbacks hold a reference to the shield instead of a raw pointer, so a step that runs after the
 * shield is gone does nothing.
 */
#include "powers/ability_shields.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/hud.hpp"
#include "engine/audio/audio.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "fx/damage_numbers.hpp"

using Zolt::RuntimeFlow::Hud;
using Zolt::RuntimeFlow::IWorldBar;

AbilityShieldAbsorbing::~AbilityShieldAbsorbing() {
  if (barTween_) barTween_->Kill();
  Character* hero = Hero();
  // The hero has one slot for an additional bar. It is cleared only while it still points at this
  // shield's pool, so a bar set there by something else keeps its slot and the raised counter.
  if (hero && hero->additionalBar.health == &absorbingHealth) {
    hero->additionalBar = {};
    hero->_counterOffset.y = counterBase_;
    hero->HPBarTrack(engine::Vec3(0));
  }
  if (hero)
    if (IWorldBar* own = hero->healthBar()) own->SetHealNumbersRaised(false);
  Hud::ReleasePanel(bar_);
}

Zolt::RuntimeFlow::Character* AbilityShieldAbsorbing::Hero() const { return dynamic_cast<Character*>(hero_.Get()); }

engine::GameObject* AbilityShieldAbsorbing::Bar() const {
  engine::Behaviour* b = bar_.Get();
  return b ? &b->gameObject() : nullptr;
}

void AbilityShieldAbsorbing::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  hero_ = engine::Ref<engine::Object>(&character);
  // Starting from 0 makes the first ShowHealthBar fill the bar from empty, since it takes its
  // start from this value.
  absorbingHealth.SetCurrentValue(0);
  bar_ = Hud::AddPanel<IWorldBar>(Zolt::UI::WorldUIKey::AbsorbingShieldPlayerBar);
  if (IWorldBar* bar = Hud::As<IWorldBar>(bar_)) {
    bar->Track(character.transform(), character.HealthBarOffset() + engine::Vec3(0, yOffset, 0), &absorbingHealth,
               false);
    // At scale 0 the bar is invisible until ShowHealthBar grows it to 1.
    bar_->transform().SetLocalScale(engine::Vec3(0));
  }
  // Must be read before MoveCounter, whose tween overwrites this offset; the destructor and every
  // later move rely on it.
  counterBase_ = character._counterOffset.y;
  MoveCounter(true);
  character.additionalBar = Character::AdditionalBar{bar_, yOffset, &absorbingHealth};
  CalculateAbsorbingValue();
  ShowHealthBar();
}

void AbilityShieldAbsorbing::CalculateAbsorbingValue() {
  Character* hero = Hero();
  if (!hero) return;
  const float size = overrideAbsorbValue ? absorbValue : CurrentLevelData();
  // Both sources are percentages, `absorbValue` included: a size of 20 with a health value of 150
  // gives a pool of 30.
  currentAbsorbingValue = size / 100 * hero->Health().Value();
  absorbingHealth.Change(currentAbsorbingValue);
}

void AbilityShieldAbsorbing::ShowHealthBar() {
  Character* hero = Hero();
  if (!hero) return;
  const auto* runtime = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  if (!(runtime && runtime->IsMuteRuntimeSound) && engine::AudioSystem::SoundGroupExists("bar_yellow"))
    engine::AudioSystem::PlaySound("bar_yellow");
  // Read before the old fill is replaced, so a refill climbs from what the bar shows now, not from
  // 0.
  const float start = absorbingHealth.CurrentValue();
  barHidden = false;
  if (IWorldBar* own = hero->healthBar()) own->SetHealNumbersRaised(true);
  if (barTween_) barTween_->Kill();
  if (engine::GameObject* bar = Bar()) {
    barTween_ = engine::tw::Scale(bar->transform(), 1, showDuration);
    barTween_->SetEase(showEase);
  }
  if (!counterRaised) MoveCounter(true);
  if (fillTween_) fillTween_->Kill();
  // Fills at once; the callback below divides by `fillDuration`.
  if (fillDuration <= 0) {
    absorbingHealth.SetCurrentValue(currentAbsorbingValue);
    return;
  }
  const engine::Ref<engine::Object> self(this);
  // The tween runs over elapsed seconds, not over the value, and reads the target again at every
  // step, so a hit during the fill changes where it ends. From 0 to 30 in 2 seconds, 0.5 seconds
  // in gives 7.5, shown as 8.
  fillTween_ = engine::tw::Float(0, fillDuration, fillDuration, [self, start](float elapsed) {
    auto* shield = dynamic_cast<AbilityShieldAbsorbing*>(self.Get());
    if (!shield) return;
    const float to = shield->currentAbsorbingValue;
    shield->absorbingHealth.SetCurrentValue(std::ceil(start + (to - start) * elapsed / shield->fillDuration));
  });
  fillTween_->SetEase(engine::Ease::Linear).SetDelay(showDuration).SetTarget(self);
}

void AbilityShieldAbsorbing::HideHealthBar() {
  barHidden = true;
  Character* hero = Hero();
  if (hero)
    if (IWorldBar* own = hero->healthBar()) own->SetHealNumbersRaised(false);
  // A running fill would go on writing the bar's value while the bar shrinks.
  if (fillTween_) fillTween_->Kill();
  if (barTween_) barTween_->Kill();
  if (engine::GameObject* bar = Bar()) {
    barTween_ = engine::tw::Scale(bar->transform(), 0, hideDuration);
    barTween_->SetEase(hideEase);
  }
  if (counterRaised) MoveCounter(false);
}

void AbilityShieldAbsorbing::MoveCounter(bool up) {
  Character* hero = Hero();
  if (!hero) return;
  counterRaised = up;
  if (counterTween_) counterTween_->Kill();
  const engine::Ref<engine::Object> self(this);
  // With a base of 1 and `yOffset` 2.5 the counter goes to 3.5 and back to 1. The tween starts
  // from the present height, so a move reversed halfway does not jump.
  const float to = counterBase_ + (up ? yOffset : 0);
  counterTween_ = engine::tw::Float(hero->_counterOffset.y, to, hideDuration, [self](float y) {
    auto* shield = dynamic_cast<AbilityShieldAbsorbing*>(self.Get());
    Character* h = shield ? shield->Hero() : nullptr;
    if (!h) return;
    h->_counterOffset.y = y;
    h->HPBarTrack(engine::Vec3(0));
  });
  counterTween_->SetTarget(self);
}

void AbilityShieldAbsorbing::ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker* attacker) {
  const float hit = damage.Value();
  if (currentAbsorbingValue > 0 && hit > 0) {
    // A pool of 30 against a hit of 45 absorbs 30 and lets 15 through; against a hit of 10 it lets
    // 0 through and keeps 20.
    const float absorbed = std::min(hit, currentAbsorbingValue);
    currentAbsorbingValue -= absorbed;
    damage.Change(hit - absorbed);
    absorbingHealth.SetCurrentValue(currentAbsorbingValue);
    if (Character* hero = Hero()) {
      const engine::Vec3 at = hero->Position();
      engine::Vec3 away(0);
      if (attacker) {
        away = engine::math::Normalized(at - attacker->transform().position());
      }
      DamageVisualizer::Instance()->Emit(absorbed, at + engine::Vec3(0, yOffset, 0), away, 1, DamageFxType::Shield);
    }
  }
  // Float remainders too small to matter count as empty. Hits that come after the pool is empty
  // end up here too; the bar then stays at 0 and `counterRaised` prevents a second counter move.
  if (std::abs(currentAbsorbingValue) < 1e-4f) {
    currentAbsorbingValue = 0;
    HideHealthBar();
  }
}

void AbilityShieldAbsorbing::BeginWave(Character&) {
  if (!refreshOnWaveStart) return;
  // Sets the pool back to its full size; what was left over is not added.
  CalculateAbsorbingValue();
  ShowHealthBar();
}
