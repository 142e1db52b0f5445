/*
 * Freezes the enemies on both sides of the hero with two outward sweeps, then strikes the frozen
 * ones with two more. Adding the power copies its settings into a shared use record and starts two
 * routines on the hero: one steps through the timed sequence, the other looks after the ice. The
 * freezing sweeps write each enemy they take into the record, and the clap sweeps accept only
 * enemies found there. Sweeps hold the record rather than the power, so they can finish after its
 * removal. The record's cleanup waits until the power is removed and the count of running sweeps
 * is back to zero.
 */
#include "powers/superpower_deep_freeze.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "foundation/gameplay_clock.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// Pooled effects can be handed out again, so a reference alone does not prove that the effect is
// still ours. An item recorded with activation 7 that now reports 8, or that is inactive, answers
// null and must not be stopped, moved or returned to the pool from here.
FXItem* Owned(const engine::Ref<FXItem>& ref, uint64_t activation) {
  FXItem* item = ref.Get();
  return item && item->Activation() == activation && item->gameObject().activeSelf() ? item : nullptr;
}

struct TintValues {
  float saturation, r, g, b;
};

// Every renderer of the body from one tint to the other over the time, each on its own material.
void TweenTint(Enemy& enemy, TintValues from, TintValues to, float time) {
  ::Ragdoll* body = enemy.Ragdoll();
  if (!body) return;
  for (const auto& ref : body->Renderers()) {
    engine::Renderer* renderer = ref.Get();
    if (!renderer) continue;
    const engine::Ref<engine::Renderer> target(renderer);
    // Blends linearly from one set to the other: for a saturation going from 1 to 0.2, v = 0.5
    // writes 0.6. The renderer is looked up again on each step because it may be destroyed while
    // the tween runs.
    auto set = [target, from, to](float v) {
      engine::Renderer* r = target.Get();
      engine::Material* m = r ? r->material() : nullptr;
      if (!m) return;
      m->SetFloat("_Saturation", from.saturation + (to.saturation - from.saturation) * v);
      m->SetFloat("_ModR", from.r + (to.r - from.r) * v);
      m->SetFloat("_ModG", from.g + (to.g - from.g) * v);
      m->SetFloat("_ModB", from.b + (to.b - from.b) * v);
    };
    engine::tw::Float(0, 1, time, set)->SetTarget(engine::Ref<engine::Object>(renderer));
  }
}

// Moves only the strength of the blinking; its colours and speed are written to the materials by
// Freeze beforehand.
void TweenBlink(Enemy& enemy, float from, float to, float time) {
  ::Ragdoll* body = enemy.Ragdoll();
  if (!body) return;
  for (const auto& ref : body->Renderers()) {
    engine::Renderer* renderer = ref.Get();
    if (!renderer) continue;
    const engine::Ref<engine::Renderer> target(renderer);
    engine::tw::Float(0, 1, time, [target, from, to](float v) {
      engine::Renderer* r = target.Get();
      if (engine::Material* m = r ? r->material() : nullptr) m->SetFloat("_Blinking", from + (to - from) * v);
    })->SetTarget(engine::Ref<engine::Object>(renderer));
  }
}

// A snapshot of the lanes holding this side: an enemy that joins a lane after the sweep has
// started is not part of that sweep.
std::vector<engine::Ref<Enemy>> Candidates(Character& hero, int side) {
  std::vector<engine::Ref<Enemy>> list;
  for (const auto& lane : hero.Layers())
    if (lane && lane->direction == side)
      for (const engine::Ref<Enemy>& e : lane->enemies())
        if (e) list.push_back(e);
  return list;
}

// Strict on both sides, so an enemy exactly at the front does not count as passed. With an origin
// of 0 and a distance of 20, an enemy standing at 20 is never reached.
bool Passed(int side, float front, float x) { return side > 0 ? front > x : front < x; }

