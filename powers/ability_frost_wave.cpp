#include "powers/ability_frost_wave.hpp"

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "foundation/gameplay_clock.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

void AbilityFrostWave::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  if (engine::GameObject* tmpl = _waveTemplate.Get()) Pool::Instance()->InitPoolItem(tmpl, 2);
}

void AbilityFrostWave::Influnce(Character& character, Enemy&, float) {
  SetHero(character);
  if (character.CurrentAttackId() != castOnAttack) return;
  engine::GameObject* tmpl = _waveTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no wave template");
    return;
  }
  const float damage =
      Zolt::Data::DB::Instance()->damage()->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, character.Abilities()) *
      damageMultiplyer * CurrentLevelData() / 100;
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  engine::GameObject* go = Pool::Instance()->Get(tmpl, root);
  auto* w = go ? go->GetComponent<AbilityFrostWaveWave>() : nullptr;
  if (!w) {
    engine::Log::Error("the wave template of ability " + engine::EnumText(abilityID) + " has no frost wave");
    return;
  }
  w->Init(damage, character.Direction(), character, maxDistance, maxLifetime, PositionCurve);
  wave = w;
}

void AbilityFrostWaveWave::Init(float damage_, engine::Vec2Int direction_, Character& caster_, float maxDistance_,
                                float maxLifetime_, const engine::Curve& positionCurve_) {
  damage = damage_;
  caster = engine::Ref<engine::Object>(&caster_);
  maxDistance = maxDistance_;
  maxLifetime = maxLifetime_;
  positionCurve = positionCurve_;
  intDirection = direction_.x >= 0 ? 1 : -1;
  direction = engine::Vec3(static_cast<float>(intDirection), static_cast<float>(direction_.y), 0);
  castPosition = caster_.Position();
  lifetime = 0;
  destroying = false;
  _affectedEnemies.clear();
  transform().SetRotation(WaveFacing(intDirection));
  transform().SetPosition(castPosition);
}

void AbilityFrostWaveWave::Tint(Enemy& enemy, float v) const {
  ::Ragdoll* body = enemy.Ragdoll();
  if (!body) return;
  for (const auto& ref : body->Renderers()) {
    engine::Renderer* r = ref.Get();
    if (!r) continue;
    // Own copies once; after that the list is read in place, since materials() hands back a new list each call.
    for (engine::Material* m : r->sharedMaterials())
      if (m && m->CopyOwner() != r->GetInstanceID()) {
        r->materials();
        break;
      }
    for (engine::Material* m : r->sharedMaterials()) {
      if (!m) continue;
      m->SetFloat("_Saturation", 1 + (_frozenSaturation - 1) * v);
      m->SetFloat("_ModR", _frozenModR * v);
      m->SetFloat("_ModG", _frozenModG * v);
      m->SetFloat("_ModB", _frozenModB * v);
    }
  }
}

void AbilityFrostWaveWave::Update() {
  if (destroying) return;
  if (lifetime >= maxLifetime) {
    ReturnToPool();
    return;
  }
  lifetime += GameplayClock::DeltaTime();
  const float share = maxLifetime > 0 ? lifetime / maxLifetime : 1;
  transform().SetPosition(castPosition + direction * (positionCurve.Evaluate(share) * maxDistance));
  auto* hero = dynamic_cast<Character*>(caster.Get());
  if (!hero) return;
  const engine::Ref<engine::Object> self(this);
  MovingWaveHit::Run(*hero, intDirection, intDirection, transform().position().x, hitOffset, _affectedEnemies,
                     [&](Enemy& e) {
                       e.AddDamage(damage, this, AttackType::NORMAL, true, true);
                       if (Zolt::RuntimeFlow::Affector* a = affector.Get()) e.AddAffector(*a);
                       const engine::Ref<Enemy> target(&e);
                       engine::tw::Float(0, 1, _coldTintChangeTime, [self, target](float v) {
                         auto* w = dynamic_cast<AbilityFrostWaveWave*>(self.Get());
                         if (Enemy* en = target.Get(); w && en) w->Tint(*en, v);
                       })->SetTarget(self);
                     });
}

void AbilityFrostWaveWave::ReturnToPool() {
  if (destroying) return;
  destroying = true;
  engine::GameObject* effect = fx.Get();
  if (effect) effect->transform().SetParent(transform().parent(), true);
  const engine::Ref<engine::Object> self(this);
  auto fadeBack = [self] {
    auto* w = dynamic_cast<AbilityFrostWaveWave*>(self.Get());
    if (!w) return;
    const float time = w->_coldTintChangeTime;
    w->tintBack_ = engine::tw::Float(0, 1, time, [self](float x) {
      auto* wave = dynamic_cast<AbilityFrostWaveWave*>(self.Get());
      if (!wave) return;
      for (const auto& ref : wave->_affectedEnemies)
        if (Enemy* e = ref.Get()) wave->Tint(*e, 1 - x);
    });
    w->tintBack_->SetTarget(self).OnComplete([self] {
      if (auto* wave = dynamic_cast<AbilityFrostWaveWave*>(self.Get())) wave->FinishReturn();
    });
  };
  if (destructionDelay > 0)
    engine::tw::Delay(destructionDelay, fadeBack)->SetTarget(self);
  else
    fadeBack();
}

void AbilityFrostWaveWave::FinishReturn() {
  _affectedEnemies.clear();
  lifetime = 0;
  destroying = false;
  if (engine::GameObject* effect = fx.Get()) {
    effect->transform().SetParent(&transform(), false);
    effect->transform().SetLocalPosition(engine::Vec3(0));
  }
  Pool::Instance()->Return(this);
}
