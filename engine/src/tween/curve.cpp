/*
 * Evaluates animation curves and colour gradients from keys ordered by time, and reads and writes
 * them as JSON. Curve wraps a time into its key range, finds the surrounding pair by binary search
 * and blends them with a cubic. Gradient clamps time to 0..1 and samples colour and alpha from
 * separate key lists. Both lookups rely on sorted keys, so constructors, setters and readers sort
 * before evaluation.
 */
#include "engine/anim/curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/serial/serial.hpp"

namespace engine {

void EngineWrite(json& j, const Keyframe& k, WriteContext&) {
  j = json::array({detail::FloatToJsonDouble(k.time), detail::FloatToJsonDouble(k.value),
                   detail::FloatToJsonDouble(k.inTangent), detail::FloatToJsonDouble(k.outTangent)});
}

void EngineRead(const json& j, Keyframe& k, ReadContext& ctx) {
  // Resetting first leaves default tangents when the array form gives only time and value.
  k = Keyframe{};
  if (j.is_array()) {
    // The size check also protects dst, which has four slots in the order EngineWrite uses.
    if (j.size() < 2 || j.size() > 4) detail::ThrowMismatch(ctx, "[time, value, inTangent, outTangent]", j);
    float* dst[4] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
    for (size_t i = 0; i < j.size(); ++i) *dst[i] = detail::ReadFloat<float>(j[i], ctx);
    return;
  }
  if (!j.is_object()) detail::ThrowMismatch(ctx, "keyframe", j);
  ReadField(j, "time", k.time, ctx);
  ReadField(j, "value", k.value, ctx);
  ReadField(j, "inTangent", k.inTangent, ctx);
  ReadField(j, "outTangent", k.outTangent, ctx);
}

// ---- Curve ----

Curve::Curve(std::initializer_list<Keyframe> k) : keys(k) { SortKeys(); }
Curve::Curve(std::vector<Keyframe> k) : keys(std::move(k)) { SortKeys(); }

// Giving both keys the slope of the line makes the cubic straight: (0, 0) to (2, 6) uses slope 3
// and passes through 3 at time 1. Equal times would divide by zero, so they yield one key holding
// v1.
Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  if (t1 == t0) return Curve{{t0, v1, 0, 0}};
  float slope = (v1 - v0) / (t1 - t0);
  return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

// Zero slopes at both ends make the curve start and stop flat, passing the average value halfway.
Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t1 == t0) return Curve{{t0, v1, 0, 0}};
  return Curve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

// Stable sorting keeps keys with equal times in their given order, which decides the values on
// either side of a jump.
void Curve::SortKeys() {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Needs sorted keys. The new key goes after those with the same time, and its index is returned;
// later indexes shift up by one.
int Curve::AddKey(Keyframe k) {
  auto it =
      std::upper_bound(keys.begin(), keys.end(), k.time, [](float t, const Keyframe& key) { return t < key.time; });
  it = keys.insert(it, k);
  return static_cast<int>(it - keys.begin());
}

void Curve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys.erase(keys.begin() + index);
}

namespace {
// Cycles are measured from the first key's time rather than from zero, then shifted back. Evaluate
// calls this with a positive duration and handles Clamp itself.
float Wrap(float t, float start, float duration, WrapMode mode) {
  switch (mode) {
    case WrapMode::Loop:
      return start + math::Repeat(t - start, duration);
    case WrapMode::PingPong:
      return start + math::PingPong(t - start, duration);
    case WrapMode::Clamp:
      break;
  }
  return std::clamp(t, start, start + duration);
}

float Segment(const Keyframe& a, const Keyframe& b, float t) {
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // An infinite tangent on either side marks a step: the left value holds until the next key.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Cubic Hermite blend. Tangents are slopes per unit of time while s runs from 0 to 1, so they
  // are multiplied by dt. With slopes 3 from (0, 0) to (2, 6), s = 0.5 gives 0.75 + 3 - 0.75 = 3.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}
}  // namespace

// An empty curve gives 0 and a single key gives a constant, whatever the wrap modes.
float Curve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (keys.size() == 1) return keys.front().value;
  const Keyframe& first = keys.front();
  const Keyframe& last = keys.back();
  float duration = last.time - first.time;
  if (t < first.time) {
    if (pre == WrapMode::Clamp || duration <= 0) return first.value;
    t = Wrap(t, first.time, duration, pre);
  } else if (t > last.time) {
    if (post == WrapMode::Clamp || duration <= 0) return last.value;
    t = Wrap(t, first.time, duration, post);
  }
  // Also catches a wrapped time that lands on the end, so the search below finds a key to the
  // right.
  if (t >= last.time) return last.value;
  // First key strictly after t; the segment starts one before it.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  if (hi == keys.begin()) return first.value;
  return Segment(*(hi - 1), *hi, t);
}

