// AI: state, targets, walking with the border waits, spacing and the hit and death reactions.
#include "enemies/ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "enemies/enemy.hpp"
#include "enemies/facing.hpp"
#include "enemies/target_cast.hpp"
#include "engine/core/time.hpp"
#include "engine/serial/level_copy.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/tall_object.hpp"
#include "flow/world.hpp"

namespace {

// A null self holds nothing; without that test an empty slot would compare equal to it.
bool Holds(const engine::Ref<Enemy>& slot, const Enemy* self) { return self && slot.Get() == self; }

// The class names the base refuses a damage animation for, with everything derived from them.
bool IsOrDerives(const engine::TypeInfo& type, std::string_view shortName) {
  // Walks from the concrete type up through its parents, so a class derived from a named one
  // matches too.
  for (const engine::TypeInfo* t = &type; t; t = t->parent)
    if (t->ShortName() == shortName) return true;
  return false;
}

// What the text round trip of a copy would do: the same fields, no checks (the original passed them).
void CopyAuthoredFields(engine::Serializable& dst, const engine::Serializable& src, engine::CopyContext& ctx) {
  auto& d = static_cast<AI&>(dst);
  const auto& s = static_cast<const AI&>(src);
  engine::detail::CopyFieldsOf<AI::Super>(d, s, ctx);
  // A new authored field has to be added here as well as in WriteFields and ReadFields; left out
  // here, a copied brain would keep its default value.
  d.invulnerabilityTypes = s.invulnerabilityTypes;
  d.jumpToTallObjectAnimationName = s.jumpToTallObjectAnimationName;
  d.jumpToTallObjectAnimationPercent = s.jumpToTallObjectAnimationPercent;
  d.jumpToGroundAnimationName = s.jumpToGroundAnimationName;
  d.jumpToGroundAnimationPercent = s.jumpToGroundAnimationPercent;
}
// The variable exists for its initializer, which registers the copy function during static
// initialization.
[[maybe_unused]] const bool kCopiesByHand = engine::RegisterLevelCopy<AI>(&CopyAuthoredFields);

}  // namespace

AI::AI() = default;
AI::~AI() = default;

// ---------------------------------------------------------------- authored values

void AI::WriteFields(engine::json& out, engine::WriteContext& ctx) const {
  Super::WriteFields(out, ctx);
  engine::WriteField(out, "invulnerabilityTypes", invulnerabilityTypes, ctx);
  engine::WriteField(out, "jumpToTallObjectAnimationName", jumpToTallObjectAnimationName, ctx);
  engine::WriteField(out, "jumpToTallObjectAnimationPercent", jumpToTallObjectAnimationPercent, ctx);
  engine::WriteField(out, "jumpToGroundAnimationName", jumpToGroundAnimationName, ctx);
  engine::WriteField(out, "jumpToGroundAnimationPercent", jumpToGroundAnimationPercent, ctx);
}

void AI::ReadFields(const engine::json& in, engine::ReadContext& ctx) {
  Super::ReadFields(in, ctx);
  engine::ReadField(in, "invulnerabilityTypes", invulnerabilityTypes, ctx);
  engine::ReadField(in, "jumpToTallObjectAnimationName", jumpToTallObjectAnimationName, ctx);
  engine::ReadField(in, "jumpToTallObjectAnimationPercent", jumpToTallObjectAnimationPercent, ctx);
  engine::ReadField(in, "jumpToGroundAnimationName", jumpToGroundAnimationName, ctx);
  engine::ReadField(in, "jumpToGroundAnimationPercent", jumpToGroundAnimationPercent, ctx);
  // Files only: a copy repeats values its original already passed, and a throw there would strand the half-made copy.
  if (ctx.external) return;
  // Deferred until the whole file is read, so that the concrete brain's own fields are in.
  ctx.Defer([this] {
    // Problems are gathered first, so that one exception names all of them along with the brain
    // type and its object.
    std::vector<std::string> problems;
    CheckAuthoredValues(problems);
    if (problems.empty()) return;
    std::string text = engine::text::Format("enemy brain {0} on {1}:", GetType().ShortName(), gameObject().Name());
    for (const auto& p : problems) text += " " + p + ";";
    // Drops the semicolon after the last problem.
    text.pop_back();
    throw engine::SerializationError(text);
  });
}

