/*
 * Summons two kinds of pooled clones and carries each from spawn to its return. For the attack
 * clone, Influnce counts hits and sets a clone up, and the clone's own Update times one strike and
 * then fades it out. For the defensive clone, ActionAbility records where a dash began,
 * UpdateAbility measures it and Spawn places a clone that waits for an enemy. Both powers list
 * their clones so that OnRemove can send back those still out. Pool objects are used again, so
 * state from the last use must be cleared on the way in or out.
 */
#include "powers/ability_clones.hpp"

#include <cmath>
#include <string>

#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"

using Zolt::RuntimeFlow::AttackType;

namespace {
// Material value behind the fade: Show takes it down to 0, Hide up to 1.
constexpr const char* kDissolve = "_DissolveAmount";

float Step() { return Runtime::Instance()->DeltaTime(); }

// Null outside a location, so callers have to check.
Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* rt = Runtime::Instance();
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// Zero counts as positive, so the result can be used as a factor without wiping out the value.
float SignOf(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

// ---------------------------------------------------------------- attack clone

void AbilityAttackCloneClone::Awake() {
  // Starts dissolved, so a new clone stays unseen until Show.
  SetDissolve(1);
  if (engine::Animator* a = animator.Get()) a->speed = attackSpeed;
  // The duration must come before the offset, which is a fraction of it. A 1.2 s clip at speed 2
  // lasts 0.6 s, and an offset of 0.5 puts the strike at 0.3 s. Without a clip the default
  // duration stays.
  if (attackClip && attackSpeed > 0) SetAttackDuration(attackSpeed);
  SetAttackAnimationOffset(attackOffset);
}

void AbilityAttackCloneClone::SetDissolve(float value) {
  if (engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get())
    if (engine::Material* m = mesh->material()) m->SetFloat(kDissolve, value);
}

float AbilityAttackCloneClone::Dissolve() const {
  engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get();
  engine::Material* m = mesh ? mesh->sharedMaterial() : nullptr;
  return m ? m->GetFloat(kDissolve) : 0;
}

void AbilityAttackCloneClone::SetAttackDuration(float speed) {
  if (attackClip && speed > 0) attackDuration = attackClip->length / speed;
}

void AbilityAttackCloneClone::SetAttackAnimationOffset(float fraction) {
  attackAnimationOffset = attackDuration * fraction;
}

void AbilityAttackCloneClone::SetIsAttacking(bool value) {
  const bool was = isAttacking;
  isAttacking = value;
  if (was && !value) ReturnToPool();
}

void AbilityAttackCloneClone::Attack() {
  passedTime = 0;
  isAttacking = true;
  Show();
}

void AbilityAttackCloneClone::Show() {
  // ReturnToPool and Park leave this set, and Update does nothing while it is, so a reused clone
  // would never strike without this reset.
  leaving_ = false;
  // Two fades at once would both write the dissolve value.
  if (fade_) fade_->Kill();
  fade_.reset();
  // Very short fades are skipped, which also keeps the division by d below away from zero.
  if (showDuration < 0.01f) {
    SetDissolve(0);
    return;
  }
  const float d = showDuration;
  // The tween holds a reference that is checked on each call, as the clone may be gone before the
  // fade ends.
  engine::Ref<AbilityAttackCloneClone> self(this);
  fade_ = engine::tw::Float(0, d, d, [self, d](float t) {
    if (auto* c = self.Get()) c->SetDissolve(1 - t / d);
  });
  fade_->SetTarget(self).OnComplete([self] {
    if (auto* c = self.Get()) c->SetDissolve(0);
  });
}

void AbilityAttackCloneClone::Hide(std::function<void()> onComplete) {
  if (fade_) fade_->Kill();
  // Keeps t / d defined when hideDuration is zero.
  const float d = std::max(hideDuration, 0.0001f);
  engine::Ref<AbilityAttackCloneClone> self(this);
  fade_ = engine::tw::Float(0, d, d, [self, d](float t) {
    if (auto* c = self.Get()) c->SetDissolve(t / d);
  });
  fade_->SetTarget(self).OnComplete([self, onComplete] {
    if (auto* c = self.Get()) c->SetDissolve(1);
    // Runs even if the clone no longer exists, so the callback has to check for itself.
    if (onComplete) onComplete();
  });
}

void AbilityAttackCloneClone::ReturnToPool() {
  if (leaving_) return;
  leaving_ = true;
  engine::Ref<AbilityAttackCloneClone> self(this);
  Hide([self] {
    auto* c = self.Get();
    // A cleared flag means Show has brought the clone back into use, and it must not go to the
    // pool then.
    if (!c || !c->leaving_) return;
    c->hitEnemy = false;
    c->passedTime = 0;
    c->isAttacking = false;
    c->fade_.reset();
    Pool::Instance()->Return(c);
  });
}

void AbilityAttackCloneClone::Park() {
  // The running fade is stopped first, since its completion could otherwise return the same clone
  // a second time.
  if (fade_) fade_->Kill();
  fade_.reset();
  // Stays set until the next Show, so a later ReturnToPool on the parked clone does nothing.
  leaving_ = true;
  hitEnemy = false;
  passedTime = 0;
  isAttacking = false;
  SetDissolve(1);
  Pool::Instance()->Return(this);
}

void AbilityAttackCloneClone::ApplyForce(engine::Quat rotation, Enemy& enemy, float force) {
  const engine::Quat spread = engine::math::Euler(engine::Random::Range(-verticalAngle, verticalAngle),
                                                  engine::Random::Range(-horizontalAngle, horizontalAngle), 0);
  // The random spread is applied first and the clone's rotation second, so the push scatters
  // around the clone's own forward force: by default up to 20 degrees vertically and 90
  // horizontally.
  const engine::Vec3 push = engine::math::Rotate(rotation, engine::math::Rotate(spread, directionForce * force));
  if (::Ragdoll* body = enemy.Ragdoll())
    if (::Ragdoll::Bone* bone = body->GetBone(targetForce)) bone->AddForce(push);
}

void AbilityAttackCloneClone::Update() {
  if (!isAttacking || leaving_) return;
  if (passedTime >= attackDuration) {
    isAttacking = false;
    ReturnToPool();
    return;
  }
  if (passedTime >= attackAnimationOffset && !hitEnemy) {
    // Set even when the target is gone, so each summon strikes at most once.
    hitEnemy = true;
    engine::Log::Debug("Damage from clone - " + std::to_string(damage));
    if (Enemy* e = target.Get()) {
      e->AddDamage(damage, this, AttackType::NORMAL, true, true);
      if (e->IsDead())
        if (Zolt::RuntimeFlow::Character* hero = LevelHero()) ApplyForce(transform().rotation(), *e, hero->GetForce());
    }
  }
  passedTime += Step();
}

void AbilityAttackClone::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  // The first clone needs no reload, only the counted hits.
  canClone = true;
  currentPunchesCount = 0;
}

void AbilityAttackClone::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  // Inactive clones are left alone, as they are no longer out. Park is used because a fade would
  // keep clones around after the power is removed.
  for (const auto& ref : summoned_)
    if (AbilityAttackCloneClone* clone = ref.Get(); clone && clone->gameObject().activeSelf()) clone->Park();
  summoned_.clear();
}

