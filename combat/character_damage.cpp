// The hero's hits taken, healing, death, revive, world bars and status effects.
#include <algorithm>
#include <optional>

#include "combat/affector.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/combat_fx.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/random/random.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/scratch_copy.hpp"
#include "fx/damage_numbers.hpp"
#include "powers/ability.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"
#include "save/prefs_property.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// The flag is read once per engine, like every plain preference.
std::optional<PrefsProperty<bool>>& InvulnerableFlag() {
  // A function-local static is built on first use, so the boot hook below can reach it whatever
  // order the program's globals are set up in.
  static std::optional<PrefsProperty<bool>> flag;
  return flag;
}
// Drops the cached property at boot, so the next call of Invulnerable() builds it anew instead of
// answering from the previous engine's copy.
ENGINE_ON_BOOT([] { InvulnerableFlag().reset(); });

PrefsProperty<bool>& Invulnerable() {
  auto& f = InvulnerableFlag();
  if (!f) f.emplace("IS_INVULNERABLE");
  return *f;
}

bool Muted() { return Runtime::Instance()->IsMuteRuntimeSound; }
}  // namespace

bool Character::IsInvulnerable() { return Invulnerable().Value(); }
void Character::SetInvulnerable(bool value) { Invulnerable().SetValue(value); }

IWorldBar* Character::healthBar() const { return Hud::As<IWorldBar>(_healthBar); }
IBarCounter* Character::bigCounter() const { return Hud::As<IBarCounter>(_bigCounter); }

// Adds each panel only while its handle is empty, so repeated calls do not stack up panels.
void Character::EnsureBars() {
  if (!_healthBar) _healthBar = Hud::AddPanel<IWorldBar>(Zolt::UI::WorldUIKey::PlayerBar);
  if (!_bigCounter) _bigCounter = Hud::AddPanel<IBarCounter>(Zolt::UI::WorldUIKey::PlayerCounter);
}

void Character::HPBarTrack(engine::Vec3 additional) {
  if (auto* bar = healthBar())
    bar->Track(transform(), _healthBarOffset + additional + healthBarAdditionalOffset, &_health, false);
  if (auto* counter = bigCounter())
    counter->Track(transform(), _counterOffset + additional + healthBarAdditionalOffset);
  // The extra bar is raised by its own height in place of healthBarAdditionalOffset and shows its
  // own health value.
  if (auto* extra = Hud::As<IWorldBar>(additionalBar.bar))
    extra->Track(transform(), _healthBarOffset + additional + engine::Vec3(0, additionalBar.height, 0),
                 additionalBar.health, false);
}

// Keeps the bars level with the body by tracking again each frame with the height gained or lost
// since the start: a pelvis that drops from 1.0 to 0.4 gives an offset of -0.6. Without a ragdoll
// or pelvis bone the hero's own position is used.
engine::Routine Character::HPBarFollow() {
  // A stop request left from earlier would end the loop before its first frame, so it is cleared
  // here.
  if (hpBarForceFollowStop) hpBarForceFollowStop = false;
  ::Ragdoll* body = _ragdoll.Get();
  ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
  const float start = pelvis ? pelvis->Position().y : Position().y;
  while (!hpBarForceFollowStop) {
    const float now = pelvis ? pelvis->Position().y : Position().y;
    HPBarTrack(engine::Vec3(0, now - start, 0));
    co_await engine::Wait::NextFrame();
  }
}

void Character::AddDamage(float damage, IAttacker* attacker, AttackType, bool, bool) {
  AddDamageImpl(damage, attacker, true);
}

void Character::AddDamageNoChance(float damage, IAttacker* attacker, AttackType, bool) {
  AddDamageImpl(damage, attacker, false);
}

// Order matters here: defences, random spread, health, animation, number, death, shake, combo.
// IsGod drops the hit before any of it, whereas IsInvulnerable spares only the health and the
// combo counter, so the animation, number and shake still play.
void Character::AddDamageImpl(float damage, IAttacker* attacker, bool withChance) {
  if (IsGod) return;
  Attack* noted = (_currentAttack >= 0 && _currentAttack < static_cast<int>(_attacks.size()))
                      ? _attacks[static_cast<size_t>(_currentAttack)]
                      : nullptr;
  currentDamage.Change(damage);
  float amount = damage;
  struct DefenceWalk;
  // The defences share currentDamage, so each works on what the previous one left. Walking a copy
  // keeps the loop valid if one of them changes _abilities. Without a defence the raw damage
  // stands.
  for (Ability* a : Zolt::ScratchCopy<DefenceWalk, Ability*>(_abilities)) {
    if (auto* def = dynamic_cast<IAbilityDefence*>(a)) {
      def->ModifyDamage(currentDamage, attacker);
      amount = currentDamage.Value();
    }
  }
  if (withChance && amount > 0) {
    const int t =
        Zolt::Data::DB::Instance()->sharedGameData() ? Zolt::Data::DB::Instance()->sharedGameData()->damageTrimmer : 0;
    // The upper end is exclusive: a trimmer of -3 rolls -3 to 2, so a hit of 10 lands as 7 to 12.
    const int r = engine::Random::Range(t, -t);
    // The floor keeps a small hit from healing: 2 with a roll of -3 becomes 0, which also skips
    // the number and the combo setup below.
    amount = std::max(amount + static_cast<float>(r), 0.0f);
    if (!Muted()) engine::AudioSystem::PlaySound("character_hurt");
  }
  const bool invulnerable = IsInvulnerable();
  if (!invulnerable) _health.SetCurrentValue(_health.CurrentValue() - amount);
  engine::Vec3 hitDirection(0);
  // Points from the hero to the enemy. For another kind of attacker it stays zero, which counts as
  // a frontal hit and makes the death push go straight up.
  if (auto* enemy = dynamic_cast<Enemy*>(attacker))
    hitDirection = engine::math::Normalized(enemy->Position() - Position());
  // A hit does not interrupt the hero's own attack while that is in process.
  if (auto* anim = animator(); anim && !(noted && noted->InProcess())) {
    const char* state = "DamageFront";
    if (_punchState == CharacterStatePunches::Weapon)
      state = "Battlestaff Damage";
    else if (glm::dot(hitDirection, -transform().forward()) > 0)
      state = "DamageBack";
    anim->CrossFadeInFixedTime(state, 0.1f);
  }
  if (amount > 0)
    DamageVisualizer::Instance()->Emit(amount, Position() + _healthBarOffset, -hitDirection, 1, DamageFxType::Player);
  // The _isDead test keeps further hits on an empty health bar from running the death a second
  // time.
  if (_health.IsEmpty() && !_isDead) Die(hitDirection);
  // Comes after Die so that the killing hit already shakes with the death force.
  CombatFx::Shake(1, _isDead ? _shakeForceDeath : _shakeForcePunch);
  if (amount > 0 && !invulnerable)
    if (AbilityComboCounter* counter = ComboCounter()) counter->Setup();
}

