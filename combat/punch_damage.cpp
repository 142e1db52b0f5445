// Punch hit resolution: one damage roll per blow, armour and weapon factors per target, the knock-away of kills,
// camera shake and focus, the meter and the combo counter.
#include <algorithm>

#include "combat/character.hpp"
#include "combat/combat_fx.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/random/random.hpp"
#include "flow/runtime.hpp"
#include "foundation/scratch_copy.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"
#include "save/inventory.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {
bool Muted() { return Runtime::Instance()->IsMuteRuntimeSound; }

// Calls each ability that reacts to attacks, before the damage is applied to the enemy, so a role
// sees the health from before this hit.
void Influence(Character& hero, Enemy& enemy, float damage) {
  // A snapshot, since an influence may add or remove abilities. Its room is kept from hit to hit; a hit made by an
  // influence finds it taken and makes its own.
  static std::vector<Ability*> spare;
  // Moving the spare out leaves it without room, so a nested call made from Influnce cannot
  // overwrite the list being walked here.
  std::vector<Ability*> snapshot = std::move(spare);
  const auto& abilities = hero.Abilities();
  snapshot.assign(abilities.begin(), abilities.end());
  for (Ability* a : snapshot)
    if (auto* role = dynamic_cast<IAbilityInfluenceAttack*>(a)) role->Influnce(hero, enemy, damage);
  snapshot.clear();
  // A nested call may already have put its own buffer back; the larger of the two is kept, so the
  // room grows to the longest ability list met.
  if (snapshot.capacity() > spare.capacity()) spare = std::move(snapshot);
}

// StartJump turns IsGod on for the flight, so a hit landed while it is set leaves the combo
// counter as it was.
void CountHit(Character& hero) {
  if (hero.IsGod) return;
  if (AbilityComboCounter* counter = hero.ComboCounter()) counter->SetCurrentHitsCount(counter->CurrentHitsCount() + 1);
}
}  // namespace

// Armour is a percentage taken off the damage: 40 gives 0.6. With the penetration talent the
// armour itself is first cut by the modifier, so 40 armour and a modifier of 50 count as 20 and
// give 0.8. Zero or negative armour gives 1, so it cannot raise the damage.
float PunchAttack::ArmorFactor(const Character& character, Enemy& enemy) {
  const float a = enemy.Armor().Value();
  if (a <= 0) return 1;
  if (auto* talent = character.HasAbility<TalentArmorPenetration>())
    return (100 - a * (100 - talent->modifier) / 100) / 100;
  return (100 - a) / 100;
}

float PunchAttack::WeaponFactor(const Character& character) {
  if (character.PunchState() != CharacterStatePunches::Weapon) return 1;
  auto* lab = Zolt::Data::DB::Instance()->laboratory();
  if (!lab) return 1;
  // A negative stored level is raised to 0 before it is used to look up the step.
  const int level =
      std::max(0, Inventory::Instance()->laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::WEAPONS).level);
  const auto& step = lab->GetCurrentLevelItemData(Zolt::Data::LaboratoryItemID::WEAPONS, level);
  // The multiplier is a percentage and loses any fraction in the cast to int: 150 gives 1.5.
  return static_cast<float>(static_cast<int>(step.multiplication)) / 100;
}

// Must run once the enemy is dead. The caller passes lastOfWave because it reads that flag before
// dealing the damage.
void PunchAttack::AfterKill(Character& character, Enemy& enemy, bool lastOfWave) {
  ApplyForce(character, enemy, engine::Random::Range(_minForce, _maxForce));
  ApplyTorque(character, enemy, engine::Random::Range(_torque.x, _torque.y));
  if (lastOfWave || Zolt::RuntimeFlow::CombatFx::FocusDebugMode()) {
    ::Ragdoll* body = enemy.Ragdoll();
    ::Ragdoll::Bone* head = body ? body->GetBone(BoneType::Head) : nullptr;
    // The camera focuses on the head where the body has one, else on the enemy's own transform.
    engine::Transform* at = head && head->Transform() ? head->Transform() : &enemy.transform();
    Zolt::RuntimeFlow::CombatFx::Focus(*at);
    enemy.SetIsFirstMeeting(false);
  }
}

