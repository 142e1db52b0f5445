#pragma once
// Ground marks that enemies show before a blow lands (the registry of warning circles is red_area_controller.hpp).
//
//   ThugAim    a strip in front of a winding-up attacker; lives on the attacker's template and is only switched on
//              and off (optionally left behind in the world while it shows)
//   LineAim    a line mark made per attack; ending it destroys it
//   RadiusAim  a circle mark whose root is scaled to the radius

#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"

class ThugAim : public engine::Behaviour {
  ENGINE_TYPE(ThugAim, engine::Behaviour, "ThugAim")

 public:
  engine::Ref<engine::ParticleSystem> _particleSystem;
  ENGINE_FIELDS(_particleSystem)

 public:
  engine::ParticleSystem* Particle() const { return _particleSystem.Get(); }

  // Shows the mark, its effect restarted from the beginning even when it already shows.
  void BeginAim();
  void EndAim();
  // Leaves the mark where it is: it moves under the parent of `parent` with its world pose kept, so the attacker
  // can move while the mark stays. Its own local pose is saved for EndAim(parent).
  void BeginAim(engine::Transform& parent);
  // Hides the mark and puts it back under `parent` at the pose saved by BeginAim(parent).
  void EndAim(engine::Transform& parent);

 private:
  engine::Vec3 _position{0};
  engine::Quat _rotation{1, 0, 0, 0};
  engine::Vec3 _scale{1};
};

class LineAim : public engine::Behaviour {
  ENGINE_TYPE(LineAim, engine::Behaviour, "LineAim")

 public:
  engine::Ref<engine::ParticleSystem> _particleSystem;
  ENGINE_FIELDS(_particleSystem)

 public:
  // The depth-axis local size of the particle system's transform (0 without one).
  float Lenght() const;
  void SetLenght(float length);
  void BeginAim();
  // Destroys the mark's own object.
  void EndAim();
};

class RadiusAim : public engine::Behaviour {
  ENGINE_TYPE(RadiusAim, engine::Behaviour, "RadiusAim")

 public:
  engine::Ref<engine::Transform> _radiusRoot;
  ENGINE_FIELDS(_radiusRoot)

 public:
  // The root's local size becomes (r, its height, r).
  void SetRadius(float radius);
};
