#pragma once
// The game's own small tween library, wired in the editor: a tween drives one property between a begin and an end
// state, a group plays several tweens with delays forward or mirrored backward, a composite pairs a show group with a
// hide group, and the clip variant plays a legacy animation clip per state. An enabled tween plays once from its
// begin to its end state by itself when it is created.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/messages.hpp"
#include "engine/render/renderer.hpp"
#include "engine/routine/routine.hpp"

namespace Zolt::Tweens {

enum class EasingMethod : int32_t { None = 0, Curve = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4, DoubleCurve = 5 };
enum class EasingType : int32_t { Step = 0, Linear = 1, Sine = 2, Quadratic = 3, Cubic = 4, Quartic = 5, Quintic = 6 };
enum class LoopType : int32_t { None = 0, Loop = 1, PingPong = 2 };

struct MathHelper {
  static constexpr float Pi = 3.14159274f;
  static constexpr float HalfPi = 1.57079637f;
  static float Lerp(double from, double to, double step) { return static_cast<float>(from + (to - from) * step); }
};

// Double-precision easing of a linear step; a type outside the enumeration throws "not implemented".
struct Easing {
  static float EaseIn(double linearStep, EasingType type);
  static float EaseOut(double linearStep, EasingType type);
  static float EaseInOut(double linearStep, EasingType type);
  static float EaseInOut(double linearStep, EasingType easeInType, EasingType easeOutType);
  static float Ease(double linearStep, float acceleration, EasingType type);
};

class TweenBase : public engine::Behaviour {
  ENGINE_TYPE(TweenBase, engine::Behaviour, "Zolt.Tweens.TweenBase")

 public:
  float duration = 0;
  float durationScale = 1;
  float delay = 0;
  EasingMethod easingMethod = EasingMethod::None;
  EasingType easingType = EasingType::Step;
  engine::Curve curve = engine::Curve::EaseInOut(0, 0, 1, 1);
  LoopType looping = LoopType::None;
  engine::Curve beginStateCurve = engine::Curve::EaseInOut(0, 0, 1, 1);
  engine::Curve endStateCurve = engine::Curve::EaseInOut(0, 0, 1, 1);
  bool ignoreTimeScale = false;
  engine::UiEvent<> OnEndStateSet;
  engine::UiEvent<> OnBeginStateSet;
  engine::UiEvent<> OnEndStateSetStarted;
  engine::UiEvent<> OnBeginStateSetStarted;

  ENGINE_FIELDS(duration, durationScale, delay, easingMethod, easingType, curve, looping, beginStateCurve,
                endStateCurve, ignoreTimeScale, OnEndStateSet, OnBeginStateSet, OnEndStateSetStarted,
                OnBeginStateSetStarted)

 public:
  std::function<void()> OnCompleteAction;
  float tweenFactor = 0;
  float currentTime = 0;
  float currentDelay = 0;
  float timeStepMultiplier = 0;
  float selectedDelay = 0;
  const engine::Curve* currentCurve = nullptr;

  virtual bool IsInBeginState() const;
  virtual bool IsInEndState() const;
  // The property follows the factor; nothing in the base.
  virtual void UpdateTweenWithFactor(float factor) {}

  void SetEndState() { SetEndState(delay, duration); }
  void SetEndState(float newDelay, float newDuration);
  void SetBeginState() { SetBeginState(delay, duration); }
  void SetBeginState(float newDelay, float newDuration);
  void SetEndStateImmediately();
  void SetBeginStateImmediately();
  void SetCurrentCurve(bool isBeginState);
  float GetTweenFactor(float relativeTime) const;
  float GetDeltaTime() const;
  // Stop freezes the run where it is; Resume goes on from there (a resume that froze it as well would strand
  // every paused tween).
  void Stop() { SetEnabled(false); }
  void Resume() { SetEnabled(true); }
  void SubscribeToEditorUpdates() {}
  void UnsubscribeFromEditorUpdates() {}

  // One frame of the run, by dt seconds; Update passes the frame's time.
  void Step(float dt);

 protected:
  void Awake() override { OnCreated(); }
  void Update() override { Step(GetDeltaTime()); }
  // The creation hook: an enabled tween snaps to its begin state and starts toward its end state.
  virtual void OnCreated();

 private:
  float ScaledDuration() const { return duration * durationScale; }
};

class TweenGroupAbstract : public engine::Behaviour {
  ENGINE_TYPE(TweenGroupAbstract, engine::Behaviour, "Zolt.Tweens.TweenGroupAbstract")

 public:
  virtual engine::UiEvent<>& OnEndStateSetEvent() = 0;
  virtual engine::UiEvent<>& OnBeginStateSetEvent() = 0;
  virtual bool IsAnimationRunning() const = 0;
  virtual void SetIsAnimationRunning(bool running) = 0;
  virtual bool IsInBeginState() const = 0;
  virtual bool IsInEndState() const = 0;
  virtual void SetEndState(float delay) = 0;
  virtual void SetBeginState(float delay) = 0;
  virtual void SetBeginStateImmediately() = 0;
  virtual void SetEndStateImmediately() = 0;
};

class TweenGroup : public TweenGroupAbstract {
  ENGINE_TYPE(TweenGroup, TweenGroupAbstract, "Zolt.Tweens.TweenGroup")

