/*
 * Runs the blink superpower: the hero vanishes and two pooled clones strike the enemies near or
 * inside the view, right and left in turn. OnAdd locks the hero and starts Launch on him, which
 * either plays a high-five when no enemy is in reach or sends out one Hit per target and waits for
 * each strike. A Hit is shared by its strike routine and a flight routine on the enemy, which
 * keeps the body flying until Launch releases all hits together. Objects can disappear during a
 * wait, so the routines hold refs and check them again afterwards. The dash effect and the punch
 * counter are common to all strikes.
 */
#include "powers/superpower_blink.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// Launch sets the hero's animator speed under this key and CloseRun removes it, so both must use
// the same one.
const char* const kSpeedKey = "Blink";
constexpr const char* kDissolve = "_DissolveAmount";

void SetHealthBarShown(Character& hero, bool shown) {
  // A missing bar, or one that is not an engine component, is left alone.
  if (auto* bar = dynamic_cast<engine::Component*>(hero.healthBar())) bar->gameObject().SetActive(shown);
}

FXItem* PlayAt(FXType type, engine::Vec3 position) {
  return FXPool::Play(type, position, engine::math::Euler(0, 0, 0));
}

void Restart(FXItem* item) {
  if (!item) return;
  if (engine::ParticleSystem* ps = item->Particle()) {
    ps->Stop();
    ps->Play();
  }
}

// Moves the dash effect in five frame steps: step k of 5 puts it at lerp(from, to, k / 5).
engine::Routine DashSteps(engine::Ref<FXItem> item, engine::Vec3 from, engine::Vec3 to) {
  // From x = 0 to x = 10 the effect stands at 2, 4, 6, 8 and 10. The last step is also followed by
  // a frame's wait, and the frames pass even when the effect is gone.
  for (int k = 1; k <= 5; ++k) {
    if (FXItem* fx = item.Get()) fx->transform().SetPosition(engine::math::Lerp(from, to, static_cast<float>(k) / 5));
    co_await engine::Wait::NextFrame();
  }
}

GhostClone* TakeClone(GhostClone& tmpl) {
  engine::GameObject* go = Pool::Instance()->Get(&tmpl.gameObject(), nullptr);
  return go ? go->GetComponent<GhostClone>() : nullptr;
}

// Hands both clones back to the pool; a clone whose object is gone is skipped.
void CloseRun(Character* hero, engine::Ref<GhostClone> left, engine::Ref<GhostClone> right) {
  // The hero and the clones are handled separately, and the superpower is not needed: on both
  // paths RemoveSelf has been called before this.
  if (hero) {
    hero->RemoveAnimatorSpeedKey(kSpeedKey);
    SetHealthBarShown(*hero, true);
  }
  for (GhostClone* clone : {left.Get(), right.Get()})
    if (clone && !clone->IsDestroying()) clone->ReturnToPool();
}

}  // namespace

// ---------------------------------------------------------------- the superpower

void SuperpowerBlink::OnAdd(Character& hero, bool playAddFx) {
  Superpower::OnAdd(hero, playAddFx);
  // Sets what BeginRun sets except the turn to the right, which only the high-five path makes.
  _character = &hero;
  hero.IsGod = true;
  hero.UserInputIgnore = true;
  // Rolled and read before the launch's first step, which runs at once.
  baseDamage = RollBaseDamage(hero);
  // Without the clip the length already stored in the field stays in use.
  if (const float length = ClipLength(hero, "Blink_HighFive"); length > 0) highFive_anim_length = length;
  Busy = true;
  hero.StartRoutine(Launch(engine::Ref<SuperpowerBlink>(this), engine::Ref<Character>(&hero)));
}

void SuperpowerBlink::OnRemove(Character& hero) {
  // Input and vulnerability come back at once here, without the delay of EndGodModeLater. Launch
  // may still be running on the hero at this point.
  Busy = false;
  hero.HPBarTrack(engine::Vec3(0));
  hero.UserInputIgnore = false;
  hero.IsGod = false;
  Superpower::OnRemove(hero);
  _character = nullptr;
}

