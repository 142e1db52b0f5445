/*
 * Hits gather a batch of lights around the hero, and a full batch is released together. Influnce
 * rolls the chance and SpawnMagicLight fills one slot of _lights after another; the light that
 * fills the last slot moves the batch to _completedLights and marks it ready. From there each
 * light runs itself: its Update switches it to projectile form, waits _fireDelay and calls Fire,
 * which sends it at a near enemy or out of view. A finished flight returns the light to the pool
 * with its two effects still attached, so Init makes them just once.
 */
#include "powers/ability_lights_of_magic.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "foundation/gameplay_clock.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_waves.hpp"

using Light = AbilityLightsOfMagicLight;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {
constexpr float kDegToRad = 0.01745329252f;
// Fire picks at random among at most this many of the nearest enemies.
constexpr int kCandidates = 3;
}  // namespace

// ---------------------------------------------------------------- power

void AbilityLightsOfMagic::OnAdd(Character& character, bool playAddFx) {
  _lights.clear();
  AbilityStackable<LightsOfMagicLevel>::OnAdd(character, playAddFx);
}

// _lights holds the batch still being gathered, so lights already released to fire are not
// switched here or in Show.
void AbilityLightsOfMagic::Hide(Character& character) {
  for (Attack* a : character.Attacks())
    if (auto* punch = dynamic_cast<PunchAttack*>(a)) punch->DeactivateSwings();
  for (const auto& l : _lights)
    if (Light* light = l.Get()) light->gameObject().SetActive(false);
}

void AbilityLightsOfMagic::Show(Character& character) {
  for (Attack* a : character.Attacks())
    if (auto* punch = dynamic_cast<PunchAttack*>(a)) punch->ActivateSwings();
  for (const auto& l : _lights)
    if (Light* light = l.Get()) light->gameObject().SetActive(true);
}

// Returning a light leaves _lights untouched, so the loop can walk it; the clear afterwards lets
// the next batch start at slot 1.
void AbilityLightsOfMagic::EndLevel(Character& character) {
  Hide(character);
  for (const auto& l : _lights)
    if (Light* light = l.Get()) light->ReturnToPool();
  _lights.clear();
}

void AbilityLightsOfMagic::Influnce(Character& character, Enemy& enemy, float) {
  const LightsOfMagicLevel& data = CurrentLevelData();
  if (!(data.chance > engine::Random::Range(0.0f, 100.0f))) return;
  // Capped at the free slots: with 5 slots, 4 taken and 2 lights per attack, one is made. A result
  // of zero or less makes none.
  const int count = std::min(data.maxLightsCount - static_cast<int>(_lights.size()), data.lightsCountCreatedByAttack);
  for (int i = 0; i < count; ++i) SpawnMagicLight(character, enemy, data);
}

// Slot n of m, counted from 1, on an arc of _fullAngle that begins at _angleOffset. Slot 1 sits at
// the far end and slot m at the start: for m = 5, along runs 1, 0.75, 0.5, 0.25, 0. A single slot
// takes 0, which avoids dividing by zero.
engine::Vec3 AbilityLightsOfMagic::SlotPosition(int n, int m) const {
  const float along = m > 1 ? 1 - static_cast<float>(n - 1) / static_cast<float>(m - 1) : 0;
  const float a = _angleOffset * kDegToRad + _fullAngle * kDegToRad * along;
  const engine::Vec3 p = engine::Vec3(_lightPlacementRadius * std::cos(a), _lightPlacementRadius * std::sin(a), 0) +
                         _lightsPlacementOffset;
  // Turns the arc a quarter about y, out of the x/y plane into z/y. With radius 2, no offset and a
  // = 0, (2, 0, 0) becomes (0, 0, 2).
  return engine::Vec3(-p.z, p.y, p.x);
}

