// Eye::FocusTweener: the camera's focus on a point of interest.
#include <atomic>

#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/tween/tw.hpp"
#include "foundation/time_manager.hpp"
#include "fx/eye.hpp"

using FocusTweener = Eye::FocusTweener;

namespace {
// Gives every tweener its own key, under which it makes and withdraws its time-scale requests. The
// counter is atomic and raised before use, so the first key ends in #1 and tweeners built on
// different threads never share a number.
std::string NextOwnerKey() {
  static std::atomic<uint64_t> next{0};
  return "Eye.FocusTweener#" + std::to_string(++next);
}

// An axis whose bit is clear keeps its current value. With the X and Z bits set, goal (4, 5, 6)
// and current (1, 2, 3) give (4, 2, 6).
engine::Vec3 Mask(engine::Vec3 goal, engine::Vec3 current, int mask) {
  if (!(mask & FocusTweener::kAxisX)) goal.x = current.x;
  if (!(mask & FocusTweener::kAxisY)) goal.y = current.y;
  if (!(mask & FocusTweener::kAxisZ)) goal.z = current.z;
  return goal;
}
}  // namespace

// The default weight climbs from 0 to 1 at half time and falls back to 0, while the default time
// scale dips from 1 to 0.5 and recovers.
FocusTweener::FocusTweener() : _ownerKey(NextOwnerKey()) {
  _curveWeight = engine::Curve{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};
  _curvePosition = engine::Curve{{0, 0, 1, 1}, {1, 1, 1, 1}};
  _curveRotation = engine::Curve{{0, 0, 1, 1}, {1, 1, 1, 1}};
  _curveSlowMotion = engine::Curve{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 1, 0, 0}};
}

// Copies settings only. The copy gets a fresh key and no camera, target, callback or tween,
// because a tween's callbacks point at the object that started it.
FocusTweener::FocusTweener(const FocusTweener& settings) : FocusTweener() { SetParams(settings, {}); }

FocusTweener::FocusTweener(Eye* eye, engine::Transform* transform) : FocusTweener() {
  _eye = eye;
  _transform = transform;
}

FocusTweener::~FocusTweener() {
  // The tween's callbacks hold this, so it must be killed before the object goes away.
  if (_tweenerPosition) _tweenerPosition->Kill();
}

FocusTweener& FocusTweener::SetParams(const FocusTweener& settings, std::function<void()> cb) {
  // The callback is replaced even by an empty one. Camera, target and a running tween stay as they
  // are; new curves count from the next tick, a new duration from the next Play.
  _cb = std::move(cb);
  endTime = settings.endTime;
  _duration = settings._duration;
  _curveWeight = settings._curveWeight;
  _offset = settings._offset;
  _axisRotation = settings._axisRotation;
  _curveRotation = settings._curveRotation;
  _axisPosition = settings._axisPosition;
  _curvePosition = settings._curvePosition;
  _useSlowmotion = settings._useSlowmotion;
  _curveSlowMotion = settings._curveSlowMotion;
  DebugMode = settings.DebugMode;
  return *this;
}

FocusTweener& FocusTweener::SetEye(Eye* eye) {
  _eye = eye;
  return *this;
}
FocusTweener& FocusTweener::SetTrack(engine::Transform* transform) {
  _transform = transform;
  return *this;
}
FocusTweener& FocusTweener::SetTrackRotation(int mask) {
  _axisRotation = mask;
  return *this;
}
FocusTweener& FocusTweener::SetTrackPosition(int mask) {
  _axisPosition = mask;
  return *this;
}
FocusTweener& FocusTweener::SetOffset(engine::Vec3 offset) {
  _offset = offset;
  return *this;
}
FocusTweener& FocusTweener::SetDuration(float duration) {
  _duration = duration;
  return *this;
}

bool FocusTweener::IsPlaying() const { return _tweenerPosition && _tweenerPosition->IsActive(); }