void AI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  auto percent = [&](const char* name, float v) {
    // Written as a negated range test so that NaN is reported too; v < 0 || v > 1 would let it
    // through.
    if (!(v >= 0 && v <= 1)) problems.push_back(engine::text::Format("{0} is {1}, outside [0, 1]", name, v));
  };
  percent("jumpToTallObjectAnimationPercent", jumpToTallObjectAnimationPercent);
  percent("jumpToGroundAnimationPercent", jumpToGroundAnimationPercent);
}

// ---------------------------------------------------------------- reads

Enemy* AI::Enemy() const {
  // Looked up on first use and kept; while the lookup finds nothing, it is tried again on the next
  // call. The :: is needed because this method's name hides the type.
  if (!_enemy) _enemy = GetComponent<::Enemy>();
  return _enemy.Get();
}

// Matches the exact type name: listing a base class does not cover the classes derived from it.
bool AI::CanBeAffected(const engine::TypeInfo& type) const { return !invulnerabilityTypes.contains(type.name); }

// No object means nothing to be immune to, so null counts as able to affect.
bool AI::CanBeAffected(const engine::Object* object) const { return !object || CanBeAffected(object->GetType()); }

bool AI::TargetIsHero() const {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  ::Location* loc = self ? self->Location() : nullptr;
  return target && loc && loc->Character() && target == static_cast<ITarget*>(loc->Character());
}

// ---------------------------------------------------------------- shared steps

bool AI::StepFindTarget() {
  // A living target is kept; the search runs only when there is none or it has died. If the search
  // finds nothing, the state stays as it is and the next call tries again.
  if (!Lives(Target())) SetTarget(FindTarget());
  if (!Target()) return false;
  ChangeState(State::Move);
  return true;
}

// Returns true when it has switched to Wait, false when the target lives and the state is
// untouched.
bool AI::WaitWithoutTarget() {
  if (Lives(Target())) return false;
  ChangeState(State::Wait);
  return true;
}

bool AI::StepFirstAttack(float delay, float dt) {
  // Tested before the time is added, and strictly: from 0 with a delay of 0.5 and steps of 0.2,
  // three calls bring the timer to 0.6 and the fourth switches to Move.
  if (_timer > delay) {
    ChangeState(State::Move);
    return true;
  }
  _timer += dt;
  return false;
}

bool AI::StepCooldown(float duration) {
  if (_timer > duration) {
    ChangeState(State::FindTarget);
    return true;
  }
  // Uses the enemy's own time step, unlike StepFirstAttack, which is given one. Enemy() must not
  // be null here.
  _timer += Enemy()->DeltaTime();
  return false;
}

bool AI::StepWait() {
  // Read once before the state changes, so the new state and the returned value agree.
  const bool walk = Lives(Target());
  ChangeState(walk ? State::Move : State::FindTarget);
  return walk;
}

// Leaves the line when the target has died, when it is now the hero, or when the enemy ahead has a
// different direction. In other cases the state stays as it is.
void AI::StepWaitInLine() {
  ITarget* target = Target();
  if (!Lives(target)) {
    ChangeState(State::FindTarget);
  } else if (TargetIsHero()) {
    ChangeState(State::Move);
  } else if (auto* other = dynamic_cast<::Enemy*>(target); other && other->Direction != Enemy()->Direction) {
    ChangeState(State::FindTarget);
  }
}

// ---------------------------------------------------------------- virtual operations

void AI::ResetState() {
  ChangeState(State::FindTarget);
  if (::Enemy* self = Enemy())
    if (engine::Animator* a = self->Animator()) a->CrossFadeInFixedTime("State", 0.2f);
  _target = nullptr;
}