// Hits during the reload are not counted. With punchesToSpawnCount at 5, five hits are counted and
// the sixth may summon. From then on cloned stays true until a clone really appears, so if the
// sixth hit is refused below, the seventh tries again without a new count.
void AbilityAttackClone::Influnce(Character& character, Enemy& enemy, float damage) {
  if (!canClone) return;
  if (!cloned) {
    if (currentPunchesCount != punchesToSpawnCount) {
      ++currentPunchesCount;
      return;
    }
    cloned = true;
  }
  // The hit must be smaller than the enemy's current health: at 30 health a hit of 29 passes and
  // one of 30 does not.
  if (enemy.IsDead() || !(damage < enemy.Health().CurrentValue())) return;
  if (!cloneTemplate) return;
  // The minus sign puts the clone behind the hero: facing 1 with an offset of 1 gives one unit
  // towards -1.
  const engine::Vec3 at =
      character.Position() +
      engine::Vec3(spawnOffset.x * -static_cast<float>(character.Direction().x), spawnOffset.y, spawnOffset.z);
  engine::GameObject* go = Pool::Instance()->Get(&cloneTemplate->gameObject(), character.transform().parent(), at,
                                                 character.transform().rotation());
  auto* clone = go ? go->GetComponent<AbilityAttackCloneClone>() : nullptr;
  if (!clone) return;
  clone->target = &enemy;
  // The level value is a percentage of the hit: 50 with a hit of 40 gives 20.
  clone->damage = CurrentLevelData() * damage / 100;
  clone->passedTime = 0;
  clone->hitEnemy = false;
  clone->isAttacking = true;
  clone->Show();
  // The pool may hand out a clone that is already listed, so its old entry goes together with the
  // dead ones.
  std::erase_if(summoned_, [clone](const engine::Ref<AbilityAttackCloneClone>& r) { return !r || r.Get() == clone; });
  summoned_.emplace_back(clone);
  // Reached only after a successful spawn; this starts the reload and a new count.
  cloned = false;
  canClone = false;
  currentPunchesCount = 0;
}