// The power may be removed during a wait, so it is looked up again after each one and the sequence
// stops if it is gone. With the default times the steps come at 0, 0.5, 2.5 and 3.5 seconds, and
// the end at 3.83.
engine::Routine Launch(engine::Ref<engine::Object> self) {
  auto* p = dynamic_cast<AbilityDeepFreeze*>(self.Get());
  if (!p) co_return;
  p->StartSequence();
  co_await engine::Wait::Seconds(p->_timeBeforeFreezeRayVfx);
  if (!(p = dynamic_cast<AbilityDeepFreeze*>(self.Get()))) co_return;
  p->StartFreezeRayVfx();
  co_await engine::Wait::Seconds(p->_freezeLoopAnimTime);
  if (!(p = dynamic_cast<AbilityDeepFreeze*>(self.Get()))) co_return;
  p->PlayClapAnim();
  co_await engine::Wait::Seconds(p->_clapAnimTime);
  if (!(p = dynamic_cast<AbilityDeepFreeze*>(self.Get()))) co_return;
  p->StartClapVfx();
  co_await engine::Wait::Seconds(p->_clapWaveTime);
  if (!(p = dynamic_cast<AbilityDeepFreeze*>(self.Get()))) co_return;
  p->superpunchFade.RestoreAllRuntime();
  p->superpunchSlowmo.EndSlow();
  p->OnEnd();
}

}  // namespace

// ---------------------------------------------------------------- the use

DeepFreezeUse::Frozen* DeepFreezeUse::Find(const Enemy* enemy) {
  // Entries stay listed after their release, so a released enemy is still found. The enemy passed
  // in must not be null, as an entry whose enemy is gone would match it. The answer points into
  // the vector and holds only until the next entry is added.
  for (Frozen& f : iceOnEnemies)
    if (f.enemy.Get() == enemy) return &f;
  return nullptr;
}

void DeepFreezeUse::Freeze(Enemy& enemy) {
  Frozen* entry = Find(&enemy);
  if (!entry) {
    iceOnEnemies.push_back(Frozen{engine::Ref<Enemy>(&enemy), {}, false});
    entry = &iceOnEnemies.back();
  } else {
    // Ice of an earlier freeze would otherwise be lost to the pool.
    for (const Ice& ice : entry->ice)
      if (FXItem* item = Owned(ice.item, ice.activation)) FXPool::Push(*item);
    entry->ice.clear();
    // Marks the entry as frozen again; otherwise Release would return at once and the new ice and
    // tint would stay.
    entry->released = false;
  }
  // The set {1, 0, 0, 0} stands for the untinted body, and Release fades back to the same values.
  if (useFrozenSaturation)
    TweenTint(enemy, {1, 0, 0, 0}, {frozenSaturation, frozenModR, frozenModG, frozenModB}, tintTime);
  if (useBlinking) {
    if (::Ragdoll* body = enemy.Ragdoll())
      for (const auto& ref : body->Renderers())
        if (engine::Material* m = ref ? ref->material() : nullptr) {
          m->SetColor("_BlinkingColor1", color1);
          m->SetColor("_BlinkingColor2", color2);
          m->SetFloat("_BlinkingSpeed", blinkingSpeed);
        }
    TweenBlink(enemy, 0, targetBlinkBlend, blinkTweenTime);
  }
  if (iceFx != FXType::None)
    if (::Ragdoll* body = enemy.Ragdoll())
      for (BoneType type : bones) {
        ::Ragdoll::Bone* bone = body->GetBone(type);
        engine::Transform* at = bone ? bone->Transform() : nullptr;
        if (!at) continue;
        if (FXItem* item = FXPool::Play(iceFx, engine::Vec3(0), engine::math::Identity(), at))
          entry->ice.push_back(Ice{engine::Ref<FXItem>(item), item->Activation()});
      }
  if (Zolt::RuntimeFlow::AffectorStun* stun = affector.Get()) enemy.AddAffector(*stun);
}

