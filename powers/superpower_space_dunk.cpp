/*
 * Plays a timed leap in which the hero catches a falling meteor and slams it down on nearby
 * enemies. Launch is the timetable: it waits in scaled seconds and calls one step method after
 * another, from BeginCrouch to Finish. Beside it two tweens run, one moving the meteor to the
 * hands and one feeding slowmotionCurve into the level's time scale. Pooled effects are kept as a
 * ref plus an activation number and used only while both still match. Finish and OnRemove both
 * withdraw the time scale request, so an interrupted run cannot leave the level slowed.
 */
#include "powers/superpower_space_dunk.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "foundation/time_manager.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AttackType;

namespace {

// An empty name means that no sound is wanted and passes silently; a name without a group is
// logged and the sequence goes on.
void PlayGroup(const std::string& name) {
  if (name.empty()) return;
  if (engine::AudioSystem::SoundGroupExists(name))
    engine::AudioSystem::PlaySound(name);
  else
    engine::Log::Warning("SuperpowerSpaceDunk: no sound group \"" + name + "\"");
}

// An item is ours only while it has not been returned and handed out again.
FXItem* Owned(const engine::Ref<FXItem>& ref, uint64_t activation) {
  // The pool reuses objects, so a live ref alone proves nothing: if the item was played again for
  // someone else, its activation differs from the stored one and the answer is nullptr.
  FXItem* item = ref.Get();
  return item && item->Activation() == activation && item->gameObject().activeSelf() ? item : nullptr;
}

// Gives nullptr once the copy is destroyed. Launch asks again after each wait and ends there.
SuperpowerSpaceDunk* Live(const engine::Ref<engine::Object>& self) {
  return dynamic_cast<SuperpowerSpaceDunk*>(self.Get());
}

// Waits are in scaled seconds, so the global request slows the sequence as it slows everything else. The copy is
// removed (and destroyed) part way: what the last steps need is taken before that.
engine::Routine Launch(engine::Ref<engine::Object> self, engine::Ref<Zolt::RuntimeFlow::Character> heroRef) {
  auto* p = Live(self);
  if (!p) co_return;
  p->BeginCrouch();
  co_await engine::Wait::NextFrame();
  if (!(p = Live(self))) co_return;
  p->LaunchMeteor();
  co_await engine::Wait::Seconds(p->waitForJumpTime);
  if (!(p = Live(self))) co_return;
  p->StartCatch();
  co_await engine::Wait::Seconds(p->catchTime);
  if (!(p = Live(self))) co_return;
  p->StartTurn();
  co_await engine::Wait::Seconds(p->turnOnTime);
  if (!(p = Live(self))) co_return;
  p->StartSlam();
  // The explosion comes before the end of the slam: with crushTime 1 and an offset of 0.2 it goes
  // off after 0.8 s. The next wait adds the 0.2 back, so the ball is stopped deleteBallTimeOffset
  // after the slam's end. An offset larger than crushTime explodes at once.
  co_await engine::Wait::Seconds(std::max(0.0f, p->crushTime - p->explosionTimeOffset));
  if (!(p = Live(self))) co_return;
  p->Explode();
  co_await engine::Wait::Seconds(std::max(0.0f, p->explosionTimeOffset + p->deleteBallTimeOffset));
  if (!(p = Live(self))) co_return;
  p->StopMeteor();
  co_await engine::Wait::Seconds(p->deleteFXTimeOffset);
  if (!(p = Live(self))) co_return;
  p->ReturnMeteor();
  co_await engine::Wait::Seconds(p->endDelay);
  if (!(p = Live(self))) co_return;
  // Copied out before Finish, which removes the power; p must not be touched after that.
  const float godOff = p->_postTimeGodeModeOff;
  const engine::Ref<FXItem> explosion = p->explosion;
  const uint64_t activation = p->explosionActivation;
  p->Finish();
  co_await engine::Wait::Seconds(godOff);
  // Protection outlasts the power by godOff, so it is lifted through the hero's own ref.
  if (auto* hero = heroRef.Get()) hero->IsGod = false;
  co_await engine::Wait::Seconds(1);
  // The explosion is given back only after its extra second, and only if the pool has not passed
  // it on.
  if (FXItem* item = Owned(explosion, activation)) FXPool::Push(*item);
}

}  // namespace

void SuperpowerSpaceDunk::LoadDocument(const engine::json& doc, engine::ReadContext& ctx) {
  Superpower::LoadDocument(doc, ctx);
  // A curve without keys is replaced by a constant 1, so the power still plays, at normal speed.
  if (slowmotionCurve.length() > 0) return;
  engine::Log::Error(ctx.file + ": fields.slowmotionCurve has no keys; the space dunk keeps the game's speed");
  slowmotionCurve = engine::Curve::Constant(1);
}

