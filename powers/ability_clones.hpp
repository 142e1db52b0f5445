#pragma once
// Two powers that summon short-lived pooled copies of the hero.
//   AbilityAttackClone     after a run of counted punch hits, the next hit that leaves its enemy alive summons a
//                          clone behind the hero that strikes that enemy once for a share of the hit; then a reload.
//   AbilityDefensiveClone  after a number of long enough dashes and back-dashes, a clone stands where the hero came
//                          from and strikes (and slows) the first enemy that comes within reach; two at most at once.
#include <vector>

#include "combat/affector_effects.hpp"
#include "combat/interfaces.hpp"
#include "data/neighbour_types.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/clip.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class PunchAttack;
class AbilityAttackCloneClone : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityAttackCloneClone, Zolt::PoolObject<engine::Behaviour>, "AbilityAttackCloneClone")

 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::AnimationClip> attackClip;
  float attackSpeed = 1;
  float attackOffset = 0.5f;
  float showDuration = 0.5f;
  float hideDuration = 0.3f;
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
  BoneType targetForce = BoneType::Body;
  engine::Vec3 directionForce{0, 0, 1};
  float verticalAngle = 20;
  float horizontalAngle = 90;

  ENGINE_FIELDS(animator, attackClip, attackSpeed, attackOffset, showDuration, hideDuration, skinnedMeshRenderer,
                targetForce, directionForce, verticalAngle, horizontalAngle)

 public:
  float attackDuration = 0.6f;
  float attackAnimationOffset = 0.2f;
  float passedTime = 0;
  bool isAttacking = false;
  bool hitEnemy = false;
  float damage = 0;
  engine::Ref<Enemy> target;

  engine::Transform& transform() const override { return Component::transform(); }
  bool IsAttacking() const { return isAttacking; }
  // From true to false the clone leaves for the pool.
  void SetIsAttacking(bool value);
  void Attack();
  void Show();
  void Hide(std::function<void()> onComplete);
  // Fades out, then goes back to the pool; a second call while fading changes nothing.
  void ReturnToPool() override;
  // Back to the pool at once, without the fade.
  void Park();
  void SetAttackDuration(float speed);
  void SetAttackAnimationOffset(float fraction);
  void ApplyForce(engine::Quat rotation, Enemy& enemy, float force);
  float Dissolve() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetDissolve(float value);
  engine::TweenRef fade_;
  bool leaving_ = false;
};

class AbilityAttackClone : public AbilityStackable<float>, public IAbilityInfluenceAttack, public IAbilityUpdatable {
  ENGINE_TYPE(AbilityAttackClone, AbilityStackable<float>, "AbilityAttackClone")

 public:
  engine::Ref<AbilityAttackCloneClone> cloneTemplate;
  float reloadTime = 3;
  engine::Vec3 spawnOffset{1, 1, 1};
  int punchesToSpawnCount = 5;

  ENGINE_FIELDS(cloneTemplate, reloadTime, spawnOffset, punchesToSpawnCount)

 public:
  bool canClone = false;
  float passedReloadTime = 0;
  int currentPunchesCount = 0;
  bool cloned = false;

  void OnAdd(Character& character, bool playAddFx) override;
  // A clone still out goes back to the pool with the copy.
  void OnRemove(Character& character) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  void UpdateAbility(Character& character) override;

 private:
  std::vector<engine::Ref<AbilityAttackCloneClone>> summoned_;
};

class AbilityDefensiveCloneClone : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityDefensiveCloneClone, Zolt::PoolObject<engine::Behaviour>, "AbilityDefensiveCloneClone")

 public:
  engine::Ref<Zolt::RuntimeFlow::AffectorSpeed> affector;
  float affectDistance = 1.5f;
  float lifetime = 3;

  ENGINE_FIELDS(affector, affectDistance, lifetime)

 public:
  float passedLifetime = 0;
  engine::Ref<Zolt::RuntimeFlow::Character> character;
  bool hit = false;
  float distance = 0;
  float damage = 0;
  bool inPool = true;

  engine::Transform& transform() const override { return Component::transform(); }
  void Show();
  void ReturnToPool() override;

 protected:
  void Update() override;
};

class AbilityDefensiveClone : public AbilityStackable<float>, public IAbilityAction, public IAbilityUpdatable {
  ENGINE_TYPE(AbilityDefensiveClone, AbilityStackable<float>, "AbilityDefensiveClone")

 public:
  enum class State : int32_t { None = 0, CheckingDistance = 1, Spawn = 2 };

  engine::Vec3 spawnOffset{1, 1, 1};
  engine::Ref<AbilityDefensiveCloneClone> cloneTemplate;
  engine::Vec3 spawnRotation{0, 145, 0};
  float minDistanceToDashSpawn = 1;
  float minDistanceToBackDashSpawn = 2;
  int dashesCountToSpawn = 3;
  int maxClones = 2;

  ENGINE_FIELDS(spawnOffset, cloneTemplate, spawnRotation, minDistanceToDashSpawn, minDistanceToBackDashSpawn,
                dashesCountToSpawn, maxClones)

 public:
  State currentState = State::None;
  float startPosX = 0;
  float dist = 0;
  engine::Vec2Int direction{0, 0};
  engine::Ref<PunchAttack> currentPunchAttack;
  int currentDashesCount = 0;
  engine::Vec3 spawnPos{0}, spawnRot{0};
  std::vector<engine::Ref<AbilityDefensiveCloneClone>> clones;

  void OnAdd(Character& character, bool playAddFx) override;
  void OnRemove(Character& character) override;
  void ActionAbility(engine::Vec2Int direction, Character& character) override;
  void UpdateAbility(Character& character) override;
  int SpawnedClonesCount() const;

 private:
  void Spawn(Character& character);
};

ENGINE_ENUM(AbilityDefensiveClone::State, (None, 0), (CheckingDistance, 1), (Spawn, 2));