void AbilityLightsOfMagic::SpawnMagicLight(Character& character, Enemy& enemy, const LightsOfMagicLevel& data) {
  engine::GameObject* tmpl = _lightTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no light template");
    return;
  }
  // Worked out at the spawn: the light carries this damage even if the hero's powers change before
  // it lands.
  const float damage =
      Zolt::Data::DB::Instance()->damage()->GetSpecialDamage(Zolt::Data::DamageItemID::PUNCH_0, character.Abilities());
  engine::GameObject* go =
      Pool::Instance()->Get(tmpl, &character.transform(), enemy.Position(), engine::Quat(1, 0, 0, 0));
  Light* light = go ? go->GetComponent<Light>() : nullptr;
  if (!light) {
    engine::Log::Error("the light template of ability " + engine::EnumText(abilityID) + " has no light");
    return;
  }
  _lights.emplace_back(light);
  const int n = static_cast<int>(_lights.size());
  const int m = data.maxLightsCount;
  light->Init();
  light->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
  light->hero = engine::Ref<engine::Object>(&character);
  light->_state = Light::State::MovingToHead;
  light->_lightOffset = _lightsPlacementOffset;
  light->_damage = damage * data.damageMultiplier;
  light->_speedToEnemy = data.speedToEnemy;
  light->_maxEffectDistance = data.maxEffectDistance;
  light->_bouncePower = _bouncePower;
  light->_bounceElasticity = _bounceElasticity;
  light->_bounceVibrato = _bounceVibrato;
  light->_bounceDuration = _bounceDuration;
  light->_lightScale = _lightScale;
  // Needs the effects from Init and the scale and bounce values set above.
  light->SetLightForm();
  // For m = 5, h is 2: slots 1 and 2 are right, 3 is top, 4 and 5 are left. For m = 4 there is no
  // top: 1 and 2 are right, 3 and 4 left. Fire uses the side when it finds no enemy.
  const int h = m / 2;
  if (m % 2 != 0 && n == h + 1)
    light->_side = Light::Side::Top;
  else
    light->_side = n <= h ? Light::Side::Right : Light::Side::Left;
  light->transform().SetLocalPosition(SlotPosition(n, m));
  light->_state = Light::State::Idle;
  if (n >= m) {
    // Emptying _lights lets new hits gather the next batch while this one fires.
    _completedLights = _lights;
    _lights.clear();
    for (const auto& l : _completedLights)
      if (Light* ready = l.Get()) ready->_readyToFire = true;
  }
}

// ---------------------------------------------------------------- light

void Light::Init() {
  if (!_inited) {
    _fxLight = FXPool::Play(lightFx, &transform());
    _fxProjectile = FXPool::Play(projectileFx, &transform());
    _inited = true;
  }
  if (FXItem* fx = _fxLight.Get()) fx->gameObject().SetActive(false);
  if (FXItem* fx = _fxProjectile.Get()) fx->gameObject().SetActive(false);
}

namespace {

// The alpha keys a fade-in replaced, until its restore runs. Entries are reused so a steady fight keeps its
// buffers; the restore's tween targets the system, so an entry whose system is gone will never be restored and is
// free again. The restore's callback holds only the entry's index and serial.
struct SavedAlphaKeys {
  engine::Ref<engine::ParticleSystem> system;
  std::vector<engine::GradientAlphaKey> keys;
  uint32_t serial = 0;
  bool pending = false;
};

std::vector<SavedAlphaKeys>& SavedKeys() {
  static std::vector<SavedAlphaKeys> saved;
  return saved;
}

// Takes the first entry whose restore has run or whose system is gone, else adds one. It returns
// an index, not a reference, because a later call may grow the vector and move its entries.
uint32_t SaveAlphaKeys(engine::ParticleSystem& ps, const std::vector<engine::GradientAlphaKey>& keys) {
  static uint32_t serial = 0;
  auto& saved = SavedKeys();
  size_t at = 0;
  while (at < saved.size() && saved[at].pending && saved[at].system.Get()) ++at;
  if (at == saved.size()) saved.emplace_back();
  SavedAlphaKeys& entry = saved[at];
  entry.system = engine::Ref<engine::ParticleSystem>(&ps);
  entry.keys = keys;
  entry.serial = ++serial;
  entry.pending = true;
  return static_cast<uint32_t>(at);
}

void RestoreAlphaKeys(uint32_t index, uint32_t serial) {
  auto& saved = SavedKeys();
  // The entry may have been reused since the callback was set up; its serial then differs and the
  // call does nothing.
  if (index >= saved.size() || saved[index].serial != serial || !saved[index].pending) return;
  SavedAlphaKeys& entry = saved[index];
  entry.pending = false;
  if (engine::ParticleSystem* p = entry.system.Get()) p->colorOverLifetime().color.gradient.alphaKeys = entry.keys;
  entry.system = nullptr;
}

}  // namespace

