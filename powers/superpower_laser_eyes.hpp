#pragma once
// The laser eyes: the hero rises, fires a beam from its head at a burning point that sweeps an authored path over the
// ground in front of it, and lands. Every enemy the point passes over is hit once by that point. Over a level of the
// other kind the sweep ends (hero on the ground, moving forward), goes on at the hero's height, or hands over to a
// fresh point (hero on a tall object), whose hits start anew.
//
// The point's hit test covers the whole stretch of x it moved since its last test, not only where it stands, so an
// enemy is hit however far the point moves in one frame, at any frame rate.
#include <memory>
#include <optional>
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/routine/routine.hpp"
#include "flow/world_domain.hpp"
#include "powers/superpower.hpp"

class Enemy;
class AbilityLaserEyes_Flare;

class AbilityLaserEyes : public Superpower, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityLaserEyes, Superpower, "AbilityLaserEyes")

 public:
  engine::Curve HeadRotationForce;
  engine::Vec3 headBoneRotation{0, 0, 0};
  engine::Vec3 traceRotation{0, 0, 0};
  engine::Vec3 traceScaling{0, 0, 0};
  engine::Vec3 traceOffset{0, 0, 0};
  float risingTime = 1;
  float fireTime = 1;
  float landingDelay = 0.1f;
  float landingTime = 1;
  engine::Curve HorizontalPath;
  engine::Curve VerticalPath;
  float xOffsetMultiply = 6;
  float zOffsetMultiply = 1;
  float damageMultiply = 1;
  float hitOffset = 0.04f;
  engine::Ref<engine::GameObject> _laserFlare;
  engine::Ref<engine::GameObject> _laserTrace;
  engine::Vec3 ForceDirection{0, 0, 0};
  engine::Vec2 MinMaxForce{0, 0};

  ENGINE_FIELDS(HeadRotationForce, headBoneRotation, traceRotation, traceScaling, traceOffset, risingTime, fireTime,
                landingDelay, landingTime, HorizontalPath, VerticalPath, xOffsetMultiply, zOffsetMultiply,
                damageMultiply, hitOffset, _laserFlare, _laserTrace, ForceDirection, MinMaxForce)

 public:
  float riseLength = 0, fireLength = 0, landingLength = 0;
  engine::Ref<engine::GameObject> trace;

  AbilityLaserEyes() { abilityID = Zolt::Data::AbilityItemID::LASER_EYES; }

  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;
  engine::Transform& transform() const override;

  // A new flare under the level runtime with a fresh damage roll, its "laser" sound played; nullptr (logged) when
  // the asset has no usable flare template.
  AbilityLaserEyes_Flare* RunFlare(engine::Transform& head, std::optional<bool> onGround);

 private:
  static engine::Routine Launch(engine::Ref<AbilityLaserEyes> self, engine::Ref<Character> hero);
  void TurnHead(engine::Transform& head, engine::Vec3 target, float t) const;
  void PlaceTrace(engine::Transform& head, engine::Vec3 target) const;
  void EndTrace(float destroyDelay);
};

class AbilityLaserEyes_Flare : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityLaserEyes_Flare, engine::Behaviour, "AbilityLaserEyes_Flare")

 public:
  std::vector<engine::Ref<engine::ParticleSystem>> DisableLoop;
  std::vector<engine::Ref<engine::ParticleSystem>> Stop;
  std::vector<engine::Ref<engine::GameObject>> DestroyByDelay;
  float DestroyDelay = 0;

  ENGINE_FIELDS(DisableLoop, Stop, DestroyByDelay, DestroyDelay)

 public:
  float damage = 0;
  std::vector<engine::Ref<Enemy>> _affectedEnemies;
  engine::Ref<engine::Transform> follow;
  engine::Ref<AbilityLaserEyes> data;
  engine::Ref<engine::Transform> head;
  std::optional<bool> onGround;
  std::shared_ptr<WorldVerticalDomain> followVerticalDomain;
  std::shared_ptr<WorldVerticalDomain> nhVerticalDomain;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(float damage, engine::Transform& follow, engine::Transform& head, AbilityLaserEyes& data,
            std::optional<bool> onGround);
  // Places the flare at sweep progress t; answers the flare that goes on: this one, a new one, or nullptr when the
  // sweep must end.
  AbilityLaserEyes_Flare* SetPosition(AbilityLaserEyes& ability, float t);
  // Hands the children over to the scene (they die out on their own) and destroys the flare.
  void Release();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // The x the last hit test reached, and the level it stood over.
  std::optional<float> testedX_;
  std::shared_ptr<WorldVerticalDomain> testedDomain_;
  void HitLanes(const WorldVerticalDomain& domain, float fromX, float toX);
};
