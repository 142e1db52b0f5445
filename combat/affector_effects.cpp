/*
 * Runs the status effects frame by frame on game time. Fire and acid share a tick clock that
 * damages the target, while slowing and stun change the enemy's time factor and set it back to 1
 * at the end. An effect starts in Affect, counts down in Update and leaves through
 * RemoveFromTarget, after which Target() is null and further Updates return at once. Effects shown
 * on bones are held in two parallel lists, items and activation numbers, which PlayOnBones fills
 * and OnRemove empties through ReturnItems.
 */
#include "combat/affector_effects.hpp"

#include "combat/ragdoll.hpp"
#include "data/parametr.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/math/math.hpp"
#include "flow/runtime.hpp"
#include "foundation/utilities.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_dot_acid.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// The runtime's step, not the enemy's own, so a slowed or frozen enemy does not stretch the effect
// that holds it.
float GameStep() { return Runtime::Instance()->DeltaTime(); }
}  // namespace

// ---------------------------------------------------------------- effects on bones

void PlayOnBones(Enemy& enemy, const std::vector<FXSpawnInfo>& fxes, std::vector<engine::Ref<Zolt::FX::FXItem>>& items,
                 std::vector<uint64_t>& activations) {
  ::Ragdoll* body = enemy.Ragdoll();
  for (const FXSpawnInfo& info : fxes) {
    const ::Ragdoll::Bone* bone = body ? body->GetBone(info.bone) : nullptr;
    engine::Transform* parent = bone && bone->Transform() ? bone->Transform() : &enemy.transform();
    const bool head = info.bone == BoneType::Head;
    const engine::Vec3 local = head ? engine::Vec3(-1, 0, 0) : engine::Vec3(0);
    const engine::Quat rotation = head ? engine::math::AngleAxis(90, {0, 0, 1}) : engine::math::Identity();
    if (Zolt::FX::FXItem* item = Zolt::FX::FXPool::Play(info.fX, local, rotation, parent)) {
      items.emplace_back(item);
      // Stored at the same index as its item, because ReturnItems compares the pair to see whether
      // the item is still in the same showing.
      activations.push_back(item->Activation());
    }
  }
}

void ReturnItems(std::vector<engine::Ref<Zolt::FX::FXItem>>& items, std::vector<uint64_t>& activations) {
  for (size_t i = 0; i < items.size(); ++i) {
    Zolt::FX::FXItem* item = items[i].Get();
    // An item that went back and out again meanwhile belongs to someone else now.
    if (item && i < activations.size() && item->Activation() == activations[i] && item->gameObject().activeSelf())
      Zolt::FX::FXPool::Push(*item);
  }
  // Emptying both lists makes a second call do nothing and keeps their indexes matched for the
  // next PlayOnBones.
  items.clear();
  activations.clear();
}

// ---------------------------------------------------------------- damage over time

void AffectorDot::AttachToBody(IDamageable& target) {
  ::Ragdoll* body = target.Ragdoll();
  const ::Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
  transform().SetParent(bone && bone->Transform() ? bone->Transform() : nullptr, true);
  TransformExtention::ResetAll(transform());
}

void AffectorDot::SetEmission(bool on) {
  engine::ParticleSystem* fx = _fx.Get();
  if (!fx) return;
  if (on) fx->Play(true);
  for (auto* system : fx->GetComponentsInChildren<engine::ParticleSystem>(true)) system->emission().enabled = on;
}

void AffectorDot::StepTicks(float dt, float delay, float damage) {
  // Filling the timer and ticking happen in separate frames. With a delay of 0.5 and steps of
  // 0.25, two frames bring the timer to 0.5 and the third deals the damage and sets it to 0, so
  // ticks are three frames apart.
  if (_timer < delay) {
    _timer += dt;
  } else if (IsListed()) {
    Target()->AddDamage(damage, this, AttackType::NORMAL, true, true);
    _timer = 0;
  }
  _duration -= dt;
}

void AffectorDot::Finish() {
  // Emission stops before the removal, so no new particles come out while the object waits out
  // destroyDelay.
  SetEmission(false);
  RemoveFromTarget();
}

void AffectorFire::Affect(IDamageable& target) {
  Affector::Affect(target);
  AttachToBody(target);
  SetEmission(true);
}

bool AffectorFire::Stack(const Affector& tmpl) {
  // The time left is replaced, not added to: 2 seconds left and a template of 5 give 5, not 7. The
  // running effect keeps its own delay and damage.
  if (const auto* other = dynamic_cast<const AffectorFire*>(&tmpl)) _duration = other->_duration;
  return true;
}