// With colour over lifetime on, the fade is written into its alpha keys and undone by a delayed
// restore; otherwise the start colour's alpha is tweened up from 0.
void Light::FadeIn(engine::ParticleSystem& ps) {
  const float fade = _lightFadeIn;
  const float duration = ps.main().duration;
  const engine::Ref<engine::Object> target(&ps);
  auto& over = ps.colorOverLifetime();
  if (over.enabled) {
    auto& keys = over.color.gradient.alphaKeys;
    const uint32_t index = SaveAlphaKeys(ps, keys);
    const uint32_t serial = SavedKeys()[index].serial;
    if (!keys.empty()) {
      // In place: the key list keeps its room from one fade-in to the next.
      const float first = keys.front().time;
      // With a fade of 0.2, the keys alpha 1 at time 0 and alpha 0 at time 1 become 0 at 0, 1 at
      // 0.2 and 0 at 1.
      keys.front().time = fade;
      keys.insert(keys.begin(), engine::GradientAlphaKey{0, first});
    }
    engine::tw::Delay((fade + 0.1f) * duration, [index, serial] {
      RestoreAlphaKeys(index, serial);
    })->SetTarget(target);
    return;
  }
  // The tween targets the system, so the system is alive whenever this runs.
  const float alpha = ps.main().startColor.color.a;
  engine::ParticleSystem* p = &ps;
  engine::tw::Float(0, 1, duration * fade, [p, alpha](float v) {
    engine::Color c = p->main().startColor.color;
    c.a = v * alpha;
    p->main().startColor = c;
  })->SetTarget(target);
}

