// Enemy: setup, the frame step, lanes, the health bar and geometry.
#include "enemies/enemy.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "data/tables_world.hpp"
#include "enemies/ai.hpp"
#include "enemies/target_cast.hpp"
#include "engine/core/engine.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_group_modify.hpp"
#include "flow/world.hpp"
#include "save/inventory.hpp"

namespace {

// What a reference to the target would say, without taking its liveness token: every distance asks.
bool Missing(const ITarget* target) {
  // Covers both a null target and one whose object has already been destroyed, so the geometry
  // methods below can read the position afterwards.
  const engine::Object* o = EnemyCast::ObjectOf(target);
  return !o || !o->IsAlive();
}

// What the original engine printed for a null target: the exception line first, then the message.
void LogMissingTarget(const char* where) {
  engine::Log::Error(engine::text::Format("NullReferenceException: {0}", where));
}

}  // namespace

engine::Event<> Enemy::OnWaveCleared;

// The event is static and would otherwise carry its listeners over from one boot to the next.
ENGINE_ON_BOOT([] { Enemy::OnWaveCleared.Clear(); });

Enemy::Enemy() = default;
Enemy::~Enemy() = default;

// Built once on first use and linked to the base class's table, so a method can be called by its
// name. A method that events call by name has to be added here.
const engine::MethodTable& Enemy::StaticMethods() {
  static const engine::MethodTable table = [] {
    engine::MethodTable t(&Super::StaticMethods());
    t.Add("TransitionToAnimation",
          [](engine::Object* self, const engine::MessageArg&) { static_cast<Enemy*>(self)->TransitionToAnimation(); });
    return t;
  }();
  return table;
}

// ---------------------------------------------------------------- plain reads

Zolt::RuntimeFlow::IWorldBar* Enemy::HealthBar() const {
  return Zolt::RuntimeFlow::Hud::As<Zolt::RuntimeFlow::IWorldBar>(_healthBar);
}

AI* Enemy::AI() const {
  // Looked up on first use and then kept; while no brain is found, each call searches again.
  if (!_ai) _ai = GetComponent<::AI>();
  return _ai.Get();
}

// The enemy's own clock: a frame of 0.02 with a factor of 0.5 and a scale of 1 gives 0.01. Update
// applies the same two factors to the animator, so motion and clips slow down together.
float Enemy::DeltaTime() const { return Runtime::Instance()->DeltaTime() * FactorDeltaTime * superTimeScale; }

bool Enemy::IsLastInWave() const { return Runtime::Instance()->CurrentEnemies == 1; }

// Stored per enemy kind, not per instance. The default of 1 makes a kind with no saved entry count
// as a first meeting.
bool Enemy::IsFirstMeeting() const {
  return engine::Prefs::GetInt(engine::text::Format("IS_FIRST_MEETING_{0}", engine::EnumText(Key)), 1) == 1;
}

void Enemy::SetIsFirstMeeting(bool value) {
  engine::Prefs::SetInt(engine::text::Format("IS_FIRST_MEETING_{0}", engine::EnumText(Key)), value ? 1 : 0);
}

float Enemy::RightBorder() const {
  const ::Ragdoll* body = _ragdoll.Get();
  const float half = body ? body->bodyBounds().size().x * 0.5f : 0.0f;
  return Position().x - half;
}

float Enemy::LeftBorder() const {
  const ::Ragdoll* body = _ragdoll.Get();
  const float half = body ? body->bodyBounds().size().x * 0.5f : 0.0f;
  return Position().x + half;
}

std::string Enemy::ToString() const {
  return engine::text::Format("EnemyKey - {0}, IsDead - {1}, SuperTimeScale - {2}", engine::EnumText(Key), isDead,
                              superTimeScale);
}

// Death is one-way: passing false does nothing, and a second true returns early, so OnDead fires
// once. The flag is set before the event, so listeners already see the enemy as dead.
void Enemy::SetIsDead(bool dead) {
  if (!dead || isDead) return;
  isDead = true;
  OnDead.Invoke();
}

