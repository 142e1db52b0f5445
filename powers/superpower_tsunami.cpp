/*
 * Drives a timed attack in which a wave crosses the ground around the hero, damages enemies and
 * drags their bodies along. OnAdd fixes the damage and clip lengths, then starts TsunamiLaunch,
 * which steps through rise, attack and landing and starts a tween that calls WaveUpdate. Each
 * update places the wave, then Sweep records new victims in affactedEnemies and Carry moves the
 * recorded ones. DestroyWave ends that state, from the routine or from OnRemove, and finished_
 * tells OnRemove whether the sequence already closed its own effects.
 */
#include "powers/superpower_tsunami.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/random/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {
// The PhaseSpeed calls and the cleanup in OnRemove must use the same key, or the last phase's
// animator speed would stay on the hero.
constexpr const char* kSpeedKey = "Tsunami";
// The wave stands turned this far about the vertical, so that it runs diagonally across the playfield.
constexpr float kWaveTurn = -135;
// Limits the side offset stored for a victim: a local x of -3 is kept as -1.7. This bounds the
// sideways drift in Carry for enemies caught far from the wave's middle.
constexpr float kSideClamp = 1.7f;
constexpr float kGetUpAfter = 4;

// Gives null when the hero has no ragdoll or the ragdoll lacks the bone; the routine then leaves
// out that effect and carries on.
engine::Transform* BoneTransform(Character& hero, BoneType bone) {
  ::Ragdoll* body = hero.Ragdoll();
  ::Ragdoll::Bone* b = body ? body->GetBone(bone) : nullptr;
  return b ? b->Transform() : nullptr;
}
}  // namespace

void SuperpowerTsunami::OnAdd(Character& character, bool playAddFx) {
  Superpower::OnAdd(character, playAddFx);
  BeginRun(character);
  // Rolled once per run, so every enemy the wave hits takes the same damage. This and the clip
  // lengths are read by the routine and the wave, so they are set before the routine starts.
  baseDamage = RollBaseDamage(character);
  risingLength = ClipLength(character, "Tsunami_Rising");
  attackLength = ClipLength(character, "Tsunami_Attack");
  landingLength = ClipLength(character, "Tsunami_Landing");
  character.StartRoutine(TsunamiLaunch(engine::Ref<SuperpowerTsunami>(this), engine::Ref<Character>(&character)));
  StartHPBarFollow(character);
  Busy = true;
}

void SuperpowerTsunami::OnRemove(Character& character) {
  Busy = false;
  StopHPBarFollow(character);
  character.RemoveAnimatorSpeedKey(kSpeedKey);
  character.UserInputIgnore = false;
  // Cut short, the sequence never reaches its own ends of the presentation and of the invulnerability.
  if (!finished_) {
    EndPresentation();
    CameraLand();
    character.IsGod = false;
  }
  // Removed before its wave ended (the level's end removes every power): nothing may be left carried or standing.
  DestroyWave();
  Superpower::OnRemove(character);
  // Cleared last, because the steps above still work on the hero. From here WaveUpdate does
  // nothing and transform() falls back to the runtime's transform.
  _character = nullptr;
}

engine::Transform& SuperpowerTsunami::transform() const {
  if (_character) return _character->transform();
  return Runtime::Instance()->transform();
}

// Compares object addresses, so an entry whose enemy is gone matches nobody. Sweep relies on this
// to hit an enemy only once per wave.
bool SuperpowerTsunami::HasAffactedEnemy(const Enemy& enemy) const {
  return std::any_of(affactedEnemies.begin(), affactedEnemies.end(),
                     [&enemy](const Carried& c) { return c.enemy.Get() == &enemy; });
}

void SuperpowerTsunami::WaveUpdate(engine::Transform& waveTransform, float t) {
  if (!_character) return;
  const engine::Vec3 h = _character->Position();
  // The path is measured from the hero's current ground position, so the wave shifts along if the
  // hero moves. With wavePath (-10, 10), t = 0.25 gives -5; the default direction (1, 0, 1) is not
  // unit length, so the offset is (-5, 0, -5), about 7.07 units away.
  waveTransform.SetPosition(engine::Vec3(h.x, 0, h.z) +
                            waweMuvingDirection * (wavePath.x + (wavePath.y - wavePath.x) * t));
  // The curve adds to the fixed turn: a value of 10 gives -125 degrees.
  waveTransform.SetRotation(engine::math::Euler(0, waveRotation.Evaluate(t) + kWaveTurn, 0));
  if (waterRenderer)
    if (engine::Material* m = waterRenderer->material()) {
      m->SetFloat("_Transparency", waterTransparencyFading.Evaluate(t));
      m->SetFloat("_DissolveOffset", waterDissolveOffset.Evaluate(t));
    }
  // Sweep comes first so that an enemy hit in this update is also carried in it. Both need the
  // wave's new position and rotation, set above.
  Sweep(waveTransform);
  Carry(waveTransform);
}