void DeepFreezeUse::Release(Frozen& frozen) {
  // Both the clap and KeepIce may release the same entry, and KeepIce comes by every frame; the
  // flag makes the repeats do nothing, so the fade back is not restarted.
  if (frozen.released) return;
  frozen.released = true;
  // The ice is returned before the enemy is looked up, so that it goes back to the pool even when
  // the enemy no longer exists.
  for (const Ice& ice : frozen.ice)
    if (FXItem* item = Owned(ice.item, ice.activation)) FXPool::Push(*item);
  frozen.ice.clear();
  Enemy* enemy = frozen.enemy.Get();
  if (!enemy) return;
  if (useFrozenSaturation)
    TweenTint(*enemy, {frozenSaturation, frozenModR, frozenModG, frozenModB}, {1, 0, 0, 0}, tintTime);
  if (useBlinking) TweenBlink(*enemy, targetBlinkBlend, 0, blinkTweenTime);
}

// ---------------------------------------------------------------- the sequence

void AbilityDeepFreeze::OnAdd(Character& hero, bool playAddFx) {
  Superpower::OnAdd(hero, playAddFx);
  _character = &hero;
  if (engine::Animator* animator = hero.animator()) animator->speed = 0;
  BeginRun(hero);

  // A new record for each use: sweeps left over from an earlier one keep their own list of frozen
  // enemies and their own settings.
  use = std::make_shared<DeepFreezeUse>();
  DeepFreezeUse& u = *use;
  u.hero = engine::Ref<Character>(&hero);
  u.effectDistance = _effectDistance;
  u.coldRaySpeed = _coldRayEffectSpeed;
  u.clapWaveSpeed = _clapWaveEffectSpeed;
  u.clapDamageMultiplier = _clapWaveDamageMultiplier;
  u.physicForce = _physicForce;
  u.useFrozenSaturation = useFrozenSaturation;
  u.frozenSaturation = _frozenSaturation;
  u.frozenModR = _frozenModR;
  u.frozenModG = _frozenModG;
  u.frozenModB = _frozenModB;
  u.tintTime = _coldTintChangeTime;
  u.useBlinking = useBlinking;
  u.targetBlinkBlend = _targetBlinkBlend;
  u.blinkTweenTime = _blinkTweenTime;
  u.blinkingSpeed = _blinkingSpeed;
  u.color1 = _color1;
  u.color2 = _color2;
  u.iceFx = _iceOnEnemiesFx;
  u.destructionFx = _enemyDestructionFx;
  u.bones = bonesToFreeze;
  u.affector = _affector;

  hero.StartRoutine(Launch(engine::Ref<engine::Object>(this)));
  // Can start before any sweep does, because the use does not count as ended until OnRemove sets
  // its removed flag.
  hero.StartRoutine(KeepIce(use));
  Busy = true;
}

void AbilityDeepFreeze::OnRemove(Character& hero) {
  Busy = false;
  if (engine::Animator* animator = hero.animator()) animator->speed = 1;
  hero.UserInputIgnore = false;
  EndGodModeLater(hero, true);
  // Lets KeepIce finish as soon as no sweep is running; without it the routine would go on for as
  // long as the hero runs it.
  if (use) use->removed = true;
  Superpower::OnRemove(hero);
}

void AbilityDeepFreeze::StartSequence() {
  superpunchFade.FadeAllRuntime();
  superpunchSlowmo.StartSlow();
  shake.DoShake(1);
  if (Character* hero = _character)
    if (engine::Animator* animator = hero->animator()) animator->Play(_freezeEnemiesStartAnimationName, 0, 0);
}