void Enemy::Kill() { SetIsDead(true); }

// Prefers the location given at setup and falls back to the current one, so it also works before
// Setup has run.
ITarget* Enemy::Hero() const {
  ::Location* loc = _location ? _location : Runtime::Instance()->CurrentLocation();
  return loc ? static_cast<ITarget*>(loc->Character()) : nullptr;
}

// ---------------------------------------------------------------- setup

void Enemy::Setup(::Location* location, ItemID key, int layer, Zolt::RuntimeFlow::NodeSpawnGroupEnemy* modificator) {
  // Order matters here. The key is set before the spawn group's changes and the skin choice, which
  // both receive this enemy, and health is filled after those changes.
  _parametrs = {&_health, &_speed, &_damage, &_speedAttack, &_delayAttack, &_firstDelayAttack, &_armor, &_scale};
  Key = key;
  if (modificator) Zolt::RuntimeFlow::ModifySpawnedEnemy(*modificator, *this);
  _location = location;
  Layer = layer;
  SetRandomSkin();
  _health.SetToMaximum();

  Zolt::UI::WorldUIKey barKey = Zolt::UI::WorldUIKey::EnemyBar;
  if (auto* table = Zolt::Data::DB::Instance()->enemies(); table && table->HasItem(key))
    barKey = table->GetItem(key).hpBarType;
  _healthBar = Zolt::RuntimeFlow::Hud::AddPanel<Zolt::RuntimeFlow::IWorldBar>(barKey);
  if (auto* bar = HealthBar()) bar->SetSelfName(selfName);

  // The hook handles later changes of the scale; the direct call after it applies the value the
  // enemy starts with.
  _scale.action = [this] { OnScaleChanged(); };
  OnScaleChanged();
  HPBarTrack();
  _health.SetToMaximum();

  // The enemy-damage booster takes its share of the starting health. A booster table without the row is bad data,
  // not a reason to leave a half-made enemy in the level.
  try {
    const float v =
        Inventory::Instance()->boosterStatus.Value().GetValue(Zolt::Data::BoosterItemID::DAMAGE_ENEMIES, -1);
    // v is a percentage of the current health, which is full at this point: 200 health with v = 15
    // starts at 170. It has to follow the last SetToMaximum, which would undo it.
    if (v != 0) _health.SetCurrentValue(_health.CurrentValue() - _health.CurrentValue() * v / 100);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }

  // The lane comes before the brain's OnSetup, so a brain that starts outside the lanes, as the
  // crusher does, can leave again there.
  AddToCharacterLayer();
  if (auto* body = _ragdoll.Get()) body->SetLayer(layer);
  if (auto* brain = AI()) brain->OnSetup();
}

// Lifts the bar in proportion to the size: a scale of 1.5 raises it by 0.5 * 1.7 = 0.85, and a
// scale below 1 lowers it.
void Enemy::OnScaleChanged() {
  const float s = _scale.Value();
  transform().SetLocalScale(engine::Vec3(s));
  HPBarTrack(engine::Vec3(0, 1, 0) * (s - 1) * 1.7f);
}