int SuperpowerBlink::FindEnemies(std::vector<Enemy*>& rightEnemies, std::vector<Enemy*>& leftEnemies) const {
  Character* hero = _character;
  engine::Camera* camera = Eye::HasInstance() ? Eye::Instance()->Camera() : nullptr;
  // Without a hero or a camera the result is 0 and Launch takes the high-five path.
  if (!hero || !camera) return 0;
  const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);
  for (const auto& lane : hero->Layers()) {
    if (!lane || lane->direction == 0) continue;
    const bool right = lane->direction > 0;
    // Frustum planes come with the left one at index 0 and the right one at 1, their normals
    // pointing into the view. An enemy is tested only against the edge on its lane's side.
    const engine::Plane& edge = planes[right ? 1 : 0];
    for (const engine::Ref<Enemy>& ref : lane->enemies()) {
      Enemy* e = ref.Get();
      if (!e || e->IsDead()) continue;
      // The distance is negative outside the view: with affectRadius 2 an enemy 1.5 beyond the
      // edge (-1.5) is taken and one 2.5 beyond (-2.5) is not.
      if (edge.GetDistanceToPoint(e->Position()) > -affectRadius) (right ? rightEnemies : leftEnemies).push_back(e);
    }
  }
  return static_cast<int>(rightEnemies.size() + leftEnemies.size());
}

engine::Routine SuperpowerBlink::Launch(engine::Ref<SuperpowerBlink> self, engine::Ref<Character> heroRef) {
  engine::Ref<GhostClone> leftClone, rightClone;
  std::vector<Enemy*> right, left;
  {
    Character* hero = heroRef.Get();
    if (!hero || !self) co_return;
    GhostClone* tmpl = self->cloneTemplate.Get();
    if (!tmpl) {
      engine::Log::Error("SuperpowerBlink: the asset has no clone template; the blink ends at once");
      self->RemoveSelf();
      co_return;
    }
    // Both clones are taken before the path is chosen, so the high-five path, which shows only the
    // left one, still hands both back.
    leftClone = TakeClone(*tmpl);
    rightClone = TakeClone(*tmpl);
    self->superpunchFade.FadeAllRuntime();
    self->superpunchSlowmo.StartSlow();
    self->FindEnemies(right, left);
  }

  if (right.empty() && left.empty()) {
    Character* hero = heroRef.Get();
    hero->Look(engine::Vec2Int(1, 0));
    const engine::Vec3 at = hero->Position();
    if (GhostClone* clone = leftClone.Get()) {
      clone->transform().SetPosition(at);
      clone->transform().SetRotation(engine::math::Euler(0, 90, 0));
      if (engine::Animator* a = clone->animator.Get()) {
        a->Play("Blink_HighFive");
        a->speed = 1;
      }
      clone->Show(self->cloneHFShowDuration);
    }
    if (engine::Animator* a = hero->animator()) a->Play("Blink_HighFive");
    hero->SetAnimatorSpeed(kSpeedKey, 1, 3);
    FXItem* dash = PlayAt(FXType::Blink_Dash, at);
    dashFX = dash;
    const engine::Vec3 cloneAt = leftClone ? leftClone->transform().position() : at;
    // With hero and clone at x = 0 the dash runs from 10 to 1, through 8.2, 6.4, 4.6 and 2.8.
    co_await DashSteps(engine::Ref<FXItem>(dash), at + engine::Vec3(10, 0, 0), cloneAt + engine::Vec3(1, 0, 0));
    // dashFX is shared, so the effect is pushed only if no other one has taken its place during
    // the steps.
    if (FXItem* fx = dashFX.Get(); fx && fx == dash) FXPool::Push(*fx, 2);
    const float delay = self ? self->cloneDissolveDelay : 0;
    // Read before the waits because the superpower is removed between them. A 2 s clip with a 0.5
    // s delay leaves 1.5 s, so the total stays at the clip's length.
    const float rest = self ? self->highFive_anim_length - delay : 0;
    co_await engine::Wait::Seconds(delay);
    if (self) {
      if (GhostClone* clone = leftClone.Get()) clone->Hide(self->cloneHFHideDuration);
      // Both calls use members of the superpower, so they must come before RemoveSelf.
      self->superpunchFade.RestoreAllRuntime();
      self->superpunchSlowmo.EndSlow();
      // The hero acts again while the high-five still plays.
      self->RemoveSelf();
    }
    co_await engine::Wait::Seconds(std::max(rest, 0.0f));
    CloseRun(heroRef.Get(), leftClone, rightClone);
    co_return;
  }

  {
    Character* hero = heroRef.Get();
    // The slow-down already running has its own copy of this list and is not changed by the
    // clearing.
    self->superpunchSlowmo.ignoringEnemies.clear();
    if (engine::Animator* a = hero->animator()) a->Play("Blink_Concentration");
  }
  co_await engine::Wait::Seconds(self->concentrationTime);
  if (!self || !heroRef) co_return;

  {
    Character* hero = heroRef.Get();
    hero->Dissolve(1, self->playerDissolveDuration);
    hero->SwitchSkinAttachedObjects(false);
    if (FXItem* fx = PlayAt(FXType::Blink_Blink, hero->Position())) FXPool::Push(*fx, 1);
    SetHealthBarShown(*hero, false);
  }
  // The wait and the length of the dissolve are separate settings: a shorter wait starts the
  // strikes while the hero is still fading.
  co_await engine::Wait::Seconds(self->playerDissolveTime);
  if (!self || !heroRef) co_return;

  std::vector<std::shared_ptr<Hit>> hits;
  {
    Character* hero = heroRef.Get();
    // Freezes the hero's animator while he is away; the key stays set until CloseRun.
    hero->SetAnimatorSpeed(kSpeedKey, 0, 3);
    const engine::Vec3 from = hero->Position();
    auto nearest = [from](Enemy* a, Enemy* b) {
      return engine::math::Distance(a->Position(), from) < engine::math::Distance(b->Position(), from);
    };
    // Each side is struck from the nearest enemy outwards.
    std::stable_sort(right.begin(), right.end(), nearest);
    std::stable_sort(left.begin(), left.end(), nearest);
    dashFX = PlayAt(FXType::Blink_Dash, from);
  }
  // The targets are held by reference: one may be gone before its turn.
  std::vector<engine::Ref<Enemy>> rightRefs(right.begin(), right.end()), leftRefs(left.begin(), left.end());
  const size_t pairs = std::max(rightRefs.size(), leftRefs.size());
  // Three targets on the right and one on the left give the order R0, L0, R1, R2. A turn without a
  // target or clone is skipped, but the delay after the pair still runs.
  for (size_t i = 0; i < pairs; ++i) {
    for (int turn = 0; turn < 2; ++turn) {
      const auto& side = turn == 0 ? rightRefs : leftRefs;
      GhostClone* clone = (turn == 0 ? leftClone : rightClone).Get();
      Enemy* target = i < side.size() ? side[i].Get() : nullptr;
      if (!target || !clone || !self || !heroRef) continue;
      auto hit = Hit::Make(*heroRef.Get(), *clone, turn == 0 ? -1 : 1, *target, *self.Get());
      hits.push_back(hit);
      // Waits for the strike only, not for the enemy's flight, which goes on in its own routine.
      co_await hit->current;
    }
    co_await engine::Wait::Seconds(self ? self->nextLayerDelay : 0);
  }
  if (!self || !heroRef) co_return;

  if (FXItem* dash = dashFX.Get()) {
    Restart(dash);
    // Brings the dash from its last position back to the hero before he reappears.
    co_await DashSteps(engine::Ref<FXItem>(dash), dash->transform().position(), heroRef->Position());
    if (dash == dashFX.Get()) {
      dash->Stop();
      FXPool::Push(*dash, 0.2f);
    }
  }
  if (!self || !heroRef) co_return;

  {
    Character* hero = heroRef.Get();
    // The enemies struck so far have been kept flying; all of them are let go in the same step.
    for (const auto& hit : hits) hit->Relese();
    self->superpunchFade.RestoreAllRuntime();
    self->superpunchSlowmo.EndSlow();
    if (engine::Animator* a = hero->animator()) a->CrossFade("Idle", self->playerDissolveTime);
    hero->Dissolve(0, self->playerDissolveDuration);
    hero->SwitchSkinAttachedObjects(true);
  }
  // The hero stays invulnerable and deaf to input for this wait, since only RemoveSelf ends both.
  co_await engine::Wait::Seconds(self->playerDissolveTime);
  if (self) self->RemoveSelf();
  CloseRun(heroRef.Get(), leftClone, rightClone);
}

