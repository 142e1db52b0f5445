#pragma once
// Enemy: the body of every enemy, the component on the root of its template. It holds what an enemy is apart from
// how it behaves: stats and health, its own time step, facing and lane, the intake of hits and status effects, its
// death with drops and kill counters, the switch between animation and physics, and its health bar. The behaviour is
// the brain (a component derived from AI on the same object), whose hooks the body calls at fixed points.
//
// Sources: enemy.cpp (setup, frame step, lanes, bar, geometry), enemy_damage.cpp (hits, death, status effects,
// pushes, ragdoll switches).
//
// Life: Location.CreateEnemy instantiates the template and calls Setup; hits come through AddDamage; the hit that
// leaves the health below 1 kills; the object is destroyed 5 s later (deactivated at once on a bonus location).
// A disabled enemy leaves the location's enemy list. No exception leaves the body: a missing target reads as far
// away, a refused hit as a debug line.
//
// Flight (enemy_flight.cpp): the tornado lifts the body with Fly (brain off, ragdoll on, out of its lane, the pelvis
// driven along its orbit on fixed steps) and lets it go with DropBody; it falls, takes the tornado's damage once on
// landing and, when it survives, is back on its feet and in a lane 3 s later.
#include <memory>
#include <string>
#include <vector>

#include "combat/hud.hpp"
#include "combat/interfaces.hpp"
#include "combat/ragdoll.hpp"
#include "data/item_ids.hpp"
#include "data/parametr.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"

class AI;
class AbilityTornado;
class FlyingBodyTrajectory;
class Location;
class WorldVerticalDomain;
namespace Zolt::RuntimeFlow {
class CharacterLayer;
class Affector;
class NodeSpawnGroupEnemy;
}  // namespace Zolt::RuntimeFlow

// The stun-stack marker that the finisher-stun ability puts over an enemy implements this, so the body can take it
// down at death and when a stun ends without knowing the ability.
class IStunStacksMarker {
 public:
  virtual ~IStunStacksMarker() = default;
  // Hides every star and hands the marker back to the effect pool.
  virtual void HideAndRelease() = 0;
};