void AbilityAttackClone::UpdateAbility(Character&) {
  if (canClone) return;
  if (passedReloadTime >= reloadTime) {
    canClone = true;
    passedReloadTime = 0;
  } else {
    passedReloadTime += Step();
  }
}

// ---------------------------------------------------------------- defensive clone

void AbilityDefensiveCloneClone::Show() {
  inPool = false;
  // Looked up anew on each use, since the hero may have changed while the clone lay in the pool.
  character = LevelHero();
}

// Clears the state on the way out, so Show has only to mark the clone as in use. The inPool flag
// also stops Update.
void AbilityDefensiveCloneClone::ReturnToPool() {
  passedLifetime = 0;
  hit = false;
  distance = 0;
  inPool = true;
  Pool::Instance()->Return(this);
}

void AbilityDefensiveCloneClone::Update() {
  if (hit || inPool) return;
  if (passedLifetime <= lifetime)
    if (Zolt::RuntimeFlow::Character* hero = character.Get()) {
      Enemy* nearest = nullptr;
      distance = 0;
      const float x = transform().position().x;
      for (const auto& layer : hero->Layers())
        if (layer)
          for (const auto& ref : layer->enemies())
            if (Enemy* e = ref.Get()) {
              // Only the horizontal distance counts, so enemies in every lane are compared alike.
              const float d = std::fabs(x - e->Position().x);
              // The first enemy is taken whatever its distance, because distance starts at 0 and
              // nothing could be below that.
              if (!nearest || d < distance) {
                nearest = e;
                distance = d;
              }
            }
      if (nearest && distance <= affectDistance) {
        if (nearest->IsDead()) return;
        if (affector) nearest->AddAffector(*affector.Get());
        nearest->AddDamage(damage, this, AttackType::NORMAL, true, true);
        hit = true;
        ReturnToPool();
        return;
      }
    }
  if (passedLifetime >= lifetime)
    ReturnToPool();
  else
    passedLifetime += Step();
}

void AbilityDefensiveClone::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  clones.clear();
  // A negative maxClones would turn into a huge size in the cast.
  clones.reserve(static_cast<size_t>(std::max(maxClones, 0)));
  currentDashesCount = 0;
}

void AbilityDefensiveClone::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  for (const auto& ref : clones)
    if (AbilityDefensiveCloneClone* clone = ref.Get(); clone && !clone->inPool) clone->ReturnToPool();
  clones.clear();
}

