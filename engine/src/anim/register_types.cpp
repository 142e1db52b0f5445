/*
 * Enters the animation types into the registry the caller passes; documents that name them need
 * this to have run.
 */
#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/type_info.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_anim_Types(TypeRegistry& r) {
  r.Register<AnimationClip>();
  r.Register<AnimatorController>();
  r.Register<StateMachineBehaviour>();
  r.Register<Animator>();
  r.Register<Animation>();
}

}  // namespace engine
