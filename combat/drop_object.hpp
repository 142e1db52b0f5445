#pragma once
// DropObject: everything a dying enemy leaves behind. It is thrown out of the body, falls to the ground and then does
// its own job. The throw is either a bouncing flight (a launch cone, gravity and bounces off the ground found by ray
// casts, on the engine's scaled frame time) or a curve flight (authored height and distance curves over the flight
// time, on the game step).
//
// DropCoin: a coin, key or token. It lies spinning until the drop manager collects the wave, then flies to its HUD
// counter and credits the saved state on arrival: a coin its share of the wave's escrow, a key or token one unit.
#include <optional>
#include <vector>

#include "combat/drop.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"

namespace Zolt::RuntimeFlow {

class DropObject : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(DropObject, Zolt::PoolObject<engine::Behaviour>, "Zolt.RuntimeFlow.DropObject")

 public:
  // A launch cone of the bouncing flight.
  struct Sector {
    engine::Vec3 direction{1, 0, 0};
    float angleX = 30;  // yaw spread, degrees
    float angleY = 30;  // pitch spread, degrees
    // A unit vector: the cone's axis tilted by a random pitch, then a random yaw.
    engine::Vec3 GetRandomDirection() const;
    ENGINE_STRUCT_FIELDS(direction, angleX, angleY)
  };

  static constexpr float CastDistance = 10;

  engine::Curve yCurve = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve xCurve = engine::Curve::Linear(0, 0, 1, 1);
  float xDistance = 2;
  engine::Vec2 addedXDistance{0, 0};
  float flyTime = 1;
  engine::Vec2 addedFlyTime{0, 0};
  bool needZLaunch = false;
  float zDistance = 2;
  engine::Vec2 addedZDistance{0, 0};
  engine::Ref<engine::Renderer> meshRenderer;
  engine::LayerMask groundLayer;
  bool _useRaycast = true;
  std::vector<Sector> _sectors;
  float _force = 1;
  int _bounceCount = 2;
  float _bounceDemping = 0.2f;

  ENGINE_FIELDS(yCurve, xCurve, xDistance, addedXDistance, flyTime, addedFlyTime, needZLaunch, zDistance,
                addedZDistance, meshRenderer, groundLayer, _useRaycast, _sectors, _force, _bounceCount, _bounceDemping)

 public:
  bool launched = false;
  float xLaunchDirection = -1;
  float passedTime = 0;
  float addedLaunchXDistance = 0;
  float addedLaunchFlyTime = 0;
  engine::Vec3 startPos{0};
  float generatedAngle = 0;
  engine::Vec3 launchDirection{0, 1, 1};
  float addedLaunchZDistance = 0;
  engine::Vec3 size{0};
  bool needGroundRaycast = true;
  engine::Vec3 castDirection{0};
  engine::Vec3 _velocity{0};
  int _bounce = 0;
  std::optional<engine::Plane> _hitPlane;
  engine::RaycastHit _hit;

  bool HitGround() const { return hitGround; }
  // Acts only on a change; the concrete drops land when it turns true.
  void SetHitGround(bool value);
  virtual void Launch(engine::Vec3 from);
  // None with no sectors, the only one, or one at random.
  const Sector* GetRandomSector() const;

 protected:
  void Awake() override;
  void Update() override;
  // The landing of the concrete drop.
  virtual void OnHitGround() {}
  // After the flight step of each frame.
  virtual void OnFrame() {}
  void StepFlight();

 private:
  void StepBouncing(float dt);
  void StepCurve(float dt);
  void GroundProbe();
  bool hitGround = false;
};

class DropCoin : public DropObject {
  ENGINE_TYPE(DropCoin, DropObject, "Zolt.RuntimeFlow.DropCoin")

 public:
  DropType dropType = DropType::Coin;
  engine::Vec2 rotateDurationRange{0, 0};
  float flyToCounterTime = 1.5f;
  engine::Vec2 addedFlyToCounterTimeRange{0, 0};
  float finalScaleMultiplier = 0.75f;
  std::vector<engine::Ref<engine::GameObject>> visuals;
  std::vector<engine::Ref<engine::ParticleSystem>> groundFXS;

  ENGINE_FIELDS(dropType, rotateDurationRange, flyToCounterTime, addedFlyToCounterTimeRange, finalScaleMultiplier,
                visuals, groundFXS)

 public:
  float generatedRotateDuration = 0;
  engine::Vec3 finalLaunchPos{0};
  engine::Vec3 startScale{1};
  int amountPerCoin = 0;
  engine::Vec3 finalScale{1};
  bool flyingToCounter = false;
  float calculatedFlyTime = 0;
  engine::TweenRef rotateTween;

  void FlyToCounter();
  void StopRotation();
  void ReturnToPool() override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnHitGround() override;
  void OnFrame() override;

 private:
  void DrawFlyTime();
  void StartSpin();
  void Arrive();
};

}  // namespace Zolt::RuntimeFlow
