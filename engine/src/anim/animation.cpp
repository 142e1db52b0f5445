/*
 * Plays clips on a component by advancing one state per clip and averaging the curves of the
 * running states into a table of named values. The service at the end hooks the engine's animation
 * phase and steps each enabled animator or animation from there. Each step first rebuilds the
 * states if the clip list changed, then moves the times, delivers the events passed and finally
 * blends the curves. Event handlers may call back into the component in mid-step, so the clip
 * list, the states and the service's list can all change while they are being walked.
 */
#include "engine/anim/animation.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "anim_internal.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine {

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::OnEnable() {
  Engine::Current().Service<AnimationSystem>().Add(this);
  if (playAutomatically && clip) Play();
}

// The states keep their time and enabled flag, so a clip that was playing carries on from the same
// point when the component is enabled again.
void Animation::OnDisable() {
  if (auto* s = AnimationSystem::Find()) s->Remove(this);
}

// Brings states_ in line with the default clip followed by the clip list, skipping nulls and
// repeats. It runs lazily from the calls that need states, so edits to the list need no
// notification.
void Animation::Sync() {
  std::vector<const AnimationClip*> want;
  auto add = [&want](const AnimationClip* c) {
    if (c && std::find(want.begin(), want.end(), c) == want.end()) want.push_back(c);
  };
  add(clip.Get());
  for (const auto& c : clips) add(c.Get());
  // Clips are compared by pointer and in order, so renaming a clip in place does not refresh the
  // name its state was given.
  if (want == signature_) return;
  signature_ = want;
  // Tells a step in progress that its list of states is out of date; FireEvents compares this
  // number after every event.
  ++generation_;
  std::vector<std::unique_ptr<AnimationState>> next;
  for (const AnimationClip* c : want) {
    bool taken = std::any_of(next.begin(), next.end(), [c](const auto& s) { return s->name_ == c->Name(); });
    if (taken) continue;  // one state per name: the first clip of a name wins
    // Reusing the state of a clip that stays keeps its time, speed and weight. Entries already
    // moved out are null, hence the check on s.
    auto old = std::find_if(states_.begin(), states_.end(), [c](const auto& s) { return s && s->clip_ == c; });
    if (old != states_.end()) {
      next.push_back(std::move(*old));
    } else {
      auto s = std::make_unique<AnimationState>();
      s->name_ = c->Name();
      s->clip_ = c;
      next.push_back(std::move(s));
    }
  }
  // A state may be stepping right now (an event changed the clip list): keep the old ones until the step ends.
  if (stepping_) graveyard_.push_back(std::move(states_));
  states_ = std::move(next);
}

// The pointer belongs to states_: once a later Sync drops the clip, it must no longer be used.
AnimationState* Animation::GetState(std::string_view clipName) {
  Sync();
  for (auto& s : states_)
    if (s->name_ == clipName) return s.get();
  return nullptr;
}

AnimationState& Animation::operator[](std::string_view clipName) {
  if (AnimationState* s = GetState(clipName)) return *s;
  throw std::runtime_error(text::Format("Animation {0} has no clip named {1}", Name(), clipName));
}

int Animation::GetClipCount() const {
  const_cast<Animation*>(this)->Sync();
  return static_cast<int>(states_.size());
}

void Animation::StopState(AnimationState& s) {
  s.enabled = false;
  s.time_ = 0;
  s.weight = 0;
  s.fresh_ = true;
}

bool Animation::Play(std::string_view clipName) {
  AnimationState* target = GetState(clipName);
  if (!target) {
    Log::Warning(text::Format("Animation {0}: the clip {1} could not be played because it could not be found", Name(),
                              clipName));
    return false;
  }
  for (auto& s : states_)
    if (s.get() != target && s->enabled) StopState(*s);
  // A state that is already playing keeps its time, so calling Play every frame does not restart
  // the clip.
  if (!target->enabled) {
    target->enabled = true;
    target->fresh_ = true;
  }
  target->weight = 1;
  return true;
}

bool Animation::Play() {
  if (!clip) {
    Log::Warning(text::Format("Animation {0}: there is no default clip to play", Name()));
    return false;
  }
  return Play(clip->Name());
}