// Returned clones stay in the list, so the inPool flag decides which ones count.
int AbilityDefensiveClone::SpawnedClonesCount() const {
  int n = 0;
  for (const auto& ref : clones)
    if (const AbilityDefensiveCloneClone* clone = ref.Get(); clone && !clone->inPool) ++n;
  return n;
}

void AbilityDefensiveClone::ActionAbility(engine::Vec2Int dir, Character& character) {
  // A full count means a spawn is pending, and a further dash must not change the direction and
  // start it will use.
  if (currentDashesCount == dashesCountToSpawn) return;
  direction = dir;
  dist = 0;
  startPosX = character.Position().x;
  currentPunchAttack = character.CurrentPunchAttack();
  currentState = State::CheckingDistance;
}

void AbilityDefensiveClone::UpdateAbility(Character& character) {
  // At the limit both measuring and spawning pause, while the dashes counted so far are kept.
  if (SpawnedClonesCount() == maxClones) return;
  if (currentState == State::CheckingDistance) {
    dist = std::fabs(startPosX - character.Position().x);
    if (PunchAttack* punch = currentPunchAttack.Get(); punch && punch->InProcess()) {
      // Stays negative for punch states that are neither kind of dash, so those never count. By
      // default a back-dash must cover 2 units and a dash 1.
      float threshold = -1;
      if (punch->State() == AttackState::BackOff) threshold = minDistanceToBackDashSpawn;
      if (punch->State() == AttackState::AttackDash) threshold = minDistanceToDashSpawn;
      if (threshold >= 0 && dist >= threshold) {
        ++currentDashesCount;
        // Forgetting the attack makes a dash count once, however far it still travels.
        currentPunchAttack = nullptr;
      }
    }
    // The clone itself appears on a later update, through the Spawn branch.
    if (currentDashesCount == dashesCountToSpawn) currentState = State::Spawn;
  } else if (currentState == State::Spawn) {
    Spawn(character);
  }
}

void AbilityDefensiveClone::Spawn(Character& character) {
  const engine::Vec3 at = character.Position() +
                          engine::Vec3(spawnOffset.x * -static_cast<float>(direction.x), spawnOffset.y, spawnOffset.z);
  const int facing = character.DirectionLook().x;
  // Turns the clone by the dash direction: facing 1, a dash towards 1 gives -1 and a yaw of -145
  // by default, while a back-dash towards -1 gives +145.
  const float s = facing == direction.x ? SignOf(static_cast<float>(-facing)) : SignOf(static_cast<float>(facing));
  spawnPos = at;
  spawnRot = engine::Vec3(spawnRotation.x, spawnRotation.y * s, spawnRotation.z);
  if (cloneTemplate) {
    engine::GameObject* go = Pool::Instance()->Get(&cloneTemplate->gameObject(), character.transform().parent(), at,
                                                   engine::math::Euler(spawnRot));
    if (auto* clone = go ? go->GetComponent<AbilityDefensiveCloneClone>() : nullptr) {
      auto* table = Zolt::Data::DB::Instance()->damage();
      const auto& combo = character.CurrentCombo();
      // Outside a combo the damage is looked up as for the first punch entry.
      const auto first = combo.empty() ? Zolt::Data::DamageItemID::PUNCH_0 : combo.front()->attackID;
      clone->damage = (table ? table->GetSpecialDamage(first, character.Abilities()) : 0.0f) * CurrentLevelData() / 100;
      clone->Show();
      const bool listed =
          std::any_of(clones.begin(), clones.end(), [clone](const auto& r) { return r.Get() == clone; });
      // Keeps each clone listed once and the list within maxClones.
      if (static_cast<int>(clones.size()) < maxClones && !listed) clones.emplace_back(clone);
    }
  }
  // Done even when no clone could be made, so the dashes have to be earned again.
  currentState = State::None;
  currentDashesCount = 0;
}
