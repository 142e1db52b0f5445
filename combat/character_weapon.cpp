// Weapon and berserk punches and the weapon model's dissolve.
#include "combat/character.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"

namespace Zolt::RuntimeFlow {

// Keeps the number of special punches left with the matching punch state, and fades the weapon
// model in and out. A pickup adds to the count when its state is already on, otherwise it starts
// that state with a fresh count. The animation-state hooks at the end call AppearWeapon and
// DissolveWeapon, which take turns through WeaponIsDissolve and share one tween and one dissolve
// value.
void Character::AddWeapon(int attacksCount) {
  if (Runtime::Instance()->isArcadeStart) return;
  if (_punchState == CharacterStatePunches::Weapon) {
    SetDropPunchCount(_dropPunchCount + attacksCount);
    return;
  }
  SetDropPunchCount(attacksCount);
  SetPunchState(CharacterStatePunches::Weapon);
}

void Character::AddBerserk(int attacksCount) {
  if (_punchState == CharacterStatePunches::Berserk) {
    SetDropPunchCount(_dropPunchCount + attacksCount);
    return;
  }
  // Coming from another state the count is replaced, not added to: with 3 weapon punches left, a
  // berserk pickup of 5 leaves 5, not 8.
  SetDropPunchCount(attacksCount);
  SetPunchState(CharacterStatePunches::Berserk);
}

void Character::SetDropPunchCount(int value) {
  _dropPunchCount = value;
  // The state ends on exactly zero, so a caller counting down must reach 0 and not step past it.
  if (value == 0) SetPunchState(CharacterStatePunches::None);
  if (auto* counter = bigCounter()) counter->ChangeCounter(value);
}

engine::GameObject* Character::WeaponModel() const {
  // Weapons level L uses model L - 1; below level 1 there is no model to show or dissolve.
  const int level = WeaponsLevel();
  if (level < 1 || level > static_cast<int>(_weapons.size())) return nullptr;
  return _weapons[static_cast<size_t>(level - 1)].Get();
}

namespace {
engine::Material* ModelMaterial(engine::GameObject* model) {
  if (!model) return nullptr;
  // The search includes inactive children, because AppearWeapon asks for the material while the
  // children are still switched off.
  auto* r = model->GetComponentInChildren<engine::Renderer>(true);
  return r ? r->material() : nullptr;
}
void SetChildrenActive(engine::GameObject* model, bool active) {
  if (!model) return;
  for (engine::Transform* child : model->transform().children()) child->gameObject().SetActive(active);
}
}  // namespace

void Character::DissolveWeapon() {
  if (WeaponIsDissolve) return;
  engine::GameObject* model = WeaponModel();
  // Leaving before the flag changes means a call without a model has no effect on later ones.
  if (!model) return;
  if (auto* bone = _weaponBone.Get()) bone->gameObject().SetActive(false);
  if (dissolveTween_) dissolveTween_->Kill();
  WeaponIsDissolve = true;
  Dissolve(ModelMaterial(model), 1, dissolveWeaponDuration);
  SetChildrenActive(model, false);
}

void Character::AppearWeapon() {
  if (!WeaponIsDissolve) return;
  engine::GameObject* model = WeaponModel();
  if (!model) return;
  if (auto* bone = _weaponBone.Get()) bone->gameObject().SetActive(true);
  // Both directions write _dissolve, so a tween still running has to stop before the opposite one
  // starts.
  if (dissolveTween_) dissolveTween_->Kill();
  WeaponIsDissolve = false;
  Dissolve(ModelMaterial(model), 0, appearWeaponDuration);
  SetChildrenActive(model, true);
}

// Starts from the present _dissolve, so an appearance that interrupts a dissolve at 0.4 runs from
// 0.4 to 0. With a null material the tween still runs and keeps _dissolve up to date.
engine::TweenRef Character::Dissolve(engine::Object* material, float value, float duration) {
  auto* mat = dynamic_cast<engine::Material*>(material);
  engine::Ref<engine::Material> matRef(mat);
  dissolveTween_ = engine::tw::Value([this] { return _dissolve; },
                                     [this, matRef](float v) {
                                       _dissolve = v;
                                       if (auto* m = matRef.Get())
                                         if (m->HasProperty("_DissolveValue")) m->SetFloat("_DissolveValue", v);
                                     },
                                     value, duration);
  dissolveTween_->SetTarget(this).OnComplete([this] { dissolveTween_ = nullptr; });
  return dissolveTween_;
}

}  // namespace Zolt::RuntimeFlow

// ---------------------------------------------------------------- animation-state hooks

#include "combat/weapon_hooks.hpp"

Zolt::RuntimeFlow::Character* WeaponAnimAppear::Hero(engine::Animator& animator) {
  // The hero is looked up once and kept; a failed lookup is tried again on the next call.
  if (!_character) _character = animator.GetComponentInParent<Zolt::RuntimeFlow::Character>();
  return _character.Get();
}

void WeaponAnimAppear::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (auto* hero = Hero(animator)) hero->AppearWeapon();
}

void WeaponAnimAppear::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int layer) {
  auto* hero = Hero(animator);
  if (!hero) return;
  // Moving on to another weapon state keeps the weapon out.
  if (animator.GetCurrentAnimatorStateInfo(layer).IsTag("Weapon")) return;
  hero->DissolveWeapon();
}

void WeaponAnimDissolver::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // This can follow the exit hook above in the same transition; once the weapon is dissolved, the
  // second DissolveWeapon call returns at once.
  if (auto* hero = animator.GetComponentInParent<Zolt::RuntimeFlow::Character>()) hero->DissolveWeapon();
}