void Animation::Stop() {
  Sync();
  for (auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view clipName) {
  if (AnimationState* s = GetState(clipName)) StopState(*s);
}

bool Animation::isPlaying() const {
  const_cast<Animation*>(this)->Sync();
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view clipName) const {
  AnimationState* s = const_cast<Animation*>(this)->GetState(clipName);
  return s && s->enabled;
}

// Takes a weighted average per curve name. Weights 1 and 0.5 with values 10 and 4 give (10 + 2) /
// 1.5 = 8. A curve found in only one clip is divided by that clip's weight alone, so it keeps its
// full value.
void Animation::Evaluate(const std::vector<std::pair<const AnimationState*, float>>& at) {
  if (at.empty()) return;  // nothing playing: the last sampled values stay, like a pose
  std::map<std::string, std::pair<double, double>, std::less<>> sums;
  for (const auto& [s, t] : at) {
    // Skipping these also guarantees that no total is zero in the division below.
    if (!(s->weight > 0)) continue;
    for (const auto& [name, curve] : s->clip_->parameterCurves) {
      auto& [weighted, total] = sums[name];
      weighted += static_cast<double>(s->weight) * curve.Evaluate(t);
      total += s->weight;
    }
  }
  sampled_.clear();
  for (const auto& [name, p] : sums) sampled_[name] = static_cast<float>(p.first / p.second);
}

void Animation::Sample() {
  Sync();
  std::vector<std::pair<const AnimationState*, float>> at;
  for (const auto& s : states_)
    if (s->enabled) {
      const float len = s->length();
      at.emplace_back(s.get(), s->clip_->loop ? s->time_ : std::clamp(s->time_, 0.0f, len));
    }
  Evaluate(at);
}

float Animation::SampledValue(std::string_view curve) const {
  auto it = sampled_.find(curve);
  return it == sampled_.end() ? 0.0f : it->second;
}

bool Animation::HasSampledValue(std::string_view curve) const { return sampled_.find(curve) != sampled_.end(); }

// Returns false once a handler has changed the clip list, destroyed the component or disabled it;
// the remaining events are then dropped.
bool Animation::FireEvents(const AnimationClip& c, double from, double to, bool inclusive, uint64_t generation) {
  return detail::ForEachPassedEvent(c, from, to, inclusive, [&](const ClipEvent& e) {
    detail::SendClipEvent(gameObject(), c, e);
    return generation == generation_ && !IsDestroying() && IsEnabledNotified();
  });
}

void Animation::Step(float dt) {
  Sync();
  ++stepping_;
  const uint64_t generation = generation_;
  // Collected up front because a handler can replace states_ while the loop below runs.
  std::vector<AnimationState*> playing;
  for (auto& s : states_)
    if (s->enabled) playing.push_back(s.get());
  std::vector<std::pair<const AnimationState*, float>> at;
  bool running = true;
  for (AnimationState* s : playing) {
    if (!running) break;
    if (!s->enabled) continue;  // stopped by an earlier event of this step
    const AnimationClip& c = *s->clip_;
    const double len = c.length;
    const double from = s->time_;
    double to = from + static_cast<double>(dt) * s->speed;
    // With no movement the pose is still sampled, but no events fire and fresh_ stays set, so an
    // event at the start point waits for the first step that moves.
    if (to == from) {
      at.emplace_back(s, c.loop ? s->time_ : std::clamp(s->time_, 0.0f, c.length));
      continue;
    }
    const bool inclusive = s->fresh_;
    s->fresh_ = false;
    if (c.loop && len > 0) {
      // Wraps in both directions: with a length of 2, 5 becomes 1 and -0.5 becomes 1.5. Only the
      // stored time wraps; to stays unwrapped so that events are found in every loop passed.
      s->time_ = static_cast<float>(to - std::floor(to / len) * len);
      at.emplace_back(s, s->time_);
    } else {
      const bool forward = to > from;
      if (forward ? to >= len : to <= 0) {
        // Finished: it stops and rewinds before the last events, so an event may play it again.
        to = forward ? len : 0;
        at.emplace_back(s, static_cast<float>(to));
        StopState(*s);
      } else {
        s->time_ = static_cast<float>(to);
        at.emplace_back(s, s->time_);
      }
    }
    // Comes after the state's time is written, so handlers see the new time and whatever they set
    // is not overwritten.
    running = FireEvents(c, from, to, inclusive, generation);
  }
  Evaluate(at);
  --stepping_;
  // A counter rather than a flag, so a nested step cannot free states that an outer one still
  // points to.
  if (!stepping_) graveyard_.clear();
}

// ---------------------------------------------------------------- the system

AnimationSystem::AnimationSystem() {
  hook_ = Engine::Current().AddPhaseHook(Phase::Animation, [this] { Run(); });
}

AnimationSystem::~AnimationSystem() {
  if (auto* e = Engine::CurrentOrNull()) e->RemovePhaseHook(hook_);
}

AnimationSystem* AnimationSystem::Find() {
  auto* e = Engine::CurrentOrNull();
  return e ? e->FindService<AnimationSystem>() : nullptr;
}

// During a pass the entry is only blanked, because erasing would shift the later ones under the
// loop index and skip one.
void AnimationSystem::Remove(const Behaviour* b) {
  for (auto it = live_.begin(); it != live_.end(); ++it)
    if (it->behaviour == b) {
      if (running_) {
        *it = Entry{nullptr, nullptr, nullptr};
        holes_ = true;
      } else {
        live_.erase(it);
      }
      return;
    }
}

void AnimationSystem::Run() {
  running_ = true;
  const size_t n = live_.size();  // those enabled during the pass start next frame
  for (size_t i = 0; i < n; ++i) {
    // Copied, since a step may enable another component and the push_back can reallocate live_.
    const Entry e = live_[i];
    if (!e.behaviour || e.behaviour->IsDestroying()) continue;
    if (e.animator) {
      float delta =
          e.animator->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
      Guarded("animator step", [&] { e.animator->Step(delta, true); });
    } else {
      Guarded("animation step", [&] { e.animation->Step(Time::deltaTime); });
    }
  }
  running_ = false;
  if (holes_) {
    std::erase_if(live_, [](const Entry& e) { return e.behaviour == nullptr; });
    holes_ = false;
  }
}

}  // namespace engine
