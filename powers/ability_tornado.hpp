#pragma once
// The tornado superpower: the hero rises into a whirlwind that lifts every enemy and prop in reach onto orbits of
// their own below it, hovers, drops them (each enemy takes the tornado's damage when it lands) and lands. Now and
// then a special object flies in from beside the screen, joins the orbit and is thrown away with the bodies.
#include <string>
#include <vector>

#include "combat/interfaces.hpp"
#include "data/fx_type.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "powers/flying_body_trajectory.hpp"
#include "powers/superpower.hpp"

namespace engine {
class Rigidbody;
}
namespace Zolt::FX {
class FXItem;
}

class AbilityTornado;
class AbilityTornadoSpecialObject;

// The tornado's sequence, run on the hero.
engine::Routine TornadoLaunch(engine::Ref<AbilityTornado> self, engine::Ref<Zolt::RuntimeFlow::Character> hero);

// One weighted entry of the special-object list.
struct SpecialObject {
  int spawnChance = 0;  // relative weight among the entries
  engine::Ref<AbilityTornadoSpecialObject> template_;

  // Written by hand: the authored key is "template", a C++ keyword.
  void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
  void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
};

class AbilityTornado : public Superpower, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityTornado, Superpower, "AbilityTornado")

 public:
  Zolt::FX::FXType TornadoFX = Zolt::FX::FXType::None;
  engine::Vec3 TornadoOffset{0};
  Zolt::FX::FXType HandsFX = Zolt::FX::FXType::None;
  Zolt::FX::FXType EyesFX = Zolt::FX::FXType::None;
  int specialObjectSpawnChance = 50;  // percent, after the first tornado ever
  std::vector<SpecialObject> specialObjects;
  float risingTime = 1;
  float glowFXsTime = 0.8f;  // from the start to the glows, within risingTime
  float flyingBodiesRisingTime = 1;
  float flyingBodiesFlyingTime = 1;
  float landingDelay = 0.1f;
  float landingTime = 1;
  FlyingBodyTrajectoryRange trajectorySetup;
  float damageMultiply = 1;
  float affectRadius = 4;  // bodies nearer than this along x are lifted

  ENGINE_FIELDS(TornadoFX, TornadoOffset, HandsFX, EyesFX, specialObjectSpawnChance, specialObjects, risingTime,
                glowFXsTime, flyingBodiesRisingTime, flyingBodiesFlyingTime, landingDelay, landingTime, trajectorySetup,
                damageMultiply, affectRadius)

 public:
  // Marks that a tornado has been launched before; the first one always brings the first special object.
  static constexpr const char* kFirstLaunchKey = "TORNADO_FIRST_LAUNCH";

  // Damage of the tornado added last (the running one), taken by every lifted enemy when it lands.
  static float damage;

  float riseLength = 0, flyingLength = 0, landingLength = 0;
  int specialObject = -1;  // index into specialObjects, -1 for none

  void OnAdd(Character& character, bool playAddFx) override;
  void OnRemove(Character& character) override;
  // The hero's transform; a copy held by no hero answers the level runtime's.
  engine::Transform& transform() const override;

  // The entry that a draw in [0, DrawRange()) picks by weight, -1 for none.
  int ChooseSpecialObject(int draw) const;
  // The size of the draw's range: the entries' total weight plus the weight of making none.
  int DrawRange() const;

  // The special object of a run: the first entry on the first tornado ever, afterwards a weighted draw.
  int PickSpecialObject();

  // The bodies the tornado would lift now around the hero: enemies first, then props.
  std::vector<Zolt::RuntimeFlow::IFlyingBody*> CollectBodies(Character& hero) const;

 private:
  friend engine::Routine TornadoLaunch(engine::Ref<AbilityTornado> self, engine::Ref<Character> hero);

  // Drops what is still lifted, returns the effects and ends the fade and the slow motion; a run cut short (the
  // level's end removes every power) does it from OnRemove.
  void DropLifted();
  void EndPresentation();

  // The glows and the tornado effect of this run, returned to the pool at its end.
  std::vector<engine::Ref<Zolt::FX::FXItem>> effects_;
  std::vector<engine::Ref<engine::Object>> lifted_;
  bool finished_ = false;
};

// A special object's template component: a flying body of its own that spirals in from where it was made.
class AbilityTornadoSpecialObject : public engine::Behaviour, public Zolt::RuntimeFlow::IFlyingBody {
  ENGINE_TYPE(AbilityTornadoSpecialObject, engine::Behaviour, "AbilityTornadoSpecialObject")

 public:
  engine::Rigidbody* rigidbody = nullptr;
  engine::RoutineHandle FlyingRoutine;
  engine::Vec3 flyVelocity{0};
  engine::Vec3 rotationVelocity{0};

  void Fly(AbilityTornado& tornado, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data) override;
  void DropBody() override;
  bool Released() const { return released_; }

 private:
  engine::Routine Flying(engine::Vec3 center, float risingTime, std::shared_ptr<FlyingBodyTrajectory> data);
  engine::Routine Release();
  void Step(FlyingBodyTrajectory& data, engine::Vec3 center, engine::Vec3 spin, float delta, float heightDelta);

  engine::TweenRef radiusTween_;
  bool dropping_ = false;
  bool released_ = false;
};
