// The punch: the choice of move on a tap and the moves frame by frame.
#include "combat/punch_attack.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/combat_fx.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/red_area_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/fx_item.hpp"
#include "save/inventory.hpp"

namespace {
using Zolt::RuntimeFlow::Character;

bool Muted() { return Runtime::Instance()->IsMuteRuntimeSound; }

// Accepts null and also reaches trails on inactive children.
void SetTrails(Zolt::FX::FXItem* item, bool emitting) {
  if (!item) return;
  for (auto* trail : item->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->emitting = emitting;
}

// ProcessDash compares two of these results by pointer, so equal means the same domain object.
// Without a world both are null and compare equal, and no border stops the dash.
std::shared_ptr<WorldVerticalDomain> DomainAt(const Character& hero, float x) {
  ::Location* loc = hero.location() ? hero.location() : Runtime::Instance()->CurrentLocation();
  ::World* world = loc ? loc->World() : nullptr;
  return world ? world->GetVerticalDomain(x) : nullptr;
}
}  // namespace

PunchAttack::PunchAttack() = default;
PunchAttack::~PunchAttack() = default;

// Falls back to the current location's hero when no character is held, without storing it.
Character* PunchAttack::Hero() const {
  if (Character* c = _character.Get()) return c;
  ::Location* loc = Runtime::Instance()->CurrentLocation();
  return loc ? loc->Character() : nullptr;
}

Zolt::FX::FXItem* PunchAttack::SwingFX() const { return swingFX.Get(); }

const Zolt::FX::AttackFXContainer* PunchAttack::Punch() const {
  Character* hero = Hero();
  // Prepare chooses the table for the level; until then the normal template serves.
  Zolt::FX::FXAttack* table = fXPunchAttack ? fXPunchAttack : fXPunchAttackTemplate.Get();
  return (hero && table) ? table->GetFX(*hero) : nullptr;
}

const Zolt::FX::AttackFXContainer* PunchAttack::Swing() const {
  Character* hero = Hero();
  return (hero && fXSwingAttack) ? fXSwingAttack->GetFX(*hero) : nullptr;
}

// The first target that still exists scales the push. The list is sorted nearest first, so that is
// the nearest one left: _force 2 with a factor of 0.5 gives 1.
float PunchAttack::Force() const {
  for (const auto& t : _targets)
    if (Enemy* e = t.Get()) return _force * e->ImpactInfluenceFactor();
  return _force;
}

void PunchAttack::PlaySound(const std::string& group) const {
  if (!group.empty() && !Muted()) engine::AudioSystem::PlaySound(group);
}

void PunchAttack::CrossFade(Character& character, const std::string& state, float duration, float normalizedTime) {
  if (auto* anim = character.animator()) anim->CrossFade(state, duration, 0, normalizedTime);
}

// Remembers body and bone together, so that switching the emission off later reaches the bone it
// was switched on for, whatever Punch() answers by then.
void PunchAttack::HoldBone(Ragdoll* body) {
  const Zolt::FX::AttackFXContainer* punch = Punch();
  _boneBody = punch ? body : nullptr;
  _boneType = punch ? punch->fxBone : BoneType::None;
}

void PunchAttack::BoneEmission(bool on) {
  Ragdoll* body = _boneBody.Get();
  if (Ragdoll::Bone* bone = body ? body->GetBone(_boneType) : nullptr) bone->SetEmission(on);
}

// ---------------------------------------------------------------- Attack

bool PunchAttack::IsPossible(engine::Vec2Int direction, Character& character, Location* location) {
  if (!location) return false;
  for (const auto& ref : location->Enemies()) {
    Enemy* e = ref.Get();
    if (!e || e->IsDead()) continue;
    // The distance test is strict, as in BuildTargets: an enemy at exactly _dashDistance is out of
    // reach.
    if (e->SignedDirection(direction.x, character.transform()) && e->DistanceTo(&character) < _dashDistance)
      return true;
  }
  return false;
}

// Clears what the last punch left behind and picks the effect table and hero for the next one.
void PunchAttack::Prepare() {
  _chargeDistance = 0;
  _time = 0;
  _fromPosition = engine::Vec3(0);
  _targets.clear();
  _targetsBuilt = false;
  _state = AttackState::Unidentified;
  _isDamaged = false;
  _boneBody = nullptr;
  _boneType = BoneType::None;
  dashFx = nullptr;
  backDashFx = nullptr;
  dashFxStarted_ = backDashFxStarted_ = false;
  Runtime* rt = Runtime::Instance();
  fXPunchAttack = rt->IsBonusLevel() ? fXPunchAttackBonusTemplate.Get() : fXPunchAttackTemplate.Get();
  ::Location* loc = rt->CurrentLocation();
  _character = loc ? loc->Character() : nullptr;
  // A dash holds the animator at speed 0 under this key; a leftover entry must not carry over into
  // the new punch.
  if (Character* hero = _character.Get()) hero->RemoveAnimatorSpeedKey(Name());
}

// Cuts a punch short at any stage, undoing the bone emission and the animator speed that a normal
// finish would have restored. The swing effect is not touched here.
void PunchAttack::Discard(Character& character) {
  BoneEmission(false);
  _state = AttackState::Unidentified;
  _isDamaged = false;
  character.RemoveAnimatorSpeedKey(Name());
}

void PunchAttack::BuildTargets(engine::Vec2Int direction, Character& character) {
  // Each lane's front enemy: a handful, kept in a list reused from punch to punch and sorted by insertion (stable,
  // no buffer).
  struct Found {
    float distance;
    Enemy* enemy;
  };
  // Static, so all punches share it and calls must not overlap; it is emptied on entry.
  static std::vector<Found> found;
  found.clear();
  for (const auto& lane : character.Layers()) {
    if (!lane || lane->direction != direction.x || lane->enemies().empty()) continue;
    // Only the front enemy counts: if its reference is empty, the lane is skipped rather than
    // searched further.
    Enemy* first = lane->enemies().front().Get();
    if (!first) continue;
    const float d = first->DistanceTo(&character);
    if (d >= _dashDistance) continue;
    size_t at = found.size();
    found.push_back({d, first});
    // Shifts farther entries one place right and drops the new one into the gap: distances 3, 1, 2
    // become 3, then 1 3, then 1 2 3. Equal distances keep their lane order.
    for (; at > 0 && found[at - 1].distance > d; --at) found[at] = found[at - 1];
    found[at] = {d, first};
  }
  _targets.clear();
  for (const Found& f : found) _targets.emplace_back(f.enemy);
}

// Chooses the state that Process then advances. Enemies in reach on the tapped side come first, as
// a punch in place or a dash; otherwise the hero backs off from danger or from its target, and
// failing that punches the air while moving.
void PunchAttack::Do(engine::Vec2Int direction, Character& character, Location* location) {
  _character = &character;
  BuildTargets(direction, character);
  _targetsBuilt = true;
  _isDamaged = false;
  _fromPosition = character.Position();
  if (!_targets.empty()) {
    HoldBone(character.Ragdoll());
    BoneEmission(true);
    character.Look(direction);
    // The way left to run before striking: distance 4 with a fight distance of 1.5 gives 2.5 and a
    // dash, while distance 1 is clamped to 0 and strikes in place. The clamp makes the exact
    // comparison with 0 valid, and ProcessDash divides by this value only when it is above 0.
    _chargeDistance = std::max(0.0f, _targets.front()->DistanceTo(&character) - character.FightDistance());
    if (_chargeDistance == 0) {
      _state = AttackState::Attack;
      StartSwing(character);
    } else {
      _state = AttackState::AttackDash;
    }
    PlaySound(character.soundPunch);
    _time = 0;
    _dashTime = 0;
    return;
  }
  // No enemy in reach on the tapped side.
  ITarget* target = character.Target.Get();
  // A target that can no longer be attacked is replaced by the first fitting front enemy on the
  // side the hero looks to, not the tapped side. Lane order decides here, not distance.
  if (!target || target->IsDead() || !target->IsAllowAttack()) {
    character.Target = nullptr;
    const int look = character.DirectionLook().x;
    for (const auto& lane : character.Layers()) {
      if (!lane || lane->direction != look || lane->enemies().empty()) continue;
      Enemy* first = lane->enemies().front().Get();
      if (first && first->DistanceTo(&character) < _dashDistance &&
          first->SignedDirection(look, character.transform())) {
        character.Target = first;
        break;
      }
    }
  }
  const float x = character.Position().x;
  bool danger = false;
  for (const WarningCircleTracker* circle : RedAreaController::Areas())
    if (circle && circle->Contains(x)) danger = true;
  Enemy* targetEnemy = dynamic_cast<Enemy*>(character.Target.Get());
  // True for a tap away from a living target the hero has its back to after the tap: looking right
  // at an enemy there, a tap to the left retreats.
  const bool awayFromLiving = targetEnemy && !targetEnemy->IsDead() &&
                              !targetEnemy->SignedDirection(direction.x, character.transform()) &&
                              direction.x != character.DirectionLook().x;
  if (danger || awayFromLiving) {
    PlaySound(character.soundBackdash);
    // The hero retreats along the tap but faces the other way. With an enemy on the right facing
    // left (-1) and a tap left (-1), the directions match and the hero looks right, towards it.
    if (!targetEnemy || engine::math::RoundToInt(targetEnemy->Direction.x) == direction.x)
      character.Look(engine::Vec2Int(-direction.x, 0));
    _state = AttackState::BackOff;
    _time = 0;
    backDashFxStarted_ = false;
    return;
  }
  HoldBone(character.Ragdoll());
  BoneEmission(true);
  character.Look(direction);
  _state = AttackState::Move;
  StartSwing(character);
  _time = 0;
  PlaySound(character.soundPunch);
}

// Advances the chosen move by one frame. Each timed state tests for its end before stepping, so
// the finish is reported on the call after the time ran out, and the state is then Unidentified,
// which answers AttackDone.
AttackResult PunchAttack::Process(engine::Vec2Int direction, Character& character, Location* location) {
  if (swingFX && hasConstantSwing) SetTrails(swingFX.Get(), true);
  const engine::Vec3 d(static_cast<float>(direction.x), static_cast<float>(direction.y), 0);
  const float step = character.DeltaTime();
  switch (_state) {
    case AttackState::AttackDash:
      ProcessDash(d, character, step);
      return AttackResult::AttackProcess;
    case AttackState::EndAttackDash:
      if (_time >= _dashDuration) {
        character.SetAnimatorSpeed(Name(), 1, 2);
        BoneEmission(false);
        _state = AttackState::Unidentified;
        ReturnSwing();
        return AttackResult::AttackDone;
      }
      ProcessEndDash(direction, character, location, step);
      return AttackResult::AttackProcess;
    case AttackState::Attack:
      if (_time >= _duration) {
        // One long frame can carry _time from before _damageOffset past _duration; a hit still
        // owed is dealt here.
        if (!_isDamaged) DoDamage(direction, character, location);
        // Places the hero at the curve's end value, so the final position does not depend on where
        // the last frame fell.
        character.transform().SetPosition(_fromPosition + d * Force() * _moveAttackCurve.Evaluate(1));
        _state = AttackState::Unidentified;
        _time = 0;
        BoneEmission(false);
        ReturnSwing();
        return AttackResult::AttackDone;
      }
      ProcessInPlace(direction, d, character, location, step);
      return AttackResult::AttackProcess;
    case AttackState::BackOff:
      if (_time >= BackdashDuration()) {
        _state = AttackState::Unidentified;
        _time = 0;
        backDashFx = nullptr;
        return AttackResult::BackOff;
      }
      // Backing off steps on the runtime's clock, while the other moves use the character's own
      // step.
      ProcessBackOff(d, character, Runtime::Instance()->DeltaTime());
      return AttackResult::AttackProcess;
    case AttackState::Move:
      if (_time >= _moveDuration) {
        _state = AttackState::Unidentified;
        _time = 0;
        BoneEmission(false);
        ReturnSwing();
        return AttackResult::AttackDone;
      }
      ProcessMove(d, character, step);
      return AttackResult::AttackProcess;
    case AttackState::FlyUp:
    case AttackState::FlyDown: {
      const bool up = _state == AttackState::FlyUp;
      // A jump up starts only from the ground and a jump down only off it. Once isFlying is set,
      // the punch reports done and clears the flag.
      if (activeSpot && up == character.OnGround) StartJump(character, location, direction);
      if (isFlying) {
        _state = AttackState::Unidentified;
        isFlying = false;
        return AttackResult::AttackDone;
      }
      return AttackResult::AttackProcess;
    }
    default:
      return AttackResult::AttackDone;
  }
}

void PunchAttack::ProcessDash(engine::Vec3, Character& character, float step) {
  // Stays 0 when the first target is gone, which ends the dash and goes straight to the strike.
  float remaining = 0;
  if (!_targets.empty())
    if (Enemy* first = _targets.front().Get())
      remaining =
          engine::math::Distance(first->Position(), character.Position()) - first->Radius() - character.FightDistance();
  const engine::Vec3 facing(static_cast<float>(character.DirectionLook().x), 0, 0);
  const float x = character.Position().x;
  auto* jump = Zolt::Data::DB::Instance()->characterSpotJumpSettings();
  // Without jump settings the look-ahead to the border is 3 units.
  const float border = jump ? jump->characterDistAtBorder : 3.0f;
  // The dash stops at the border of a tall object and punches there, even out of reach.
  const bool sameLevelAhead = DomainAt(character, x + facing.x * border) == DomainAt(character, x);
  if (remaining > 0.5f && sameLevelAhead) {
    character.transform().SetPosition(character.Position() + facing * _dashSpeed * step);
    // The animation follows the distance covered, not time: with a charge of 4, 1 remaining and a
    // split of 0.4, it stands at (1 - 0.25) * 0.4 = 0.3.
    _dashTime = (1 - engine::math::Clamp01(remaining / _chargeDistance)) * _dashAnimationMoveOrAttack;
    CrossFade(character, _animationState, _dashCrossFadeAnimation, _dashTime);
    if (!dashFxStarted_ && remaining > dashFxThreshold) {
      dashFx = Zolt::RuntimeFlow::CombatFx::PlayAttached(dashType, character.transform());
      dashFxStarted_ = true;
    }
    return;
  }
  _dashTime = _dashAnimationMoveOrAttack;
  // ProcessEndDash sets the pose itself through CrossFade, so the animator must not advance on its
  // own. Process sets the speed back to 1 when the strike ends.
  character.SetAnimatorSpeed(Name(), 0, 2);
  // From here _time measures the strike, not the run.
  _time = 0;
  StartSwing(character);
  dashFx = nullptr;
  _state = AttackState::EndAttackDash;
}

// Plays the rest of the animation from the split onwards: with _dashTime and the split at 0.4 and
// a curve value of 0.5, the pose is 0.4 + 0.6 * 0.5 = 0.7.
void PunchAttack::ProcessEndDash(engine::Vec2Int direction, Character& character, Location* location, float step) {
  const float t = _time / _dashDuration;
  CrossFade(character, _animationState, _dashCrossFadeAnimation,
            _dashTime + (1 - _dashAnimationMoveOrAttack) * _dashAnimationCurve.Evaluate(t));
  if (t > _dashDamageOffset && !_isDamaged) DoDamage(direction, character, location);
  _time += step;
}

void PunchAttack::ProcessInPlace(engine::Vec2Int direction, engine::Vec3 d, Character& character, Location* location,
                                 float step) {
  _time = std::clamp(_time, 0.0f, _duration);
  const float t = _time / _duration;
  CrossFade(character, _animationState, _crossFadeAnimationState, _animationCurve.Evaluate(t));
  // Computed from the starting position each frame rather than added up, so rounding and frame
  // rate do not build up an error.
  character.transform().SetPosition(_fromPosition + d * Force() * _moveAttackCurve.Evaluate(t));
  if (t > _damageOffset && !_isDamaged) DoDamage(direction, character, location);
  _time += step;
}

void PunchAttack::ProcessBackOff(engine::Vec3 d, Character& character, float step) {
  const float duration = BackdashDuration();
  _time = std::clamp(_time, 0.0f, duration);
  const float t = _time / duration;
  CrossFade(character, _animationBackwardState, 0.01f, t);
  character.transform().SetPosition(_fromPosition + d * _backoffDistance * _backoffCurve.Evaluate(t));
  _time += step;
  // A flag rather than the reference decides, so the effect is started once per retreat even if
  // the reference is empty afterwards.
  if (!backDashFxStarted_) {
    backDashFx = Zolt::RuntimeFlow::CombatFx::PlayAttached(backDashType, character.transform());
    backDashFxStarted_ = true;
  }
}

// Moves and animates like the punch in place but deals no damage, as no target was in reach.
void PunchAttack::ProcessMove(engine::Vec3 d, Character& character, float step) {
  _time = std::clamp(_time, 0.0f, _moveDuration);
  const float t = _time / _moveDuration;
  CrossFade(character, _animationState, _crossFadeAnimationState, _animationCurve.Evaluate(t));
  character.transform().SetPosition(_fromPosition + d * _moveDistance * _moveCurve.Evaluate(t));
  _time += step;
}

// ---------------------------------------------------------------- swings

void PunchAttack::StartSwing(Character& character) {
  // A swing already held is kept, and constant swings are left to ActivateSwings.
  if (swingFX || hasConstantSwing) return;
  const Zolt::FX::AttackFXContainer* swing = Swing();
  if (!swing) return;
  engine::Transform* parent = &character.transform();
  if (swing->fxBone != BoneType::None)
    if (::Ragdoll* body = character.Ragdoll())
      if (auto* bone = body->GetBone(swing->fxBone); bone && bone->Transform()) parent = bone->Transform();
  swingFX = Zolt::RuntimeFlow::CombatFx::PlayAttached(swing->fXType, *parent);
  // The item is pooled, so its activation number is kept to recognise this particular use later.
  if (swingFX) swingActivation_ = swingFX->Activation();
}

// The pool may have taken the item back and handed it out again. If 7 was stored and the item now
// reads 8, it serves another use and must not be pushed from here.
bool PunchAttack::SwingStillOurs() const {
  const Zolt::FX::FXItem* item = swingFX.Get();
  return item && item->gameObject().activeInHierarchy() && item->Activation() == swingActivation_;
}

void PunchAttack::ReturnSwing() {
  if (!swingFX || hasConstantSwing) return;
  if (SwingStillOurs()) Zolt::RuntimeFlow::CombatFx::Push(*swingFX);
  // Forgotten in either case; only the push depends on ownership.
  swingFX = nullptr;
}

// A constant swing stays attached between punches and merely stops drawing; Process switches its
// trails on again.
void PunchAttack::OnIdle() {
  if (swingFX && hasConstantSwing) SetTrails(swingFX.Get(), false);
}

// Drops the swing at once, constant or not, silencing particles and trails before the item goes
// back to the pool.
void PunchAttack::DisableSwings() {
  Zolt::FX::FXItem* item = swingFX.Get();
  if (!item) return;
  if (SwingStillOurs()) {
    for (const auto& ps : item->ps)
      if (ps) ps->Stop(false);
    SetTrails(item, false);
    Zolt::RuntimeFlow::CombatFx::Push(*item);
  }
  swingFX = nullptr;
}

void PunchAttack::ActivateSwings() {
  const auto selected = Inventory::Instance()->selectedAbility.Value();
  auto* table = Zolt::Data::DB::Instance()->abilities();
  // Without an ability table no swing counts as constant, and swings then come and go with each
  // punch.
  hasConstantSwing =
      table && std::find(table->abilitiesWithConstantSwings.begin(), table->abilitiesWithConstantSwings.end(),
                         selected) != table->abilitiesWithConstantSwings.end();
  if (!_character) {
    ::Location* loc = Runtime::Instance()->CurrentLocation();
    _character = loc ? loc->Character() : nullptr;
  }
  if (!hasConstantSwing) return;
  Character* hero = Hero();
  const Zolt::FX::AttackFXContainer* swing = Swing();
  if (!hero || !swing) return;
  // When the swing moves to another bone, the old one is retired first, which also frees both hand
  // slots.
  if (swingFxBoneType != BoneType::None && swingFxBoneType != swing->fxBone) DeactivateSwings();
  swingFxBoneType = swing->fxBone;
  // Each hand carries one constant trail: the first attack to claim a hand keeps it.
  int* slot = nullptr;
  // The stick ends share the slots of the hands, top with left and bottom with right; a swing on
  // another bone takes no slot and is not limited.
  if (swing->fxBone == BoneType::LeftHand || swing->fxBone == BoneType::TopStick) slot = &hero->swingsFilled.x;
  if (swing->fxBone == BoneType::RightHand || swing->fxBone == BoneType::BottomStick) slot = &hero->swingsFilled.y;
  if (slot) {
    if (*slot) return;
    *slot = 1;
  }
  engine::Transform* parent = &hero->transform();
  if (swing->fxBone != BoneType::None)
    if (::Ragdoll* body = hero->Ragdoll())
      if (auto* bone = body->GetBone(swing->fxBone); bone && bone->Transform()) parent = bone->Transform();
  swingFX = Zolt::RuntimeFlow::CombatFx::PlayAttached(swing->fXType, *parent);
  if (swingFX) swingActivation_ = swingFX->Activation();
}

void PunchAttack::DeactivateSwings() {
  Zolt::FX::FXItem* item = swingFX.Get();
  if (!item) return;
  // Frees both hands, not just the one this swing held.
  if (Character* hero = Hero()) hero->swingsFilled = engine::Vec2Int(0, 0);
  const uint64_t activation = item->Activation();
  item->Stop();
  engine::Ref<Zolt::FX::FXItem> held(item);
  // The tween does nothing but wait: the stopped item stays out for one second before it is pushed
  // back. The callback captures this, so the attack must outlive that second.
  engine::tw::Float(0, 1, 1, [](float) {})->OnComplete([this, held, activation] {
    // A swing that stopped itself is back in the pool already, and may be out again for another use.
    if (Zolt::FX::FXItem* it = held.Get(); it && it->gameObject().activeInHierarchy() && it->Activation() == activation)
      Zolt::RuntimeFlow::CombatFx::Push(*it);
    // A swing started meanwhile is a new one and stays.
    if (swingFX.Raw() == held.Raw()) swingFX = nullptr;
  });
}