void AI::RefindTarget() {
  // The hero is what FindTarget falls back to when nobody living stands ahead, so an enemy already
  // on the hero keeps that target.
  if (TargetIsHero()) return;
  ChangeState(State::FindTarget);
  _target = nullptr;
}

void AI::OnSetup() { enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings(); }

bool AI::NeedDamageAnimation(IAttacker* attacker) const {
  if (!attacker) return true;
  // The attacker interface is cast across to the engine object to learn its type. An attacker that
  // is no engine object, like a missing one, gets the animation.
  const auto* object = dynamic_cast<const engine::Object*>(attacker);
  if (!object) return true;
  const engine::TypeInfo& type = object->GetType();
  return !(IsOrDerives(type, "AffectorAcid") || IsOrDerives(type, "AffectorFire") ||
           IsOrDerives(type, "AbilityDefensiveCloneClone"));
}

void AI::OnDamage(float damage, IAttacker* attacker, AttackType type) {
  ::Enemy* self = Enemy();
  engine::Animator* a = self ? self->Animator() : nullptr;
  if (!a || !a->HasState(0, engine::Animator::StringToHash("Damage"))) return;
  // A charge or attack in progress is not interrupted by the hit animation.
  if (_state == State::Charge || _state == State::Attack) return;
  if (!NeedDamageAnimation(attacker)) return;
  a->Play("Damage", 0, 0);
}

void AI::OnDeath() {
  if (!activeSpot || !activeTall) return;
  // The slots are released before the spot is forgotten, because the release finds them through
  // activeSpot.
  LeaveSpotSlots(false);
  ForgetSpot();
}

void AI::OnActiveRagdoll() {
  if (activeSpot && activeTall) {
    LeaveSpotSlots(true);
    if (jumpTweener) jumpTweener->Kill();
    jumpTweener = nullptr;
    ForgetSpot();
  }
  // A jump cut short never reaches its completion, which is what clears these; left set, the enemy would come back
  // from the ragdoll frozen and without a target for good.
  if (_jumpFroze)
    if (::Enemy* self = Enemy()) self->FreezeMove = false;
  // The freeze is lifted just when _jumpFroze says a jump set it; a freeze without that mark stays
  // in place.
  _jumpFroze = false;
  isFlying = false;
  waitFlying = false;
}

void AI::LeaveSpotSlots(bool inAir) {
  Spot* spot = activeSpot;
  ::Enemy* self = Enemy();
  if (!spot) return;
  // Each slot is cleared only if this enemy holds it, since another enemy may have taken it in the
  // meantime. The flight slot is released only when inAir is set, which the ragdoll path does and
  // the death path does not.
  if (Holds(spot->groundSpotEnemy, self)) spot->groundSpotEnemy = nullptr;
  if (Holds(spot->upperSpotEnemy, self)) spot->upperSpotEnemy = nullptr;
  if (inAir && Holds(spot->enemyFly, self)) spot->enemyFly = nullptr;
}

void AI::ForgetSpot() {
  activeSpot = nullptr;
  activeTall = nullptr;
}

void AI::ReturnToBounds(engine::Vec3 anchor, int direction, float distance) {
  engine::Transform& t = transform();
  engine::Vec3 p = t.position();
  // Only x changes: anchor 10, direction -1 and distance 3 put the enemy at 7.
  p.x = anchor.x + static_cast<float>(direction) * distance;
  // A held enemy mostly stands where it is held already.
  EnemyFacing::SetPosition(t, p);
}

// ---------------------------------------------------------------- target choice

ITarget* AI::FindTarget() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr;
  // A hero that was found implies that self is not null, which makes the layer access valid. A
  // flying enemy gets no target.
  if (!hero || hero->IsDead() || !self->EnemyLayer || isFlying) return nullptr;
  const auto& list = self->EnemyLayer->enemies();
  auto it = std::find_if(list.begin(), list.end(), [self](const engine::Ref<::Enemy>& e) { return e.Raw() == self; });
  // The reverse iterator starts at the element before self and runs to the front of the lane. In
  // the lane A, B, C with B dead, C targets A; A has nobody ahead and targets the hero, as does an
  // enemy not in the list.
  if (it != list.end())
    for (auto ahead = std::make_reverse_iterator(it); ahead != list.rend(); ++ahead)
      if (::Enemy* e = ahead->Get(); e && !e->IsDead()) return e;
  return hero;
}

