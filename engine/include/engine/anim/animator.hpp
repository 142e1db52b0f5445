#pragma once
// Animator: runs an AnimatorController's state machine on its object. It advances once per frame in the animation
// phase (after routines and Invoke timers), by Δ × speed (unscaled Δ in UnscaledTime mode); while disabled it is
// frozen.
//
// Order of one layer's update:
//  1. A pending Play/CrossFade (the last one asked for this layer) is applied, or on the very first update the
//     default state is entered. The entered state starts exactly at its requested time and does not advance in
//     this update.
//  2. Otherwise the current state (and during a transition the next one) advances; clip events between the old and
//     new clip times fire (across loop wraps too); parameter curves write their float parameters; OnStateUpdate
//     runs; a transition whose duration is over ends with the source's OnStateExit.
//  3. Outside a transition the any-state transitions and then the current state's own are tested in order; the
//     first that passes consumes its triggers and starts: the destination's OnStateEnter fires at once and, for a
//     zero duration, the source's OnStateExit before it. A running transition is never interrupted by another.
// Play without a transition fires the old state's OnStateExit then the new one's OnStateEnter; re-entering the
// current state with kKeep changes nothing. Every OnStateEnter is matched by one OnStateExit.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 1 };

class Animator : public Behaviour {
  ENGINE_TYPE(Animator, Behaviour, "engine.Animator")
 public:
  // As a time argument: keep the current state's time when it is asked for again, else start at 0.
  static constexpr float kKeep = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  AnimatorController* controller() const { return controller_.Get(); }
  // Layers restart in their default states; parameters of equal name and type keep their values.
  void SetController(AnimatorController* controller);

  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // Parameters. An unknown name or a type mismatch logs a warning and changes nothing (getters give 0/false).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // A trigger stays set until a transition consumes it or ResetTrigger clears it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;  // still set (not yet consumed)
  const std::vector<AnimatorParameter>& parameters() const;

  // Requests applied in the next animation phase. layer -1: the first layer holding the state. A state is named
  // "State" or "Layer.State"; an unknown one logs a warning. Times are normalised (InFixedTime: seconds).
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeep);
  void Play(int stateHash, int layer = -1, float normalizedTime = kKeep);
  void PlayInFixedTime(std::string_view state, int layer = -1, float fixedTime = kKeep);
  // Durations are in the source's normalised time (InFixedTime: seconds); a duration <= 0 is a Play.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = kKeep);
  void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = kKeep);
  void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedTimeOffset = 0);

  // Out-of-range layers give an empty info (all hashes 0) and a warning.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // Empty (all hashes 0) outside a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;  // -1 when unknown
  bool HasState(int layer, int stateHash) const;
  std::vector<const AnimationClip*> clips() const;

  // Puts every bone (descendant transform) back in its local pose from Awake. Runs on each enable as well.
  void Rebind();
  // Applies pending requests and advances by deltaTime × speed now, as one animation phase would.
  void Advance(float deltaTime);

  // This animator's copy of a behaviour of type T on any state, or nullptr.
  template <class T>
  T* GetBehaviour() const {
    for (auto& layer : behaviours_)
      for (auto& state : layer)
        for (auto& b : state)
          if (auto t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  struct Slot {
    int state = -1;
    double normalized = 0;
    bool fresh = true;  // no time has passed since it was entered: events at its start time still fire
  };
  struct Request {
    int state = -1;
    float time = kKeep;
    bool timeFixed = false;
    bool crossFade = false;
    float duration = 0;
    bool durationFixed = false;
  };
  struct LayerRun {
    Slot current;
    Slot next;
    bool inTransition = false;
    double progress = 0;
    double duration = 0;
    bool fixedDuration = false;
    bool entered = false;  // the current state's OnStateEnter has run
    bool hasPending = false;
    Request pending;
  };
  struct Bone {
    Ref<Transform> transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;  // bools and triggers
  };
  struct ParamKey {
    std::string name;
    AnimatorParameterType type;
  };
  using BehaviourSet = std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>>;
  enum class Hook { Enter, Update, Exit };

  void Sync() const;
  void Bind(AnimatorController* c);
  // delta: the frame's scaled or unscaled time, before speed
  void Step(float delta, bool requireEnabled);
  // false once the animator was rebound, destroyed or (in the frame loop) disabled: the update must stop
  bool StillRunning(uint64_t generation) const;
  bool UpdateLayer(int layer, float dt, uint64_t generation);
  bool ApplyRequest(int layer, uint64_t generation, bool* changed);
  bool EvaluateTransitions(int layer, double previousNormalized, uint64_t generation);
  bool StartTransition(int layer, const AnimatorTransition& t, uint64_t generation);
  bool Conditions(const AnimatorTransition& t) const;
  bool AdvanceSlot(int layer, Slot& slot, float dt, uint64_t generation, double* normalizedDelta);
  void ApplyCurves(int layer);
  bool CallHooks(Hook hook, int layer, Slot slot, uint64_t generation);
  AnimatorStateInfo Info(int layer, const Slot& slot) const;
  float StateSpeed(const AnimatorState& s) const;
  void Enqueue(int stateHash, std::string_view label, int layer, Request r);
  int ParamIndex(std::string_view name, AnimatorParameterType type) const;
  bool ValidLayer(int layer, const char* op) const;

  Ref<AnimatorController> controller_;
  AnimatorController* bound_ = nullptr;
  std::shared_ptr<detail::Life> boundLife_;
  uint64_t generation_ = 0;
  std::vector<Value> values_;
  std::vector<ParamKey> keys_;  // names and types of values_, kept for a controller swap
  std::vector<LayerRun> layers_;
  BehaviourSet behaviours_;
  std::vector<BehaviourSet> graveyard_;  // behaviour copies replaced while their hook may still be running
  int stepping_ = 0;
  bool requireEnabled_ = true;
  std::vector<Bone> bones_;
};

}  // namespace engine