void AffectorFire::Update() {
  IDamageable* target = Target();
  if (!target) return;
  if (target->IsDead()) {
    Finish();
    return;
  }
  StepTicks(GameStep(), _delay, _damage);
  // A tick may have killed the target and removed the effect already.
  if (!Target()) return;
  const Runtime* rt = Runtime::Instance();
  // The test is strict, so an effect with exactly 0 left runs one more frame.
  if (_duration < 0 || rt->isArcadeStart || rt->isEndLevel) Finish();
}

void AffectorAcid::Init(AbilityDotAcid& ability, float damagePerTick) {
  data = &ability;
  damage = damagePerTick;
  _duration = ability.duration;
}

void AffectorAcid::Affect(IDamageable& target) {
  Affector::Affect(target);
  if (dynamic_cast<Enemy*>(&target)) AttachToBody(target);
  SetEmission(true);
}

bool AffectorAcid::Stack(const Affector& tmpl) {
  if (const auto* other = dynamic_cast<const AffectorAcid*>(&tmpl)) _duration = other->_duration;
  return true;
}

void AffectorAcid::Update() {
  IDamageable* target = Target();
  if (!target) return;
  if (target->IsDead()) {
    Finish();
    return;
  }
  // Without data the delay is 0, the timer is never below it, and a listed effect ticks every
  // frame.
  const float delay = data ? data->delay : 0.0f;
  StepTicks(GameStep(), delay, damage);
  if (Target() && _duration < 0) Finish();
}

// ---------------------------------------------------------------- slowing

void AffectorSpeed::Affect(IDamageable& damageable) {
  // The attack modifier is a percentage on top of the slowed clock: with both factors at 0.5 it is
  // 0, with attackSpeed 0.25 it is (0.25 / 0.5 - 1) * 100 = -50. overallSpeed is the divisor and
  // must not be 0.
  Affector::Affect(damageable);
  Enemy* enemy = dynamic_cast<Enemy*>(&damageable);
  target = enemy;
  time = duration;
  if (!enemy) return;
  PlayOnBones(*enemy, fxes, fxItems, fxActivations);
  for (const auto& item : fxItems)
    if (item) item->fadeTime = transitionDuration;
  // The enemy's attacks already run on its slowed clock; the modifier makes up the rest.
  attackSpeedModifier = enemy->SpeedAttack().AddModifier((attackSpeed / overallSpeed - 1) * 100,
                                                         ModifierType::MULTIPLICATIVE, ModifierSource::ABILITY);
  enemy->DoFactorDeltaTime(overallSpeed, transitionDuration);
}

bool AffectorSpeed::Stack(const Affector&) {
  // Restarts from this effect's own duration; the template's values are ignored.
  time = duration;
  return true;
}

void AffectorSpeed::Update() {
  if (!Target()) return;
  time = engine::math::MoveTowards(time, 0, GameStep());
  if (time > 0) return;
  if (Enemy* enemy = target.Get()) {
    enemy->DoFactorDeltaTime(1, transitionDuration);
    if (attackSpeedModifier) enemy->SpeedAttack().RemoveModifier(attackSpeedModifier);
  }
  // Dropped before RemoveFromTarget, so that OnRemove finds no modifier and does not take it off
  // twice.
  attackSpeedModifier.reset();
  RemoveFromTarget();
}

void AffectorSpeed::OnRemove(IDamageable&) {
  ReturnItems(fxItems, fxActivations);
  // Repeats the restoring done in Update for the case where the fighter drops the effect before
  // its time is up.
  if (Enemy* enemy = target.Get()) {
    if (attackSpeedModifier) enemy->SpeedAttack().RemoveModifier(attackSpeedModifier);
    enemy->DoFactorDeltaTime(1, transitionDuration);
  }
  attackSpeedModifier.reset();
}

// ---------------------------------------------------------------- stun

void AffectorStun::Affect(IDamageable& damageable) {
  Affector::Affect(damageable);
  Enemy* enemy = dynamic_cast<Enemy*>(&damageable);
  _stunned = enemy;
  if (!enemy || !enemy->CanAffect(nullptr, this)) return;
  PlayOnBones(*enemy, fxes, _fxItems, _fxActivations);
  // The clock is given _transitionDuration to reach zero, while the two flags below are set at
  // once.
  enemy->DoFactorDeltaTime(0, _transitionDuration);
  enemy->FreezeMove = true;
  enemy->FreezeAttack = true;
}

void AffectorStun::Update() {
  if (!Target()) return;
  _duration -= GameStep();
  if (_duration >= 0) return;
  if (Enemy* enemy = _stunned.Get()) {
    enemy->FreezeMove = false;
    enemy->FreezeAttack = false;
    enemy->HideStunStacks();
    if (::AI* brain = enemy->AI()) brain->ResetState();
    enemy->DoFactorDeltaTime(1, _transitionDuration);
  }
  RemoveFromTarget();
}

void AffectorStun::OnRemove(IDamageable&) { ReturnItems(_fxItems, _fxActivations); }

}  // namespace Zolt::RuntimeFlow
