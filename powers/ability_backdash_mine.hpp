#pragma once
// A back-dash may grant a batch of mines, dropped one per back-dash at the hero's feet. A mine goes off when an
// enemy comes near or its fuse (game time) runs out, hurting every enemy of the hero's lanes within its blast and
// throwing killed bodies; one that goes off outside the view shows its blast at the nearer screen edge. Mines are
// made from their template and destroyed when they go off.
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/core/gameobject.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityBackdashMineMine : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityBackdashMineMine, engine::Behaviour, "AbilityBackdashMineMine")

 public:
  Zolt::FX::FXType _fxExplode = Zolt::FX::FXType::GrenadeThugExplosion;
  Zolt::FX::FXType _fxOffScreenExplode = Zolt::FX::FXType::GrenadeThugExplosion;
  float _fxOffScreenOffset = 1;
  float radiusTrigger = 1;
  float radiusDamage = 2;
  float damage = 50;
  float timer = 3;
  float physicForce = 50;
  float directionForceX = 20;
  float directionForceZ = 20;
  engine::Vec2 offsets{0, 0};

  ENGINE_FIELDS(_fxExplode, _fxOffScreenExplode, _fxOffScreenOffset, radiusTrigger, radiusDamage, damage, timer,
                physicForce, directionForceX, directionForceZ, offsets)

 public:
  bool _isExplode = false;

  void Setup(Zolt::RuntimeFlow::Character& hero);
  // Everything a blast does, in the frame the mine goes off; the mine's object goes with it.
  void Explode();
  engine::Transform& transform() const override { return Component::transform(); }

 protected:
  void Update() override;

 private:
  engine::Ref<Zolt::RuntimeFlow::Character> _character;
};

class AbilityBackdashMine : public AbilityStackable<ChanceModifier>, public IAbilityAction {
  ENGINE_TYPE(AbilityBackdashMine, AbilityStackable<ChanceModifier>, "AbilityBackdashMine")

 public:
  int _countMines = 4;
  float _timerExplosion = 3;
  engine::Ref<AbilityBackdashMineMine> _mineTemplate;

  ENGINE_FIELDS(_countMines, _timerExplosion, _mineTemplate)

 public:
  int _currentCountMines = 0;
  std::vector<engine::Ref<AbilityBackdashMineMine>> _mines;

  void OnAdd(Character& character, bool playAddFx) override;
  // Mines still lying go with the copy: nothing of the level outlives it.
  void OnRemove(Character& character) override;
  void ActionAbility(engine::Vec2Int direction, Character& character) override;
  void DropMine(Character& character);
  // The special damage of the hero's current attack times the level's percent.
  float Damage() const;

 private:
  engine::Ref<engine::Object> _character;
};
