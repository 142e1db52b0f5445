#pragma once
// Keyframed curves and colour gradients: authored data shared by tweens (custom eases), animation clips
// (parameter curves) and effects.
//
// Curve: cubic Hermite segments between keys sorted by time, each key with its own in and out tangents
// (slope in value per second). An empty curve evaluates to 0 and a one-key curve to that key's value; outside the
// keys `pre` and `post` choose clamping, looping or ping-ponging over the keyed range. An infinite tangent on either
// side of a segment makes it a step (it holds the earlier key's value).
//
// JSON: {"keys": [[time, value, inTangent, outTangent], ...], "pre": 0, "post": 0}; a key may also be written
// {"time": t, "value": v, "inTangent": i, "outTangent": o} (missing members are 0). Keys are sorted by time on read.
//
// Gradient: colour keys (rgb) and alpha keys, each with a time in [0,1], blended linearly or held (Fixed).
// JSON: {"colorKeys": [{"color": [r,g,b,a], "time": t}, ...], "alphaKeys": [{"alpha": a, "time": t}, ...], "mode": 0}.
#include <initializer_list>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/text/enum.hpp"

namespace engine {

enum class WrapMode { Clamp = 0, Loop = 1, PingPong = 2 };

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Array form on write; array or object form on read.
void EngineWrite(json& j, const Keyframe& k, WriteContext& ctx);
void EngineRead(const json& j, Keyframe& k, ReadContext& ctx);

class Curve {
 public:
  std::vector<Keyframe> keys;
  WrapMode pre = WrapMode::Clamp;
  WrapMode post = WrapMode::Clamp;

  Curve() = default;
  Curve(std::initializer_list<Keyframe> k);  // sorted by time
  explicit Curve(std::vector<Keyframe> k);   // sorted by time

  // A straight line from (t0, v0) to (t1, v1), clamped outside.
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: a smooth S from (t0, v0) to (t1, v1).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  static Curve Constant(float value) { return Curve{{0, value, 0, 0}}; }

  float Evaluate(float t) const;
  // Inserts in time order (after keys with an equal time); returns the index.
  int AddKey(Keyframe k);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void RemoveKey(int index);
  int length() const { return static_cast<int>(keys.size()); }
  // Time span of the keys (0 with fewer than two).
  float Duration() const { return keys.size() < 2 ? 0.0f : keys.back().time - keys.front().time; }
  // Restores time order after keys were edited directly.
  void SortKeys();

  friend bool operator==(const Curve&, const Curve&) = default;

  // Fields keys, pre, post; the read sorts the keys, so authored files may list them in any order.
  void EngineWriteFields(json& out, WriteContext& ctx) const;
  void EngineReadFields(const json& in, ReadContext& ctx);
};

struct GradientColorKey {
  Color color = Color::White();  // alpha ignored: alpha comes from the alpha keys
  float time = 0;
  friend constexpr bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
  ENGINE_STRUCT_FIELDS(color, time)
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  friend constexpr bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
  ENGINE_STRUCT_FIELDS(alpha, time)
};

enum class GradientMode {
  Blend = 0,  // linear between neighbouring keys
  Fixed = 1,  // each key's value holds from the previous key's time up to its own
};

class Gradient {
 public:
  std::vector<GradientColorKey> colorKeys;  // empty: white
  std::vector<GradientAlphaKey> alphaKeys;  // empty: opaque
  GradientMode mode = GradientMode::Blend;

  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colours, std::vector<GradientAlphaKey> alphas,
           GradientMode mode = GradientMode::Blend);
  // From a to b, alpha included.
  static Gradient TwoColor(Color a, Color b);

  // t is clamped to [0,1].
  Color Evaluate(float t) const;
  void SetKeys(std::vector<GradientColorKey> colours, std::vector<GradientAlphaKey> alphas);  // sorts both

  friend bool operator==(const Gradient&, const Gradient&) = default;

  // Fields colorKeys, alphaKeys, mode; the read sorts both key lists.
  void EngineWriteFields(json& out, WriteContext& ctx) const;
  void EngineReadFields(const json& in, ReadContext& ctx);
};

}  // namespace engine