void SuperpowerTsunami::Sweep(engine::Transform& waveTransform) {
  ::Location* location = Runtime::Instance()->CurrentLocation();
  ::World* world = location ? location->World() : nullptr;
  if (!world) return;
  const float damage = baseDamage * damageMultiply;
  // A hit enemy leaves its lane (ragdoll, or death): each lane is walked on a copy so no neighbour is skipped.
  for (const auto& domain : std::vector<std::shared_ptr<World::VerticalDomain>>(world->_verticalDomains)) {
    if (!domain) continue;
    for (const auto& lane : std::vector<std::shared_ptr<Zolt::RuntimeFlow::CharacterLayer>>(domain->_layers)) {
      if (!lane) continue;
      for (const engine::Ref<Enemy>& ref : std::vector<engine::Ref<Enemy>>(lane->enemies())) {
        Enemy* e = ref.Get();
        if (!e || HasAffactedEnemy(*e)) continue;
        // The test is made in the wave's own space, so it follows the wave's turn. An enemy at
        // local z of 0 or more is left for a later update.
        if (waveTransform.InverseTransformPoint(e->Position()).z >= 0) continue;
        const float local = waveTransform.InverseTransformPoint(e->Position()).x;
        // Recorded before the damage and the ragdoll change, both of which may take the enemy out
        // of its lane. The random factor gives each victim its own pace along the pose curves, so
        // bodies caught together spread apart.
        affactedEnemies.push_back(Carried{ref, 0, engine::Random::Range(minMaxTimescale.x, minMaxTimescale.y),
                                          std::clamp(local, -kSideClamp, kSideClamp)});
        e->AddDamage(damage, this, AttackType::NORMAL, true, true);
        e->TransitionToRagdoll(engine::Vec3(0));
        e->TransitionToAnimation(kGetUpAfter);
      }
    }
  }
}

// Places each victim's pelvis directly from the pose curves instead of by forces. Entries whose
// enemy, ragdoll or pelvis is gone are passed over but stay in the list.
void SuperpowerTsunami::Carry(engine::Transform& waveTransform) {
  const float dt = engine::Time::deltaTime;
  const engine::Vec3 right = waveTransform.right();
  const float up = waveTransform.lossyScale().y;
  for (Carried& c : affactedEnemies) {
    Enemy* e = c.enemy.Get();
    ::Ragdoll* body = e ? e->Ragdoll() : nullptr;
    ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
    engine::Transform* pt = pelvis ? pelvis->Transform() : nullptr;
    if (!pt) continue;
    engine::Rigidbody* rb = pelvis->Rigidbody();
    // Repeated every update, so physics cannot take the body back while the wave holds it.
    // ReleaseCarried undoes it.
    if (rb) rb->SetKinematic(true);
    const engine::Vec3 target = waveTransform.TransformPoint(engine::Vec3(0, 0, poseSideByTime.Evaluate(c.time))) +
                                engine::Vec3(0, 1, 0) * (poseUpByTime.Evaluate(c.time) * up);
    const engine::Vec3 p = pt->position();
    engine::Vec3 move = target - p;
    // Dropping the part of the move along the wave's right axis keeps the body in its own place
    // across the wave; otherwise all victims would be pulled to the middle line. Only the drift
    // then moves it sideways: side 1.7 with xVelocityFactor 0.5 gives 0.85 units per second.
    move -= right * glm::dot(move, right);
    move += right * (c.side * xVelocityFactor * dt);
    const engine::Quat turn = glm::angleAxis(glm::radians(rotationSpeed * dt), right) * pt->rotation();
    if (rb) {
      rb->SetPosition(p + move);
      rb->SetRotation(turn);
    }
    // The transform is written along with the rigidbody so that the two agree within this update;
    // without a rigidbody it is the only thing moved.
    pt->SetPosition(p + move);
    pt->SetRotation(turn);
    // With a lifetime of 2, dt 0.02 and factor 1.5 the step is 0.02 / 2 * 2 * 1.5 = 0.03, so carry
    // time nears 3 by the wave's end. A lifetime of zero or less holds it still and avoids the
    // division.
    c.time += waweLifetime > 0 ? dt / waweLifetime * 2 * c.factor : 0;
  }
}

void SuperpowerTsunami::ReleaseCarried() {
  for (const Carried& c : affactedEnemies) {
    Enemy* e = c.enemy.Get();
    ::Ragdoll* body = e ? e->Ragdoll() : nullptr;
    ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
    if (engine::Rigidbody* rb = pelvis ? pelvis->Rigidbody() : nullptr) rb->SetKinematic(false);
  }
}

void SuperpowerTsunami::EndPresentation() {
  superpunchFade.RestoreAllRuntime();
  superpunchSlowmo.EndSlow();
  // Effects that are already inactive are not pushed again; the list is then emptied so that a
  // second call finds nothing.
  for (const auto& ref : effects_)
    if (auto* fx = dynamic_cast<FXItem*>(ref.Get()); fx && fx->gameObject().activeInHierarchy()) fx->Push();
  effects_.clear();
}