void Light::SetLightForm() {
  _projectile = false;
  if (FXItem* fx = _fxProjectile.Get()) fx->gameObject().SetActive(false);
  FXItem* fx = _fxLight.Get();
  if (!fx) return;
  fx->gameObject().SetActive(true);
  // The light effect's systems are listed once per effect, not at every spawn.
  if (lightSystemsOf_.Get() != fx) {
    lightSystems_.clear();
    for (engine::ParticleSystem* ps : fx->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
      lightSystems_.emplace_back(ps);
    lightSystemsOf_ = engine::Ref<FXItem>(fx);
  }
  for (const auto& ref : lightSystems_) {
    engine::ParticleSystem* ps = ref.Get();
    if (!ps) continue;
    // The scale goes first, since the punch swings about the scale it finds.
    ps->transform().SetLocalScale(engine::Vec3(_lightScale));
    engine::tw::Punch(ps->transform(), engine::PunchKind::Scale, engine::Vec3(_bouncePower), _bounceDuration,
                      _bounceVibrato, _bounceElasticity);
    FadeIn(*ps);
  }
}

void Light::SetProjectileForm() {
  _projectile = true;
  if (FXItem* fx = _fxLight.Get()) fx->gameObject().SetActive(false);
  if (FXItem* fx = _fxProjectile.Get()) fx->gameObject().SetActive(true);
}

void Light::Update() {
  if (_state != State::Idle || !_readyToFire) return;
  if (!_projectile) SetProjectileForm();
  // The timer runs from the first frame the light is ready and is tested before it is advanced, so
  // a delay of 0 fires at once. Leaving Idle keeps the light from firing again.
  if (_timer >= _fireDelay) {
    _state = State::MovingToEnemy;
    if (auto* h = dynamic_cast<Character*>(hero.Get())) Fire(*h);
  }
  _timer += GameplayClock::DeltaTime();
}

void Light::Fire(Character& character) {
  // Kept from shot to shot and sorted by insertion (stable, and no buffer as stable_sort takes).
  static std::vector<std::pair<float, Enemy*>> near;
  near.clear();
  for (const auto& lane : character.Layers()) {
    if (!lane) continue;
    for (const auto& ref : lane->enemies()) {
      Enemy* e = ref.Get();
      if (!e) continue;
      // Measured from the hero, not from the light.
      const float d = e->DistanceTo(&character);
      if (d < _maxEffectDistance) near.emplace_back(d, e);
    }
  }
  for (size_t i = 1; i < near.size(); ++i) {
    const std::pair<float, Enemy*> moved = near[i];
    size_t at = i;
    for (; at > 0 && moved.first < near[at - 1].first; --at) near[at] = near[at - 1];
    near[at] = moved;
  }
  if (near.size() > kCandidates) near.resize(kCandidates);
  // A flight slower than this would never arrive.
  const float speed = std::max(_speedToEnemy, 0.01f);
  const engine::Ref<engine::Object> self(this);
  if (!near.empty()) {
    // Relies on the integer Range leaving out its upper bound: three candidates give 0, 1 or 2.
    Enemy* target = near[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(near.size())))].second;
    _target = target;
    ::Ragdoll* body = target->Ragdoll();
    Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
    engine::Transform* point = bone && bone->Transform() ? bone->Transform() : &target->transform();
    // Hung on the target with its world position kept, the light flies to local zero and so
    // follows the body as it moves.
    transform().SetParent(point, true);
    transform().SetRotation(engine::math::LookRotation(point->position() - transform().position()));
    _reached = engine::Ref<engine::Transform>(point);
    // The flight targets the light, and returning the light kills it: the light is alive and this flight is its
    // own whenever the callback runs.
    flight_ = engine::tw::LocalMove(transform(), engine::Vec3(0), speed);
    // Speed based, so the number passed as speed is units per second: 6 units at 12 take 0.5 s.
    flight_->SetSpeedBased().SetTarget(self).OnComplete([this] {
      if (engine::Transform* at = _reached.Get()) OnEnemyReached(*at);
    });
    return;
  }
  engine::Camera* camera = engine::Camera::main();
  if (camera) _planes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);
  const engine::Vec3 dir = _side == Side::Right  ? engine::Vec3(1, 0, 0)
                           : _side == Side::Left ? engine::Vec3(-1, 0, 0)
                                                 : engine::Vec3(0, 1, 0);
  // The side's value serves as a plane index, so the enum's order must match that of
  // CalculateFrustumPlanes. None uses the top plane, as its dir points up.
  const int index = _side == Side::None ? static_cast<int>(Side::Top) : static_cast<int>(_side);
  float e = 0;
  if (!camera || !_planes[static_cast<size_t>(index)].Raycast(engine::Ray(character.Position(), dir), e)) {
    engine::Log::Error("No intersection with camera frustrum. Weird.");
    return;
  }
  // e is the distance from the hero to the edge of the view, and 10 more carries the light past
  // it: e = 8 gives 18 units.
  const engine::Vec3 to = character.Position() + dir * (e + 10) + _lightOffset;
  flight_ = engine::tw::Move(transform(), to, speed);
  flight_->SetSpeedBased().SetTarget(self).OnComplete([this] {
    FXPool::Play(punchFx, transform().position(), engine::math::Euler(0, 90, 0));
    ReturnToPool();
  });
}

void Light::OnEnemyReached(engine::Transform& transformReached) {
  // The target may be gone by now; the impact effect plays all the same. ReturnToPool comes last
  // because it clears _target.
  if (Enemy* target = _target.Get()) target->AddDamage(_damage, this, AttackType::NORMAL, true, true);
  FXPool::Play(punchFx, transformReached.position(), engine::math::Euler(0, 90, 0));
  ReturnToPool();
}

// The flight is killed first so that it cannot finish on a light already handed out again. _timer
// and _readyToFire must be reset here, as SpawnMagicLight does not set them for a new light.
void Light::ReturnToPool() {
  if (flight_) flight_->Kill();
  flight_ = nullptr;
  _target = nullptr;
  _reached = nullptr;
  _projectile = false;
  _timer = 0;
  _readyToFire = false;
  _state = State::None;
  Pool::Instance()->Return(this);
}