// ---------------------------------------------------------------- one strike

std::shared_ptr<SuperpowerBlink::Hit> SuperpowerBlink::Hit::Make(engine::Behaviour& owner, GhostClone& clone, int side,
                                                                 Enemy& target, SuperpowerBlink& data) {
  auto hit = std::make_shared<Hit>();
  hit->clone = &clone;
  hit->target = &target;
  hit->data = &data;
  hit->side = side;
  // Damage and flight values are copied, so an enemy already hit flies on without the superpower.
  // The initialiser is positional and must follow the field order of Flight.
  hit->damage_ = data.baseDamage * data.damageMultiply;
  hit->flight_ = {data.VerticalTrajectory,      data.DragForce,  data.VerticalMul,        data.HitForce,
                  data.HitVerticality,          data.Force,      data.ReleseAcceleration, data.MaxReleseVelocity,
                  data.liveEnemiesStandUpDelay, data.randomBones};
  // For a right-hand target side is -1: with the enemy at x = 4 and an offset of 1 the clone
  // stands at 3, turned by 90 degrees towards it. The left side mirrors this.
  clone.transform().SetPosition(target.Position() +
                                engine::Vec3(static_cast<float>(side) * data.clonePositionOffset, 0, 0));
  clone.transform().SetRotation(engine::math::Euler(0, -90.0f * static_cast<float>(side), 0));
  if (engine::Animator* a = clone.animator.Get()) a->Play("Idle");
  // Everything above must be set before the start, because Do reads these fields in its first
  // step.
  hit->current = owner.StartRoutine(Do(hit));
  return hit;
}