void AbilityDeepFreeze::StartFreezeRayVfx() {
  Character* hero = _character;
  if (!hero) return;
  if (_coldRayFx != FXType::None) {
    // The offset's x and z trade places, and x is mirrored for the left ray: an offset of (1, 2,
    // 0.5) becomes (0.5, 2, -1) on the left and (0.5, 2, 1) on the right.
    const engine::Vec3 o = _coldRayOffset;
    if (FXItem* left =
            FXPool::Play(_coldRayFx, engine::Vec3(o.z, o.y, -o.x), engine::math::Euler(0, 90, 0), &hero->transform())) {
      _coldRayFxLeftInst = left;
      leftActivation = left->Activation();
    }
    if (FXItem* right = FXPool::Play(_coldRayFx, engine::Vec3(o.z, o.y, o.x), engine::math::Euler(0, 90, 180),
                                     &hero->transform())) {
      _coldRayFxRightInst = right;
      rightActivation = right->Activation();
    }
  }
  // Read once, so both rays measure their distance from the same fixed point.
  const engine::Vec3 origin = hero->Position();
  hero->StartRoutine(FreezeEnemies(use, origin, engine::Vec3(-1, 0, 0)));
  hero->StartRoutine(FreezeEnemies(use, origin, engine::Vec3(1, 0, 0)));
  if (engine::Animator* animator = hero->animator()) animator->CrossFade(_freezeEnemiesLoopAnimationName, 0.2f);
}

void AbilityDeepFreeze::PlayClapAnim() {
  if (Character* hero = _character)
    if (engine::Animator* animator = hero->animator()) animator->Play(_clapAnimationName, 0, 0);
  // A ray whose effect has ended and been reused since is left alone.
  if (FXItem* left = Owned(_coldRayFxLeftInst, leftActivation)) FXPool::Push(*left);
  if (FXItem* right = Owned(_coldRayFxRightInst, rightActivation)) FXPool::Push(*right);
  _coldRayFxLeftInst = nullptr;
  _coldRayFxRightInst = nullptr;
}

void AbilityDeepFreeze::StartClapVfx() {
  Character* hero = _character;
  if (!hero) return;
  if (_deepFreezeEndClapFx != FXType::None)
    if (FXItem* clap = FXPool::Play(_deepFreezeEndClapFx, &hero->transform())) {
      _clapWaveFxInst = clap;
      // Kept in the record as well, since KeepIce has to stop the wave when the power itself may
      // be gone.
      use->clapWave = clap;
      use->clapWaveActivation = clap->Activation();
    }
  const engine::Vec3 origin = hero->Position();
  hero->StartRoutine(DamageEnemies(use, origin, engine::Vec3(-1, 0, 0)));
  hero->StartRoutine(DamageEnemies(use, origin, engine::Vec3(1, 0, 0)));
}

void AbilityDeepFreeze::OnEnd() {
  // Relies on the record made in OnAdd, which stays set after the sequence ends.
  Busy = false;
  // The wave stays where it was clapped while the hero moves on.
  if (FXItem* clap = Owned(use->clapWave, use->clapWaveActivation)) clap->transform().SetParent(nullptr, true);
  RemoveSelf();
}

// ---------------------------------------------------------------- sweeps

engine::Routine AbilityDeepFreeze::Sweep(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin,
                                         engine::Vec3 direction, float speed, std::function<bool(Enemy&, int)> take) {
  Character* hero = use->hero.Get();
  if (!hero) co_return;
  // Counted once the routine runs and a hero exists; each path from here must reach the decrement
  // at the end, or the use would never end and KeepIce would run on.
  ++use->runningSweeps;
  // The direction has to be a unit step along x, because the rounded value is compared with the
  // lanes' direction of 1 or -1.
  const int side = static_cast<int>(std::lround(direction.x));
  engine::Log::Debug(engine::text::Format("{0} {1} {2}", direction.x, direction.y, direction.z));
  std::vector<engine::Ref<Enemy>> candidates = Candidates(*hero, side);
  float reach = 0;
  for (bool last = false; !last;) {
    reach += speed * GameplayClock::DeltaTime();
    // The last step is cut to the exact distance and still tests the enemies. At speed 20 and 0.02
    // seconds a frame the front moves 0.4 units, so a step from 19.8 to 20.2 is tested at 20 and
    // is the final one.
    if (reach > use->effectDistance) {
      reach = use->effectDistance;
      last = true;
    }
    const float front = origin.x + direction.x * reach;
    std::vector<engine::Ref<Enemy>> kept;
    for (const engine::Ref<Enemy>& ref : candidates) {
      Enemy* enemy = ref.Get();
      if (!enemy) continue;
      // The order matters: take has side effects such as damage or freezing and may be called only
      // once the front has passed. An enemy it accepts is dropped from the list, so this sweep
      // cannot take it twice.
      if (!Passed(side, front, enemy->Position().x) || !take(*enemy, side)) kept.push_back(ref);
    }
    candidates = std::move(kept);
    co_await engine::Wait::NextFrame();
  }
  --use->runningSweeps;
}

