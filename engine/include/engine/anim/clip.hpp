#pragma once
// Animation clips. There are no skeletal poses in this engine: a clip is a length, a loop flag, timed events that
// call methods by name on the animated object, and curves that drive float parameters of an Animator (or the
// sampled values of a legacy Animation).
//
// A clip is either a file of its own (assets/clips/...):
//   {"format": "zolt-asset/1", "type": "engine.AnimationClip",
//    "fields": {"name": "Fall", "length": 0.9, "loop": false, "events": [{"time": 0.4, "function": "OnActiveTrail"}],
//               "parameterCurves": {"speedMP": {"keys": [[0,1,0,0],[1,1.5,0,0]]}}}}
// (without "name" the clip is named after its file), or an inline entry of an animator controller's "clips" list
// with the same members at the top level.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/messages.hpp"

namespace engine {

// A call made when a clip's time passes `time` (seconds from the clip start).
struct ClipEvent {
  float time = 0;
  std::string function;
  MessageArg arg;
  ENGINE_STRUCT_FIELDS(time, function, arg)
};

class AnimationClip : public Asset {
  ENGINE_TYPE(AnimationClip, Asset, "engine.AnimationClip")
 public:
  float length = 0;  // seconds
  bool loop = false;
  std::vector<ClipEvent> events;                 // sorted by time on load
  std::map<std::string, Curve> parameterCurves;  // parameter name -> value over clip seconds
  ENGINE_FIELDS(length, loop, events, parameterCurves)

 public:
  void LoadDocument(const json& doc, ReadContext& ctx) override;
  std::unique_ptr<Asset> Clone() const override;  // keeps the name
  // Reads an inline definition (controller "clips" entries): name, length, loop, events, parameterCurves.
  // Throws AssetError naming ctx.file and `where` for bad content.
  void ReadInline(const json& j, ReadContext& ctx, const std::string& where);
  // Checks length and event times and sorts the events; `where` locates the clip in errors.
  void Validate(const std::string& file, const std::string& where);

  // Clip time (seconds) shown at a normalised time: wrapped for looping clips, clamped to [0, length] otherwise.
  float ClipTimeAt(double normalizedTime) const;
};

}  // namespace engine
