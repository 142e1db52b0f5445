// Enemy: hits, death, status effects, pushes and the switch between animation and physics.
#include <algorithm>
#include <exception>

#include "combat/affector.hpp"
#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/drop.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "data/tables_world.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"

namespace {

using Zolt::RuntimeFlow::Drop;

// Casts across from the attacker interface to the engine object behind it. Null stays null, and an
// attacker that is no engine object also gives null, so callers test the result and not the
// argument.
const engine::Object* AsObject(const Zolt::RuntimeFlow::IAttacker* attacker) {
  return dynamic_cast<const engine::Object*>(attacker);
}

std::string ClassName(const Zolt::RuntimeFlow::IAttacker* attacker) {
  const engine::Object* o = AsObject(attacker);
  return o ? std::string(o->GetType().ShortName()) : std::string("null");
}

// Runs one drop; a drop manager that cannot be made must not stop the death half way, or the wave would never end.
template <class F>
void SafeDrop(F&& f) {
  try {
    f(*Drop::Instance());
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

}  // namespace

// ---------------------------------------------------------------- immunity

bool Enemy::ImmuneTo(IAttacker* attacker) const {
  const ::AI* brain = AI();
  const engine::Object* o = AsObject(attacker);
  // Immunity needs both a brain and an attacker that is an engine object; when either is missing
  // the answer is false and the hit goes through.
  return brain && o && !brain->CanBeAffected(o);
}

void Enemy::LogImmune(IAttacker* attacker) const {
  const ::AI* brain = AI();
  engine::Log::Debug(engine::text::Format("Enemy - {0} in state - {1} is invulnerable for {2}", gameObject().Name(),
                                          brain ? engine::EnumText(brain->AIState()) : std::string(),
                                          ClassName(attacker)));
}

bool Enemy::CanAffect(IAttacker* attacker, const Affector* affector) const {
  const ::AI* brain = AI();
  // An enemy without a brain has nothing to refuse with, so it accepts everything. Below, each
  // argument is tested only when given, which lets AddAffector ask about the effect alone.
  if (!brain) return true;
  if (attacker && ImmuneTo(attacker)) return false;
  if (affector && !brain->CanBeAffected(affector)) return false;
  return true;
}

// ---------------------------------------------------------------- hits

void Enemy::AddDamage(float damage, IAttacker* attacker, AttackType type, bool needDig, bool autodestroy) {
  // Tested ahead of isDead, so a refused hit on a corpse is logged too. The caller gets no sign of
  // the refusal.
  if (attacker && ImmuneTo(attacker)) {
    LogImmune(attacker);
    return;
  }
  if (isDead) return;
  ::AI* brain = AI();
  float d = brain ? brain->DamageModifier(damage, attacker, type) : damage;
  // The brain's modifier comes first, then the cap at the health left: with 30 health and a
  // modified hit of 50, d is 30, and the damage number and the brain's OnDamage both get 30.
  d = std::min(_health.CurrentValue(), d);
  // A hit that comes to nothing stops here, with no blink, number, event or brain hook.
  if (engine::math::Approximately(d, 0)) return;

  // IsGod protects only the health and holds back the event; the blink, the number and the brain's
  // hook still follow.
  if (!IsGod) {
    _health.SetCurrentValue(_health.CurrentValue() - d);
    OnDamage.Invoke();
  }
  if (auto* body = _ragdoll.Get()) body->Blink();
  if (needDig)
    DamageVisualizer::Instance()->Emit(d, Position() + _offsetHpBar, attacker,
                                       type == AttackType::CRITICAL ? DamageFxType::Critical : DamageFxType::Default);
  if (brain) brain->OnDamage(d, attacker, type);
  // Checked after the brain's hook, so on a killing hit the brain gets OnDamage first and OnDeath
  // later, from Die.
  if (!_health.IsEmpty()) return;
  Die(autodestroy);
}

engine::Vec3 Enemy::DropPoint() const {
  ::Ragdoll* body = _ragdoll.Get();
  if (!body) return Position();
  // The pelvis is preferred because under physics the bones can lie away from the root. Without it
  // the ragdoll's own position serves, and without a ragdoll the root's.
  if (auto* pelvis = body->GetBone(BoneType::Pelvis); pelvis && pelvis->Transform()) return pelvis->Position();
  return body->transform().position();
}

void Enemy::Die(bool autodestroy) {
  ::Location* loc = _location ? _location : Runtime::Instance()->CurrentLocation();
  // Read once, before the ragdoll is switched on below, so that every drop comes out at the same
  // spot.
  const engine::Vec3 point = DropPoint();

  SafeDrop([&](Drop& drop) {
    if (IsHasHeart || drop.droppingHearts) drop.DropHeart(point);
  });
  SafeDrop([&](Drop& drop) {
    if (IsHasBerserk || drop.droppingBerserk) drop.DropBerserk(point);
  });
  SafeDrop([&](Drop& drop) {
    if (IsHasWeapon || drop.droppingWeapon) drop.DropWeapon(point);
  });
  if (IsDropMoney) {
    // An authored pack count holds only with OverrideMoneyDrop set; otherwise it is put back to -1
    // before being passed on.
    if (!OverrideMoneyDrop) MoneyPacksCount = -1;
    const bool golden = loc && loc->isBonus;
    SafeDrop([&](Drop& drop) {
      // Boss money takes precedence: for a boss or a gold-money enemy neither golden nor the pack
      // count is used.
      if (_isBoss || isGoldMoney)
        drop.DropBossMoney(point);
      else
        drop.DropMoney(point, golden, MoneyPacksCount);
    });
  }
  if (IsDropTokens) SafeDrop([&](Drop& drop) { drop.DropTokens(point, 1); });
  if (IsDropKeys) SafeDrop([&](Drop& drop) { drop.DropKeys(point, 1); });

  // From here on AddDamage returns early, so a further hit cannot repeat the drops or the
  // counters.
  SetIsDead(true);
  if (auto* body = _ragdoll.Get()) body->SetActiveRagdoll(true);

  Runtime* rt = Runtime::Instance();
  if (auto sound = Zolt::Data::TableEnemies::GetDeathSoundForEnemyWithKey(Key);
      sound && engine::AudioSystem::SoundGroupExists(*sound) && !rt->IsMuteRuntimeSound)
    engine::AudioSystem::PlaySound(*sound);

  if (loc && loc->isBonus) {
    // The world overload: the root's parent need not sit at the origin.
    Zolt::FX::FXPool::Play(Zolt::FX::FXType::KillBonus, Position(), transform().parent());
    // This does not end the death: the lane list, the brain's hook and the wave counters below are
    // still handled for the deactivated object.
    gameObject().SetActive(false);
  } else if (autodestroy) {
    // The dissolve waits 3 s, so it begins 2 s before the delayed Destroy at the end removes the
    // object.
    if (auto* body = _ragdoll.Get())
      if (engine::TweenRef t = body->Dissolve(1, 1)) t->SetDelay(3);
  }

  if (Lane* lane = EnemyLayer.get()) {
    auto& list = lane->enemies();
    // Matches by raw pointer, so only this enemy's entry goes. EnemyLayer itself is not reset
    // here.
    std::erase_if(list, [this](const engine::Ref<Enemy>& e) { return e.Raw() == this; });
  }
  Zolt::RuntimeFlow::Hud::ReleasePanel(_healthBar);
  HideStunStacks();
  if (::AI* brain = AI()) brain->OnDeath();

  rt->CurrentEnemies -= 1;
  rt->SetKilledEnemiesAtWave(rt->KilledEnemiesAtWave() + 1);
  rt->SetKilledEnemiesAtLevel(rt->KilledEnemiesAtLevel() + 1);
  // Reached only by the death that brings the count to 0. Listeners run before CurrentWave is read
  // below, so one that changed it would change the last-wave test.
  if (rt->CurrentEnemies == 0) {
    OnWaveCleared.Invoke();
    int waves = 0;
    if (auto* progression = Zolt::Data::DB::Instance()->progression(); progression && progression->LevelCount() > 0)
      waves = static_cast<int>(progression->GetLevel(Inventory::Instance()->completion.Value().level).waves.size());
    // CurrentWave counts from 0: in a level of 3 waves the last is 2, and clearing it hides the
    // hero's abilities.
    if (waves - 1 == rt->CurrentWave)
      if (auto* hero = loc ? loc->Character() : nullptr) hero->HideAbilities();
  }
  // Without autodestroy nothing in this method destroys the object.
  if (autodestroy) engine::Object::Destroy(&gameObject(), 5);
}

// ---------------------------------------------------------------- status effects

Enemy::Affector* Enemy::AddAffector(const Affector& tmpl) {
  if (!CanAffect(nullptr, &tmpl)) return nullptr;
  // Types are compared exactly, so an effect of a derived class counts as a different one and gets
  // its own copy. Entries whose object is gone are skipped.
  for (const auto& ref : _affectors)
    if (Affector* attached = ref.Get(); attached && &attached->GetType() == &tmpl.GetType()) {
      attached->Stack(tmpl);
      return attached;
    }
  engine::GameObject* copyObject = engine::Object::Instantiate(tmpl.gameObject(), &transform(), false);
  // The copy's first affector is nearly always the one; the list is asked for only when it is not.
  Affector* copy = copyObject->GetComponent<Affector>();
  if (copy && &copy->GetType() != &tmpl.GetType()) {
    copy = nullptr;
    for (Affector* a : copyObject->GetComponents<Affector>())
      if (&a->GetType() == &tmpl.GetType()) {
        copy = a;
        break;
      }
  }
  if (!copy) {
    // The copied object already hangs under the enemy, so it must be removed when it holds no
    // matching effect.
    engine::Object::Destroy(copyObject);
    return nullptr;
  }
  // Listed before Affect runs, so HasAffector already finds the effect from inside Affect and from
  // the brain's hook.
  _affectors.emplace_back(copy);
  copy->Affect(*this);
  if (::AI* brain = AI()) brain->OnAddAffector(*copy);
  return copy;
}

void Enemy::RemoveAffector(Affector& affector) {
  // Taken off the list before OnRemove, so HasAffector no longer finds this one during the
  // callback, while its object lives on for destroyDelay.
  std::erase_if(_affectors, [&](const engine::Ref<Affector>& a) { return a.Raw() == &affector; });
  affector.OnRemove(*this);
  engine::Object::Destroy(&affector.gameObject(), affector.destroyDelay);
}

// ---------------------------------------------------------------- pushes and forces

void Enemy::AddPushTween(engine::Vec2Int direction, float force, IAttacker* attacker, float duration, float delay) {
  if (attacker && ImmuneTo(attacker)) {
    LogImmune(attacker);
    return;
  }
  const engine::Vec3 v(static_cast<float>(direction.x), static_cast<float>(direction.y), 0);
  // For example, direction (1, 0) with force 2 and an influence factor of 0.5 moves the enemy 1
  // unit along x.
  const engine::Vec3 step = v * force * _impactInfluenceFactor;
  ::Location* loc = Runtime::Instance()->CurrentLocation();
  ::World* world = loc ? loc->World() : nullptr;
  const auto landing = world ? world->GetVerticalDomain(Position().x + step.x) : nullptr;
  // A push that would end on another level is dropped whole, not shortened, and a push already
  // running goes on, because it is killed only after this test. Without a world, landing is null
  // and passes only if ActiveDomain is null too.
  if (landing != ActiveDomain) return;
  // Two move tweens would both write the position, so the new push replaces the old one. Its
  // target is fixed from the present position, even when a delay follows.
  if (_tweener) _tweener->Kill();
  _tweener = engine::tw::Move(transform(), Position() + step, duration);
  if (delay > 0) _tweener->SetDelay(delay);
}

void Enemy::AddForce(engine::Vec2Int direction, float force, BoneType bone, IAttacker* attacker) {
  AddForce(engine::Vec3(static_cast<float>(direction.x), static_cast<float>(direction.y), 0), force, bone, attacker);
}

void Enemy::AddForce(engine::Vec3 direction, float force, BoneType bone, IAttacker* attacker) {
  if (attacker && ImmuneTo(attacker)) {
    LogImmune(attacker);
    return;
  }
  ::Ragdoll* body = _ragdoll.Get();
  if (auto* b = body ? body->GetBone(bone) : nullptr) b->AddForce(direction * force);
}

void Enemy::DoFactorDeltaTime(float target, float duration) {
  // The new tween starts from the factor reached so far, so replacing a change midway causes no
  // jump.
  if (_factorDeltaTimeTweener) _factorDeltaTimeTweener->Kill();
  _factorDeltaTimeTweener =
      engine::tw::Value([this] { return FactorDeltaTime; }, [this](float v) { FactorDeltaTime = v; }, target, duration);
  _factorDeltaTimeTweener->SetTarget(this);
}

// ---------------------------------------------------------------- ragdoll

void Enemy::TransitionToRagdoll(engine::Vec3 force) {
  ::Ragdoll* body = _ragdoll.Get();
  if (body) {
    // Comes before the force below, so that the push meets a body already handed to physics.
    body->SetActiveRagdoll(true);
    if (engine::TweenRef t = body->Dissolve(1, 1, "Item")) t->SetDelay(1);
  }
  if (::AI* brain = AI()) brain->SetEnabled(false);
  if (auto* bar = _healthBar.Get()) bar->gameObject().SetActive(false);
  if (auto* b = body ? body->GetBone(BoneType::Body) : nullptr) b->AddForce(force);
  RemoveFromCharacterLayer();
  // The hook is called directly although the brain has just been disabled, and only once the enemy
  // has left its lane.
  if (::AI* brain = AI()) brain->OnActiveRagdoll();
}

void Enemy::TransitionToAnimation(float time) { Invoke("TransitionToAnimation", time); }

void Enemy::TransitionToAnimation() {
  // A return scheduled by an earlier knock-down must not pull a lifted body out of the tornado.
  if (isDead || _inFlight) return;
  ::Ragdoll* body = _ragdoll.Get();
  ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
  // Must be read before the ragdoll is switched off, because the animation then takes the bones
  // back. Only x is carried to the root, so the enemy gets up where its body lies.
  const float x = pelvis && pelvis->Transform() ? pelvis->Position().x : Position().x;
  if (body) body->SetActiveRagdoll(false);
  ::AI* brain = AI();
  if (brain) brain->SetEnabled(true);
  engine::Vec3 p = Position();
  p.x = x;
  transform().SetPosition(p);
  if (auto* bar = _healthBar.Get()) bar->gameObject().SetActive(true);
  engine::Vec3 facing = Direction;
  // With the hero at the same x there is no side to turn to, so the old facing stays.
  if (ITarget* hero = Hero(); hero && !engine::math::Approximately(hero->Position().x, x)) facing = DirectionTo(hero);
  // Passing false looks the level up again, since the body may have come to rest on another one
  // than it left.
  AddToCharacterLayer(facing, false);
  if (brain) brain->ResetState();
  if (body) body->Dissolve(0, 1, "Item");
  if (brain) brain->OnDeactiveRagdoll();
}
