#pragma once
// The attack drone: a pooled drone that comes down from above the view, follows the hero and, loaded, flies to the
// nearest enemy within its trigger radius to fire a vertical ray that hurts every lane enemy near the ray's ground
// point at a fixed period. After each ray it turns away, comes back and reloads, its indicator going red, yellow,
// green. It dissolves while the hero's powers are hidden. The drone and its ray step on game time; their bobbing,
// blink, dissolve and turns are tweens on the engine's scaled time.
#include <functional>
#include <string>
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

struct AttackDroneLevel {
  float _reloadTime = 0;
  float _rayDuration = 0;
  float _damageMultiplierPerPeriod = 0;
  float _damagePeriod = 0;
  float _damageRadius = 0;
  ENGINE_STRUCT_FIELDS(_reloadTime, _rayDuration, _damageMultiplierPerPeriod, _damagePeriod, _damageRadius)
};

class AbilityAttackDroneRay : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityAttackDroneRay, Zolt::PoolObject<engine::Behaviour>, "AbilityAttackDroneRay")

 public:
  float waitDelay = 0.5f;

  ENGINE_FIELDS(waitDelay)

 public:
  struct RayAttack {
    engine::Ref<Enemy> target;
    float passedAttackTime = 0;
  };

  bool canAttack = false;
  float damage = 0;
  float damageRadius = 0;
  float shotTime = 0;
  float passedShotTime = 0;
  float attackTime = 0;
  std::vector<RayAttack> attacks;
  engine::Vec3 targetPosition{0};
  float rayHeight = 0;
  engine::Ref<Zolt::FX::FXItem> rayFx;
  engine::Ref<Zolt::FX::FXItem> rayImpactFx;
  // Raised once a ray has fully ended, its fade-out wait included.
  engine::Event<> rayEnd;

  engine::Transform& transform() const override { return Component::transform(); }
  void ReturnToPool() override {}
  void Init(float damage, float damageRadius, float shotTime, float attackTime);
  void Shoot(engine::Vec3 targetPoint);
  // Ends a live ray: emission off, then after waitDelay the effects stop and rayEnd is raised.
  void StopRay();
  // Ends everything at once, without rayEnd, and hands both effects back.
  void Halt();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void StopEffects();
  engine::TweenRef waitTween_;
  uint64_t rayFxActivation_ = 0;
  uint64_t impactActivation_ = 0;
};

class AbilityAttackDroneDrone : public Zolt::PoolObject<engine::Behaviour>, public IAbilityLevelEnd, public ITarget {
  ENGINE_TYPE(AbilityAttackDroneDrone, Zolt::PoolObject<engine::Behaviour>, "AbilityAttackDroneDrone")

 public:
  enum class State : int32_t { FollowCharacter = 0, MoveToEnemy = 1, Attack = 2, PauseAfterAttack = 3 };
  enum class IndicatorColor : int32_t { Green = 0, Yellow = 10, Red = 20, Black = 30, None = 1000 };

  engine::Ref<engine::ParticleSystem> innerShineIdleFX;
  engine::Ref<engine::ParticleSystem> cannonIdleFX;
  float idleFXFadeTime = 1;
  float dissolveDuration = 0.5f;
  std::vector<engine::Ref<engine::MeshRenderer>> meshes;
  engine::Ref<engine::GameObject> indicatorFX;
  engine::Ref<AbilityAttackDroneRay> _rayTemplate;
  float droneAdditionalRotation = 20;
  float droneRotationSpeed = 50;
  float smoothTime = 0.2f;
  float maxSpeed = 0.1f;
  float followDistanceDelta = 0.05f;
  float idleMoveDuration = 0.5f;
  float idleMoveYDelta = 0.5f;
  engine::Ease idleMoveEase = engine::Ease::InOutElastic;
  engine::Ref<engine::Transform> rootTransform;
  float idleAttackMoveDuration = 0.2f;
  float idleAttackMoveYDelta = 0.15f;
  engine::Ease idleAttackMoveEase = engine::Ease::Linear;
  float rotateAfterAttackTime = 0.5f;
  engine::Vec3 attackAngleMod{-5, 0, 0};
  float moveToEnemyDistanceDelta = 0.15f;
  float attackDelay = 0.5f;
  float blinkPeriod = 1;
  std::vector<engine::Ref<engine::MeshRenderer>> reloadIndicators;

  ENGINE_FIELDS(innerShineIdleFX, cannonIdleFX, idleFXFadeTime, dissolveDuration, meshes, indicatorFX, _rayTemplate,
                droneAdditionalRotation, droneRotationSpeed, smoothTime, maxSpeed, followDistanceDelta,
                idleMoveDuration, idleMoveYDelta, idleMoveEase, rootTransform, idleAttackMoveDuration,
                idleAttackMoveYDelta, idleAttackMoveEase, rotateAfterAttackTime, attackAngleMod,
                moveToEnemyDistanceDelta, attackDelay, blinkPeriod, reloadIndicators)