class Enemy : public engine::Behaviour,
              public ITarget,
              public Zolt::RuntimeFlow::IAttacker,
              public Zolt::RuntimeFlow::IDamageable,
              public Zolt::RuntimeFlow::IFlyingBody {
  ENGINE_TYPE(Enemy, engine::Behaviour, "Enemy")

 public:
  using ItemID = Zolt::Data::EnemyItemID;
  using Affector = Zolt::RuntimeFlow::Affector;
  using AttackType = Zolt::RuntimeFlow::AttackType;
  using IAttacker = Zolt::RuntimeFlow::IAttacker;
  using Lane = Zolt::RuntimeFlow::CharacterLayer;
  using IDamageable::AddAffector;

  Enemy();
  ~Enemy() override;

  // ================================================================ authored
  ::Health _health;
  Parametr _damage{ParametrType::Damage, 100};
  Parametr _speed{ParametrType::Speed, 100};
  Parametr _speedAttack{ParametrType::SpeedAttack, 100};
  Parametr _delayAttack{ParametrType::DelayAttack, 100};
  // 0 means no pause before the first attack.
  Parametr _firstDelayAttack{ParametrType::FirstDelayAttack, 0.1f};
  Parametr _armor{ParametrType::Armor, 0};
  Parametr _scale{ParametrType::Scale, 1};
  float _impactInfluenceFactor = 1;
  std::string selfName;
  float _radius = 1;
  float _followDistance = 2;
  float _startFollowDistance = 0.2f;
  engine::Vec3 _offsetHpBar{0, 2, 0};
  engine::Ref<::Ragdoll> _ragdoll;
  engine::Ref<engine::Animator> _animator;
  bool _isBoss = false;
  bool OverrideMoneyDrop = false;
  int MoneyPacksCount = -1;

  ENGINE_FIELDS(_health, _damage, _speed, _speedAttack, _delayAttack, _firstDelayAttack, _armor, _scale,
                _impactInfluenceFactor, selfName, _radius, _followDistance, _startFollowDistance, _offsetHpBar,
                _ragdoll, _animator, _isBoss, OverrideMoneyDrop, MoneyPacksCount)

 public:
  // ================================================================ run time
  ItemID Key = ItemID::None;
  int Layer = 0;  // lane index on its playfield level
  // Facing along x, (+1, 0, 0) or (-1, 0, 0) once the enemy has joined a lane.
  engine::Vec3 Direction{0, 0, 0};
  // The lane it belongs to and the playfield level it stands on; both belong to the playfield.
  std::shared_ptr<Lane> EnemyLayer;
  std::shared_ptr<WorldVerticalDomain> ActiveDomain;

  bool isGoldMoney = false;
  bool OnGround = true;
  bool IsHard = false;
  bool IsHasHeart = false, IsHasBerserk = false, IsHasWeapon = false;
  bool FreezeMove = false, FreezeAttack = false;
  float FactorDeltaTime = 1;
  bool IsGod = false;
  bool IsDropMoney = true;
  bool IsDropKeys = false, IsDropTokens = false;
  engine::Ref<IStunStacksMarker> stacksMarker;

  // Flight in the tornado.
  engine::RoutineHandle FlyingRoutine;
  engine::Vec3 flyVelocity{0};       // of the pelvis in the last orbit step, units per second
  engine::Vec3 rotationVelocity{0};  // spin of the pelvis, degrees per second on each axis
  ::Ragdoll::Bone* rootBone = nullptr;
  engine::Vec3 lastPosition{0};
  engine::Ref<IAttacker> tornadoAttacker;

  // Raised when a hit lowers the health, and once when the enemy becomes dead.
  engine::Event<> OnDamage;
  engine::Event<> OnDead;
  // Raised when the last enemy of a wave dies (the level's count of living enemies reaches 0). The HUD's wave row
  // listens and reports the wave passed; so do projectiles still in flight.
  static engine::Event<> OnWaveCleared;

  // ---- plain reads
  ::Location* Location() const { return _location; }
  ::Health& Health() { return _health; }
  const ::Health& Health() const { return _health; }
  Parametr& Damage() { return _damage; }
  Parametr& Speed() { return _speed; }
  Parametr& SpeedAttack() { return _speedAttack; }
  Parametr& DelayAttack() { return _delayAttack; }
  Parametr& FirstDelayAttack() { return _firstDelayAttack; }
  Parametr& Armor() { return _armor; }
  Parametr& Scale() { return _scale; }
  float ImpactInfluenceFactor() const { return _impactInfluenceFactor; }
  // The eight stats in Setup's order (health, speed, damage, attack speed, attack delay, first delay, armour,
  // scale), for the spawn command to rewrite.
  const std::vector<Parametr*>& Parametrs() const { return _parametrs; }
  engine::Animator* Animator() const { return _animator.Get(); }
  engine::Animator* animator() const { return _animator.Get(); }
  bool IsBoss() const { return _isBoss; }
  // The HUD's bar of this enemy; null in a scene without a HUD or once the enemy died.
  Zolt::RuntimeFlow::IWorldBar* HealthBar() const;
  engine::Vec3 Velocity() const { return _velocity; }
  engine::Vec3 SmoothVelocity() const { return _smoothVelocity; }
  float StartApproachDistance() const { return _startFollowDistance; }
  void SetRadius(float r) { _radius = r; }
  float SuperTimeScale() const { return superTimeScale; }
  void SetSuperTimeScale(float s) { superTimeScale = s; }
  // Marks dead (raising OnDead once) when it turns the flag on; never revives.
  void SetIsDead(bool dead);

  // ---- computed
  ::AI* AI() const;
  // The level's game step times the own time factor and the powers' slow motion.
  float DeltaTime() const;
  bool IsLastInWave() const;
  // The per-kind flag "IS_FIRST_MEETING_<kind>", 1 unless stored otherwise.
  bool IsFirstMeeting() const;
  void SetIsFirstMeeting(bool value);
  // Root x minus (and plus) half the width of the ragdoll's body bounds.
  float RightBorder() const;
  float LeftBorder() const;
  std::string ToString() const;

  // ---- roles
  engine::Vec3 Position() const override { return Component::transform().position(); }
  float ApproachDistance() const override { return _followDistance; }
  float Radius() const override { return _radius; }
  bool IsDead() const override { return isDead; }
  bool IsAllowAttack() const override { return _isAllowAttack; }
  engine::GameObject& sceneObject() const override { return gameObject(); }
  engine::Transform& transform() const override { return Component::transform(); }
  ::Ragdoll* Ragdoll() const override { return _ragdoll.Get(); }
  const std::vector<engine::Ref<Affector>>& Affectors() const override { return _affectors; }

  // ================================================================ operations
  // Once, right after the enemy is made and placed; modificator (the spawn command) may be null.
  void Setup(::Location* location, ItemID key, int layer, Zolt::RuntimeFlow::NodeSpawnGroupEnemy* modificator);

  // The one way an enemy takes a hit; attacker may be null.
  void AddDamage(float damage, IAttacker* attacker, AttackType type, bool needDig, bool autodestroy) override;
  // Death without its handling: the flag and the event only.
  void Kill();

  // Status effects: one per exact class; a second of the same class stacks into the first.
  Affector* AddAffector(const Affector& tmpl) override;
  void RemoveAffector(Affector& affector) override;
  template <class T>
  T* HasAffector() const {
    for (const auto& a : _affectors)
      if (auto* t = dynamic_cast<T*>(a.Get())) return t;
    return nullptr;
  }
  // False when the brain is immune to the attacker's class or to the effect's class (either may be null).
  bool CanAffect(IAttacker* attacker, const Affector* affector) const;

  // Knock-back along the grid direction; never carries the enemy off its playfield level.
  void AddPushTween(engine::Vec2Int direction, float force, IAttacker* attacker, float duration, float delay);
  void AddForce(engine::Vec2Int direction, float force, BoneType bone, IAttacker* attacker);
  void AddForce(engine::Vec3 direction, float force, BoneType bone, IAttacker* attacker);
  // Tweens the own time factor over engine-scaled time.
  void DoFactorDeltaTime(float target, float duration);

  void TransitionToRagdoll(engine::Vec3 force);
  // Schedules TransitionToAnimation() after time seconds of engine-scaled time.
  void TransitionToAnimation(float time);
  // Nothing on a dead enemy, so a scheduled return cannot revive a corpse.
  void TransitionToAnimation();

  // Lanes. A zero direction faces the hero; saveActiveDomain keeps the level instead of looking it up (and then
  // leaves the height alone). A dead enemy joins no lane.
  void AddToCharacterLayer();
  void AddToCharacterLayer(engine::Vec3 direction, bool saveActiveDomain);
  void RemoveFromCharacterLayer();

  void HPBarTrack();
  void HPBarTrack(engine::Vec3 additionalOffset);
  // Keeps the bar above a body that rises or falls (bosses); runs until stopped or the object goes.
  engine::Routine HPBarFollow();

  // Distances and directions; a missing target logs an error and answers 1000 (or the zero vector).
  float DistanceTo(ITarget* target) const;
  float DistanceTo(const engine::Transform* target) const;
  float DistanceTo(engine::Vec3 position) const;
  float DistanceXTo(ITarget* target) const;
  engine::Vec3 DirectionTo(ITarget* target) const;
  // direction < 0: whether the enemy is left of t; otherwise whether it is right of it.
  bool SignedDirection(int direction, const engine::Transform& t) const;

  void SetRandomSkin();
  void HideStunStacks();

  // ---- flight in the tornado
  void Fly(AbilityTornado& tornado, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data) override;
  // The same lift with the attacker and the landing damage given directly (the tornado passes itself and its damage).
  void Fly(IAttacker* attacker, float damage, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data);
  // Nothing unless the body is lifted and not yet falling.
  void DropBody() override;
  // Lifted, falling or waiting out the landing.
  bool InFlight() const { return _inFlight; }
  void ApplyTrajectory(const FlyingBodyTrajectory& data, engine::Vec3 center, engine::Vec3 rotate, float delta,
                       float risingDelta);

  // Called by name (TransitionToAnimation(time)); written out because the name is overloaded.
  static const engine::MethodTable& StaticMethods();
  const engine::MethodTable& Methods() const override { return StaticMethods(); }

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnScaleChanged();
  void Die(bool autodestroy);
  bool ImmuneTo(IAttacker* attacker) const;
  void LogImmune(IAttacker* attacker) const;
  engine::Vec3 DropPoint() const;
  ITarget* Hero() const;

  ::Location* _location = nullptr;
  std::vector<Parametr*> _parametrs;
  bool isDead = false;
  bool _isAllowAttack = false;
  mutable engine::Ref<::AI> _ai;
  engine::Ref<engine::Behaviour> _healthBar;
  std::vector<engine::Ref<Affector>> _affectors;
  engine::Vec3 _position{0};
  engine::Vec3 _velocity{0};
  engine::Vec3 _smoothVelocity{0};
  float superTimeScale = 1;
  engine::TweenRef _tweener;
  engine::TweenRef _factorDeltaTimeTweener;

  engine::Routine Flying(engine::Vec3 center, float risingTime, std::shared_ptr<FlyingBodyTrajectory> data);
  engine::Routine FallAndDamage(bool dropOnX);
  // Whether a falling pelvis has come down: near the playfield level under it, or at rest on something higher.
  bool Landed(int& stillSteps) const;
  float _tornadoDamage = 0;
  bool _inFlight = false;
  bool _falling = false;
};
