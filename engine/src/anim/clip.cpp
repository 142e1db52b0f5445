/*
 * Loads and checks animation clips, maps normalized time to clip time, and finds and delivers the
 * events a time step passes. ReadInline reads the fields and then calls Validate, which sorts the
 * events; ForEachPassedEvent relies on that order to report them in playing order. SendClipEvent
 * then calls the event's function on the components that have it.
 */
#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>

#include "anim_internal.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// Serialisation errors carry "file: path: reason"; the asset error adds file and place itself.
[[noreturn]] void Rethrow(const SerializationError& e, const std::string& file, const std::string& where) {
  // With file a.json and place fields, the text "a.json: fields: bad value" is cut to "bad value",
  // so neither part appears twice.
  std::string what = e.what();
  if (what.rfind(file + ": ", 0) == 0) what = what.substr(file.size() + 2);
  if (what.rfind(where + ": ", 0) == 0) what = what.substr(where.size() + 2);
  throw AssetError(file, where, what);
}
}  // namespace

void AnimationClip::LoadDocument(const json& doc, ReadContext& ctx) {
  static const json kEmpty = json::object();
  const json& fields = doc.contains("fields") ? doc["fields"] : kEmpty;
  ReadInline(fields, ctx, "fields");
}

void AnimationClip::ReadInline(const json& j, ReadContext& ctx, const std::string& where) {
  if (!j.is_object()) throw AssetError(ctx.file, where, "a clip must be an object");
  std::string saved = ctx.path;
  ctx.path = where;
  try {
    ReadFields(j, ctx);
  } catch (const AssetError&) {
    // This error already names its file and place, so it passes unchanged.
    throw;
  } catch (const SerializationError& e) {
    Rethrow(e, ctx.file, ctx.path);
  }
  ctx.path = std::move(saved);
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string() || it->get<std::string>().empty())
      throw AssetError(ctx.file, where + ".name", "must be a non-empty string");
    SetName(it->get<std::string>());
  }
  Validate(ctx.file, where);
}

void AnimationClip::Validate(const std::string& file, const std::string& where) {
  // Written as a negation so that NaN is rejected too; the event time check below does the same.
  if (!(length >= 0)) throw AssetError(file, where + ".length", "must not be negative");
  // A stable sort keeps events with equal times in their given order, which is also their firing
  // order in forward play.
  std::stable_sort(events.begin(), events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  for (size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    if (e.function.empty()) throw AssetError(file, where + ".events", "an event needs a function name");
    if (!(e.time >= 0 && e.time <= length))
      throw AssetError(file, where + ".events",
                       text::Format("event {0} at {1} lies outside the clip (length {2})", e.function, e.time, length));
  }
}

std::unique_ptr<Asset> AnimationClip::Clone() const {
  auto copy = Asset::Clone();
  copy->SetName(Name());
  return copy;
}

float AnimationClip::ClipTimeAt(double normalizedTime) const {
  if (length <= 0) return 0;
  if (loop) {
    // Taking the floor also wraps negative time: -0.25 becomes 0.75. Exactly 1 wraps to the start,
    // while a clip without loop holds its end there.
    double f = normalizedTime - std::floor(normalizedTime);
    return static_cast<float>(f * length);
  }
  return static_cast<float>(std::clamp(normalizedTime, 0.0, 1.0) * length);
}

namespace detail {

// from and to are in seconds and not wrapped to the clip. Returns false as soon as fn asks to
// stop.
bool ForEachPassedEvent(const AnimationClip& clip, double from, double to, bool inclusive,
                        CallbackRef<bool(const ClipEvent&)> fn) {
  const double len = clip.length;
  if (clip.events.empty() || len <= 0 || from == to) return true;
  if (!clip.loop) {
    // Once play has passed the end, both limits clamp to the same value and no event fires again.
    from = std::clamp(from, 0.0, len);
    to = std::clamp(to, 0.0, len);
    if (from == to) return true;
  }
  const bool forward = to > from;
  auto passes = [&](double t) {
    // The end always belongs to the range and the start only when inclusive, so consecutive
    // updates share no event.
    if (forward) return (inclusive ? t >= from : t > from) && t <= to;
    return (inclusive ? t <= from : t < from) && t >= to;
  };
  const auto& ev = clip.events;
  if (!clip.loop) {
    if (forward) {
      for (const auto& e : ev)
        if (passes(e.time) && !fn(e)) return false;
    } else {
      for (auto it = ev.rbegin(); it != ev.rend(); ++it)
        if (passes(it->time) && !fn(*it)) return false;
    }
    return true;
  }
  // Looping: occurrences at time + k * length for every cycle the range touches. A huge step (a long hitch on a
  // very short clip) keeps only the latest cycles instead of flooding the object with calls.
  constexpr int64_t kMaxCycles = 1000;
  // For length 2 and a range of 1.5 to 4.5 the cycles are 0 to 2: an event at 1 is tried at 1, 3
  // and 5, and only 3 passes.
  int64_t lo = static_cast<int64_t>(std::floor(std::min(from, to) / len));
  int64_t hi = static_cast<int64_t>(std::floor(std::max(from, to) / len));
  if (hi - lo > kMaxCycles) {
    if (forward)
      lo = hi - kMaxCycles;
    else
      hi = lo + kMaxCycles;
  }
  if (forward) {
    for (int64_t k = lo; k <= hi; ++k)
      for (const auto& e : ev)
        if (passes(e.time + static_cast<double>(k) * len) && !fn(e)) return false;
  } else {
    // Backward play walks cycles and events in reverse, so calls still come in the order they are
    // passed.
    for (int64_t k = hi; k >= lo; --k)
      for (auto it = ev.rbegin(); it != ev.rend(); ++it)
        if (passes(it->time + static_cast<double>(k) * len) && !fn(*it)) return false;
  }
  return true;
}

void SendClipEvent(GameObject& go, const AnimationClip& clip, const ClipEvent& e) {
  // References are collected first because a receiver may add or remove components while the list
  // is walked.
  std::vector<Ref<Component>> targets;
  for (auto& c : go.components())
    if (!c->IsDestroying()) targets.emplace_back(c.get());
  bool any = false;
  for (auto& ref : targets) {
    Component* c = ref.Get();
    // An earlier receiver may have destroyed this component.
    if (!c) continue;
    auto fn = c->Methods().Find(e.function);
    if (!fn) continue;
    // Finding the function is enough to count as a receiver, whatever the call itself does.
    any = true;
    Guarded(
        [&] {
          Component* still = ref.Get();  // the event may have destroyed its receiver
          return text::Format("animation event {0} of clip {1}{2}", e.function, clip.Name(),
                              still ? " on " + still->GetType().name + " '" + still->Name() + "'" : std::string());
        },
        [&] { fn(c, e.arg); });
  }
  if (!any)
    Log::Warning(
        text::Format("Animation event {0} of clip {1} has no receiver on {2}", e.function, clip.Name(), go.Name()));
}

}  // namespace detail

}  // namespace engine
