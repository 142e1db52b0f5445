/*
 * Casts a pooled wave on the chosen attack and runs it until it is pooled again. Influnce computes
 * the damage and calls Init, which must reset everything a former cast left behind. Update moves
 * the wave, hits enemies and starts their tint, and ReturnToPool fades the tint back before
 * FinishReturn hands the wave over. The list of affected enemies ties these steps together: it
 * keeps enemies from being hit twice, and the tint tweens read it, so it has to last until the
 * fade ends.
 */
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
#include "powers/own_materials.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

void AbilityFrostWave::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  if (engine::GameObject* tmpl = _waveTemplate.Get()) Pool::Instance()->InitPoolItem(tmpl, 2);
}

void AbilityFrostWave::Influnce(Character& character, Enemy&, float) {
  // Done before the attack check, so the hero is set even by hits that cast nothing.
  SetHero(character);
  if (character.CurrentAttackId() != castOnAttack) return;
  engine::GameObject* tmpl = _waveTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no wave template");
    return;
  }
  // The roll is based on PUNCH_0, whichever attack casts the wave. A base of 20 with
  // damageMultiplyer 1 and a level value of 50 gives 10.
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
  // An x of 0 counts as right, so the wave has a side to move to even for a purely vertical
  // direction.
  intDirection = direction_.x >= 0 ? 1 : -1;
  direction = engine::Vec3(static_cast<float>(intDirection), static_cast<float>(direction_.y), 0);
  castPosition = caster_.Position();
  lifetime = 0;
  destroying = false;
  _affectedEnemies.clear();
  ++cast_;
  transform().SetRotation(WaveFacing(intDirection));
  transform().SetPosition(castPosition);
}

void AbilityFrostWaveWave::Tint(Enemy& enemy, float v) const {
  ::Ragdoll* body = enemy.Ragdoll();
  if (!body) return;
  for (const auto& ref : body->Renderers()) {
    engine::Renderer* r = ref.Get();
    if (!r) continue;
    // Has to come before the writes, which go straight into the materials the renderer lists; a
    // material shared with another body would tint that one too.
    OwnMaterialsOnce(*r);
    for (engine::Material* m : r->sharedMaterials()) {
      if (!m) continue;
      // Blends from 1 at v = 0 to _frozenSaturation at v = 1; with 0.2, v = 0.5 gives 0.6. The
      // three Mod values start from 0 instead.
      m->SetFloat("_Saturation", 1 + (_frozenSaturation - 1) * v);
      m->SetFloat("_ModR", _frozenModR * v);
      m->SetFloat("_ModG", _frozenModG * v);
      m->SetFloat("_ModB", _frozenModB * v);
    }
  }
}

void AbilityFrostWaveWave::Update() {
  if (destroying) return;
  // Tested before the time advances, so the last step can pass the end slightly: 1.99 + 0.02 of 2
  // seconds gives a share of 1.005.
  if (lifetime >= maxLifetime) {
    ReturnToPool();
    return;
  }
  lifetime += GameplayClock::DeltaTime();
  const float share = maxLifetime > 0 ? lifetime / maxLifetime : 1;
  // Computed from the cast position each frame, so no error adds up. A curve value of 0.5 with
  // maxDistance 4 puts the wave 2 units out.
  transform().SetPosition(castPosition + direction * (positionCurve.Evaluate(share) * maxDistance));
  auto* hero = dynamic_cast<Character*>(caster.Get());
  if (!hero) return;
  const engine::Ref<engine::Object> self(this);
  MovingWaveHit::Run(*hero, intDirection, intDirection, transform().position().x, hitOffset, _affectedEnemies,
                     [&](Enemy& e) {
                       e.AddDamage(damage, this, AttackType::NORMAL, true, true);
                       if (Zolt::RuntimeFlow::Affector* a = affector.Get()) e.AddAffector(*a);
                       // The enemy has just joined the affected list; the tween names it by its place there and
                       // targets the wave, so its callback holds no reference of its own.
                       const uint32_t index = static_cast<uint32_t>(_affectedEnemies.size() - 1);
                       const uint32_t cast = cast_;
                       engine::tw::Float(0, 1, _coldTintChangeTime, [this, index, cast](float v) {
                         // The index test is needed besides the cast number, because FinishReturn
                         // empties the list without changing cast_.
                         if (cast != cast_ || index >= _affectedEnemies.size()) return;
                         if (Enemy* en = _affectedEnemies[index].Get()) Tint(*en, v);
                       })->SetTarget(self);
                     });
}

void AbilityFrostWaveWave::ReturnToPool() {
  if (destroying) return;
  // From here Update does nothing, so the wave neither moves nor hits during the fade, and a
  // second call starts no second fade.
  destroying = true;
  engine::GameObject* effect = fx.Get();
  // The effect leaves the wave for the time of the fade; FinishReturn hangs it back at local zero.
  if (effect) effect->transform().SetParent(transform().parent(), true);
  // Every tween here targets the wave, so the wave is alive whenever a callback runs; the callbacks hold only the
  // wave, which fits a callback's own room.
  const engine::Ref<engine::Object> self(this);
  auto fadeBack = [this] {
    const engine::Ref<engine::Object> target(this);
    tintBack_ = engine::tw::Float(0, 1, _coldTintChangeTime, [this](float x) {
      for (const auto& ref : _affectedEnemies)
        if (Enemy* e = ref.Get()) Tint(*e, 1 - x);
    });
    tintBack_->SetTarget(target).OnComplete([this] { FinishReturn(); });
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
  // Comes last, since the pool may hand the wave out again and its state must be reset by then.
  Pool::Instance()->Return(this);
}
