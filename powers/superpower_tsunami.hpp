#pragma once
// The tsunami superpower: the hero rises, flashes, its eyes glow, and a great wave crosses the playfield diagonally.
// Every enemy the wave front passes, on any level of the playfield, is hit once, thrown into a ragdoll and carried on
// the crest until the wave is gone; the hero lands and stays invulnerable a moment longer.
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "powers/superpower.hpp"

namespace engine {
class Renderer;
}
class Enemy;
class SuperpowerTsunami;

// The tsunami's sequence, run on the hero; it outlives the copy by the delayed end of the invulnerability.
engine::Routine TsunamiLaunch(engine::Ref<SuperpowerTsunami> self, engine::Ref<Zolt::RuntimeFlow::Character> hero);

class SuperpowerTsunami : public Superpower, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(SuperpowerTsunami, Superpower, "SuperpowerTsunami")

 public:
  engine::Vec3 eyesFXOffset{0};
  engine::Ref<engine::GameObject> waveTemplate;  // must have a child "Water" with a renderer
  engine::Curve waveRotation;                    // extra turn about the vertical, degrees, by wave progress
  engine::Curve waterTransparencyFading;
  engine::Curve waterDissolveOffset;
  engine::Vec2 wavePath{0, 0};  // distance along the moving direction at progress 0 and 1
  float beginingTime = 1;
  float flashFXNormalizedTime = 0.8f;
  float waveDelay = 0.3f;
  float waweLifetime = 2;
  float puddlesSpawnNormalizedTime = 0;
  float landingTime = 1;
  float damageMultiply = 1;
  engine::Curve poseUpByTime;    // a carried enemy's height above the wave by its carry time
  engine::Curve poseSideByTime;  // its distance along the wave's forward axis
  float rotationSpeed = 0;       // tumbling, degrees per second
  float xVelocityFactor = 0;     // sideways drift per unit of side offset
  engine::Vec2 minMaxTimescale{0, 0};

  ENGINE_FIELDS(eyesFXOffset, waveTemplate, waveRotation, waterTransparencyFading, waterDissolveOffset, wavePath,
                beginingTime, flashFXNormalizedTime, waveDelay, waweLifetime, puddlesSpawnNormalizedTime, landingTime,
                damageMultiply, poseUpByTime, poseSideByTime, rotationSpeed, xVelocityFactor, minMaxTimescale)

 public:
  struct Carried {
    engine::Ref<Enemy> enemy;
    float time = 0;    // carry time, 0 to 2 over one wave life at factor 1
    float factor = 1;  // its own carry pace
    float side = 0;    // offset from the wave's middle
  };

  engine::Vec3 waweMuvingDirection{1, 0, 1};
  float baseDamage = 0;
  float risingLength = 0, attackLength = 0, landingLength = 0;
  engine::Ref<engine::GameObject> wave;
  engine::Renderer* waterRenderer = nullptr;
  std::vector<Carried> affactedEnemies;

  void OnAdd(Character& character, bool playAddFx) override;
  void OnRemove(Character& character) override;
  engine::Transform& transform() const override;

  bool HasAffactedEnemy(const Enemy& enemy) const;
  // One update of the wave at progress t: place and turn it, fade the water, hit what the front has passed and carry
  // what it holds.
  void WaveUpdate(engine::Transform& wave, float t);

 private:
  friend engine::Routine TsunamiLaunch(engine::Ref<SuperpowerTsunami> self,
                                       engine::Ref<Zolt::RuntimeFlow::Character> hero);
  void Sweep(engine::Transform& wave);
  void Carry(engine::Transform& wave);
  // Gives the carried bodies back to physics, so that the dead do not hang where the wave left them.
  void ReleaseCarried();
  void DestroyWave();
  void EndPresentation();

  engine::TweenRef waveTween_;
  bool finished_ = false;  // the sequence reached its end and ends the invulnerability itself
  std::vector<engine::Ref<engine::Object>> effects_;
};
