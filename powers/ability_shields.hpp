#pragma once
// The absorbing shield: a second, yellow health pool over the hero's own, with a bar of its own above the hero's
// health bar. Hits drain it before they reach the hero; it refills at every wave start. Its size is its level's
// percent of the hero's maximum health, or `absorbValue` when `overrideAbsorbValue` is set (the shield booster).
// While its bar shows, the hero's punch counter sits `yOffset` higher.
#include "data/parametr.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityShieldAbsorbing : public AbilityStackable<float>, public IAbilityDefence, public IAbilityWaveBegin {
  ENGINE_TYPE(AbilityShieldAbsorbing, AbilityStackable<float>, "AbilityShieldAbsorbing")

 public:
  float showDuration = 0.5f;
  engine::Ease showEase = engine::Ease::OutBounce;
  float fillDuration = 2;
  float yOffset = 2.5f;
  float hideDuration = 0.25f;
  engine::Ease hideEase = engine::Ease::OutBack;
  float currentAbsorbingValue = 0;
  bool refreshOnWaveStart = true;
  bool overrideAbsorbValue = false;
  float absorbValue = 0;

  ENGINE_FIELDS(showDuration, showEase, fillDuration, yOffset, hideDuration, hideEase, currentAbsorbingValue,
                refreshOnWaveStart, overrideAbsorbValue, absorbValue)

 public:
  ~AbilityShieldAbsorbing() override;

  ::Health absorbingHealth;
  bool barHidden = true;
  // The counter is up while the bar shows; it comes down with the bar.
  bool counterRaised = false;

  void OnAdd(Character& character, bool playAddFx) override;
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker* attacker) override;
  void BeginWave(Character& character) override;

  void CalculateAbsorbingValue();
  void ShowHealthBar();
  // The shield's bar on the HUD; null in a scene without a HUD.
  engine::GameObject* Bar() const;

 private:
  void HideHealthBar();
  void MoveCounter(bool up);
  Character* Hero() const;

  engine::Ref<engine::Object> hero_;
  engine::Ref<engine::Behaviour> bar_;
  engine::TweenRef barTween_;
  engine::TweenRef fillTween_;
  engine::TweenRef counterTween_;
  // The counter's height before this shield raised it.
  float counterBase_ = 0;
};
