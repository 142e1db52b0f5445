/*
 * Both overloads forward to the inline formulas; the shorter passes kEaseDefault so each ease uses
 * its own parameters.
 */
#include "engine/tween/ease.hpp"

#include "ease_impl.hpp"

namespace engine {

float EaseValue(Ease ease, float t) { return detail::EaseInline(ease, t, kEaseDefault, kEaseDefault); }

float EaseValue(Ease ease, float t, float overshootOrAmplitude, float period) {
  return detail::EaseInline(ease, t, overshootOrAmplitude, period);
}

}  // namespace engine
