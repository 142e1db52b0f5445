// The hero's frame step: taps, combos, animator speed arbitration, punch mode and the toss check.
#include "combat/character.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "combat/combat_fx.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "combat/super_punch_meter.hpp"
#include "combat/toss_attack.hpp"
#include "data/db.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "foundation/scratch_copy.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// Layers() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::shared_ptr<CharacterLayer>> kNoLayers;
}

Character::Character() = default;
Character::~Character() = default;

// Publishes the starting punch state; SetPunchState does the same for later changes.
void Character::Awake() { Zolt::Data::DB::Instance()->damageIndex = static_cast<int>(_punchState); }

void Character::OnDestroy() {
  if (dissolveTween_) dissolveTween_->Kill();
  StopIdleAnimation();
  // The power copies belong to this hero alone; the engine would keep them for good once it is gone (a scene reload
  // leaves a whole level's worth behind).
  for (Ability* copy : std::exchange(_abilities, {})) engine::Object::Destroy(copy);
}

void Character::Setup(::Location* location) { _location = location; }

// Scaled by the hero's own timeScale, unlike the combo window in StepCombo, which counts on the
// plain runtime step.
float Character::DeltaTime() const { return Runtime::Instance()->DeltaTime() * timeScale; }

const std::vector<std::shared_ptr<CharacterLayer>>& Character::Layers() const {
  ::Location* loc = _location ? _location : Runtime::Instance()->CurrentLocation();
  ::World* world = loc ? loc->World() : nullptr;
  if (!world) return kNoLayers;
  auto domain = world->GetVerticalDomain(Position().x);
  // The list belongs to the domain at the hero's current x, so another position may give another
  // list. PullLanes walks a copy of it.
  return domain ? domain->_layers : kNoLayers;
}

const std::vector<Attack*>& Character::CurrentCombo() const {
  static const std::vector<Attack*> none;
  // An index outside the chains gives an empty list instead of an error.
  if (_currentCommbo < 0 || _currentCommbo >= static_cast<int>(_combos.size())) return none;
  return _combos[static_cast<size_t>(_currentCommbo)];
}

PunchAttack* Character::CurrentPunchAttack() const { return dynamic_cast<PunchAttack*>(current); }

Zolt::Data::DamageItemID Character::CurrentAttackId() const {
  // The attack itself says which it is: the position alone would give the second chain the first chain's ids.
  if (_currentAttack >= 0 && _currentAttack < static_cast<int>(_attacks.size()))
    if (const Attack* a = _attacks[static_cast<size_t>(_currentAttack)];
        a && a->attackID != Zolt::Data::DamageItemID::PUNCH_NONE)
      return a->attackID;
  if (_availableAttacks.empty()) return Zolt::Data::DamageItemID::PUNCH_NONE;
  const int n = static_cast<int>(_availableAttacks.size());
  // The double modulo also wraps negative positions, since % keeps the sign in C++: with three
  // ids, position 4 gives index 1 and position -1 gives index 2.
  return _availableAttacks[static_cast<size_t>(((_currentAttack % n) + n) % n)];
}

bool Character::IsCurrentAttackFinisher() const {
  auto* table = Zolt::Data::DB::Instance()->damage();
  if (!table) return false;
  const auto id = CurrentAttackId();
  return std::find(table->comboFinishers.begin(), table->comboFinishers.end(), id) != table->comboFinishers.end();
}

// ---------------------------------------------------------------- combos

void Character::BuildCombos() {
  // Rebuilds all chains from the damage table. _combos keeps disabled attacks too, while _attacks
  // holds only the enabled ones of the chain in play, so _currentAttack is an index into _attacks
  // and not into the chain.
  _combos.clear();
  if (auto* table = Zolt::Data::DB::Instance()->damage()) {
    for (const auto& combo : table->combos) {
      std::vector<Attack*> attacks;
      for (const auto& a : combo)
        if (auto* attack = dynamic_cast<Attack*>(a.Get())) attacks.push_back(attack);
      _combos.push_back(std::move(attacks));
    }
  }
  _attacks.clear();
  if (!_combos.empty())
    for (Attack* a : _combos.front())
      if (a->enable) _attacks.push_back(a);
  // ReloadCombos takes _attacks.front() right after this, so an empty chain must not get through.
  if (_attacks.empty()) throw std::runtime_error("Must be one active attack!");
  // Attack assets keep the run state of the last hero that used them: every chain this hero may switch to is reset,
  // not only the first.
  for (const auto& combo : _combos)
    for (Attack* a : combo)
      if (a->enable) a->Prepare();
  _currentCommbo = 0;
  _currentAttack = 0;
}