engine::Transform& SuperpowerBlink::Hit::transform() const {
  if (GhostClone* c = clone.Get()) return c->transform();
  // Stands in when the clone is gone, so that a caller still gets a transform.
  return Runtime::Instance()->transform();
}

// Holding the hit by shared pointer keeps it alive through the waits, whatever happens to the list
// in Launch.
engine::Routine SuperpowerBlink::Hit::Do(std::shared_ptr<Hit> self) {
  SuperpowerBlink* data = self->data.Get();
  GhostClone* clone = self->clone.Get();
  if (!data || !clone) co_return;
  clone->Show(data->cloneShowDuration);
  fxBoneAttachment variant;
  int index = 0;
  if (!data->punchEffects.empty()) {
    // Strikes go through the effects in turn: with three of them the indices run 0, 1, 2, 0. The
    // same index selects the clone's attack animation.
    index = punch % static_cast<int>(data->punchEffects.size());
    variant = data->punchEffects[static_cast<size_t>(index)];
  }
  ++punch;
  if (engine::Animator* a = clone->animator.Get()) {
    a->SetInteger("Attack", index);
    a->speed = variant.speed;
  }
  if (FXItem* dash = dashFX.Get()) {
    Restart(dash);
    co_await DashSteps(engine::Ref<FXItem>(dash), dash->transform().position(), clone->transform().position());
  }
  // The delay is shortened along with the animation: 0.3 s at speed 1.5 becomes 0.2 s. A speed of
  // 0 or less means no wait.
  co_await engine::Wait::Seconds(variant.speed > 0 ? variant.fxDelay / variant.speed : 0);
  clone = self->clone.Get();
  if (!clone) co_return;
  if (variant.fx != FXType::None)
    if (FXItem* fx =
            FXPool::Play(variant.fx, engine::Vec3(0), engine::math::Euler(0, 0, 0), &clone->GetBone(variant.bone)))
      // Back before the clone is parked: an effect left under it would sleep in the pool with it.
      FXPool::Push(*fx, std::max(fx->Duration(), 0.1f));
  if (Enemy* target = self->target.Get()) {
    target->AddDamage(self->damage_, self.get(), AttackType::NORMAL, true, false);
    // The flight runs on the enemy, not on the hero who runs this strike, and is not awaited.
    self->fly = target->StartRoutine(Fly(self));
  }
  // Launch is waiting for this routine, so this delay also holds back the next strike.
  co_await engine::Wait::Seconds(self->data ? self->data->nextHitDelay : 0);
  clone = self->clone.Get();
  if (!clone || !self->data) co_return;
  if (FXItem* fx = PlayAt(FXType::Blink_Blink, clone->transform().position())) FXPool::Push(*fx, 1);
  clone->Hide(self->data->cloneHideDuration);
}