// ---------------------------------------------------------------- walking

bool AI::MoveToTarget(float offset) {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  if (!self || !Lives(target)) return false;
  const float d = self->DistanceTo(target);
  // False means no living target or close enough: with an approach distance of 2 and an offset of
  // 0.5, walking ends at 2.5.
  if (d <= target->ApproachDistance() + offset) return false;

  const engine::Vec3 f = self->Direction;
  const float x = self->Position().x;
  const float borderDistance = enemySpotJumpSettings ? enemySpotJumpSettings->enemyDistForWaitAtBorder : 0.0f;
  ::Location* loc = self->Location();
  ::World* world = loc ? loc->World() : nullptr;
  WorldVerticalDomain* own = self->ActiveDomain.get();
  // Looks borderDistance ahead, so a domain other than the enemy's own means that a border is
  // near.
  std::shared_ptr<WorldVerticalDomain> probe = world ? world->GetVerticalDomain(x + f.x * borderDistance) : nullptr;

  bool jumped = false;
  if (probe.get() != own && enemySpotJumpSettings) {
    TallObject* tall = probe ? probe->tallObject.Get() : nullptr;
    // Going towards a tall object, it belongs to the domain ahead; when that domain has none, as
    // when leaving one, the enemy's own domain supplies it.
    if (!tall && own) tall = own->tallObject.Get();
    if (tall) {
      auto inLeft = [&](float p) { return tall->leftEnemyGroundBound() < p && p < tall->leftEnemyTallBound(); };
      auto inRight = [&](float p) { return tall->rightEnemyTallBound() < p && p < tall->rightEnemyGroundBound(); };
      if (inLeft(x) || inRight(x)) {
        // The point one facing step ahead must also lie inside a jump strip. With a left strip
        // from 4 to 6 and facing +1, x = 4.5 may jump, but x = 5.5 looks at 6.5 and may not.
        const float ahead = x + f.x;
        Spot* spot = inLeft(ahead) ? &tall->leftSpotEnemy : inRight(ahead) ? &tall->rightSpotEnemy : nullptr;
        if (spot) {
          activeTall = tall;
          activeSpot = spot;
          if (self->OnGround)
            JumpToTallObject(nullptr);
          else
            JumpToGround(nullptr);
          jumped = true;
        }
      }
    }
  }
  // Without a jump attempt in this call there is nothing left to wait for, so the freeze ends and
  // the enemy can walk again below.
  if (!jumped && waitFlying) {
    self->FreezeMove = false;
    waitFlying = false;
    _jumpFroze = false;
  }

  if (!self->FreezeMove) {
    bool walk = probe.get() == own;
    // Past a border only the front enemy of a lane walks, only when the other lanes of its level are clear, and
    // only while it keeps its gap to the lane beyond the border. That lane is the one on the walker's own side of the
    // hero (side = -facing, as lanes are keyed): the lane keyed by the facing itself lies beyond the hero and would
    // never hold anyone back.
    if (!walk && probe) {
      const auto& lane = self->EnemyLayer;
      const bool front = lane && !lane->enemies().empty() && lane->enemies().front().Raw() == self;
      bool othersClear = true;
      if (own && own->_layers.size() >= 2) {
        for (const auto& l : own->_layers)
          if (l && l != lane) {
            othersClear = l->enemies().empty();
            break;
          }
      }
      bool gapKept = true;
      for (const auto& l : probe->_layers)
        if (l && l->direction == engine::math::RoundToInt(-f.x)) {
          const ::Enemy* last = l->enemies().empty() ? nullptr : l->enemies().back().Get();
          // Measured to the rearmost enemy of that lane; an empty lane keeps the gap. With a
          // border distance of 3 and x = 10, an enemy at 12.5 holds this one back and one at 13.5
          // does not.
          gapKept = !last || std::fabs(x - last->Position().x) > borderDistance;
          break;
        }
      walk = front && othersClear && gapKept;
    }
    if (walk) {
      engine::Transform& t = transform();
      // A zero direction gives nothing to turn to, and the step below is then zero as well.
      if (f != engine::Vec3(0)) EnemyFacing::Face(t, f);
      t.SetPosition(t.position() + f * self->DeltaTime() * self->Speed().Value());
    }
  }

  if (!isFlying && activeSpot && activeTall) {
    const float tallX = activeTall->transform().position().x;
    const auto& points = activeSpot->FlyPoints;
    const float r2 = 2 * self->Radius();
    // Read again because the walk above may have moved the enemy.
    const float nowX = self->Position().x;
    // The fly points are relative to the tall object: the first is the ground end, the last the
    // upper end. A slot is given up once its holder is more than two radii from its end. With the
    // object at 10, a first point of -2 and a radius of 0.5, that is more than 1 away from x = 8.
    if (!points.empty() && Holds(activeSpot->groundSpotEnemy, self) &&
        std::fabs(nowX - (tallX + points.front().x)) > r2) {
      activeSpot->groundSpotEnemy = nullptr;
      ForgetSpot();
    } else if (!points.empty() && Holds(activeSpot->upperSpotEnemy, self) &&
               std::fabs(nowX - (tallX + points.back().x)) > r2) {
      activeSpot->upperSpotEnemy = nullptr;
      ForgetSpot();
    }
  }
  // True means the target is still out of reach, even if the enemy was frozen or held at a border
  // and did not move.
  return true;
}