void Character::ReloadCombos() {
  BuildCombos();
  // BuildCombos prepares only the chains, and the toss attack is held apart from them.
  if (auto* toss = dynamic_cast<Attack*>(tossAttack.Get())) toss->Prepare();
  current = _attacks.front();
}

bool Character::SelectNextAttack() {
  // With three attacks the position goes 0, 1, 2; the next call returns false and leaves position
  // and current as they were, and StepCombo then changes the combo.
  if (_currentAttack + 1 < static_cast<int>(_attacks.size())) {
    ++_currentAttack;
    current = GetCurrentAttack();
    return true;
  }
  return false;
}

Attack* Character::GetCurrentAttack() const {
  auto* toss = dynamic_cast<Attack*>(tossAttack.Get());
  // A running toss takes precedence over the chain position.
  if (toss && toss->InProcess()) return toss;
  if (_currentAttack < 0 || _currentAttack >= static_cast<int>(_attacks.size())) return nullptr;
  return _attacks[static_cast<size_t>(_currentAttack)];
}

void Character::SelectNextCombo() {
  if (_combos.empty()) throw std::runtime_error("Must be one active attack!");
  // With chains A, B, C and A just finished, A is taken out, the pick is made between B and C, and
  // A is appended to give B, C, A. Appending at the end leaves the picked index valid. A lone
  // chain is put back at index 0 and played again.
  std::vector<Attack*> taken = std::move(_combos[static_cast<size_t>(_currentCommbo)]);
  _combos.erase(_combos.begin() + _currentCommbo);
  // The finished combo goes last, so it is never the next one unless it is the only one.
  _currentCommbo = _combos.empty() ? 0 : engine::Random::Range(0, static_cast<int>(_combos.size()));
  _combos.push_back(std::move(taken));
  _attacks.clear();
  for (Attack* a : _combos[static_cast<size_t>(_currentCommbo)])
    if (a->enable) _attacks.push_back(a);
  _currentAttack = 0;
  if (_attacks.empty()) throw std::runtime_error("Must be one active attack!");
  current = _attacks.front();
}

// ---------------------------------------------------------------- enable and frame

void Character::OnEnable() {
  _isAllowAttack = true;
  // Comes before anything that sets a speed: until the first reset SetAnimatorSpeed ignores its
  // calls.
  ResetAnimatorSpeed();
  CombatFx::Track(transform());
  ReloadCombos();
  _superPunchMeter = GetComponent<SuperPunchMeter>();
  EnsureBars();
  HPBarTrack(engine::Vec3(0));
  UpdateSkin();
}

void Character::Update() {
  // Animator speed and the prop list are kept up to date even while input is ignored; taps,
  // combos, abilities and lanes are not stepped then.
  StepAnimatorSpeed();
  PruneTossables();
  if (UserInputIgnore) {
    ClearActions();
    return;
  }
  StepTapRate();
  const double now = engine::Time::realtimeAsDouble;
  // Waiting taps expire together, counted in real time from the latest tap, so each new tap also
  // keeps the older ones alive.
  if (now > _lastTimeAction + _inputCache) _actions.clear();
  // At most one tap is used per frame, and only while no attack runs; later taps wait in the
  // queue.
  if (!_actions.empty() && current && !current->InProcess()) {
    if (CanTossObject(_actions.front())) current = dynamic_cast<Attack*>(tossAttack.Get());
    _direction = _actions.front();
    _actions.erase(_actions.begin());
    // Lets StepCombo close the combo once more after this new attack.
    _comboEnd = false;
    ::Location* loc = _location;
    // A true answer from CheckVerticalGameplay replaces the normal start, and Do is then skipped.
    if (auto* punch = dynamic_cast<PunchAttack*>(current)) {
      if (!punch->CheckVerticalGameplay(_direction, *this, loc)) punch->Do(_direction, *this, loc);
    } else if (current) {
      current->Do(_direction, *this, loc);
    }
    // The local struct only serves as a tag for the copy. Abilities are walked on a copy, so a
    // call may change _abilities without upsetting the loop.
    struct ActionWalk;
    for (Ability* a : Zolt::ScratchCopy<ActionWalk, Ability*>(_abilities))
      if (auto* act = dynamic_cast<IAbilityAction*>(a)) act->ActionAbility(_direction, *this);
  }
  // Runs after the tap is handled, so an attack started above gets its first Process in the same
  // frame.
  StepCombo();
  struct UpdateWalk;
  for (Ability* a : Zolt::ScratchCopy<UpdateWalk, Ability*>(_abilities))
    if (auto* up = dynamic_cast<IAbilityUpdatable*>(a)) up->UpdateAbility(*this);
  PullLanes();
}

