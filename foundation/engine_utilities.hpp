#pragma once
// Helpers over engine modules: an animator's clip by name and a call after a scaled delay.
#include <functional>
#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/anim/clip.hpp"
#include "engine/tween/tween.hpp"

namespace Zolt {

struct AnimatorExtention {
  // The first clip of the animator's controller with that name; nullptr without an animator, a controller or a match.
  static const engine::AnimationClip* GetAnimationClipFromAnimatorByName(const engine::Animator* animator,
                                                                         std::string_view name);
};

struct GenericUtility {
  // Calls function once delay seconds of scaled time have passed. Kill the returned tween to call it off.
  static engine::TweenRef Invoke(std::function<void()> function, float delay);
};

}  // namespace Zolt