 public:
  State _state = State::FollowCharacter;
  float _timer = 0;
  AttackDroneLevel _data;
  engine::Vec3 _droneOffset{0};
  float triggerRadius = 0;
  engine::Vec3 attackOffset{0};
  engine::Ref<AbilityAttackDroneRay> _ray;
  IndicatorColor _currentColor = IndicatorColor::None;
  bool _recharging = false;
  float _timerSinceRecharge = 0;
  engine::Vec3 _destination{0};
  engine::Vec3 _targetPoint{0};
  engine::Vec3 _targetRotation{0};
  engine::Vec3 _targetDirection{0};
  engine::Ref<Enemy> _target;
  bool _destroyed = false;
  bool _levelEnded = false;
  engine::Ref<Zolt::RuntimeFlow::Character> _character;
  bool stopBlinking = false;
  engine::Vec3 currentVelocity{0};
  bool rayShot = false;

  void Init(Zolt::RuntimeFlow::Character& hero, engine::Vec3 offset, const AttackDroneLevel& data,
            engine::Vec3 spawnPosition, float triggerRadius, engine::Vec3 attackOffset);
  void Show();
  void Dissolve();
  void EndLevel(Zolt::RuntimeFlow::Character& hero) override;
  void SwitchToState(State state);
  void SetIndicatorColor(IndicatorColor color);
  void SetBlinkColor(engine::Color color);
  Enemy* FindNearestEnemy() const;
  engine::Vec2 CharDirectionLook() const;
  // The indicator's horizontal texture offset for a colour.
  static float TextureOffset(IndicatorColor color);

  engine::Transform& transform() const override { return Component::transform(); }

  // ---- ITarget
  engine::Vec3 Position() const override { return Component::transform().position(); }
  float ApproachDistance() const override { return 0.5f; }
  float Radius() const override { return 0.5f; }
  bool IsDead() const override { return false; }
  bool IsAllowAttack() const override { return false; }
  engine::GameObject& sceneObject() const override { return gameObject(); }
  void ReturnToPool() override {}

  bool Blinking() const { return blinkTween_ != nullptr; }
  float DissolveValue() const;
  // Back to the pool at once with its ray, every tween killed: the end of the level, when the power is removed.
  void Park();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void FollowCharacter(float step);
  void MoveToEnemy(float step);
  void AttackStep(float step);
  void SmoothTowards(engine::Vec3 destination, float step);
  engine::Quat AimRotation(engine::Vec3 from) const;
  void OnRayEnd();
  void StartIdle();
  void StartAttackIdle();
  void StopIdle();
  void StopAttackIdle();
  engine::SequenceRef Bob(float duration, float delta, engine::Ease ease);
  void FadeGlow(engine::ParticleSystem* ps, bool in, std::function<void()> onComplete = {});
  void Fire();
  engine::Transform& Root() const;
  bool HasModelRoot() const;
  void StartBlink();
  void StopBlink();
  void KillBlink();
  void SetDissolveValue(float value);

  engine::SequenceRef idleMoveSeq_;
  engine::SequenceRef idleAttackMoveSeq_;
  engine::TweenRef blinkTween_;
  engine::TweenRef dissolveTween_;
  engine::TweenRef turnTween_;
  engine::Subscription rayEndHandle_;
  float blinkValue_ = 1;
  // The ray takes its values at its first shot for this drone's life in the level.
  bool rayReady_ = false;
};

class AbilityAttackDrone : public AbilityStackable<AttackDroneLevel>, public IAbilityLevelEnd, public IPreviewable {
  ENGINE_TYPE(AbilityAttackDrone, AbilityStackable<AttackDroneLevel>, "AbilityAttackDrone")

 public:
  engine::Ref<AbilityAttackDroneDrone> _droneTemplate;
  engine::Vec3 _droneOffset{1.5f, 3, 0};
  float triggerRadius = 0;
  engine::Vec3 attackOffset{0, 0, 0};
  engine::Ref<engine::GameObject> _droneMenuTemplate;
  engine::Vec3 _droneMenuRotation{0, 0, 0};
  std::string _previewAnimName = "BattleDrone_Menu";

  ENGINE_FIELDS(_droneTemplate, _droneOffset, triggerRadius, attackOffset, _droneMenuTemplate, _droneMenuRotation,
                _previewAnimName)

 public:
  engine::Ref<AbilityAttackDroneDrone> _drone;

  void OnAdd(Character& character, bool playAddFx) override;
  void Hide(Character& character) override;
  void Show(Character& character) override;
  // The drone dissolves with the copy: it is never handed back, but nothing of it may go on in the level.
  void OnRemove(Character& character) override;
  void EndLevel(Character& character) override;

  float PreviewTime() const override { return _previewTime; }
  void SetPreviewTime(float seconds) override { _previewTime = seconds; }
  void PlayPreview(engine::Transform& trans) override;
  void CleanUpPreview() override;

 private:
  float _previewTime = 0;
  engine::TweenRef _cleanUpTween;
  engine::Ref<engine::GameObject> _droneAbilityPreview;
};

ENGINE_ENUM(AbilityAttackDroneDrone::State, (FollowCharacter, 0), (MoveToEnemy, 1), (Attack, 2), (PauseAfterAttack, 3));
ENGINE_ENUM(AbilityAttackDroneDrone::IndicatorColor, (Green, 0), (Yellow, 10), (Red, 20), (Black, 30), (None, 1000));