void Character::StepCombo() {
  if (!current) return;
  if (!current->InProcess()) {
    current->OnIdle();
    // While idle, the combo stays open until the timer runs out. Then the next combo is chosen and
    // EndAttack is triggered a single time, because _comboEnd stays set until another tap starts
    // an attack.
    if (_timerCombo > 0) {
      _timerCombo -= Runtime::Instance()->DeltaTime();
    } else if (!_comboEnd) {
      SelectNextCombo();
      if (auto* a = animator()) a->SetTrigger("EndAttack");
      _comboEnd = true;
    }
    return;
  }
  // Held in a local so that the timer below comes from the attack that was stepped, even if
  // current changes during Process.
  Attack* running = current;
  const AttackResult result = running->Process(_direction, *this, _location);
  // Other results, BackOff among them, leave both the timer and the chain position alone. A
  // finished toss moves the chain on like any other attack.
  if (result == AttackResult::AttackDone) {
    _timerCombo = running->CommboTimer();
    if (!SelectNextAttack()) SelectNextCombo();
  }
}

void Character::StepTapRate() {
  const double now = engine::Time::realtimeAsDouble;
  // Taps are counted in a window of one second that opens with the first tap; once it is over, the
  // next tap opens a new one.
  if (now - _firstTapTime > 1) _countTaps = 0;
  auto* table = Zolt::Data::DB::Instance()->damage();
  const float resetIdle = table ? table->resetIdleTapTime : 3.0f;
  // resetIdle serves both as the wait in seconds and as the fall per second. At 3, a rate of 6
  // holds for 3 idle seconds and then drops to 0 in about 2 more.
  if (now - _lastTimeAction > resetIdle && _tapPerSecond > 0)
    _tapPerSecond = std::max(0.0f, _tapPerSecond - engine::Time::deltaTime * resetIdle);
  // Keeps the peak: a slower window does not lower the rate, only the idle fall above does.
  _tapPerSecond = std::max(_countTaps, _tapPerSecond);
}

void Character::PullLanes() {
  engine::Camera* camera = CombatFx::GameCamera();
  if (!camera) return;
  // A lane may gain enemies while pulled; walk a snapshot.
  struct LaneWalk;
  for (const auto& lane : Zolt::ScratchCopy<LaneWalk, std::shared_ptr<Layer>>(Layers()))
    if (lane) lane->PullupEnemies(*camera, transform());
}

void Character::DoAction(engine::Vec2Int direction) {
  if (UserInputIgnore || _isDead) return;
  // Counted before the queue is touched, so taps that are dropped later still raise the tap rate.
  // Taps refused above do not.
  WriteActionPerSeconds();
  // The queue holds taps toward one side only: a tap the other way drops the waiting ones.
  if (!_actions.empty() && _actions.front() != direction) _actions.clear();
  _actions.push_back(direction);
}

void Character::WriteActionPerSeconds() {
  const double now = engine::Time::realtimeAsDouble;
  if (_countTaps == 0) _firstTapTime = now;
  _countTaps += 1;
  _lastTimeAction = now;
}

void Character::ClearActions() {
  _actions.clear();
  // Update comes here every frame while input is ignored, so Discard must bear repeated calls,
  // also on an attack that is not running.
  if (current) current->Discard(*this);
}

// ---------------------------------------------------------------- animator speed

void Character::SetAnimatorSpeed(const std::string& key, float speed, int priority) {
  if (!speedMapsReady_) return;
  // The first animatorSpeedCount entries are live; those behind them are removed ones, kept so
  // that their strings can be used again.
  const auto live = animatorSpeeds.begin() + static_cast<std::ptrdiff_t>(animatorSpeedCount);
  if (auto s = std::find_if(animatorSpeeds.begin(), live, [&](const auto& e) { return e.key == key; }); s != live) {
    s->speed = speed;
    s->priority = priority;
    return;
  }
  if (animatorSpeedCount == animatorSpeeds.size()) {
    animatorSpeeds.push_back({key, speed, priority});
  } else {
    // A removed entry of the same key first: its text is already there.
    auto spare = std::find_if(live, animatorSpeeds.end(), [&](const auto& e) { return e.key == key; });
    // Without a matching spare the first one is taken and its key overwritten. With a live and
    // spares b, c, setting c swaps it forward to give a, c, b and a count of 2.
    if (spare == animatorSpeeds.end()) spare = live;
    if (spare != live) std::swap(*spare, *live);
    live->key = key;
    live->speed = speed;
    live->priority = priority;
  }
  ++animatorSpeedCount;
}

