#pragma once
// A camera shake: a small offset driven along two authored curves over a short stretch of game time. Many sources
// own one (three on the camera, others on bosses, powers and the arcade machine); the camera applies the strongest
// one running. Accepted shakes of all sources are spaced by a common minimum gap of real time.
#include "engine/anim/curve.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

class Eye;

class Shake {
 public:
  bool _forceShake = false;     // ignore the common gap
  float _shakeDuration = 0.2f;  // game time
  float _shakeTreshold = 0.1f;  // real time that must have passed since the last accepted shake of any source
  float _shakeForce = 1;
  engine::Curve _shakeCurveX;
  engine::Curve _shakeCurveY;
  ENGINE_STRUCT_FIELDS(_forceShake, _shakeDuration, _shakeTreshold, _shakeForce, _shakeCurveX, _shakeCurveY)

 public:
  Shake() = default;
  // Copies the authored settings; the copy is not running.
  Shake(const Shake& other);
  Shake& operator=(const Shake& other);
  // A shake that dies while running leaves the camera's list.
  ~Shake();

  float Force() const { return _shakeForce; }
  engine::Vec3 Position() const { return _position; }
  void SetPosition(engine::Vec3 p) { _position = p; }
  // Whether the game is running (an authoring aid).
  static bool IsPlay();
  bool IsRunning() const;

  // Starts (or restarts) the shake with the force of the moment, unless the common gap has not passed.
  void DoShake(float force);

  // Real time of the last accepted shake of any source.
  static float _lastShakeTime;

 private:
  void Leave();
  engine::TweenRef _shakeTweener;
  engine::Vec3 _position{0};
  engine::Ref<Eye> _eye;  // the camera whose list holds this shake
};