engine::Routine SuperpowerBlink::Hit::Fly(std::shared_ptr<Hit> self) {
  Enemy* target = self->target.Get();
  if (!target) co_return;
  ::Ragdoll* body = target->Ragdoll();
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  if (body)
    for (engine::Rigidbody* rb : body->gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
      bodies.emplace_back(rb);
  target->TransitionToRagdoll(engine::Vec3(0));
  Ragdoll::Bone* rootBone = body ? body->GetBone(BoneType::Body) : nullptr;
  engine::Ref<engine::Rigidbody> root = rootBone ? rootBone->Rigidbody() : nullptr;
  if (!root) {
    engine::Log::Error("SuperpowerBlink: a struck enemy has no rigid body bone Body; it does not fly");
    co_return;
  }
  // The reference stays valid because the routine's own shared pointer keeps the hit alive.
  const Flight& f = self->flight_;
  for (const auto& rb : bodies)
    if (rb) {
      // Without gravity the path depends on the forces and the drag curve below until the release.
      rb->useGravity = false;
      rb->drag = 0;
    }
  engine::Vec3 last = root->transform().position();
  const float s = static_cast<float>(self->side);
  if (!f.randomBones.empty()) {
    const BoneType bone =
        f.randomBones[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(f.randomBones.size())))];
    // One starting kick on a random bone, away from the clone: side -1 and verticality 0.25 give
    // the direction (0.75, 0.25) before normalising. An empty bone list means no kick.
    const engine::Vec3 d = engine::math::Normalized(engine::Vec3((1 - f.hitVerticality) * -s, f.hitVerticality, 0));
    if (Ragdoll::Bone* b = body->GetBone(bone); b && b->Rigidbody()) b->Rigidbody()->AddForce(d * f.force * f.hitForce);
  }
  while (root) {
    // Checked at the start of each frame, so gravity returns on the first pass after Relese sets
    // the flag.
    if (self->relese) {
      for (const auto& ref : bodies) {
        engine::Rigidbody* rb = ref.Get();
        if (!rb) continue;
        rb->useGravity = true;
        rb->drag = 0;
        // With a factor of 0.5 and a limit of 8, a speed of 20 becomes 10 and is then cut to 8.
        rb->SetVelocity(engine::math::ClampMagnitude(rb->velocity() * f.releseAcceleration, f.maxReleseVelocity));
      }
      co_return;
    }
    const engine::Vec3 p = root->transform().position();
    // Two distances grow side by side: a step of 3 across and 4 up adds 3 to xDist, which drives
    // the height curve, and 5 to Dist, which drives the drag.
    self->xDist += std::abs(p.x - last.x);
    self->Dist += engine::math::Distance(p, last);
    last = p;
    const float drag = f.dragForce.Evaluate(self->Dist);
    for (const auto& ref : bodies)
      if (engine::Rigidbody* rb = ref.Get()) rb->drag = drag;
    const float y = f.verticalTrajectory.Evaluate(self->xDist) * f.verticalMul;
    // Normalising keeps the push at f.force whatever the curve says; y only tilts it. At y = 1 it
    // points 45 degrees upwards, at y = 0 straight sideways.
    root->AddForce(engine::math::Normalized(engine::Vec3(-s, y, 0)) * f.force);
    co_await engine::Wait::NextFrame();
  }
}

void SuperpowerBlink::Hit::Relese() {
  if (Enemy* e = target.Get()) {
    if (e->IsDead()) {
      if (::Ragdoll* body = e->Ragdoll())
        if (engine::TweenRef t = body->Dissolve(1, 1)) t->SetDelay(3);
      engine::Object::Destroy(&e->gameObject(), 5);
    } else {
      // A survivor goes back to its animation after the stand-up delay.
      e->TransitionToAnimation(flight_.standUpDelay);
    }
  }
  // Set even when the enemy is gone; Fly reads it to stop pushing.
  relese = true;
}

// ---------------------------------------------------------------- the clone

void GhostClone::Awake() { animator = GetComponent<engine::Animator>(); }

void GhostClone::OnEnable() {
  // 1 is fully dissolved: a clone fresh from the pool stays invisible until Show.
  dissolve = 1;
  Write(1);
}

void GhostClone::Write(float value) {
  if (engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get())
    if (engine::Material* m = mesh->material()) m->SetFloat(kDissolve, value);
}

void GhostClone::Show(float duration) {
  showDuration = duration;
  dissolve = 1;
  // A Hide from the clone's previous strike may still be running and would write the same value.
  if (tween_) tween_->Kill();
  engine::Ref<GhostClone> ref(this);
  tween_ = engine::tw::Float(1, 0, duration, [ref](float v) {
    if (GhostClone* c = ref.Get()) {
      c->dissolve = v;
      c->Write(v);
    }
  });
}

void GhostClone::Hide(float duration, std::function<void()> onComplete) {
  hideDuration = duration;
  // Starts from fully visible, even if a Show was still under way.
  dissolve = 0;
  if (tween_) tween_->Kill();
  engine::Ref<GhostClone> ref(this);
  tween_ = engine::tw::Float(0, 1, duration, [ref](float v) {
    if (GhostClone* c = ref.Get()) {
      c->dissolve = v;
      c->Write(v);
    }
  });
  if (onComplete) tween_->OnComplete(std::move(onComplete));
}

engine::Transform& GhostClone::GetBone(BoneType type) const {
  // The first entry of that type with a live transform wins; otherwise the clone's own transform
  // is used, so an effect still has a parent.
  for (const auto& b : bones)
    if (b.Key() == type && b.Transform()) return *b.Transform();
  return transform();
}

void GhostClone::ReturnToPool() {
  // Stopped before parking, so that an old tween cannot write to the clone once it is in the pool
  // or in use again.
  if (tween_) tween_->Kill();
  tween_.reset();
  Pool::Instance()->Return(this);
}