// Can be called repeatedly: the routine calls it at the wave's end and OnRemove calls it again.
// The tween is killed first so that no update makes bodies kinematic again, and the bodies are
// released before the list that names them is cleared.
void SuperpowerTsunami::DestroyWave() {
  if (waveTween_) waveTween_->Kill();
  waveTween_.reset();
  ReleaseCarried();
  affactedEnemies.clear();
  if (engine::GameObject* w = wave.Get()) engine::Object::Destroy(w);
  wave = nullptr;
  waterRenderer = nullptr;
}

// With the default times the run lasts 1 + 0.3 + 2 + 1 = 4.3 seconds. The power or the hero may
// vanish during any wait, so both references are resolved again after each one and the routine
// stops quietly if either is gone.
engine::Routine TsunamiLaunch(engine::Ref<SuperpowerTsunami> self, engine::Ref<Character> heroRef) {
  SuperpowerTsunami* t = self.Get();
  Character* hero = heroRef.Get();
  if (!t || !hero) co_return;
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;

  t->superpunchFade.FadeAllRuntime();
  t->superpunchSlowmo.StartSlow();
  if (auto* anim = hero->animator()) anim->Play("Tsunami_Rising");
  SuperpowerTsunami::PhaseSpeed(*hero, kSpeedKey, t->risingLength, t->beginingTime);
  t->CameraRise();
  co_await engine::Wait::Seconds(t->beginingTime * t->flashFXNormalizedTime);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  if (engine::Transform* pelvis = BoneTransform(*hero, BoneType::Pelvis))
    if (FXItem* fx = FXPool::Play(FXType::Tsunami_Flash, pelvis)) t->effects_.emplace_back(fx);
  co_await engine::Wait::Seconds(t->beginingTime * (1 - t->flashFXNormalizedTime));

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  // The attack phase covers the delay before the wave and the wave itself, 0.3 + 2 = 2.3 seconds
  // by default; the eye particles get the same lifetime.
  const float attack = t->waveDelay + t->waweLifetime;
  SuperpowerTsunami::PhaseSpeed(*hero, kSpeedKey, t->attackLength, attack);
  if (engine::Transform* head = BoneTransform(*hero, BoneType::Head))
    if (FXItem* fx = FXPool::Play(FXType::Tsunamy_Eyes, head)) {
      fx->transform().SetLocalPosition(fx->transform().localPosition() + t->eyesFXOffset);
      if (engine::ParticleSystem* ps = fx->_particleSystem.Get()) ps->main().startLifetime = attack;
      t->effects_.emplace_back(fx);
    }
  co_await engine::Wait::Seconds(t->waveDelay);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  if (const engine::GameObject* tmpl = t->waveTemplate.Get()) {
    const engine::Vec3 h = hero->Position();
    const engine::Vec3 at = engine::Vec3(h.x, 0, h.z) + t->waweMuvingDirection * t->wavePath.x;
    engine::GameObject* made = engine::Object::Instantiate(*tmpl, at, engine::math::Euler(0, kWaveTurn, 0), root);
    t->wave = made;
    t->affactedEnemies.clear();
    engine::Transform* water = made ? made->transform().Find("Water") : nullptr;
    t->waterRenderer = water ? water->gameObject().GetComponent<engine::Renderer>() : nullptr;
    // Without the renderer the wave still moves, hits and carries; only the water's fading is left
    // out.
    if (!t->waterRenderer)
      engine::Log::Error("SuperpowerTsunami: the wave template " + tmpl->Name() +
                         " has no \"Water\" child with a renderer");
    engine::Ref<engine::GameObject> waveRef(made);
    SuperpowerTsunami* owner = t;
    t->waveTween_ = engine::tw::Float(0, 1, t->waweLifetime, [owner, waveRef](float p) {
      if (engine::GameObject* w = waveRef.Get()) owner->WaveUpdate(w->transform(), p);
    });
    // The copy owns the tween's callback: a removed copy stops its wave.
    t->waveTween_->SetTarget(engine::Ref<engine::Object>(t));
  } else {
    engine::Log::Error("SuperpowerTsunami: no wave template; the wave hits nobody");
  }
  // This wait and the one after the puddles add up to the wave's lifetime, whatever the split.
  // They also run when there is no template, so the hero still lands on time.
  co_await engine::Wait::Seconds(t->waweLifetime * t->puddlesSpawnNormalizedTime);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  {
    const engine::Vec3 h = hero->Position();
    if (FXItem* fx = FXPool::Play(FXType::Tsunami_Puddles, engine::Vec3(h.x, 0, h.z), engine::math::Identity()))
      t->effects_.emplace_back(fx);
  }
  co_await engine::Wait::Seconds(t->waweLifetime * (1 - t->puddlesSpawnNormalizedTime));

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  t->DestroyWave();
  SuperpowerTsunami::PhaseSpeed(*hero, kSpeedKey, t->landingLength, t->landingTime);
  t->CameraLand();
  co_await engine::Wait::Seconds(t->landingTime);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  // Must be set before RemoveSelf, so that the removal leaves the invulnerability to
  // EndGodModeLater.
  t->finished_ = true;
  t->EndPresentation();
  t->EndGodModeLater(*hero, false);
  t->RemoveSelf();
}
