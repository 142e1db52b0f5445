/*
 * Fills named placeholders in text and computes a few angle, rotation and camera formulas. Format
 * walks the pattern with NextPlaceholder, copying the text between matches and asking a property
 * source for the names it must fill. The overload for an object writes its fields to JSON first
 * and looks the names up there.
 */
#include "foundation/utilities.hpp"

#include <cmath>
#include <limits>

#include "engine/core/time.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace Zolt {

namespace {
// One placeholder: a run of opening braces, a name without closing braces, a run of closing braces.
struct Placeholder {
  // begin and end bound the whole match, end being one past its last brace; open and close count
  // the braces of each run.
  size_t begin = 0, end = 0, open = 0, close = 0;
  std::string name;
};

// The next placeholder at or after from, matched like the pattern (\{+)([^\}]+)(\}+).
std::optional<Placeholder> NextPlaceholder(std::string_view text, size_t from) {
  for (size_t i = text.find('{', from); i != std::string_view::npos; i = text.find('{', i + 1)) {
    size_t open = 0;
    while (i + open < text.size() && text[i + open] == '{') ++open;
    const size_t closeAt = text.find('}', i + open);
    // No closing brace follows, so no later opening brace could match either.
    if (closeAt == std::string_view::npos) return std::nullopt;
    size_t nameBegin = i + open;
    if (nameBegin == closeAt) {
      // The name needs one character: give it the last opening brace, as the pattern's backtracking does.
      if (open < 2) continue;
      // For "{{}" this leaves one opening brace and the name "{".
      --open;
      --nameBegin;
    }
    size_t close = 0;
    while (closeAt + close < text.size() && text[closeAt + close] == '}') ++close;
    return Placeholder{i, closeAt + close, open, close, std::string(text.substr(nameBegin, closeAt - nameBegin))};
  }
  return std::nullopt;
}
}  // namespace

std::string StringUtility::Format(std::string_view pattern, const PropertySource& source) {
  std::map<std::string, std::string, std::less<>> texts;
  std::string out;
  size_t last = 0;
  while (auto p = NextPlaceholder(pattern, last)) {
    // Two braces stand for one literal brace, so an odd run has one left over that marks a value;
    // {Name}} has runs of 1 and 2 and throws.
    if (p->open % 2 != p->close % 2) throw std::invalid_argument("Unbalanced braces");
    out.append(pattern.substr(last, p->begin - last));
    // {{{Name}}} has runs of 3, so one literal brace goes on each side.
    const std::string prefix(p->open / 2, '{'), suffix(p->close / 2, '}');
    if (p->open % 2 == 0) {
      out += prefix + p->name + suffix;
    } else {
      // A name is asked of the source once per call; repeats reuse the text.
      auto found = texts.find(p->name);
      if (found == texts.end()) {
        std::optional<std::string> value = source(p->name);
        if (!value) throw std::invalid_argument("Not found: " + p->name);
        found = texts.emplace(p->name, std::move(*value)).first;
      }
      out += prefix + found->second + suffix;
    }
    last = p->end;
  }
  out.append(pattern.substr(last));
  return out;
}

std::string StringUtility::Format(std::string_view pattern, const engine::Serializable* templateObject) {
  if (!templateObject) throw std::invalid_argument("template");
  engine::json fields = engine::json::object();
  engine::WriteContext ctx;
  templateObject->WriteFields(fields, ctx);
  return Format(pattern, [&](std::string_view name) -> std::optional<std::string> {
    auto it = fields.find(std::string(name));
    if (it == fields.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return engine::text::ToText(it->get<bool>());
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    if (it->is_number_float()) return engine::text::ToText(it->get<double>());
    // Arrays, objects and nulls come out as JSON text.
    return it->dump();
  });
}

// 270 becomes -90 and 450 becomes 90, while 180 stays as it is.
float MathUtil::ClampAngle(float angle, float, float) {
  angle = std::fmod(angle, 360.0f);
  return angle > 180.0f ? angle - 360.0f : angle;
}

engine::Quat QuaternionExtension::SmoothDamp(engine::Quat rotation, engine::Quat target, engine::Vec4& derivative,
                                             float time) {
  const float dt = engine::Time::deltaTime;
  // A zero or negative step leaves both rotation and derivative untouched.
  if (dt < std::numeric_limits<float>::denorm_min()) return rotation;
  const float dot = rotation.x * target.x + rotation.y * target.y + rotation.z * target.z + rotation.w * target.w;
  // A quaternion and its negation are the same rotation; flipping the target's sign makes the
  // components take the shorter way.
  const float sign = dot > 0 ? 1.0f : -1.0f;
  const engine::Vec4 t{target.x * sign, target.y * sign, target.z * sign, target.w * sign};
  const float inf = std::numeric_limits<float>::infinity();
  engine::Vec4 r{engine::math::SmoothDamp(rotation.x, t.x, derivative.x, time, inf, dt),
                 engine::math::SmoothDamp(rotation.y, t.y, derivative.y, time, inf, dt),
                 engine::math::SmoothDamp(rotation.z, t.z, derivative.z, time, inf, dt),
                 engine::math::SmoothDamp(rotation.w, t.w, derivative.w, time, inf, dt)};
  const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (len > 0) r /= len;
  // Removes the part of the velocity along r, which would only change the quaternion's length and
  // not the rotation.
  const float along = derivative.x * r.x + derivative.y * r.y + derivative.z * r.z + derivative.w * r.w;
  derivative -= along * r;
  // The constructor takes w first.
  return engine::Quat(r.w, r.x, r.y, r.z);
}

float CameraExtension::GetFrustrumHeight(float fieldOfViewDegrees, float distance) {
  // 90 degrees at distance 5 gives 2 x 5 x tan(45 degrees) = 10.
  return 2.0f * distance * std::tan(fieldOfViewDegrees * 0.5f * 3.14159265358979323846f / 180.0f);
}

}  // namespace Zolt