void Character::RemoveAnimatorSpeedKey(const std::string& key) {
  const auto live = animatorSpeeds.begin() + static_cast<std::ptrdiff_t>(animatorSpeedCount);
  auto s = std::find_if(animatorSpeeds.begin(), live, [&](const auto& e) { return e.key == key; });
  if (s == live) return;
  // Removing a from a, b, c gives b, c, a with a count of 2, so a becomes the first spare. The
  // order matters because ArbitratedAnimatorSpeed settles equal priorities by position.
  std::rotate(s, s + 1, live);  // the others keep their order
  --animatorSpeedCount;
}

void Character::ResetAnimatorSpeed() {
  speedMapsReady_ = true;
  animatorSpeedCount = 0;
  // The base entry has priority 1 and comes first, so another key needs at least 2 to override it.
  SetAnimatorSpeed("standard", 1, 1);
}

float Character::ArbitratedAnimatorSpeed() const {
  float speed = 1;
  int priority = 0;
  for (size_t i = 0; i < animatorSpeedCount; ++i) {
    // Strictly greater, so the earlier of two equal priorities wins and entries at 0 or below
    // never count. With no entry above 0 the speed is 1.
    if (animatorSpeeds[i].priority > priority) {
      priority = animatorSpeeds[i].priority;
      speed = animatorSpeeds[i].speed;
    }
  }
  return speed;
}

void Character::StepAnimatorSpeed() {
  if (auto* a = animator()) a->speed = ArbitratedAnimatorSpeed();
}

// ---------------------------------------------------------------- punch mode

int Character::WeaponsLevel() const {
  return Inventory::Instance()->laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::WEAPONS).level;
}

void Character::SetPunchState(CharacterStatePunches mode) {
  auto* anim = animator();
  // The hero pose overrides whatever mode was asked for, and everything below works with None.
  if (anim && anim->GetBool("HeroPose")) mode = CharacterStatePunches::None;
  const CharacterStatePunches old = _punchState;
  bool swingsStopped = false;
  if (old == CharacterStatePunches::Weapon && mode != CharacterStatePunches::Weapon) {
    const int level = WeaponsLevel();
    // Thrown before _punchState changes, so a bad level leaves the old mode in place.
    if (level < 0 || level > 3) throw std::invalid_argument("invalid level value");
    const FX::FXType fx = level <= 1   ? FX::FXType::DestroyWeapon1
                          : level == 2 ? FX::FXType::DestroyWeapon2
                                       : FX::FXType::DestroyWeapon3;
    if (auto* bone = _weaponBone.Get())
      CombatFx::Play(fx, bone->position(), bone->rotation());
    else
      CombatFx::Play(fx, Position(), transform().rotation());
    // Swings go off while the old state still holds and come back on only at the end, after the
    // combos are rebuilt. Switches that neither enter nor leave Weapon do not touch them.
    DeactivateSwings();
    swingsStopped = true;
  } else if (mode == CharacterStatePunches::Weapon && old != CharacterStatePunches::Weapon) {
    DeactivateSwings();
    swingsStopped = true;
  }
  _punchState = mode;
  auto* db = Zolt::Data::DB::Instance();
  // Set before ReloadCombos and the table lookup below, so both run under the new mode's index.
  db->damageIndex = static_cast<int>(mode);
  const int level = mode == CharacterStatePunches::Weapon ? WeaponsLevel() : 0;
  // Weapon i belongs to level i + 1: level 2 shows only _weapons[1]. In other modes level is 0 and
  // all are hidden.
  for (size_t i = 0; i < _weapons.size(); ++i)
    if (auto* w = _weapons[i].Get())
      w->SetActive(mode == CharacterStatePunches::Weapon && static_cast<int>(i) + 1 == level);
  // Resets the attacks of the outgoing chain while _attacks still holds them; ReloadCombos
  // prepares only those it finds in the table.
  for (Attack* a : _attacks) a->Prepare();
  ReloadCombos();
  if (auto* table = db->damage()) {
    engine::tw::Scale(transform(), table->characterScale, table->rescaleTime);
    HPBarTrack(table->HealthBarOffset);
  }
  if (anim) {
    const auto idx = static_cast<size_t>(mode);
    // A mode without an entry in animationsIdle keeps the clip that is playing.
    if (idx < animationsIdle.size()) anim->CrossFade(animationsIdle[idx], changePunchStateToIdleDuration, 0);
    anim->SetBool("IsWeapon", mode == CharacterStatePunches::Weapon);
  }
  if (swingsStopped) ActivateSwings();
}