void Curve::EngineWriteFields(json& out, WriteContext& ctx) const {
  WriteField(out, "keys", keys, ctx);
  WriteField(out, "pre", pre, ctx);
  WriteField(out, "post", post, ctx);
}

void Curve::EngineReadFields(const json& in, ReadContext& ctx) {
  ReadField(in, "keys", keys, ctx);
  ReadField(in, "pre", pre, ctx);
  ReadField(in, "post", post, ctx);
  // Stored keys may be in any order, and Evaluate's search needs them sorted.
  SortKeys();
}

// ---- Gradient ----

Gradient::Gradient(std::vector<GradientColorKey> colours, std::vector<GradientAlphaKey> alphas, GradientMode m)
    : mode(m) {
  SetKeys(std::move(colours), std::move(alphas));
}

// Alpha gets its own keys because Evaluate ignores the alpha inside colour keys.
Gradient Gradient::TwoColor(Color a, Color b) { return Gradient({{a, 0}, {b, 1}}, {{a.a, 0}, {b.a, 1}}); }

void Gradient::SetKeys(std::vector<GradientColorKey> colours, std::vector<GradientAlphaKey> alphas) {
  colorKeys = std::move(colours);
  alphaKeys = std::move(alphas);
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {
// Index of the first key at or after t, and the blend weight from the key before it.
template <class K>
std::pair<size_t, float> Locate(const std::vector<K>& keys, float t) {
  size_t i = 0;
  while (i < keys.size() && keys[i].time < t) ++i;
  // Outside the keys the nearest end key is used at full weight. The list must not be empty, since
  // size() - 1 would wrap around.
  if (i == 0 || i == keys.size()) return {std::min(i, keys.size() - 1), 1.0f};
  float span = keys[i].time - keys[i - 1].time;
  // With keys at 0 and 1, time 0.25 gives index 1 and weight 0.25.
  return {i, span > 0 ? (t - keys[i - 1].time) / span : 1.0f};
}
}  // namespace

Color Gradient::Evaluate(float t) const {
  t = math::Clamp01(t);
  Color out = Color::White();
  if (!colorKeys.empty()) {
    auto [i, w] = Locate(colorKeys, t);
    Color c = colorKeys[i].color;
    // Outside Blend mode the key at or after t is used unmixed, so a colour fills the stretch
    // leading up to its key. The alpha track follows the same rule with its own keys.
    if (mode == GradientMode::Blend && w < 1 && i > 0) c = Color::LerpUnclamped(colorKeys[i - 1].color, c, w);
    out.r = c.r, out.g = c.g, out.b = c.b;
  }
  if (!alphaKeys.empty()) {
    auto [i, w] = Locate(alphaKeys, t);
    float a = alphaKeys[i].alpha;
    if (mode == GradientMode::Blend && w < 1 && i > 0) a = alphaKeys[i - 1].alpha + (a - alphaKeys[i - 1].alpha) * w;
    out.a = a;
  }
  return out;
}

void Gradient::EngineWriteFields(json& out, WriteContext& ctx) const {
  WriteField(out, "colorKeys", colorKeys, ctx);
  WriteField(out, "alphaKeys", alphaKeys, ctx);
  WriteField(out, "mode", mode, ctx);
}

void Gradient::EngineReadFields(const json& in, ReadContext& ctx) {
  ReadField(in, "colorKeys", colorKeys, ctx);
  ReadField(in, "alphaKeys", alphaKeys, ctx);
  ReadField(in, "mode", mode, ctx);
  // The lists are moved into by-value parameters before SetKeys assigns the members, so passing
  // the members themselves is sound.
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

}  // namespace engine
