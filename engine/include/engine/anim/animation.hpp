#pragma once
// Animation: the legacy clip player. Each clip of `clip` and `clips` gets one AnimationState named after the clip.
// Play(name) stops (and rewinds) the others and plays that one from its current time; a finished non-looping clip
// stops and rewinds itself, a looping one wraps. Playing states advance in the animation phase by Δ × state speed;
// clip events call their methods on the object's components as the time passes them. With no poses to write,
// each update and Sample() evaluate the playing clips' parameter curves into values read with SampledValue().
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

class AnimationState {
 public:
  float speed = 1;
  bool enabled = false;  // playing; setting it by hand plays or pauses the state
  float weight = 0;      // blend weight of its curves in sampled values

  const std::string& name() const { return name_; }
  const AnimationClip* clip() const { return clip_; }
  float length() const { return clip_ ? clip_->length : 0.0f; }
  float time() const { return time_; }
  void SetTime(float t) { time_ = t; }
  float normalizedTime() const { return length() > 0 ? time_ / length() : 0.0f; }
  void SetNormalizedTime(float t) { time_ = t * length(); }

 private:
  friend class Animation;
  std::string name_;
  const AnimationClip* clip_ = nullptr;
  float time_ = 0;
  bool fresh_ = true;  // no time has passed since it started: events at its start time still fire
};

class Animation : public Behaviour {
  ENGINE_TYPE(Animation, Behaviour, "engine.Animation")
 public:
  Animation();
  ~Animation() override;

  Ref<AnimationClip> clip;  // default clip, played by Play() and on enable
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;
  ENGINE_FIELDS(clip, clips, playAutomatically)

 public:
  // false (and a warning) when there is no such clip.
  bool Play(std::string_view clipName);
  bool Play();  // the default clip
  void Stop();
  void Stop(std::string_view clipName);
  bool isPlaying() const;
  bool IsPlaying(std::string_view clipName) const;
  // Throws std::runtime_error for an unknown clip name; GetState gives nullptr instead.
  AnimationState& operator[](std::string_view clipName);
  AnimationState* GetState(std::string_view clipName);
  int GetClipCount() const;
  // Evaluates the playing states at their current times into the sampled values, without advancing or events.
  void Sample();
  // Weighted value of the playing clips' curves of that name at the last update or Sample; 0 when none.
  float SampledValue(std::string_view curve) const;
  bool HasSampledValue(std::string_view curve) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  void Sync();
  void Step(float dt);
  bool FireEvents(const AnimationClip& c, double from, double to, bool inclusive, uint64_t generation);
  void StopState(AnimationState& s);
  void Evaluate(const std::vector<std::pair<const AnimationState*, float>>& at);

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<const AnimationClip*> signature_;  // the clip list the states were built from
  std::vector<std::vector<std::unique_ptr<AnimationState>>> graveyard_;
  std::map<std::string, float, std::less<>> sampled_;
  uint64_t generation_ = 0;
  int stepping_ = 0;
};

}  // namespace engine
