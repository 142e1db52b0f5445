/*
 * Plays a ground strike as one pose scrubbed along a timeline, and sends a damaging front out to
 * each side when the timeline says so. Adding the power binds the timeline's events to its
 * handlers by name and starts the timeline's tween, which then poses the hero on each update and
 * fires the events. The shockwave handler hands each side's enemies to a routine running on the
 * hero, so a front goes on after the power is removed. The end can come from the timeline's event
 * or from the tween's completion, and one flag lets only the first of them act.
 */
#include "powers/superpower_debris.hpp"

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/runtime.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

void Debris::DeactivateStonesAndCrack() {
  if (engine::GameObject* s = stones.Get()) s->SetActive(false);
  if (engine::GameObject* c = crack.Get()) c->SetActive(false);
}

namespace {

const char* const kStrikeState = "Debris_ABGroup_1";

// The fade goes through the animator's own time, so it shows only once the speed, set to 0 on
// adding, is back above 0.
void CrossFadeToIdle(Character& hero) {
  if (engine::Animator* a = hero.animator()) a->CrossFadeInFixedTime("Idle", 0.2f, 0);
}

// One side's front: it starts at the origin and travels kReach units at the shockwave speed in game time, hitting
// each listed enemy once as it passes. It outlives the power, so it carries its own numbers.
engine::Routine Sweep(engine::Ref<Character> heroRef, std::vector<engine::Ref<Enemy>> targets, float originX,
                      int direction, float speed, float damage, float physicForce) {
  float distance = 0;
  // With a reach of 30 and a speed of 5 a front lives for about 6 seconds of game time. The
  // distance is tested before the enemies are, so no enemy is checked with a front at or beyond
  // the reach.
  while (distance < SuperpowerDebris_ABGroup_1::kReach) {
    Character* hero = heroRef.Get();
    if (!hero) co_return;
    const float front = originX + static_cast<float>(direction) * distance;
    // The index moves on only past an enemy that stays in the list; after an erase the next enemy
    // has slid into the same slot.
    for (size_t i = 0; i < targets.size();) {
      Enemy* enemy = targets[i].Get();
      if (!enemy || enemy->IsDead()) {
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const float x = enemy->Position().x;
      // The front must be strictly past the enemy. Going right from 0, an enemy at 2 is left alone
      // at front 2 and hit at 2.1; going left the comparison is mirrored.
      if (direction > 0 ? front <= x : front >= x) {
        ++i;
        continue;
      }
      // The reference is copied before the erase because the damage may destroy the enemy, and the
      // raw pointer could not tell. Erasing first also keeps the enemy from being hit again on a
      // later frame.
      const engine::Ref<Enemy> hit = targets[i];
      targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
      enemy->AddDamage(damage, hero, AttackType::NORMAL, true, true);
      if (!hit) continue;
      // Equal parts outward and up: with a physicForce of 100 the left front pushes by (-100, 100,
      // 0).
      const engine::Vec3 force = engine::Vec3(static_cast<float>(direction), 1, 0) * physicForce;
      // A body that the damage killed is pushed by its bone, while a survivor is switched to its
      // ragdoll with the same force and then sent back to animation.
      if (enemy->IsDead()) {
        ::Ragdoll* body = enemy->Ragdoll();
        if (Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr) bone->AddForce(force);
      } else {
        enemy->TransitionToRagdoll(force);
        enemy->TransitionToAnimation(3);
      }
    }
    if (!Runtime::HasInstance()) co_return;
    distance += speed * Runtime::Instance()->DeltaTime();
    co_await engine::Wait::NextFrame();
  }
}

}  // namespace

void SuperpowerDebris_ABGroup_1::LoadDocument(const engine::json& doc, engine::ReadContext& ctx) {
  Superpower::LoadDocument(doc, ctx);
  if (!_lifetime.FindEvent(kEnd))
    engine::Log::Error(engine::text::Format(
        "{0}: _lifetime has no \"{1}\" event; the superpower ends when its timeline ends", ctx.file, kEnd));
}

void SuperpowerDebris_ABGroup_1::BindTimeline() {
  const engine::Ref<SuperpowerDebris_ABGroup_1> self(this);
  for (ActionTimelineEvent& e : _lifetime._events) {
    // An event with any other name keeps a null handler and gets no listener.
    void (SuperpowerDebris_ABGroup_1::*handler)() = nullptr;
    if (e.name == kBegin) handler = &SuperpowerDebris_ABGroup_1::OnBegin;
    if (e.name == kShockwave) handler = &SuperpowerDebris_ABGroup_1::OnShockwave;
    if (e.name == kEnd) handler = &SuperpowerDebris_ABGroup_1::OnEnd;
    if (!handler) continue;
    e.callback.AddListener([self, handler](ActionTimelineEvent&) {
      if (auto* power = self.Get()) (power->*handler)();
    });
  }
}

void SuperpowerDebris_ABGroup_1::OnAdd(Character& hero, bool playAddFx) {
  Ability::OnAdd(hero, playAddFx);
  _character = &hero;
  ended_ = false;
  if (engine::Animator* a = hero.animator()) a->speed = 0;
  BeginRun(hero);
  StartHPBarFollow(hero);

  BindTimeline();
  _lifetime.Reset();
  const engine::Ref<SuperpowerDebris_ABGroup_1> self(this);
  const engine::Ref<Character> heroRef(&hero);
  engine::TweenRef play = _lifetime.Play();
  play->SetEase(_lifeTimeCurve).SetUpdate(true).SetTarget(self);
  // The animator's speed is 0, so the pose moves only through this call: at a normalised time of
  // 0.25 the strike state is shown a quarter of the way in. Once the power has ended the updates
  // stop posing, or they would override the fade to idle.
  play->OnUpdate([self, heroRef] {
    auto* power = self.Get();
    Character* h = heroRef.Get();
    if (!power || !h || power->ended_) return;
    if (engine::Animator* a = h->animator()) a->Play(kStrikeState, 0, power->_lifetime.Normalize());
  });
  play->OnComplete([self, heroRef] {
    auto* power = self.Get();
    if (Character* h = heroRef.Get()) CrossFadeToIdle(*h);
    // A timeline without its end event must not leave the hero invulnerable and deaf for good.
    if (power && !power->ended_) power->OnEnd();
  });

  if (engine::GameObject* fx = _shockwaveFX.Get())
    engine::Object::Instantiate(*fx, hero.Position(), engine::math::Euler(-90, 0, 0));
  StartSwingTrails(hero);
  Busy = true;
}

void SuperpowerDebris_ABGroup_1::StartSwingTrails(Character& hero) {
  systems.clear();
  for (ICrutchSwing* mark : hero.gameObject().GetComponentsInChildren<ICrutchSwing>())
    if (auto* ps = mark->gameObject().GetComponent<engine::ParticleSystem>()) systems.emplace_back(ps);
  // A timeline of 2 seconds with a normalizeScale of 0.45 gives 0.9 seconds of growth, followed by
  // the fade. The callbacks below capture the fade time and the system's reference by value, not
  // the power, so the trails still finish and switch off after its removal.
  const float grow = _lifetime.Duration() * normalizeScale;
  const float fade = trailFade;
  for (const auto& ref : systems) {
    engine::ParticleSystem* ps = ref.Get();
    engine::Transform& t = ps->transform();
    t.SetLocalScale(engine::Vec3(0));
    ps->Play(true);
    for (auto* trail : ps->gameObject().GetComponentsInChildren<engine::TrailRenderer>(true)) trail->emitting = true;
    engine::tw::Scale(t, engine::Vec3(1), grow)->OnComplete([ref, fade] {
      engine::ParticleSystem* p = ref.Get();
      if (!p) return;
      engine::tw::Scale(p->transform(), engine::Vec3(0), fade)->OnComplete([ref] {
        engine::ParticleSystem* q = ref.Get();
        if (!q) return;
        q->Stop(true);
        for (auto* trail : q->gameObject().GetComponentsInChildren<engine::TrailRenderer>(true))
          trail->emitting = false;
      });
    });
  }
}

void SuperpowerDebris_ABGroup_1::OnBegin() {
  superpunchSlowmo.StartSlow();
  superpunchFade.FadeAllRuntime();
}

void SuperpowerDebris_ABGroup_1::OnShockwave() {
  Character* hero = _character;
  if (!hero) return;
  // Both fronts start from where the hero stands now and do not follow it afterwards.
  const float originX = hero->Position().x;
  for (int side : {1, -1}) {
    engine::Log::Debug("SuperpowerDebris_ABGroup_1: shockwave " + std::to_string(side));
    std::vector<engine::Ref<Enemy>> targets;
    for (const auto& lane : hero->Layers())
      if (lane && lane->direction == side)
        for (const auto& e : lane->enemies())
          if (e) targets.push_back(e);
    // Rolled once per side: all enemies of one front take the same base damage, while the two
    // sides may differ.
    const float damage = RollBaseDamage(*hero) * _damageMultiplier;
    hero->StartRoutine(
        Sweep(engine::Ref<Character>(hero), std::move(targets), originX, side, _shockwaveSpeed, damage, _physicForce));
    superpunchSlowmo.EndSlow();
    superpunchFade.RestoreAllRuntime();
  }
  shake.DoShake(1);
}

void SuperpowerDebris_ABGroup_1::OnEnd() {
  if (ended_) return;
  ended_ = true;
  // Taken before RemoveSelf, because OnRemove clears _character and the hero is still needed
  // below.
  Character* hero = _character;
  if (!hero) return;
  RemoveSelf();
  hero->UserInputIgnore = false;
  CrossFadeToIdle(*hero);
}

void SuperpowerDebris_ABGroup_1::OnRemove(Character& hero) {
  Busy = false;
  if (engine::Animator* a = hero.animator()) a->speed = 1;
  // The sequence gives the taps back itself; a removal from elsewhere must not leave the hero deaf.
  hero.UserInputIgnore = false;
  // The bar keeps the offset it last had.
  if (hpBarFollow.IsRunning()) hero.StopRoutine(hpBarFollow);
  hpBarFollow = {};
  EndGodModeLater(hero, true);
  // The copy goes at the end of this frame: its timeline must not step it afterwards.
  if (_lifetime._tweener) _lifetime._tweener->Kill();
  _lifetime._tweener.reset();
  Ability::OnRemove(hero);
  _character = nullptr;
}