 public:
  struct TweenEntry {
    engine::Ref<TweenBase> tween;
    float delay = 0;
    bool isForwardOnlyTween = false;
    ENGINE_STRUCT_FIELDS(tween, delay, isForwardOnlyTween)
  };

  engine::Ref<engine::GameObject> rootToDeactivate;
  std::vector<engine::Ref<engine::Renderer>> renderersToDeactivate;
  std::vector<TweenEntry> tweens;
  LoopType looping = LoopType::None;
  engine::UiEvent<> OnEndStateSet;
  engine::UiEvent<> OnBeginStateSet;
  std::vector<engine::Ref<engine::GameObject>> additionalsToDeactivate;
  float totalDuration = -100;
  float durationScale = 1;

  ENGINE_FIELDS(rootToDeactivate, renderersToDeactivate, tweens, looping, OnEndStateSet, OnBeginStateSet,
                additionalsToDeactivate, totalDuration, durationScale)

 public:
  bool isAnimationRunning = false;

  engine::UiEvent<>& OnEndStateSetEvent() override { return OnEndStateSet; }
  engine::UiEvent<>& OnBeginStateSetEvent() override { return OnBeginStateSet; }
  bool IsAnimationRunning() const override { return isAnimationRunning; }
  void SetIsAnimationRunning(bool running) override { isAnimationRunning = running; }
  bool IsInBeginState() const override;
  bool IsInEndState() const override;
  void SetEndState(float delay) override;
  void SetBeginState(float delay) override;
  void SetBeginStateImmediately() override;
  void SetEndStateImmediately() override;

  std::vector<TweenEntry>& Tweens() { return tweens; }
  void SetTweens(std::vector<TweenEntry> entries) { tweens = std::move(entries); }
  // The longest tween duration plus entry delay, computed on the first read.
  float TotalDuration();
  float DurationScale() const { return durationScale; }
  void SetDurationScale(float scale);

 protected:
  void Update() override;

 private:
  void SetObjectsShown(bool shown);
};

class TweenGroupComposite : public TweenGroupAbstract {
  ENGINE_TYPE(TweenGroupComposite, TweenGroupAbstract, "Zolt.Tweens.TweenGroupComposite")

 public:
  engine::Ref<TweenGroupAbstract> showAnim;
  engine::Ref<TweenGroupAbstract> hideAnim;

  ENGINE_FIELDS(showAnim, hideAnim)

 public:
  engine::UiEvent<>& OnEndStateSetEvent() override;
  engine::UiEvent<>& OnBeginStateSetEvent() override;
  bool IsAnimationRunning() const override;
  void SetIsAnimationRunning(bool running) override;
  bool IsInBeginState() const override;
  bool IsInEndState() const override;
  void SetEndState(float delay) override;
  void SetBeginState(float delay) override;
  void SetBeginStateImmediately() override;
  void SetEndStateImmediately() override;

 private:
  // A missing group is logged and its calls do nothing.
  TweenGroupAbstract* Show() const;
  TweenGroupAbstract* Hide() const;
  engine::UiEvent<> unwired_;
};

class TweenAnimationClip : public TweenGroupAbstract {
  ENGINE_TYPE(TweenAnimationClip, TweenGroupAbstract, "Zolt.Tweens.TweenAnimationClip")

 public:
  engine::Ref<engine::Animation> anim;
  engine::Ref<engine::AnimationClip> setEndStateClip;
  engine::Ref<engine::AnimationClip> setBeginStateClip;
  engine::UiEvent<> OnEndStateSet;
  engine::UiEvent<> OnBeginStateSet;

  ENGINE_FIELDS(anim, setEndStateClip, setBeginStateClip, OnEndStateSet, OnBeginStateSet)

 public:
  bool isInBeginState = false;
  bool isInEndState = false;
  bool isAnimationRunning = false;

  engine::UiEvent<>& OnEndStateSetEvent() override { return OnEndStateSet; }
  engine::UiEvent<>& OnBeginStateSetEvent() override { return OnBeginStateSet; }
  bool IsAnimationRunning() const override { return isAnimationRunning; }
  void SetIsAnimationRunning(bool running) override { isAnimationRunning = running; }
  bool IsInBeginState() const override { return isInBeginState; }
  bool IsInEndState() const override { return isInEndState; }
  void SetEndState(float delay) override { PlayClip(setEndStateClip.Get(), delay); }
  void SetBeginState(float delay) override { PlayClip(setBeginStateClip.Get(), delay); }
  void SetBeginStateImmediately() override;
  void SetEndStateImmediately() override;

  void PlayClip(engine::AnimationClip* clip, float delay);

 private:
  engine::Routine PlayRoutine(engine::Ref<engine::AnimationClip> clip, float delay);
  void JumpToEnd(engine::AnimationClip* clip);
  engine::RoutineHandle routine_;
};

}  // namespace Zolt::Tweens

ENGINE_ENUM(Zolt::Tweens::EasingMethod, (None, 0), (Curve, 1), (EaseIn, 2), (EaseOut, 3), (EaseInOut, 4),
            (DoubleCurve, 5));
ENGINE_ENUM(Zolt::Tweens::EasingType, (Step, 0), (Linear, 1), (Sine, 2), (Quadratic, 3), (Cubic, 4), (Quartic, 5),
            (Quintic, 6));
ENGINE_ENUM(Zolt::Tweens::LoopType, (None, 0), (Loop, 1), (PingPong, 2));
