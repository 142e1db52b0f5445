/*
 * Searches an animator's clips by name and builds a delayed call out of a tween's completion
 * callback.
 */
#include "foundation/engine_utilities.hpp"

#include <utility>

#include "engine/tween/verbs.hpp"

namespace Zolt {

const engine::AnimationClip* AnimatorExtention::GetAnimationClipFromAnimatorByName(const engine::Animator* animator,
                                                                                   std::string_view name) {
  if (!animator) return nullptr;
  // Null entries in the list are skipped before their name is read.
  for (const engine::AnimationClip* clip : animator->clips())
    if (clip && clip->Name() == name) return clip;
  return nullptr;
}

engine::TweenRef GenericUtility::Invoke(std::function<void()> function, float delay) {
  // A 0 to 1 tween on the normal (scaled) update; only its completion matters.
  engine::TweenRef t = engine::tw::Float(0, 1, delay, [](float) {});
  // An empty function is not attached; the tween still runs for the delay and is returned.
  if (function) t->OnComplete(std::move(function));
  return t;
}

}  // namespace Zolt
