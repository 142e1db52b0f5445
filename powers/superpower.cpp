/*
 * Carries out the effects and steps superpowers share during a run: colour fade, enemy slow
 * motion, timeline events, animator speeds, camera moves and invulnerability. Work that takes time
 * goes to tweens or to routines on the hero, so the calls return at once. A superpower copy can be
 * removed while such work runs, so the fade timer, the slow motion and the delayed end of
 * invulnerability hold their own values or refs. The timeline stands apart: its evaluate calls all
 * end in EvaluateNormalize, which compares the new position with the previous one to choose the
 * events.
 */
#include "powers/superpower.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/engine_utilities.hpp"
#include "fx/eye.hpp"

// ---------------------------------------------------------------- fade

void SuperpunchFade::FadeAllRuntime() {
  Runtime::Instance()->FadeColors(fadeValue, fadeTime, fadeCurve);
  if (!hasRestoreTimer) return;
  // A timer left from an earlier fade would restore the colours in the middle of this one.
  if (restoreTimerTween_) restoreTimerTween_->Kill();
  // By value: the self-restore may come after the superpower copy that holds this fade is gone.
  restoreTimerTween_ = engine::tw::Delay(restoreTimer, [time = restoreTime, curve = restoreCurve] {
    // The runtime may be gone by the time the delay ends.
    if (Runtime::HasInstance()) Runtime::Instance()->RestoreColors(time, curve);
  });
}

void SuperpunchFade::RestoreAllRuntime() {
  if (!hasRestoreTimer) Restore();
}

void SuperpunchFade::Restore() { Runtime::Instance()->RestoreColors(restoreTime, restoreCurve); }

// ---------------------------------------------------------------- slow motion

void SuperpunchSlowmo::StartSlow() {
  // x is the starting scale and y the final one: with slowmoTime 0.35 the enemies go from 1 down
  // to 0.35.
  Transition(engine::Vec2(1, slowmoTime), slowmoTransitionTime, slowmoTransitionCurve, true);
}

void SuperpunchSlowmo::EndSlow() {
  // Nobody is skipped on the way back: enemies listed in ignoringEnemies are written too.
  Transition(engine::Vec2(slowmoTime, 1), unslowTransitionTime, unslowTransitionCurve, false);
}

void SuperpunchSlowmo::Transition(engine::Vec2 fromTo, float duration, const engine::Curve& curve, bool skipIgnored) {
  // A running transition jumps to its end first, so the enemies never keep a half-way scale.
  if (timeScaleTween && timeScaleTween->IsActive()) timeScaleTween->Complete();
  timeScaleTween.reset();
  startEndValues = fromTo;
  slowmoTimer = 0;
  const float span = duration > 0 ? duration : 0;
  // Everything the update reads is its own copy: the copy of the superpower is removed before the return ends.
  std::vector<Zolt::Data::EnemyItemID> ignored = skipIgnored ? ignoringEnemies : std::vector<Zolt::Data::EnemyItemID>{};
  // Once the token expires, the update stops touching this record's fields but still scales the
  // enemies, so their return to normal speed is not cut off.
  std::weak_ptr<int> alive = life_.token;
  auto apply = [this, alive, span, curve, fromTo, ignored](float x) {
    const float progress = span > 0 ? std::clamp(x / span, 0.0f, 1.0f) : 1.0f;
    // From 1 to 0.35 with a curve value of 0.5 gives 1 - 0.65 * 0.5 = 0.675.
    const float scale = fromTo.x + (fromTo.y - fromTo.x) * curve.Evaluate(progress);
    if (!alive.expired()) {
      slowmoTimer = x;
      currentTS = scale;
    }
    Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
    if (!location) return;
    // The list is read anew on each update, so an enemy that joins during the transition gets the
    // current scale too.
    for (const engine::Ref<Enemy>& ref : location->Enemies()) {
      Enemy* enemy = ref.Get();
      if (!enemy || enemy->IsDead()) continue;
      if (std::find(ignored.begin(), ignored.end(), enemy->Key) != ignored.end()) continue;
      enemy->SetSuperTimeScale(scale);
    }
  };
  // A zero or negative duration applies the end of the curve once and leaves no tween behind.
  if (span <= 0) {
    apply(0);
    return;
  }
  // The tween only counts seconds from 0 to span; it stays linear because apply already shapes the
  // progress with the curve.
  timeScaleTween = engine::tw::Float(0, span, span, apply);
  timeScaleTween->SetEase(engine::Ease::Linear).SetUpdate(true);
}

