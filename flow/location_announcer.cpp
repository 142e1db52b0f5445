/*
 * Introduces a location on its first visit: the input handler looks up the saved announcer record
 * and either passes the flow straight to "Out" or starts a routine. That routine sends the title
 * to the HUD, optionally flies the camera from an offset pose to its target, waits, marks the
 * record shown, saves and then calls "Out".
 */
#include "flow/location_announcer.hpp"

#include "engine/flow/updater.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {

constexpr size_t kNoRecord = static_cast<size_t>(-1);

// Built outside the routine: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable WhileTweening(engine::TweenRef tween) {
  // An empty tween reference ends the wait at once.
  return engine::Wait::While([tween] { return tween && tween->IsActive(); });
}

}  // namespace

void Announcer::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow flow) {
    const Zolt::Data::LocationItemID id = Runtime::Instance()->currentLocationID;
    auto& records = Inventory::Instance()->locationAnnouncers.Value();
    size_t record = kNoRecord;
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].id == id) {
        record = i;
        break;
      }
    // Each location is introduced once; one without a record (the bonus location) never is.
    if (record == kNoRecord || records[record].shown) {
      _out->Call(flow);
      return;
    }
    engine::FlowUpdater::Host().StartRoutine(Announce(flow, record));
  });
}

engine::Routine Announcer::Announce(engine::Flow flow, size_t record) {
  Eye* eye = Eye::HasInstance() ? Eye::Instance() : nullptr;
  const engine::Vec3 targetPosition = eye ? eye->GetTargetPosition(engine::Vec3(0, 0, -1)) : engine::Vec3(0, 0, 0);
  const engine::Quat targetRotation = eye ? eye->GetTargetRotation() : engine::Quat();
  SequenceHud::LocationAnnounced.Invoke(
      SequenceHud::Announcement{Runtime::Instance()->locationData.announcer.Get(), labelDelay, labelSpeed});
  if (useCamera && eye) {
    engine::Transform& t = eye->transform();
    // beginCameraPosition is an offset from the target, while beginCameraRotation is the whole
    // starting rotation.
    t.SetPositionAndRotation(targetPosition + beginCameraPosition, engine::math::Euler(beginCameraRotation));
    eye->gameObject().SetActive(true);
    engine::TweenRef move = engine::tw::Move(t, targetPosition, durationCameraMove);
    move->SetEase(hasEaseCameraMove ? easeCameraMove : engine::tw::defaultEase).SetUpdate(true);
    engine::tw::RotateQuaternion(t, targetRotation, durationCameraMove);
    // Only the move is awaited; the rotation is given the same duration.
    co_await WhileTweening(move);
  }
  co_await engine::Wait::RealSeconds(postDelay);
  auto& records = Inventory::Instance()->locationAnnouncers;
  // The list is read afresh and the index checked because frames may have passed since the lookup.
  // Marking comes after the pause, so an announcement cut short earlier is not recorded as shown.
  if (record < records.Value().size()) records.Value()[record].shown = true;
  records.Save();
  _out->Call(flow);
}

}  // namespace Zolt::RuntimeFlow
