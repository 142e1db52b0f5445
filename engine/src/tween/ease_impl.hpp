/*
 * Maps a progress t to an eased value with one closed formula per ease. EaseInline first settles
 * both ends, then switches on the ease; the bounce cases go through OutBounce and the elastic ones
 * through ElasticShift. Nothing here holds state, so a caller that passes a constant ease can have
 * the switch folded away.
 */
#pragma once
// Inline ease formulas, shared by EaseValue and the tween step so the hot path can inline them.
#include <cmath>

#include "engine/tween/ease.hpp"

namespace engine::detail {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// n1 is d1 squared, so neighbouring arcs meet at 1: at t = 1 / 2.75 the first gives 7.5625 /
// 7.5625 = 1, and the second starts from 0.25 + 0.75 = 1.
inline float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Elastic with amplitude a >= 1 and period p: the phase shift keeps the curve through 0 and 1.
inline float ElasticShift(float a, float p) { return a <= 1 ? p / 4 : p / kTwoPi * std::asin(1 / a); }

// s: back overshoot or elastic amplitude; p: elastic period; NaN picks each ease's default.
[[gnu::always_inline]] inline float EaseInline(Ease e, float t, float s, float p) {
  // Exact ends return early because some formulas only come close to them: InExpo alone would give
  // about 0.001 at t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // Each half is a parabola of half the height; both give 0.5 at t = 0.5, the second as 1 - 1
      // * 1 / 2.
      return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      float u = -2 * t + 2;
      return t < 0.5f ? 4 * t * t * t : 1 - u * u * u / 2;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = 1 - t;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      float u = -2 * t + 2;
      return t < 0.5f ? 8 * t * t * t * t : 1 - u * u * u * u / 2;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = 1 - t;
      return 1 - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      float u = -2 * t + 2;
      return t < 0.5f ? 16 * t * t * t * t * t : 1 - u * u * u * u * u / 2;
    }
    case Ease::InExpo:
      return std::exp2(10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc: {
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    }
    case Ease::InElastic: {
      // The negated test also catches NaN, so a missing or too small amplitude becomes 1; p > 0
      // rejects NaN in the same way.
      float a = !(s >= 1) ? 1 : s, per = p > 0 ? p : 0.3f, sh = ElasticShift(a, per);
      float u = t - 1;
      return -(a * std::exp2(10 * u) * std::sin((u - sh) * kTwoPi / per));
    }
    case Ease::OutElastic: {
      float a = !(s >= 1) ? 1 : s, per = p > 0 ? p : 0.3f, sh = ElasticShift(a, per);
      return a * std::exp2(-10 * t) * std::sin((t - sh) * kTwoPi / per) + 1;
    }
    case Ease::InOutElastic: {
      float a = !(s >= 1) ? 1 : s, per = p > 0 ? p : 0.45f, sh = ElasticShift(a, per);
      // u runs from -1 to 1. At u = 0 the shift makes a * sin(...) equal -1, so both halves meet
      // at 0.5.
      float u = 2 * t - 1;
      if (u < 0) return -0.5f * a * std::exp2(10 * u) * std::sin((u - sh) * kTwoPi / per);
      return 0.5f * a * std::exp2(-10 * u) * std::sin((u - sh) * kTwoPi / per) + 1;
    }
    case Ease::InBack: {
      // Only NaN picks the default here; an overshoot of 0 is kept and gives a plain cubic.
      if (std::isnan(s)) s = kDefaultBackOvershoot;
      return (s + 1) * t * t * t - s * t * t;
    }
    case Ease::OutBack: {
      if (std::isnan(s)) s = kDefaultBackOvershoot;
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      if (std::isnan(s)) s = kDefaultBackOvershoot;
      float c = s * 1.525f;
      // At t = 0.5 both halves give 0.5 whatever c is, so the overshoot never breaks the curve in
      // the middle.
      if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
      float u = 2 * t - 2;
      return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // The first half plays the bounce reversed and the second plays it forwards, each in half
      // the time and height.
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

}  // namespace engine::detail