// ---------------------------------------------------------------- timeline

void ActionTimelineEvent::Execute(ActionTimeline&, int direction) {
  if (direction <= 0) return;
  engine::Log::Debug(engine::text::Format("e: {0} p: {1}", name, position));
  callback.Invoke(*this);
}

bool ActionTimeline::IsEnd() const { return std::fabs(_previusTime - 1.0f) < 1e-5f; }

ActionTimelineEvent& ActionTimeline::AddEvent(float time, std::function<void(ActionTimelineEvent&)> action) {
  // Seconds become a share of the duration: 1 s on a 4 s timeline is stored as 0.25. A zero
  // duration puts the event at the start.
  return AddNormalizeEvent(_duration != 0 ? time / _duration : 0, std::move(action));
}

// The returned reference points into the event vector, so adding another event may invalidate it.
ActionTimelineEvent& ActionTimeline::AddNormalizeEvent(float time, std::function<void(ActionTimelineEvent&)> action) {
  ActionTimelineEvent& e = _events.emplace_back();
  e.name = "Runtime Event";
  e.position = time;
  if (action) e.callback.AddListener(std::move(action));
  return e;
}

const ActionTimelineEvent* ActionTimeline::FindEvent(const std::string& name) const {
  for (const auto& e : _events)
    if (e.name == name) return &e;
  return nullptr;
}

float ActionTimeline::GetDistanceBetwen(const std::string& aAction, const std::string& bAction) const {
  const ActionTimelineEvent* a = FindEvent(aAction);
  const ActionTimelineEvent* b = FindEvent(bAction);
  if (!a || !b) return 0;
  return std::fabs(a->position * _duration - _duration * b->position);
}

float ActionTimeline::GetDistanceTo(const ActionTimelineEvent& action, const std::string& name) const {
  const ActionTimelineEvent* named = FindEvent(name);
  if (!named) return 0;
  return std::fabs(named->position * _duration - _duration * action.position);
}

float ActionTimeline::GetNextDistance(const ActionTimelineEvent& action) const {
  for (size_t i = 0; i < _events.size(); ++i) {
    // The event is matched by address, not by name, so a copy of it yields -1.
    if (&_events[i] != &action) continue;
    // With a duration of 4 and events at 0.25 and 0.75 the first gets 3 - 1 = 2 s, and the last
    // gets 4 - 3 = 1 s.
    const float next = i + 1 < _events.size() ? _duration * _events[i + 1].position : _duration;
    return next - _duration * action.position;
  }
  return -1;
}

void ActionTimeline::EvaluateNormalize(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float d = t - _previusTime;
  const float from = _previusTime;
  // Index loop: a callback may add events; those added take part from the next evaluation.
  const size_t count = _events.size();
  for (size_t i = 0; i < count && i < _events.size(); ++i) {
    ActionTimelineEvent& e = _events[i];
    const float p = e.position;
    if (d > 0) {
      // Both ends of the step are included, so an event at position 0 fires on the first forward
      // step. The fired flag stops an event lying exactly on t from firing again when the next
      // step starts there.
      if (from <= p && p <= t && !e.fired) {
        e.fired = true;
        e.Execute(*this, 1);
      }
    } else if (from >= p && p >= t) {
      // Going back over an event re-arms it for the next forward pass. With d equal to 0 the flag
      // stays as it is, and Execute ignores the -1.
      if (d < 0) e.fired = false;
      e.Execute(*this, -1);
    }
  }
  _previusTime = t;
}

void ActionTimeline::EvaluateClamp(float t) {
  // A timeline without length counts as finished and goes straight to 1.
  EvaluateNormalize(_duration > 0 ? std::clamp(t / _duration, 0.0f, 1.0f) : 1);
}

void ActionTimeline::Evaluate(float t) {
  if (_duration <= 0) {
    EvaluateNormalize(1);
    return;
  }
  // Time loops here: with a duration of 2, t = 5 becomes 1 and then 0.5, and t = -0.5 becomes 1.5
  // and then 0.75. A t of exactly 2 wraps to 0, which is a backward step.
  float wrapped = std::fmod(t, _duration);
  if (wrapped < 0) wrapped += _duration;
  EvaluateNormalize(wrapped / _duration);
}

engine::TweenRef ActionTimeline::Play() { return Play(_duration); }

