#pragma once
// Easing: maps the normalised time of a tween loop (0 at its start, 1 at its end) to the fraction of the change
// applied. Closed forms: sine, power (quad to quint), exponential, circular, back (overshoot 1.70158), elastic
// (amplitude 1, period 0.3; 0.45 for InOut) and bounce. Every ease gives 0 at 0 and 1 at 1.
#include <cstdint>
#include <limits>

#include "engine/text/enum.hpp"

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce
};

constexpr float kDefaultBackOvershoot = 1.70158f;
// Stands for "the ease's own default" in the parameters below.
constexpr float kEaseDefault = std::numeric_limits<float>::quiet_NaN();

// t in [0,1] (values outside are clamped). overshootOrAmplitude: the back overshoot (default 1.70158), or the
// elastic amplitude (at least 1, default 1); period: the elastic period (0 or kEaseDefault picks the ease's
// default). Other eases ignore both.
float EaseValue(Ease ease, float t);
float EaseValue(Ease ease, float t, float overshootOrAmplitude, float period);

}  // namespace engine

ENGINE_ENUM(engine::Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
            InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
            InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack, InBounce, OutBounce,
            InOutBounce);