// Rolls damage and crit once for the whole blow, then scales the roll per target, so all targets
// share one crit result and one sound.
void PunchAttack::DoDamage(engine::Vec2Int direction, Character& character, Location* location) {
  if (!_targetsBuilt) {
    BuildTargets(direction, character);
    _targetsBuilt = true;
  }
  bool crit = false;
  Zolt::Data::TableDamage* table = Zolt::Data::DB::Instance()->damage();
  const float d = table ? table->GetFullDamage(attackID, character.Abilities(), crit) : 0.0f;
  if (!Muted()) engine::AudioSystem::PlaySound(crit ? character.soundPunchCritical : character.soundPunchHit);
  // Set before the targets are walked, and also when none of them is in reach, so a miss uses up
  // the blow as well.
  _isDamaged = true;
  bool killed = false;
  // Striking the last enemy of a wave suppresses the shake below, whether or not that enemy died;
  // a kill there gets the camera focus from AfterKill instead.
  bool lastDamaged = false;
  const float reach = character.FightDistance() + character.DamageDistance();
  const float weapon = WeaponFactor(character);
  // A hit may rebuild the targets (a kill's effects punch on); walk a copy.
  struct HitWalk;
  for (const auto& ref : Zolt::ScratchCopy<HitWalk, engine::Ref<Enemy>>(_targets)) {
    Enemy* target = ref.Get();
    // The targets were chosen earlier, so death and distance are tested again at the moment of the
    // hit.
    if (!target || target->IsDead() || target->DistanceTo(&character) > reach) continue;
    // A roll of 50 against a factor of 0.8 makes 40. Influences receive that 40, while AddDamage
    // receives it times the weapon factor, 60 at 1.5.
    const float h = d * ArmorFactor(character, *target);
    // Read before the damage, so the answer is the one that held while the target was still alive.
    const bool last = target->IsLastInWave();
    lastDamaged = lastDamaged || last;
    Influence(character, *target, h);
    target->AddDamage(h * weapon, &character, crit ? AttackType::CRITICAL : AttackType::NORMAL, true, true);
    // Used up per target struck rather than per blow, and it stops at zero.
    if (character.DropPunchCount() > 0) character.SetDropPunchCount(character.DropPunchCount() - 1);
    if (target->IsDead()) {
      AfterKill(character, *target, last);
      killed = true;
    }
  }
  // A blow into the air after its target died still shakes, feeds the meter and counts.
  if (!lastDamaged && Runtime::Instance()->inputEnabled)
    Zolt::RuntimeFlow::CombatFx::Shake(0, killed ? _shakeForceDeath : _shakeForcePunch);
  PlayFX(character, engine::Vec3(static_cast<float>(direction.x), static_cast<float>(direction.y), 0));
  if (Runtime::Instance()->hasLevelStarted)
    if (SuperPunchMeter* meter = character._superPunchMeter)
      meter->UpdateMeter(crit, character.IsCurrentAttackFinisher(), killed);
  CountHit(character);
}