float SuperpowerSpaceDunk::RequestedTimeScale(float t) const {
  if (slowmotionCurve.length() == 0) return 1;
  // Time outside 0 to 1 is clamped, and so is a curve value below kMinTimeScale. At a scale of 0
  // the scaled waits in Launch would never end.
  return std::max(kMinTimeScale, slowmotionCurve.Evaluate(std::clamp(t, 0.0f, 1.0f)));
}

// Matches the waits in Launch up to Finish. explosionTimeOffset is missing because it cancels out:
// (crushTime - offset) + (offset + deleteBallTimeOffset), as long as neither wait is clamped to 0.
float SuperpowerSpaceDunk::SequenceTime() const {
  return waitForJumpTime + catchTime + turnOnTime + crushTime + deleteBallTimeOffset + deleteFXTimeOffset + endDelay;
}

engine::Transform& SuperpowerSpaceDunk::transform() const {
  if (_character) return _character->transform();
  return Runtime::Instance()->transform();
}

void SuperpowerSpaceDunk::OnAdd(Character& hero, bool playAddFx) {
  Superpower::OnAdd(hero, playAddFx);
  BeginRun(hero);
  // Needed by the step methods, which hand each clip's length and its phase's duration to
  // PhaseSpeed.
  waitForJumpLength = ClipLength(hero, "SpaceDunk_WaitForJump");
  catchLength = ClipLength(hero, "SpaceDunk_Catch");
  turnOnLength = ClipLength(hero, "SpaceDunk_Turn");
  crushLength = ClipLength(hero, "SpaceDunk_Hit");
  meteor_dummy = hero.transform().Find("hands_dummy");
  if (!meteor_dummy)
    engine::Log::Error("SuperpowerSpaceDunk: the hero has no \"hands_dummy\"; the meteor flies to the hero itself");
  hero.StartRoutine(Launch(engine::Ref<engine::Object>(this), engine::Ref<Zolt::RuntimeFlow::Character>(&hero)));
  StartHPBarFollow(hero);
  StartTimeScale();
  Busy = true;
}

void SuperpowerSpaceDunk::OnRemove(Character& hero) {
  Busy = false;
  // Removed before the sequence dropped it (the level's removal of every power): no request may stay behind.
  DropTimeScale();
  StopHPBarFollow(hero);
  hero.RemoveAnimatorSpeedKey(kSpeedKey);
  hero.UserInputIgnore = false;
  Superpower::OnRemove(hero);
}

void SuperpowerSpaceDunk::StartTimeScale() {
  timescale = 0;
  // Requested at once, so the slowdown does not wait for the tween's first update.
  TimeManager::Instance()->SetLevelTimeScale(TimeOwner(this), RequestedTimeScale(0));
  const engine::Ref<engine::Object> self(this);
  // On real time: a scaled tween would be slowed by the very request it drives and could never raise it again.
  slowmo = engine::tw::Float(0, 1, SequenceTime(), [self](float v) {
    auto* p = Live(self);
    if (!p) return;
    p->timescale = v;
    TimeManager::Instance()->SetLevelTimeScale(TimeOwner(p), p->RequestedTimeScale(v));
  });
  // Linear, so v is the plain share of real time and the shape comes from the curve alone. The
  // phases run on scaled time and may lag: with a SequenceTime of 6, v is 0.5 after 3 real
  // seconds, though at half speed only 1.5 s of the sequence have passed.
  slowmo->SetEase(engine::Ease::Linear).SetUpdate(true).SetTarget(self);
}

void SuperpowerSpaceDunk::DropTimeScale() {
  // The tween goes first; an update after the request was withdrawn would put it back.
  if (slowmo) slowmo->Kill();
  slowmo.reset();
  if (TimeManager::HasInstance()) TimeManager::Instance()->RemoveOwner(TimeOwner(this));
}

void SuperpowerSpaceDunk::BeginCrouch() {
  Character* hero = _character;
  if (!hero) return;
  superpunchFade.FadeAllRuntime();
  superpunchSlowmo.StartSlow();
  if (engine::Animator* animator = hero->animator()) animator->Play("SpaceDunk_WaitForJump", 0, 0);
  PhaseSpeed(*hero, kSpeedKey, waitForJumpLength, waitForJumpTime);
}