void Enemy::SetRandomSkin() {
  ::Ragdoll* body = _ragdoll.Get();
  if (!body) return;
  // A kind missing from the skin table keeps the template's look; the enemy itself is sound.
  try {
    body->SetRandomSkin(*this);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void Enemy::HideStunStacks() {
  if (IStunStacksMarker* marker = stacksMarker.Get()) marker->HideAndRelease();
  stacksMarker = nullptr;
}

// ---------------------------------------------------------------- frame step

void Enemy::Update() {
  // Set each frame because either factor can change at any time, for instance through a running
  // tween.
  if (auto* a = _animator.Get()) a->speed = superTimeScale * FactorDeltaTime;
  const engine::Vec3 now = Position();
  // Displacement since the last frame, not units per second, so its size depends on the frame
  // time.
  _velocity = now - _position;
  _position = now;
  const ::Ragdoll* body = _ragdoll.Get();
  if (body && body->ActiveRagdoll()) {
    _smoothVelocity = _velocity;
  } else {
    // Closes a share of the gap each frame, 0.2 at a frame of 0.02. The cap at 1 keeps a frame
    // longer than 0.1 from overshooting. An active ragdoll takes the raw velocity instead.
    const float k = std::min(1.0f, Runtime::Instance()->DeltaTime() * 10);
    _smoothVelocity = engine::math::Lerp(_smoothVelocity, _velocity, k);
  }
  // Walks a copy of the list, because RemoveAffector may change the original during the loop.
  if (_health.IsEmpty())
    for (const auto& a : std::vector<engine::Ref<Affector>>(_affectors))
      if (Affector* live = a.Get()) RemoveAffector(*live);
}

void Enemy::OnDisable() {
  if (!_location) return;
  auto& list = _location->Enemies();
  std::erase_if(list, [this](const engine::Ref<Enemy>& e) { return e.Raw() == this; });
}

// The tweens and the scale hook act on this object, so they are stopped and unhooked before it
// goes away.
void Enemy::OnDestroy() {
  if (_tweener) _tweener->Kill();
  if (_factorDeltaTimeTweener) _factorDeltaTimeTweener->Kill();
  _scale.action = nullptr;
}

// ---------------------------------------------------------------- lanes

void Enemy::AddToCharacterLayer() { AddToCharacterLayer(engine::Vec3(0), false); }

// Places the enemy in the lane for its side and Layer, creating the lane if the domain has none.
// With saveActiveDomain the current domain and height are kept; otherwise the domain is looked up
// from x and the body is set to its height. Without a domain it returns early, with Direction
// already set but the lane, the bar and the attack permission untouched.
void Enemy::AddToCharacterLayer(engine::Vec3 direction, bool saveActiveDomain) {
  // Composed in kept room (enemies join lanes all fight long), the same text as Format("{0}: {1}", name, x).
  static std::string line;
  line.assign(gameObject().Name());
  line += ": ";
  line += engine::text::ToText(Position().x);
  engine::Log::Debug(line);
  // A body that dies in the air still lands; in a lane it would stand in front of the living as the punch's target.
  if (isDead) return;
  engine::Vec3 facing = direction;
  // A zero direction means face the hero. DirectionTo gives zero again when there is no hero, and
  // the next check then turns that into left.
  if (direction == engine::Vec3(0)) facing = DirectionTo(Hero());
  if (engine::math::Approximately(facing.x, 0)) facing = engine::Vec3(-1, 0, 0);
  Direction = facing;

  if (!saveActiveDomain) {
    ::Location* loc = Runtime::Instance()->CurrentLocation();
    if (!loc) loc = _location;
    ::World* world = loc ? loc->World() : nullptr;
    ActiveDomain = world ? world->GetVerticalDomain(Position().x) : nullptr;
  }
  WorldVerticalDomain* domain = ActiveDomain.get();
  if (!domain) return;
  OnGround = domain->IsGround;
  if (!saveActiveDomain) {
    engine::Vec3 p = Position();
    p.y = domain->height;
    transform().SetPosition(p);
  }

  // An enemy facing left, -1, stands on the hero's right, so its side is +1. A lane matches when
  // both this side and the Layer agree.
  const int side = engine::math::RoundToInt(-facing.x);
  std::shared_ptr<Lane> lane;
  for (const auto& l : domain->_layers)
    if (l && l->index == Layer && l->direction == side) {
      lane = l;
      break;
    }
  if (lane) {
    lane->AddAndSort(this);
    EnemyLayer = lane;
    // A newcomer changes the order of the lane, so the brains in it look for their targets again.
    // The copy keeps the loop valid if one of them changes the lane meanwhile.
    for (const auto& ref : std::vector<engine::Ref<Enemy>>(lane->enemies()))
      if (Enemy* e = ref.Get())
        if (::AI* brain = e->AI()) brain->RefindTarget();
  } else {
    lane = std::make_shared<Lane>(side, Layer, this);
    lane->location = _location ? _location : Runtime::Instance()->CurrentLocation();
    domain->_layers.push_back(lane);
    EnemyLayer = lane;
  }
  if (auto* bar = _healthBar.Get()) bar->gameObject().SetActive(true);
  _isAllowAttack = true;
}

// Undoes what joining a lane switched on: membership, the health bar and the permission to attack.
// It can be called when the enemy is in no lane.
void Enemy::RemoveFromCharacterLayer() {
  if (Lane* lane = EnemyLayer.get()) lane->RemuveAndSort(this);
  EnemyLayer = nullptr;
  if (auto* bar = _healthBar.Get()) bar->gameObject().SetActive(false);
  _isAllowAttack = false;
}

// ---------------------------------------------------------------- health bar

void Enemy::HPBarTrack() { HPBarTrack(engine::Vec3(0)); }

void Enemy::HPBarTrack(engine::Vec3 additionalOffset) {
  auto* bar = HealthBar();
  if (!bar) return;
  Runtime* rt = Runtime::Instance();
  // The hard look needs a loaded level marked as hard and is switched off on a polygon run.
  const bool hard = !rt->isPolygon && rt->LevelData && rt->LevelData->IsHard;
  bar->Track(transform(), _offsetHpBar + additionalOffset, &_health, hard);
}

// Raises the bar by the pelvis's climb since the routine began: from 1.0 to 1.8 gives 0.8. The
// loop has no end of its own, so whoever starts it has to stop it. Without a pelvis the rise stays
// 0.
engine::Routine Enemy::HPBarFollow() {
  ::Ragdoll* body = _ragdoll.Get();
  ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
  const float start = pelvis ? pelvis->Position().y : 0.0f;
  while (true) {
    const float rise = pelvis ? pelvis->Position().y - start : 0.0f;
    HPBarTrack(engine::Vec3(0, 1, 0) * rise);
    co_await engine::Wait::NextFrame();
  }
}

// ---------------------------------------------------------------- geometry

float Enemy::DistanceTo(ITarget* target) const {
  if (Missing(target)) {
    LogMissingTarget("Enamy: 573. TargetIsNull!");
    return 1000;
  }
  return engine::math::Distance(Position(), target->Position()) - (target->Radius() + _radius);
}

// Centre to centre along x, with no radii taken off, so its results are not interchangeable with
// those of DistanceTo.
float Enemy::DistanceXTo(ITarget* target) const {
  if (Missing(target)) {
    LogMissingTarget("Enamy: 573. TargetIsNull!");
    return 1000;
  }
  return std::fabs(Position().x - target->Position().x);
}

// A bare transform has no radius, so only this enemy's own is subtracted.
float Enemy::DistanceTo(const engine::Transform* target) const {
  if (!target) {
    LogMissingTarget("Enamy: 579. TargetIsNull!");
    return 1000;
  }
  return engine::math::Distance(Position(), target->position()) - _radius;
}

float Enemy::DistanceTo(engine::Vec3 position) const { return engine::math::Distance(Position(), position) - _radius; }

// Gives a pure left or right, with equal x counting as left. Zero means the target is missing, and
// a caller that needs a facing has to handle it.
engine::Vec3 Enemy::DirectionTo(ITarget* target) const {
  if (Missing(target)) {
    LogMissingTarget("Enamy: 620. TargetIsNull!");
    return engine::Vec3(0);
  }
  return target->Position().x > Position().x ? engine::Vec3(1, 0, 0) : engine::Vec3(-1, 0, 0);
}

// A negative direction asks whether this enemy is left of t; zero or a positive one asks whether
// it is right of it. Equal x is false either way.
bool Enemy::SignedDirection(int direction, const engine::Transform& t) const {
  return direction < 0 ? Position().x < t.position().x : Position().x > t.position().x;
}