// InterceptJump hands this to the enemy's brain as a callback, so the hero is looked up afresh and
// the enemy may have died or gone by the time it runs.
void PunchAttack::DoDamage(Enemy* enemy, Location* location, bool allowMeter) {
  Character* hero = Hero();
  if (!hero) return;
  bool crit = false;
  Zolt::Data::TableDamage* table = Zolt::Data::DB::Instance()->damage();
  const float d = table ? table->GetFullDamage(attackID, hero->Abilities(), crit) : 0.0f;
  if (!Muted()) engine::AudioSystem::PlaySound(crit ? hero->soundPunchCritical : hero->soundPunchHit);
  _isDamaged = true;
  // Covers both a null enemy and a dead one. The sound has played and the blow is marked as landed
  // by then, but no meter or combo progress follows.
  engine::Ref<Enemy> live(enemy);
  if (!live || live->IsDead()) return;
  const float h = d * ArmorFactor(*hero, *enemy);
  const bool last = enemy->IsLastInWave();
  Influence(*hero, *enemy, h);
  enemy->AddDamage(h, hero, crit ? AttackType::CRITICAL : AttackType::NORMAL, true, true);
  const bool killed = enemy->IsDead();
  if (killed) AfterKill(*hero, *enemy, last);
  if (!last && Runtime::Instance()->inputEnabled)
    Zolt::RuntimeFlow::CombatFx::Shake(0, killed ? _shakeForceDeath : _shakeForcePunch);
  // During a jump the hero has IsGod set, which would block the meter; allowMeter lets a catch in
  // the air feed it all the same.
  if (!hero->IsGod || allowMeter)
    if (SuperPunchMeter* meter = hero->_superPunchMeter)
      meter->UpdateMeter(crit, hero->IsCurrentAttackFinisher(), killed);
  CountHit(*hero);
}

// Turns the impulse at random within the two angles in the hero's local space, then by the hero's
// rotation, so the spread is centred on where the hero faces. Rotation keeps the length: a force
// of 15 stays 15 whatever the angles.
void PunchAttack::ApplyForce(Character& character, Enemy& enemy, float force) {
  engine::Vec3 v = engine::math::Normalized(_directionForce) * force;
  const float vertical = engine::Random::Range(-_verticalAngle, _verticalAngle);
  const float horizontal = engine::Random::Range(-_horizontalAngle, _horizontalAngle);
  v = engine::math::Rotate(engine::math::Euler(vertical, horizontal, 0), v);
  v = engine::math::Rotate(character.transform().rotation(), v);
  if (::Ragdoll* body = enemy.Ragdoll())
    if (auto* bone = body->GetBone(_targetForce)) bone->AddForce(v);
}

void PunchAttack::ApplyTorque(Character& character, Enemy& enemy, float force) {
  if (::Ragdoll* body = enemy.Ragdoll())
    if (auto* bone = body->GetBone(_targetTorque))
      bone->AddTorque(engine::math::Normalized(_torqueAxis) * force, _forceMode);
}

void PunchAttack::PlayFX(Character& character, engine::Vec3 d) {
  const Zolt::FX::AttackFXContainer* punch = Punch();
  if (!punch) return;
  engine::Vec3 at = character.Position();
  ::Ragdoll* body = character.Ragdoll();
  ::Ragdoll::Bone* left = body ? body->GetBone(BoneType::LeftHand) : nullptr;
  ::Ragdoll::Bone* right = body ? body->GetBone(BoneType::RightHand) : nullptr;
  if (left && right) {
    // The leading hand: the one farther along the blow.
    const bool leftAhead = left->Position().x > right->Position().x;
    // With the left hand at x 1.2 and the right at 0.8, a blow to the right uses the left hand and
    // any other blow uses the right.
    if (d.x > 0)
      at = leftAhead ? left->Position() : right->Position();
    else
      at = !leftAhead ? left->Position() : right->Position();
  } else if (left) {
    at = left->Position();
  } else if (right) {
    at = right->Position();
  }
  // The x offset is mirrored by the blow: 0.3 becomes -0.3 when d.x is -1. Height and depth are
  // the same on both sides.
  at += engine::Vec3(d.x * punch->fxOffset.x, punch->fxOffset.y, punch->fxOffset.z);
  // A zero vector has no direction to look along, so forward stands in for it.
  const engine::Quat rot = engine::math::LookRotation(d.x == 0 && d.y == 0 ? engine::Vec3(0, 0, 1) : d);
  Zolt::RuntimeFlow::CombatFx::Play(punch->fXType, at, rot);
}