// ---------------------------------------------------------------- spacing

void AI::UpdatePosition(float lerpTime) {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  if (!self || !Lives(target) || self->IsDead()) return;
  // A target that is in ragdoll is no fixed point to keep a distance from, so another one is
  // sought and spacing is skipped for this call.
  if (auto* other = EnemyCast::EnemyOf(target))
    if (::Ragdoll* body = other->Ragdoll(); body && body->ActiveRagdoll()) {
      RefindTarget();
      return;
    }
  engine::Transform& t = transform();
  if (const WorldVerticalDomain* own = self->ActiveDomain.get();
      own && t.position().y > own->height + 0.5f && activeSpot && activeTall)
    JumpToGround(nullptr);

  // The smallest distance between the two centres: approach distance 1 and two radii of 0.5 make
  // 2.
  const float need = target->ApproachDistance() + target->Radius() + self->Radius();
  const engine::Vec3 p = t.position();
  float b = p.x;
  const int side = self->EnemyLayer ? self->EnemyLayer->direction : 0;
  const float tx = target->Position().x;
  // The enemy is pushed away from the target on its own side but not pulled closer. With the
  // target at 10 and a need of 2, an enemy at 11 aims for 12 and one at 15 stays.
  if (side > 0)
    b = std::max(b, tx + need);
  else if (side < 0)
    b = std::min(b, tx - need);
  // A lerpTime of 0 corrects in full at once. Otherwise a share is taken, capped at 1 so it can't
  // overshoot: a time step of 0.02 and lerpTime 10 move 11 a fifth of the way to 12, giving 11.2.
  if (lerpTime != 0) b = engine::math::Lerp(p.x, b, std::min(1.0f, engine::Time::deltaTime * lerpTime));
  const float c = b - p.x;
  if (c == 0) return;
  // The correction is shared, 80% here and 20% to the target in the opposite direction, so the gap
  // grows by exactly c: with c = 1, 11 and 10 become 11.8 and 9.8, which are 2 apart.
  t.SetPosition({p.x + 0.8f * c, p.y, p.z});
  engine::Transform& other = target->transform();
  engine::Vec3 q = other.position();
  q.x -= 0.2f * c;
  other.SetPosition(q);
}
