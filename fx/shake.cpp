/*
 * Runs a shake as a linear tween from 0 to 1 that samples both curves into an offset. DoShake
 * joins the list of the current Eye, and finishing or destruction leaves it again. The static last
 * time is what links separate shakes.
 */
#include "fx/shake.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tw.hpp"
#include "fx/eye.hpp"

float Shake::_lastShakeTime = 0;

ENGINE_ON_BOOT([] { Shake::_lastShakeTime = 0; });

// The tween's callbacks capture the source's this, so the tween is not copied along with the
// settings.
Shake::Shake(const Shake& other)
    : _forceShake(other._forceShake),
      _shakeDuration(other._shakeDuration),
      _shakeTreshold(other._shakeTreshold),
      _shakeForce(other._shakeForce),
      _shakeCurveX(other._shakeCurveX),
      _shakeCurveY(other._shakeCurveY) {}

Shake& Shake::operator=(const Shake& other) {
  if (this == &other) return *this;
  _forceShake = other._forceShake;
  _shakeDuration = other._shakeDuration;
  _shakeTreshold = other._shakeTreshold;
  _shakeForce = other._shakeForce;
  _shakeCurveX = other._shakeCurveX;
  _shakeCurveY = other._shakeCurveY;
  return *this;
}

Shake::~Shake() {
  // Killed first, since its callbacks use this object.
  if (_shakeTweener) _shakeTweener->Kill();
  Leave();
}

bool Shake::IsPlay() { return engine::Engine::CurrentOrNull() != nullptr; }

bool Shake::IsRunning() const { return _shakeTweener && _shakeTweener->IsActive(); }

void Shake::Leave() {
  if (Eye* eye = _eye.Get()) eye->RemoveShake(this);
  _eye = nullptr;
}

void Shake::DoShake(float force) {
  const float now = engine::Time::realtimeSinceStartup;
  // With a gap of 0.1, a shake accepted at 5.00 refuses one at 5.05 unless that one is forced.
  if (!_forceShake && now - _lastShakeTime < _shakeTreshold) return;
  _lastShakeTime = now;
  Eye* eye = Eye::Instance();
  if (_eye.Get() != eye) Leave();
  _eye = eye;
  eye->AddShake(this);
  if (_shakeTweener) _shakeTweener->Kill();
  _shakeTweener = engine::tw::Float(0, 1, _shakeDuration, [this, force](float i) {
    // A curve value of 0.5, force 2 and _shakeForce 3 give an offset of 3.
    _position = engine::Vec3(_shakeCurveX.Evaluate(i) * force, _shakeCurveY.Evaluate(i) * force, 0) * _shakeForce;
  });
  // The camera owns the list; a shake outliving it simply stops.
  _shakeTweener->SetEase(engine::Ease::Linear).SetTarget(eye).OnComplete([this] { Leave(); });
}