void SuperpowerSpaceDunk::LaunchMeteor() {
  Character* hero = _character;
  if (!hero) return;
  engine::Transform* dummy = meteor_dummy ? meteor_dummy.Get() : &hero->transform();
  FXItem* item = FXPool::Play(FXType::SpaceDunk_Meteor, dummy->position() + meteor_Offset, dummy);
  // Without an item the sequence carries on without a ball, and the later meteor steps find
  // nothing to stop or return.
  if (!item) return;
  item->transform().SetLocalScale(engine::Vec3(meteor_Scale));
  meteor = item;
  // Stored together with the ref, as Owned needs both to tell this use of the item from a later
  // one.
  meteorActivation = item->Activation();
  PlayGroup(MeteorFlyAudioclipName);
  const engine::Vec3 start = item->transform().position();
  const engine::Ref<engine::Object> self(this);
  const engine::Ref<engine::Transform> target(dummy);
  // Lands in the hands at the end of the catch, wherever the hands have moved by then.
  meteorTween_ = engine::tw::Float(0, 1, waitForJumpTime + catchTime, [self, target, start](float v) {
    auto* p = Live(self);
    engine::Transform* hands = target.Get();
    FXItem* m = p ? Owned(p->meteor, p->meteorActivation) : nullptr;
    if (!m || !hands) return;
    m->transform().SetPosition(start + (hands->position() - start) * v);
  });
  meteorTween_->SetEase(engine::Ease::Linear).SetTarget(self);
}

void SuperpowerSpaceDunk::StartCatch() {
  if (Character* hero = _character) PhaseSpeed(*hero, kSpeedKey, catchLength, catchTime);
  // The handle is kept so that StartSlam can stop the rise.
  cameraRise_ = CameraRise();
}

void SuperpowerSpaceDunk::StartTurn() {
  if (Character* hero = _character) PhaseSpeed(*hero, kSpeedKey, turnOnLength, turnOnTime);
}

void SuperpowerSpaceDunk::StartSlam() {
  // Stopped before the landing move starts, otherwise both could drive the camera at once.
  if (cameraRise_) cameraRise_->Kill();
  cameraLand_ = CameraLand();
  if (Character* hero = _character) PhaseSpeed(*hero, kSpeedKey, crushLength, crushTime);
}

// The blow itself: ends the fade and slowdown of the superpunch, then hits, throws and shakes.
// Damage is rolled once and shared by the enemies hit, while the throwing force is rolled for
// each.
void SuperpowerSpaceDunk::Explode() {
  Character* hero = _character;
  if (!hero) return;
  superpunchFade.RestoreAllRuntime();
  superpunchSlowmo.EndSlow();
  if (FXItem* item =
          FXPool::Play(FXType::SpaceDunk_Explosion, hero->Position() + explosion_Offset, engine::math::Identity())) {
    explosion = item;
    explosionActivation = item->Activation();
  }
  PlayGroup(ExplosionAudioclipName);
  const float damage = damageMultiply * RollBaseDamage(*hero);
  // The two bounds may be authored in either order.
  const float lo = std::min(MinMaxForce.x, MinMaxForce.y), hi = std::max(MinMaxForce.x, MinMaxForce.y);
  ::Location* location = hero->location() ? hero->location() : Runtime::Instance()->CurrentLocation();
  if (::World* world = location ? location->World() : nullptr) {
    for (const auto& domain : std::vector(world->_verticalDomains)) {
      if (!domain) continue;
      for (const auto& lane : std::vector(domain->_layers)) {
        if (!lane) continue;
        // A flung enemy leaves its lane: walk a copy so that its neighbour is not skipped.
        for (const engine::Ref<Enemy>& ref : std::vector(lane->enemies())) {
          Enemy* enemy = ref.Get();
          // The cast picks the distance to the hero as a target. An enemy exactly at
          // damageDistance is spared.
          if (!enemy || enemy->DistanceTo(static_cast<::ITarget*>(hero)) >= damageDistance) continue;
          enemy->AddDamage(damage, this, AttackType::NORMAL, true, true);
          // Throws away from the hero: with a roll of 50 an enemy on the right gets (50, 50, 0)
          // and one on the left (-50, 50, 0). At equal x it goes left.
          const float side = enemy->Position().x > hero->Position().x ? 1.0f : -1.0f;
          enemy->TransitionToRagdoll(engine::Vec3(side, 1, 0) * engine::Random::Range(lo, hi));
          enemy->TransitionToAnimation(3.0f);
        }
      }
    }
  }
  if (Eye::HasInstance()) Eye::Instance()->shake2.DoShake(ShakeForce);
}

void SuperpowerSpaceDunk::StopMeteor() {
  // Without this the tween could keep moving the ball while its effect dies out. The item goes
  // back to the pool later, in ReturnMeteor.
  if (meteorTween_) meteorTween_->Kill();
  if (FXItem* item = Owned(meteor, meteorActivation)) item->Stop();
}

void SuperpowerSpaceDunk::ReturnMeteor() {
  if (FXItem* item = Owned(meteor, meteorActivation)) FXPool::Push(*item);
  meteor = nullptr;
}

// Speed, time scale and camera tweens are settled while the power is still on the hero; RemoveSelf
// comes last because it leads to OnRemove.
void SuperpowerSpaceDunk::Finish() {
  if (Character* hero = _character) hero->SetAnimatorSpeed(kSpeedKey, 1, 3);
  DropTimeScale();
  if (cameraRise_) cameraRise_->Kill();
  if (cameraLand_) cameraLand_->Kill();
  RemoveSelf();
}