engine::TweenRef ActionTimeline::Play(float duration) {
  if (_tweener) _tweener->Kill();
  // Starts from the current position but takes the full duration, so playing from 0.5 advances at
  // half the rate. The update captures this, so the timeline must not move or be destroyed while
  // the tween runs.
  _tweener = engine::tw::Float(_previusTime, 1, duration, [this](float t) { EvaluateNormalize(t); });
  return _tweener;
}

void ActionTimeline::Reset() {
  // The tween must stop first, or its next update would move the position away from 0 again.
  if (_tweener) _tweener->Kill();
  _tweener.reset();
  _previusTime = 0;
  for (auto& e : _events) e.fired = false;
}

// ---------------------------------------------------------------- shared steps

void Superpower::BeginRun(Character& hero) {
  _character = &hero;
  hero.IsGod = true;
  hero.UserInputIgnore = true;
  hero.Look(engine::Vec2Int(1, 0));
}

float Superpower::ClipLength(Character& hero, const std::string& clipName) {
  if (const auto* clip = Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(hero.animator(), clipName))
    return clip->length;
  static std::set<std::string> reported;
  if (reported.insert(clipName).second)
    engine::Log::Error("Superpower: the hero's animator has no clip \"" + clipName + "\"; its phase plays at speed 1");
  return 0;
}

void Superpower::PhaseSpeed(Character& hero, const std::string& key, float clipLength, float phaseTime) {
  // A 1.2 s clip in a 0.4 s phase plays at speed 3. Without a usable length or time the speed is
  // 1.
  const float speed = clipLength > 0 && phaseTime > 0 ? clipLength / phaseTime : 1.0f;
  hero.SetAnimatorSpeed(key, speed, 3);
}

void Superpower::StartHPBarFollow(Character& hero) { hpBarFollow = hero.StartRoutine(hero.HPBarFollow()); }

void Superpower::StopHPBarFollow(Character& hero) {
  // Stopping also works when the follow was never started; the tracking offset is set to zero
  // either way.
  if (hpBarFollow.IsRunning()) hero.StopRoutine(hpBarFollow);
  hpBarFollow = {};
  hero.HPBarTrack(engine::Vec3(0));
}

namespace {
// One camera move at a time: a landing asked for while the rise still runs would otherwise be undone by the rise.
std::weak_ptr<engine::Tween> cameraMove;

engine::TweenRef CameraOffsetTo(engine::Vec3 to, float duration) {
  // Without a camera (tests, the menu) there is nothing to move.
  if (!Eye::HasInstance()) return nullptr;
  if (engine::TweenRef running = cameraMove.lock()) running->Kill(false);
  engine::Ref<Eye> ref(Eye::Instance());
  engine::TweenRef move = engine::tw::Value([ref] { return ref ? ref->additionalOffset : engine::Vec3(0); },
                                            [ref](engine::Vec3 v) {
                                              if (ref) ref->additionalOffset = v;
                                            },
                                            to, duration);
  cameraMove = move;
  return move;
}
}  // namespace

engine::TweenRef Superpower::CameraRise() const {
  return CameraOffsetTo(engine::Vec3(0, CamOffsetUp, -CamOffsetBack), CamRiseDuration);
}

engine::TweenRef Superpower::CameraLand() const { return CameraOffsetTo(engine::Vec3(0), CamLandingDuration); }

float Superpower::RollBaseDamage(Character& hero) {
  auto* table = Zolt::Data::DB::Instance()->damage();
  if (!table) {
    engine::Log::Error("Superpower: no damage table; the hit deals 0");
    return 0;
  }
  return table->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, hero.Abilities());
}

namespace {
engine::Routine GodModeOffAfter(engine::Ref<Zolt::RuntimeFlow::Character> hero, float seconds, bool realTime) {
  if (realTime)
    co_await engine::Wait::RealSeconds(seconds);
  else
    co_await engine::Wait::Seconds(seconds);
  if (auto* h = hero.Get()) h->IsGod = false;
}
}  // namespace

void Superpower::EndGodModeLater(Character& hero, bool realTime) const {
  // The routine runs on the hero and receives the delay by value, so it does not need this
  // superpower once started.
  hero.StartRoutine(GodModeOffAfter(engine::Ref<Zolt::RuntimeFlow::Character>(&hero), _postTimeGodeModeOff, realTime));
}

void Superpower::RemoveSelf() {
  // After the pointer has been cleared, as the blink's OnRemove does, another call does nothing.
  if (Character* hero = _character) hero->RemoveAbility(*this);
}