engine::Routine AbilityDeepFreeze::FreezeEnemies(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin,
                                                 engine::Vec3 direction) {
  // The bare pointer stays valid inside the callback because the sweep it is passed to holds the
  // shared pointer for its whole run.
  DeepFreezeUse* u = use.get();
  return Sweep(use, origin, direction, use->coldRaySpeed, [u](Enemy& enemy, int) {
    // An enemy that cannot be affected now is refused, not skipped for good: if that changes while
    // the ray is still travelling, it is frozen then.
    if (enemy.IsGod || !enemy.CanAffect(nullptr, u->affector.Get())) return false;
    u->Freeze(enemy);
    return true;
  });
}

engine::Routine AbilityDeepFreeze::DamageEnemies(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin,
                                                 engine::Vec3 direction) {
  Character* hero = use->hero.Get();
  // This is a plain function that returns the sweep, so the roll happens when the clap starts and
  // is shared by the whole side. A roll of 12 with a multiplier of 5 deals 60 to each enemy.
  const float damage = hero ? RollBaseDamage(*hero) * use->clapDamageMultiplier : 0;
  DeepFreezeUse* u = use.get();
  return Sweep(use, origin, direction, use->clapWaveSpeed, [u, damage](Enemy& enemy, int side) {
    DeepFreezeUse::Frozen* frozen = u->Find(&enemy);
    // Leaves enemies without an entry untouched, even when the wave passes them.
    if (!frozen) return false;
    enemy.AddDamage(damage, u->hero.Get(), AttackType::NORMAL, true, true);
    if (u->destructionFx != FXType::None) FXPool::Play(u->destructionFx, &enemy.transform());
    u->Release(*frozen);
    // Outward and up in equal parts, as (100, 100, 0) on the right for a physicForce of 100.
    const engine::Vec3 force = engine::Vec3(static_cast<float>(side), 1, 0) * u->physicForce;
    if (enemy.IsDead()) {
      ::Ragdoll* body = enemy.Ragdoll();
      if (::Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr) bone->AddForce(force);
    } else {
      enemy.TransitionToRagdoll(force);
      enemy.TransitionToAnimation(3.0f);
    }
    return true;
  });
}

engine::Routine AbilityDeepFreeze::KeepIce(std::shared_ptr<DeepFreezeUse> use) {
  while (!use->Ended()) {
    co_await engine::Wait::NextFrame();
    // Release adds no entries and nothing waits inside this loop, which keeps the iteration valid;
    // a freezing sweep may grow the list between frames.
    for (DeepFreezeUse::Frozen& frozen : use->iceOnEnemies) {
      Enemy* enemy = frozen.enemy.Get();
      if (!enemy || enemy->IsDead()) use->Release(frozen);
    }
  }
  // Enemies no clap wave reached keep neither ice nor tint once the use is over.
  for (DeepFreezeUse::Frozen& frozen : use->iceOnEnemies) use->Release(frozen);
  // Stopped only now, after the last sweep, and only if the effect has not been reused in the
  // meantime.
  if (FXItem* clap = Owned(use->clapWave, use->clapWaveActivation)) clap->Stop();
}
