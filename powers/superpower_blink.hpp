#pragma once
// The blink: the hero dissolves away and a ghost clone strikes each enemy on screen (or just beyond a side edge) in
// turn, nearest first, right and left alternating; struck bodies fly away from the hero until all are released at
// the end, when the hero comes back. With nobody in reach the hero high-fives a single clone instead.
//
// The two sides' enemies are taken from the lanes by the side they hold (a lane's direction), not by their order in
// the level's list, which does not say which side a lane is on and may hold more than two lanes.
#include <functional>
#include <memory>
#include <vector>

#include "combat/interfaces.hpp"
#include "combat/ragdoll.hpp"
#include "data/fx_type.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"
#include "powers/superpower.hpp"

class Enemy;
class GhostClone;
namespace engine {
class Animator;
class SkinnedMeshRenderer;
}  // namespace engine
namespace Zolt::FX {
class FXItem;
}

class SuperpowerBlink : public Superpower {
  ENGINE_TYPE(SuperpowerBlink, Superpower, "SuperpowerBlink")

 public:
  // One strike variant; the impact comes fxDelay / speed seconds after the strike begins.
  struct fxBoneAttachment {
    BoneType bone = BoneType::RightHand;
    Zolt::FX::FXType fx = Zolt::FX::FXType::None;
    float fxDelay = 0;
    float speed = 1;
    ENGINE_STRUCT_FIELDS(bone, fx, fxDelay, speed)
  };

  // One strike: places the clone beside its target, strikes it and flings the body away from the hero.
  class Hit : public Zolt::RuntimeFlow::IAttacker {
   public:
    engine::RoutineHandle current;
    engine::RoutineHandle fly;
    engine::Ref<GhostClone> clone;
    engine::Ref<Enemy> target;
    engine::Ref<SuperpowerBlink> data;
    int side = 0;  // -1: a target on the right; the body flies toward -side
    float xDist = 0;
    float Dist = 0;
    bool relese = false;

    // Places the clone and starts the strike on the owner.
    static std::shared_ptr<Hit> Make(engine::Behaviour& owner, GhostClone& clone, int side, Enemy& target,
                                     SuperpowerBlink& data);
    void Relese();
    engine::Transform& transform() const override;

   private:
    static engine::Routine Do(std::shared_ptr<Hit> self);
    static engine::Routine Fly(std::shared_ptr<Hit> self);
    // The copy's flight numbers, kept so that a flight outliving the copy still has them.
    struct Flight {
      engine::Curve verticalTrajectory, dragForce;
      float verticalMul = 0, hitForce = 0, hitVerticality = 0, force = 0, releseAcceleration = 0,
            maxReleseVelocity = 10, standUpDelay = 0;
      std::vector<BoneType> randomBones;
    } flight_;
    float damage_ = 0;
  };

  engine::Ref<GhostClone> cloneTemplate;
  float clonePositionOffset = 0;
  std::vector<fxBoneAttachment> punchEffects;
  engine::Curve VerticalTrajectory;
  float VerticalMul = 0;
  engine::Curve DragForce;
  float HitForce = 0;
  float HitVerticality = 0;
  float Force = 0;
  float ReleseAcceleration = 0;
  float MaxReleseVelocity = 10;
  std::vector<BoneType> randomBones;
  float concentrationTime = 0;
  float playerDissolveDuration = 0;
  float playerDissolveTime = 0;
  float nextHitDelay = 0;
  float nextLayerDelay = 0;
  float liveEnemiesStandUpDelay = 0;
  float cloneShowDuration = 0.7f;
  float cloneHideDuration = 0.7f;
  float cloneDissolveDelay = 0.4f;
  float cloneHFShowDuration = 0.7f;
  float cloneHFHideDuration = 0.7f;
  float damageMultiply = 1;
  float affectRadius = 4;

  ENGINE_FIELDS(cloneTemplate, clonePositionOffset, punchEffects, VerticalTrajectory, VerticalMul, DragForce, HitForce,
                HitVerticality, Force, ReleseAcceleration, MaxReleseVelocity, randomBones, concentrationTime,
                playerDissolveDuration, playerDissolveTime, nextHitDelay, nextLayerDelay, liveEnemiesStandUpDelay,
                cloneShowDuration, cloneHideDuration, cloneDissolveDelay, cloneHFShowDuration, cloneHFHideDuration,
                damageMultiply, affectRadius)

 public:
  float highFive_anim_length = 1.8f;
  float baseDamage = 0;
  // Strikes made since the program started: the next variant continues where the last use stopped.
  static inline int punch = 0;
  static inline engine::Ref<Zolt::FX::FXItem> dashFX;

  SuperpowerBlink() { abilityID = Zolt::Data::AbilityItemID::BLINK; }

  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;
  // The targets of each side, on screen or at most affectRadius beyond that side's edge; answers the total.
  int FindEnemies(std::vector<Enemy*>& rightEnemies, std::vector<Enemy*>& leftEnemies) const;

 private:
  static engine::Routine Launch(engine::Ref<SuperpowerBlink> self, engine::Ref<Character> hero);
};

// A pooled ghost of the hero that dissolves in and out.
class GhostClone : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(GhostClone, Zolt::PoolObject<engine::Behaviour>, "GhostClone")

 public:
  float showDuration = 0.5f;
  float hideDuration = 0.3f;
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
  std::vector<Ragdoll::Bone> bones;

  ENGINE_FIELDS(showDuration, hideDuration, skinnedMeshRenderer, bones)

 public:
  engine::Ref<engine::Animator> animator;
  float dissolve = 1;

  void Show(float duration);
  void Hide(float duration, std::function<void()> onComplete = {});
  // The clone's first bone of the type; its own transform when it has none.
  engine::Transform& GetBone(BoneType type) const;
  void ReturnToPool() override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Write(float value);
  engine::TweenRef tween_;
};