// Sets the dead state and the ragdoll first and fires the event last, so the level graph meets a
// hero who is already down.
void Character::Die(engine::Vec3 hitDirection) {
  HideAbilities();
  _isDead = true;
  if (!Muted()) engine::AudioSystem::PlaySound("character_death");
  if (auto* body = _ragdoll.Get()) body->SetActiveRagdoll(true);
  SetDropPunchCount(0);
  // The ragdoll must be active by now for the push to move it. The force points away from the
  // enemy and upwards.
  if (_pushForce > 0)
    if (auto* body = _ragdoll.Get())
      if (auto* bone = body->GetBone(BoneType::Body))
        bone->AddForce((-hitDirection + engine::Vec3(0, 1, 0)) * _pushForce);
  Hud::ReleasePanel(_healthBar);
  if (::Location* loc = _location) loc->ExecuteEvent<CharacterDeath>(this);
}

// Only hearts pass through the recovery talents, each taking the amount the previous one returned.
// Vampirism heals without the sound.
void Character::Heal(float amount, HealSource source) {
  if (source == HealSource::HEART)
    for (Ability* a : _abilities)
      if (auto* recovery = dynamic_cast<TalentRecovery*>(a)) amount = recovery->ModifyHealAmount(amount);
  _health.SetCurrentValue(_health.CurrentValue() + amount);
  if (source != HealSource::VAMPIRISM && !Muted()) engine::AudioSystem::PlaySound("bar_green");
}

// The punch state is the index into animationsIdle; a state without an entry leaves the animation
// as it is. A crossFade of zero switches at once, from the start of the clip.
void Character::PlayIdle(float crossFade) {
  auto* anim = animator();
  const auto idx = static_cast<size_t>(_punchState);
  if (!anim || idx >= animationsIdle.size()) return;
  if (crossFade > 0)
    anim->CrossFade(animationsIdle[idx], crossFade, 0);
  else
    anim->Play(animationsIdle[idx], 0, 0);
}

// First half of the revival: health, body and bars return, but _isDead stays set until Revive is
// called.
void Character::PreRevive() {
  _health.SetToMaximum();
  if (auto* body = _ragdoll.Get()) body->SetActiveRagdoll(false);
  PlayIdle(0);
  StartRoutine(ReviveInvulnerability());
  IsGod = true;
  EnsureBars();
  if (auto* bar = healthBar()) bar->Track(transform(), _healthBarOffset, &_health, false);
  if (auto* counter = bigCounter()) counter->Track(transform(), _counterOffset);
}

// Protection lasts reviveGodModeTime in total, the first wait included: 3 seconds are waited as
// 0.2 and then 2.8.
engine::Routine Character::ReviveInvulnerability() {
  co_await engine::Wait::Seconds(0.2f);
  PlayIdle(0);
  co_await engine::Wait::Seconds(reviveGodModeTime - 0.2f);
  IsGod = false;
}

void Character::Revive() {
  _isDead = false;
  UserInputIgnore = false;
}

bool Character::CanAffect(IAttacker*, const Affector&) const {
  // Jumping onto or off a tall object, the hero shrugs off every status effect.
  if (auto* punch = dynamic_cast<PunchAttack*>(current))
    return !(punch->State() == AttackState::FlyUp || punch->State() == AttackState::FlyDown);
  return true;
}

// Returns the affector now in force, or nullptr when the hero can't be affected or no copy could
// be made. A second one of the same type stacks onto the first, so the list holds one per type.
Affector* Character::AddAffector(const Affector& tmpl) {
  if (!CanAffect(nullptr, tmpl)) return nullptr;
  for (const auto& a : _affectors)
    if (a && a->GetType().cpp == tmpl.GetType().cpp) {
      a->Stack(tmpl);
      return a.Get();
    }
  Affector* copy = engine::Object::Instantiate(tmpl, &transform(), false);
  if (!copy) return nullptr;
  // Listed before Affect runs, so a lookup made during Affect already finds it.
  _affectors.emplace_back(copy);
  copy->Affect(*this);
  return copy;
}

// Leaves the list before the delayed destruction, so an affector of the same type added meanwhile
// starts afresh instead of stacking onto the one going away.
void Character::RemoveAffector(Affector& affector) {
  std::erase_if(_affectors, [&](const engine::Ref<Affector>& a) { return !a || a.Get() == &affector; });
  affector.OnRemove(*this);
  engine::Object::Destroy(&affector.gameObject(), affector.destroyDelay);
}

}  // namespace Zolt::RuntimeFlow
