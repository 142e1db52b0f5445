#pragma once
// What every superpower shares: the scene's colour fade, the enemies' slow motion, a normalised event timeline, and
// the steps of a run (invulnerable and deaf to taps, facing right, clip phases stretched to authored times, the health
// bar following the pelvis, the camera's move out and back, the base damage roll, the ways invulnerability ends).
#include <memory>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/messages.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "powers/ability.hpp"

namespace engine {
class Animator;
}

// Dims the three global shade values while a superpower runs.
class SuperpunchFade {
 public:
  engine::Vec3 fadeValue{0.35f, 0.35f, 0.35f};
  float fadeTime = 1;
  engine::Curve fadeCurve;
  float restoreTime = 1;
  engine::Curve restoreCurve;
  // The fade restores itself restoreTimer seconds after it started; the power's own restore call is then ignored.
  bool hasRestoreTimer = false;
  float restoreTimer = 3;

  ENGINE_STRUCT_FIELDS(fadeValue, fadeTime, fadeCurve, restoreTime, restoreCurve, hasRestoreTimer, restoreTimer)

  void FadeAllRuntime();
  void RestoreAllRuntime();
  void Restore();

 private:
  engine::TweenRef restoreTimerTween_;
};

// Slows every enemy through its own super time scale, on real time so that the slow-down itself is not slowed.
class SuperpunchSlowmo {
 public:
  std::vector<Zolt::Data::EnemyItemID> ignoringEnemies;
  float slowmoTime = 0.35f;
  float slowmoTransitionTime = 1;
  engine::Curve slowmoTransitionCurve;
  float unslowTransitionTime = 1;
  engine::Curve unslowTransitionCurve;
  float slowmoTimer = 0;
  engine::Vec2 startEndValues{0, 0};
  float currentTS = 0;
  engine::TweenRef timeScaleTween;

  ENGINE_STRUCT_FIELDS(ignoringEnemies, slowmoTime, slowmoTransitionTime, slowmoTransitionCurve, unslowTransitionTime,
                       unslowTransitionCurve, slowmoTimer, startEndValues, currentTS)

  void StartSlow();
  void EndSlow();

 private:
  void Transition(engine::Vec2 fromTo, float duration, const engine::Curve* curve, bool skipIgnored);
  // Expires with this record (a copy gets its own): a transition still running when its superpower copy is gone
  // goes on without it.
  struct Life {
    std::shared_ptr<bool> token = std::make_shared<bool>(true);
    Life() = default;
    Life(const Life&) : Life() {}
    Life& operator=(const Life&) { return *this; }
  } alive_;
};

class ActionTimeline;

class ActionTimelineEvent {
 public:
  std::string name;
  float position = 0;
  engine::UiEvent<ActionTimelineEvent&> callback;

  ENGINE_STRUCT_FIELDS(name, position, callback)

  // Forward steps (direction > 0) log and raise the callback; backward visits do nothing.
  void Execute(ActionTimeline& timeline, int direction);
};

// A normalised timeline of named events, fired in list order as forward evaluation passes them.
class ActionTimeline {
 public:
  float _duration = 1;
  std::vector<ActionTimelineEvent> _events;
  float _previusTime = 0;
  engine::TweenRef _tweener;

  ENGINE_STRUCT_FIELDS(_duration, _events)

  ActionTimeline() = default;
  explicit ActionTimeline(float duration) : _duration(duration) {}

  float Duration() const { return _duration; }
  float Normalize() const { return _previusTime; }
  float GetNormalizeTime() const { return _previusTime; }
  float GetTime() const { return _previusTime * _duration; }
  bool IsEnd() const;

  ActionTimelineEvent& AddEvent(float time, std::function<void(ActionTimelineEvent&)> action);
  ActionTimelineEvent& AddNormalizeEvent(float time, std::function<void(ActionTimelineEvent&)> action);
  // Seconds between the first events of the two names; 0 when either is missing.
  float GetDistanceBetwen(const std::string& aAction, const std::string& bAction) const;
  float GetDistanceTo(const ActionTimelineEvent& action, const std::string& name) const;
  // Seconds from that very event to the next in list order (or to the end); -1 when it is not on this timeline.
  float GetNextDistance(const ActionTimelineEvent& action) const;
  const ActionTimelineEvent* FindEvent(const std::string& name) const;

  void EvaluateNormalize(float t);
  void EvaluateClamp(float t);
  void SetTime(float time) { EvaluateClamp(time); }
  void Evaluate(float t);
  void EvaluateClampSpeed(float speed) { EvaluateClamp(_previusTime * _duration + speed); }

  engine::TweenRef Play();
  engine::TweenRef Play(float duration);
  void Reset();
};

// The base of the eight superpower classes: the fields every one declares and the steps they repeat. A class uses
// the steps its own sequence names; the serialised defaults are those a fresh asset gets.
class Superpower : public Ability {
  ENGINE_TYPE(Superpower, Ability, "Superpower")

 public:
  SuperpunchFade superpunchFade;
  SuperpunchSlowmo superpunchSlowmo;
  float _postTimeGodeModeOff = 0.2f;
  float CamRiseDuration = 1;
  float CamLandingDuration = 1;
  float CamOffsetBack = 1;
  float CamOffsetUp = 1;

  ENGINE_FIELDS(superpunchFade, superpunchSlowmo, _postTimeGodeModeOff, CamRiseDuration, CamLandingDuration,
                CamOffsetBack, CamOffsetUp)

 public:
  // The hero the copy was added to, until its removal.
  Character* _character = nullptr;
  engine::RoutineHandle hpBarFollow;

 protected:
  // Invulnerable, taps dropped, turned to face right.
  void BeginRun(Character& hero);
  // Length of the hero animator's clip of that name; 0 (logged once per name) when the animator has none, so that
  // PhaseSpeed falls back to speed 1.
  static float ClipLength(Character& hero, const std::string& clipName);
  // Requests clip length / phase time under the key with priority 3 so the clip fills exactly its phase.
  static void PhaseSpeed(Character& hero, const std::string& key, float clipLength, float phaseTime);
  void StartHPBarFollow(Character& hero);
  void StopHPBarFollow(Character& hero);
  // The camera's additional offset to (0, CamOffsetUp, -CamOffsetBack) over CamRiseDuration, and back to 0.
  void CameraRise() const;
  void CameraLand() const;
  // The base superpower damage: a PUNCH_0 roll of the hero's damage table with its talents' modifiers.
  static float RollBaseDamage(Character& hero);
  // Clears the hero's invulnerability after _postTimeGodeModeOff seconds (real or scaled), on the hero.
  void EndGodModeLater(Character& hero, bool realTime) const;
  // Removes this copy from the hero it was added to; the routine that calls it may go on afterwards.
  void RemoveSelf();
};