float FocusTweener::GetWaight() const { return _curveWeight.Evaluate(_time); }

FocusTweener& FocusTweener::Play(float factor) {
  // Must be asked before the old tween is killed. A restart during play carries on from the pose
  // already reached instead of jumping back to the camera's.
  if (!IsPlaying())
    if (Eye* eye = _eye.Get()) {
      _position = eye->transform().position();
      _rotation = eye->transform().rotation();
    }
  _time = 0;
  if (_tweenerPosition) _tweenerPosition->Kill();
  // Time runs from 0 to 1 whatever the length, so the curves fit any duration. A duration of 2
  // with factor 0.5 takes 1 second.
  _tweenerPosition = engine::tw::Float(0, 1, _duration * factor, [this](float t) {
    _time = t;
    Update();
  });
  _tweenerPosition->SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .OnStart([this] {
        _useSlowmotionPhysics = true;
        engine::Physics::autoSimulation = false;
      })
      .OnComplete([this] { OnComplete(); });
  // The camera owns this focus; the tween must not outlive it.
  if (Eye* eye = _eye.Get()) _tweenerPosition->SetTarget(eye);
  return *this;
}

void FocusTweener::Kill() {
  // Runs while the tween is still alive, so IsPlaying can still answer true inside the callback.
  if (_cb) _cb();
  if (_tweenerPosition) _tweenerPosition->Kill();
  if (Eye* eye = _eye.Get()) {
    _position = eye->transform().position();
    _rotation = eye->transform().rotation();
  }
  // Idle again: the camera's weight falls back to that of normalised time 0.
  _time = 0;
  engine::Physics::autoSimulation = true;
  TimeManager::Instance()->RemoveOwner(_ownerKey);
}

void FocusTweener::OnComplete() {
  // Cleared before the callback, which therefore already reads the idle weight.
  _time = 0;
  if (_cb) _cb();
  endTime = engine::Time::realtimeSinceStartup;
  engine::Physics::autoSimulation = true;
  TimeManager::Instance()->SetTimeScale(_ownerKey, 1);
}

void FocusTweener::Update() {
  Eye* eye = _eye.Get();
  engine::Transform* target = _transform.Get();
  if (eye && target) {
    const engine::Vec3 cameraPosition = eye->transform().position();
    const engine::Vec3 cameraEuler = eye->transform().eulerAngles();
    // The offset shifts only where the camera should stand; the look direction below still aims at
    // the target itself.
    const engine::Vec3 goalPosition = Mask(target->position() + _offset, cameraPosition, _axisPosition);
    engine::Vec3 look = target->position() - cameraPosition;
    engine::Vec3 goalEuler = cameraEuler;
    // A target almost at the camera gives no usable direction, so the present angles are kept.
    if (glm::length(look) > 1e-5f) goalEuler = engine::math::EulerAngles(engine::math::LookRotation(look));
    const engine::Quat goalRotation = engine::math::Euler(Mask(goalEuler, cameraEuler, _axisRotation));
    // Each tick closes a share of the gap that remains, not of the whole way. At curve value 0.5
    // half the remaining gap goes in that tick; at 1 the pose lands on the goal.
    _position += (goalPosition - _position) * engine::math::Clamp01(_curvePosition.Evaluate(_time));
    _rotation = engine::math::Lerp(_rotation, goalRotation, engine::math::Clamp01(_curveRotation.Evaluate(_time)));
  }
  if (_useSlowmotionPhysics) {
    engine::Physics::autoSimulation = false;
    // One step of fixed size per tween tick, however long the frame took.
    engine::Physics::Simulate(kPhysicsStep);
  } else {
    // A focus told not to slow physics leaves it to the engine's own steps.
    engine::Physics::autoSimulation = true;
  }
  if (_useSlowmotion) TimeManager::Instance()->SetTimeScale(_ownerKey, _curveSlowMotion.Evaluate(_time));
}
