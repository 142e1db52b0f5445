#pragma once
// The spheres: from the moment the power is added, `spheresCont` spheres circle the hero in the plane of the view,
// evenly spread on a circle above it whose radius grows to `flyRadius` at one unit per second. Where a sphere passes
// the left or right end of the circle (moving straight up or down) it strikes the enemies of the hero's lanes that
// stand there along x, once per pass, for its level's percent of the special damage. They fade when the hero hides
// its powers and a fresh set comes when it shows them.
//
// The strike is found between frames, not sampled at them: a sphere that passed an end since the last frame strikes
// at the point where it crossed, so the strikes do not depend on the frame rate.
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "powers/ability.hpp"

class Enemy;
class AbilitySpheresSphere;

class AbilitySpheres : public AbilityStackable<float> {
  ENGINE_TYPE(AbilitySpheres, AbilityStackable<float>, "AbilitySpheres")

 public:
  int spheresCont = 3;
  float hitOffset = 0.04f;
  float flyRadius = 1.5f;
  float flyHeight = 1.5f;
  float rotationFrenquency = 3;
  engine::Ref<engine::GameObject> _Template;
  float angleEps = 3;

  ENGINE_FIELDS(spheresCont, hitOffset, flyRadius, flyHeight, rotationFrenquency, _Template, angleEps)

 public:
  std::vector<engine::Ref<AbilitySpheresSphere>> spheres;

  void OnAdd(Character& character, bool playAddFx) override;
  void Hide(Character& character) override;
  void Show(Character& character) override;
  void OnRemove(Character& character) override;
  void Activation(Character& character);
};

class AbilitySpheresSphere : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilitySpheresSphere, engine::Behaviour, "AbilitySpheresSphere")

 public:
  std::vector<engine::Ref<engine::ParticleSystem>> FadingParticles;
  std::vector<engine::Ref<engine::GameObject>> FadingDestroy;

  ENGINE_FIELDS(FadingParticles, FadingDestroy)

 public:
  // Raised at every strike and when the sphere fades.
  engine::Event<> OnDamage;
  float damage = 0;
  // The owner's numbers, copied at Init so that a sphere outliving its power keeps its circle.
  float flyRadius = 1.5f, flyHeight = 1.5f, rotationFrenquency = 3, hitOffset = 0.04f, angleEps = 3;
  engine::Ref<engine::Transform> follow;
  float positionValue = 0;
  std::vector<engine::Ref<Enemy>> _affectedEnemies;
  engine::Vec3 lastPosition{0};
  engine::Vec3 lastTargetPosition{0};
  float lifetime = 0;
  float radius = 0;
  int side = 0;
  std::vector<engine::Ref<engine::TrailRenderer>> trails;
  int strikes = 0;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(float damage, float positionValue, engine::Transform& follow, const AbilitySpheres& data);
  // Time 0 is the top of the circle; it turns clockwise with x to the right and y up.
  static engine::Vec3 GetPositionOffset(float time);
  void Fade();
  void Start() override;
  void Update() override;

 private:
  void Strike(float endX);
};
