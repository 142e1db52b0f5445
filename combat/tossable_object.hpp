#pragma once
// TossableObject: a prop on the playfield that the hero can kick at enemies. While the hero stands at one of its
// edges it registers itself with the hero, and attackDirectionPossible says which way it would fly (+1 from the left
// zone, -1 from the right). A kick sends it along its authored curves; the first living enemy it touches takes a hit
// by the prop's kind (a plain hit, an explosion that hits every enemy around, or a heavy blow that throws the enemy
// as a ragdoll); then the prop falls, lies on the ground for a while and is removed. The tornado can lift props too.
//
// Life: None -> OnGround (made) -> Tossed (kicked) -> Falling (hit an enemy) -> FallOnGround -> removed, or Tossed
// -> FallOnGround when the flight time runs out; OnGround -> InTornado -> removed on its first collision after the
// drop or 3 s after it. The ground phase counts from its own start, also after a hit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/interfaces.hpp"
#include "data/fx_type.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderer.hpp"
#include "engine/routine/routine.hpp"
#include "fx/eye.hpp"

class Attack;
class Enemy;
class TossAttack;
namespace Zolt::RuntimeFlow {
class Character;
class CharacterLayer;
class InteractiveGroup;
}  // namespace Zolt::RuntimeFlow

class TossableObject : public engine::Behaviour,
                       public Zolt::RuntimeFlow::IAttacker,
                       public Zolt::RuntimeFlow::IFlyingBody {
  ENGINE_TYPE(TossableObject, engine::Behaviour, "TossableObject")

 public:
  enum class TypeToss : int32_t { Standard = 0, Explosive = 1, Big = 2 };
  enum class State : int32_t { None = 0, OnGround = 1, Falling = 2, Tossed = 3, FallOnGround = 4, InTornado = 5 };

  TypeToss typeToss = TypeToss::Standard;
  engine::Curve xCurve;  // share of xDistance over the normalised flight time
  float xDistance = 0;
  engine::Curve yCurve;  // height over flight seconds; its first key starts at the kick's height
  float flyTime = 1;
  Zolt::FX::FXType crushFX = Zolt::FX::FXType::None;
  engine::Vec3 rotateDirVec{1, 1, 1};  // spin per frame, degrees per world axis
  float damageModifier = 2;
  int comboAttackIndex = 3;  // the attack of the hero's current combo whose base damage the prop uses
  engine::Ref<engine::ParticleSystem> destroyFX;
  float timeToDestroyOnGround = 1;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Collider> collid;  // the solid collider, off until the prop becomes physical
  engine::Ref<engine::Renderer> visual;
  std::string kickSoundName;
  std::string hitSoundName;
  std::vector<Zolt::FX::FXType> fxes{Zolt::FX::FXType::Punch0, Zolt::FX::FXType::Punch1, Zolt::FX::FXType::Punch2};

  ENGINE_FIELDS(typeToss, xCurve, xDistance, yCurve, flyTime, crushFX, rotateDirVec, damageModifier, comboAttackIndex,
                destroyFX, timeToDestroyOnGround, rb, collid, visual, kickSoundName, hitSoundName, fxes)

 public:
  float passedFlyTime = 0;
  float tossDirection = 1;
  engine::Vec3 startTossPos{0};
  engine::Vec2 margins{0, 0};  // the prop's left and right edge x
  float addedPosY = 0;
  int attackDirectionPossible = 0;
  engine::Ref<Zolt::RuntimeFlow::Character> character;
  engine::Ref<Zolt::RuntimeFlow::InteractiveGroup> owner;
  Eye::FocusTweener* focusTweener = nullptr;
  engine::Vec3 flyVelocity{0};
  engine::Vec3 rotationVelocity{0};

  State CurrentState() const { return state; }
  void SetCurrentState(State s) {
    if (s != state) state = s;
  }

  // Whether the hero stands in a pick zone; also sets attackDirectionPossible (the right edge wins in the overlap).
  bool IsCharacterInRange();
  // Any living enemy of the lanes at a distance along x from the prop within the toss attack's range.
  bool HasEnemiesInTossRange(const std::vector<std::shared_ptr<Zolt::RuntimeFlow::CharacterLayer>>& lanes,
                             const Attack& tossAttack) const;
  // Any living enemy of the location within the toss attack's blind spot around the prop.
  bool HasEnemiesInBlindSpot(const Attack& tossAttack) const;

  // The kick: the prop leaves its group and flies off in the hero's facing direction.
  void Toss(Zolt::RuntimeFlow::Character& hero, Eye::FocusTweener* focus);
  // The hit by kind.
  virtual void Damage(Enemy& enemy);
  virtual void DamageExp(Enemy& enemy);
  virtual void DamageBig(Enemy& enemy);
  // The base damage of the hero's attack at comboAttackIndex, times damageModifier.
  float BaseDamage() const;
  void PlayPunchFX(engine::Vec3 position, engine::Vec3 direction);

  engine::Transform& transform() const override { return Component::transform(); }
  void Fly(AbilityTornado& tornado, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data) override;
  void DropBody() override;

  // What a trigger contact does; the physics contact callback forwards here.
  void OnContact(engine::Collider& other);

 protected:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& c) override;

 private:
  void Land();
  void Break();
  void HitByKind(Enemy& enemy);
  void ForceOrPush(Enemy& enemy);
  engine::Routine FlyRoutine(engine::Vec3 center, float risingTime, std::shared_ptr<FlyingBodyTrajectory> data);
  engine::Routine DestroyAfter(float seconds);

  State state = State::None;
  engine::RoutineHandle _flyRoutine;
  std::vector<std::function<void()>> _onNextCollision;
};

ENGINE_ENUM(TossableObject::TypeToss, (Standard, 0), (Explosive, 1), (Big, 2));
ENGINE_ENUM(TossableObject::State, (None, 0), (OnGround, 1), (Falling, 2), (Tossed, 3), (FallOnGround, 4),
            (InTornado, 5));
