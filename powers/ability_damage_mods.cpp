/*
 * Works out the percent that the combo, finisher and fury powers add to a punch, and runs the fury
 * glow. The combo and finisher lookups keep no state, while fury reads its owner's health at each
 * call, so OnAdd has to store the owner first. UpdateAbility creates, switches and tints the glow,
 * and OnRemove gives it back. The glow is a pooled item that can pass to another user, so OwnGlow
 * is asked before it is touched.
 */
#include "powers/ability_damage_mods.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/fx/particle_system.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::Data::DamageItemID;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;

float AbilityComboDamage::DamageMult(DamageItemID attack) const {
  for (const AttackIncrease& entry : CurrentLevelData())
    if (entry.attack == attack) return entry.modifier;
  return 0;
}

float AbilityFinisherDamage::DamageMult(DamageItemID attack) const {
  auto* table = Zolt::Data::DB::Instance()->damage();
  if (!table) return 0;
  const auto& finishers = table->comboFinishers;
  return std::find(finishers.begin(), finishers.end(), attack) != finishers.end() ? CurrentLevelData() : 0;
}

void AbilityFinisherDamage::Influnce(Character& character, Enemy&, float) {
  // Written on each call, so a normal hit puts the factor back to 1 after a finisher.
  character.ForceMultiply = character.IsCurrentAttackFinisher() ? deathForceMultiplier : 1;
}

FXItem* AbilityFury::OwnGlow() const {
  FXItem* glow = glow_.Get();
  if (!glow || glow->Activation() != glowActivation_ || glow->transform().parent() != glowParent_.Get()) return nullptr;
  return glow;
}

void AbilityFury::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  owner_ = &character;
}

void AbilityFury::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  if (FXItem* glow = OwnGlow()) FXPool::Push(*glow);
  glow_ = nullptr;
  glowSystems_.clear();
}

float AbilityFury::DamageMult() const {
  auto* hero = dynamic_cast<Character*>(owner_.Get());
  if (!hero) return 0;
  const ::Health& health = hero->Health();
  const float max = health.Value();
  const float step = max * hpPercent / 100;
  // A zero maximum or hpPercent gives 0 here instead of a division by zero below.
  if (step <= 0) return 0;
  // Only whole steps count. With a maximum of 200 and hpPercent 5 a step is 10, so at 165 health
  // 3.5 steps become 3, and a level value of 2 gives 6 before the multiplier.
  const float steps = std::floor((max - health.CurrentValue()) / step);
  return Zolt::Data::TableDamage::GetSuperPowerMultiplier(hero->Abilities()) * (CurrentLevelData() * steps);
}

void AbilityFury::UpdateAbility(Character& character) {
  if (character.IsDead()) {
    if (FXItem* glow = OwnGlow()) glow->gameObject().SetActive(false);
    return;
  }
  if (!OwnGlow()) {
    ::Ragdoll* body = character.Ragdoll();
    engine::Transform* parent = body ? &body->transform() : &character.transform();
    FXItem* glow = FXPool::Play(useFX, engine::Vec3(0), engine::math::Euler(0, 90, 0), parent);
    if (!glow) return;
    glow_ = glow;
    glowActivation_ = glow->Activation();
    glowParent_ = parent;
    glowSystems_.clear();
    for (engine::ParticleSystem* ps : glow->gameObject().GetComponentsInChildren<engine::ParticleSystem>())
      glowSystems_.emplace_back(ps);
  }
  FXItem* glow = OwnGlow();
  if (!glow) return;
  ::Health& health = character.Health();
  const float max = health.Value();
  const float threshold = max * hpPercent / 100;
  const float missing = max - health.CurrentValue();
  glow->gameObject().SetActive(missing > threshold);
  // Switching it back on counts as a new use of the item; it is still this copy's.
  glowActivation_ = glow->Activation();
  // With a maximum of 200, hpPercent 5 and minHPPercentForMaxAlpha 10, the threshold is 10 and the
  // span 170, so 95 missing health gives t = 0.5, halfway through alphaRange.
  const float span = max * (1 - minHPPercentForMaxAlpha / 100) - threshold;
  const float t = span > 0 ? std::min((missing - threshold) / span, 1.0f) : 1.0f;
  const float alpha = alphaRange.x + t * (alphaRange.y - alphaRange.x);
  for (const auto& ref : glowSystems_)
    if (engine::ParticleSystem* ps = ref.Get()) {
      engine::Color c = ps->main().startColor.color;
      c.a = alpha;
      ps->main().startColor.color = c;
    }
}