// ---------------------------------------------------------------- props

void Character::PruneTossables() {
  // Goes backwards so that erasing an entry does not shift those still to be visited.
  for (int i = static_cast<int>(tossableObjects.size()) - 1; i >= 0; --i) {
    TossableObject* prop = tossableObjects[static_cast<size_t>(i)].Get();
    if (prop && prop->IsCharacterInRange()) continue;
    // Compared by Raw() because Get() may have returned null for this entry.
    if (currentTossable.Raw() == tossableObjects[static_cast<size_t>(i)].Raw()) currentTossable = nullptr;
    tossableObjects.erase(tossableObjects.begin() + i);
  }
}

void Character::AddTossable(TossableObject* prop) {
  if (!prop) return;
  // A prop is listed once, however often it is added.
  for (const auto& p : tossableObjects)
    if (p.Get() == prop) return;
  tossableObjects.emplace_back(prop);
}

void Character::RemoveTossable(TossableObject* prop) {
  std::erase_if(tossableObjects, [prop](const engine::Ref<TossableObject>& p) { return p.Raw() == prop; });
  // A kicked prop flies on as a live object: it must not stay the prop of the next kick.
  if (currentTossable.Raw() == prop) currentTossable = nullptr;
}

void Character::SetTossForbidden(const engine::GameObject& owner, float min, float max) {
  SetTossForbidden(owner.GetInstanceID(), min, max);
}
void Character::SetTossForbidden(int key, float min, float max) {
  // The list is sorted by key and holds one range per key: with 3 and 9 present, 5 goes between
  // them, while a second call with 9 replaces its range.
  auto it = std::lower_bound(tossAttackForbidden.begin(), tossAttackForbidden.end(), key,
                             [](const std::pair<int, engine::Vec2>& e, int k) { return e.first < k; });
  if (it != tossAttackForbidden.end() && it->first == key)
    it->second = engine::Vec2(min, max);
  else
    tossAttackForbidden.emplace(it, key, engine::Vec2(min, max));
}
void Character::RemoveTossForbidden(const engine::GameObject& owner) { RemoveTossForbidden(owner.GetInstanceID()); }
void Character::RemoveTossForbidden(int key) {
  std::erase_if(tossAttackForbidden, [key](const std::pair<int, engine::Vec2>& e) { return e.first == key; });
}

bool Character::CanTossObject(engine::Vec2Int direction) {
  if (tossableObjects.empty()) return false;
  auto* toss = dynamic_cast<Attack*>(tossAttack.Get());
  if (!toss) return false;
  const float x = Position().x;
  // Any single range blocks the toss. Both bounds are exclusive, so standing exactly on min or max
  // is allowed.
  for (const auto& [key, range] : tossAttackForbidden)
    if (x > range.x && x < range.y) return false;
  const auto& lanes = Layers();
  struct TossWalk;
  for (const auto& ref : Zolt::ScratchCopy<TossWalk, engine::Ref<TossableObject>>(tossableObjects)) {
    TossableObject* prop = ref.Get();
    if (!prop || prop->attackDirectionPossible != direction.x) continue;
    const CharacterLayer* side = nullptr;
    // Some lane on the tapped side must have a first enemy before the prop's own range checks are
    // made.
    for (const auto& lane : lanes)
      if (lane && lane->direction == direction.x && lane->First()) {
        side = lane.get();
        break;
      }
    if (!side) continue;
    if (prop->HasEnemiesInTossRange(lanes, *toss) && !prop->HasEnemiesInBlindSpot(*toss)) {
      // The answer has a side effect: the first fitting prop, in the order they were added,
      // becomes currentTossable. A false answer leaves the earlier choice in place.
      currentTossable = prop;
      return true;
    }
  }
  return false;
}

// The multiplier applies after the draw, so it scales both ends: a range of 2 to 4 with a
// multiplier of 1.5 gives 3 to 6.
float Character::GetForce() const { return engine::Random::Range(ForceMinMax.x, ForceMinMax.y) * ForceMultiply; }

}  // namespace Zolt::RuntimeFlow
