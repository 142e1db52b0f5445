#pragma once
// Attack: the asset behind every move the hero makes on a tap. The hero keeps the enabled attacks of its current
// combo and steps the running one once per frame until it reports AttackDone (or BackOff, which keeps the combo
// position). Attack assets are shared data: their run-time state lives in the asset, so one asset serves one hero
// at a time.
#include <cstdint>

#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"
#include "engine/math/math.hpp"
#include "engine/text/enum.hpp"

class Location;
namespace Zolt::RuntimeFlow {
class Character;
}

enum class AttackState : int32_t {
  Unidentified = 0,
  AttackDash = 1,
  EndAttackDash = 2,
  Attack = 3,
  AttackEnd = 4,  // defined, never entered
  BackOff = 5,
  Move = 6,
  FlyUp = 7,
  FlyDown = 8,
};

enum class AttackResult : int32_t {
  AttackDone = 0,
  AttackProcess = 1,
  EnemyDie = 2,  // defined, never returned
  BackOff = 3,
};

class Attack : public engine::Asset {
  ENGINE_TYPE(Attack, engine::Asset, "Attack")

 public:
  using Character = Zolt::RuntimeFlow::Character;
  using Location = ::Location;

  bool enable = true;
  Zolt::Data::DamageItemID attackID = Zolt::Data::DamageItemID::PUNCH_NONE;

  // Seconds the hero keeps the combo open after this attack is done.
  virtual float CommboTimer() const = 0;
  virtual bool InProcess() const { return _state != AttackState::Unidentified; }
  virtual AttackState State() const { return _state; }
  // Whether the attack would find something to hit on that side; no side effects.
  virtual bool IsPossible(engine::Vec2Int direction, Character& character, Location* location) = 0;
  virtual void Prepare() {}
  virtual void Do(engine::Vec2Int direction, Character& character, Location* location) {}
  virtual AttackResult Process(engine::Vec2Int direction, Character& character, Location* location) {
    return AttackResult::AttackDone;
  }
  // Once per frame while the attack is not running.
  virtual void OnIdle() {}
  virtual void DisableSwings() {}
  virtual void Discard(Character& character) {}

  ENGINE_FIELDS(enable, attackID)

 protected:
  AttackState _state = AttackState::Unidentified;
};

ENGINE_ENUM(AttackState, (Unidentified, 0), (AttackDash, 1), (EndAttackDash, 2), (Attack, 3), (AttackEnd, 4),
            (BackOff, 5), (Move, 6), (FlyUp, 7), (FlyDown, 8));
ENGINE_ENUM(AttackResult, (AttackDone, 0), (AttackProcess, 1), (EnemyDie, 2), (BackOff, 3));
