#pragma once
// The node that introduces a location once: the HUD's location announcer plays the location's title template, the
// camera may fly in from an authored pose, and after a pause "Out" fires. The location's saved announcer record
// remembers that it was shown; a location without a record (the bonus location) or one already shown goes straight
// on. The routine runs on the flow updater.
#include "engine/flow/node.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"

namespace Zolt::RuntimeFlow {

class Announcer : public engine::FlowNode {
  ENGINE_TYPE(Announcer, engine::FlowNode, "Zolt.RuntimeFlow.Announcer")

 public:
  float labelDelay = 0;
  float labelSpeed = 2;
  bool useCamera = false;
  engine::Vec3 beginCameraPosition{0, 0, 0};
  engine::Vec3 beginCameraRotation{0, 0, 0};
  // Unset: the tweening library's default.
  bool hasEaseCameraMove = false;
  engine::Ease easeCameraMove = engine::Ease::OutQuad;
  float durationCameraMove = 0;
  float postDelay = 0;

  ENGINE_FIELDS(labelDelay, labelSpeed, useCamera, beginCameraPosition, beginCameraRotation, hasEaseCameraMove,
                easeCameraMove, durationCameraMove, postDelay)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Announce(engine::Flow flow, size_t record);
  engine::FlowOutput* _out = nullptr;
};

}  // namespace Zolt::RuntimeFlow
