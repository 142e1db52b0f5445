#pragma once
// Animator controllers: parameters, clips and layers of states joined by transitions, loaded from
//   {"format": "zolt-asset/1", "type": "engine.AnimatorController",
//    "parameters": [{"name": "IsHard", "type": "bool", "default": false}, {"name": "Charge", "type": "trigger"}, ...],
//    "clips": [{"name": "Idle", "length": 1.2, "loop": true}, {"$asset": "clips/fall"}, ...],
//    "layers": [{"name": "Base", "default": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle", "tag": "", "speed": 1, "speedParameter": "",
//                            "behaviours": [{"type": "WeaponAnimAppear", "fields": {...}}],
//                            "transitions": [{"to": "Charge", "conditions": [["Charge", "if"]],
//                                             "hasExitTime": false, "exitTime": 1, "duration": 0.1,
//                                             "fixedDuration": false, "offset": 0}]}],
//                "anyState": [{"to": "Hit", "conditions": [["Hit", "if"]], "canTransitionToSelf": true}]}]}
// Parameter types: bool, int, float, trigger. Conditions are [parameter, mode] or [parameter, mode, threshold] (or
// {"parameter", "mode", "threshold"}); modes: if, ifNot (bool or trigger), greater, less (int, float), equals,
// notEqual (int, float, bool). Parameter, state, clip and layer names are unique; every name a state, transition or
// condition uses must exist. Bad content throws AssetError naming the file, the place and the reason.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/assets/assets.hpp"

namespace engine {

class Animator;

// FNV-1a over the UTF-8 bytes, as a signed 32-bit value; stable across runs and platforms.
int AnimatorHash(std::string_view name);

// What a state hook or a query sees of one playing state.
struct AnimatorStateInfo {
  int shortNameHash = 0;  // hash of "State"
  int fullPathHash = 0;   // hash of "Layer.State"
  int tagHash = 0;
  float normalizedTime = 0;   // whole loops plus the fraction; keeps growing past 1, looping or not
  float length = 0;           // clip length in seconds (1 for a state without clip)
  float speed = 1;            // the state's authored speed
  float speedMultiplier = 1;  // value of the state's speed parameter (1 without one)
  bool loop = false;
  // Matches the short name ("Attack") or the full path ("Base.Attack").
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

// Per-state hooks, authored on states and created by registry name. Every Animator gets its own copies, so a
// behaviour may keep per-animator state in its fields.
class StateMachineBehaviour : public Asset {
  ENGINE_TYPE(StateMachineBehaviour, Asset, "engine.StateMachineBehaviour")
 public:
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layer) {}
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info, int layer) {}
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& info, int layer) {}
};

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int destination = -1;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source
  float duration = 0;  // normalised (of the source) or seconds with fixedDuration
  bool fixedDuration = false;
  float offset = 0;                 // normalised start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  int fullPathHash = 0;
  std::string tag;
  int tagHash = 0;
  const AnimationClip* clip = nullptr;
  float speed = 1;
  int speedParameter = -1;                                         // float parameter multiplying speed, or -1
  std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;  // prototypes, copied per Animator
  std::vector<AnimatorTransition> transitions;
  // Seconds one normalised unit lasts: the clip length, or 1 for an empty or zero-length clip.
  float Duration() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;
  // Index of the state whose short or full-path hash is `hash`, or -1.
  int FindState(int hash) const;
};

class AnimatorController : public Asset {
  ENGINE_TYPE(AnimatorController, Asset, "engine.AnimatorController")
 public:
  AnimatorController();
  ~AnimatorController() override;

  void LoadDocument(const json& doc, ReadContext& ctx) override;
  std::unique_ptr<Asset> Clone() const override;  // rebuilt from the same document

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  // In file order, each clip once.
  const std::vector<const AnimationClip*>& clips() const { return clips_; }
  int FindParameter(std::string_view name) const;  // index or -1
  const AnimationClip* FindClip(std::string_view name) const;
  int FindLayer(std::string_view name) const;

 private:
  void Reset();
  JsonValue source_;
  std::string sourceFile_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<const AnimationClip*> clips_;
  std::vector<std::unique_ptr<AnimationClip>> ownClips_;  // inline clips
};

}  // namespace engine
