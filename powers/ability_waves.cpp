/*
 * Turns a landed hit into wave damage on one side of the hero. Each Influnce rolls its damage a
 * single time from the hero's powers and scales it by the level's percent. The force wave spends
 * that damage at once on the enemies in range, while the other two powers instantiate a template
 * and pass the damage to its component through Init. From then on the component's Update moves the
 * wave and calls MovingWaveHit::Run, with the wave itself holding the list of enemies already hit.
 * Init has to run before the first Update, as it supplies damage and direction.
 */
#include "powers/ability_waves.hpp"

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/scratch_copy.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// Every call is a fresh random roll, so callers take it once per wave and give the same amount to
// each enemy.
float SpecialDamage(Character& hero, Zolt::Data::DamageItemID attack) {
  return Zolt::Data::DB::Instance()->damage()->GetSpecialDamage(attack, hero.Abilities());
}

// A hit may move or remove enemies, and lanes, while a power walks them: it walks copies.
using Lanes = std::remove_cvref_t<decltype(std::declval<const Character&>().Layers())>;
// Never defined: they serve only as template arguments, so the lane copy and the enemy copy nested
// inside it are distinct ScratchCopy types.
struct WaveLanes;
struct WaveEnemies;

engine::Transform* LevelRoot() { return Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr; }

// Hit by a moving wave: damage, then a short push along its travel.
void HitAndPush(Enemy& enemy, float damage, Zolt::RuntimeFlow::IAttacker& wave, int travel, float force) {
  enemy.AddDamage(damage, &wave, AttackType::NORMAL, true, true);
  enemy.AddPushTween(engine::Vec2Int(travel, 0), force, &wave, 0.2f, 0);
}

}  // namespace

engine::Quat WaveFacing(int directionX) { return engine::math::Euler(0, directionX > 0 ? 0.0f : 180.0f, 0); }

// ---------------------------------------------------------------- shared

engine::Transform& HeroAttacker::transform() const {
  // The result is a reference and cannot say "no hero", hence the throw. SetHero must have run
  // before a hit asks its attacker for a transform.
  Character* hero = Hero();
  if (!hero) throw std::logic_error("a power's hit outlived its hero");
  return hero->transform();
}

void HeroAttacker::SetHero(Character& hero) { hero_ = engine::Ref<engine::Object>(&hero); }

// The hero is stored as a plain Object and cast back on each read; a null reference stays null
// through the cast.
Character* HeroAttacker::Hero() const { return dynamic_cast<Character*>(hero_.Get()); }

Character* MovingWaveHit::LevelHero() {
  if (!Runtime::HasInstance()) return nullptr;
  Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->Character() : nullptr;
}

void MovingWaveHit::Run(Character& hero, int side, int travel, float x, float hitOffset,
                        std::vector<engine::Ref<Enemy>>& affected, const std::function<void(Enemy&)>& onHit) {
  // A wave made per hit starts with an empty list: one block for every enemy it could reach, not one per growth.
  if (affected.capacity() == 0) {
    size_t reachable = 0;
    for (const auto& lane : hero.Layers())
      if (lane && lane->direction == side) reachable += lane->enemies().size();
    affected.reserve(reachable);
  }
  for (const auto& lane : Zolt::ScratchCopy<WaveLanes, Lanes::value_type>(hero.Layers())) {
    if (!lane || lane->direction != side) continue;
    for (const engine::Ref<Enemy>& ref : Zolt::ScratchCopy<WaveEnemies, engine::Ref<Enemy>>(lane->enemies())) {
      Enemy* enemy = ref.Get();
      if (!enemy) continue;
      bool seen = false;
      for (const auto& a : affected) seen = seen || a.Get() == enemy;
      if (seen) continue;
      // With hitOffset 0.1, a wave moving right reaches an enemy whose RightBorder is 5 as soon as
      // x is above 4.9. This is a threshold, not an overlap, so an enemy already far behind the
      // wave is also hit if it is not yet listed.
      const bool reached = travel > 0 ? x > enemy->RightBorder() - hitOffset : x < enemy->LeftBorder() + hitOffset;
      if (!reached) continue;
      affected.emplace_back(enemy);
      onHit(*enemy);
    }
  }
}

// ---------------------------------------------------------------- force wave

void AbilityWave::Influnce(Character& character, Enemy&, float) {
  // Must come before the hits: this power passes itself as the attacker, and its transform()
  // throws without a hero.
  SetHero(character);
  const int d = isReverse ? -character.Direction().x : character.Direction().x;
  // The level value is a percent: a roll of 50 at level value 30 gives 15.
  const float damage = SpecialDamage(character, character.CurrentAttackId()) * CurrentLevelData() / 100;
  const engine::Vec3 at = character.Position();
  for (const auto& lane : Zolt::ScratchCopy<WaveLanes, Lanes::value_type>(character.Layers())) {
    if (!lane || lane->direction != d) continue;
    for (const engine::Ref<Enemy>& ref : Zolt::ScratchCopy<WaveEnemies, engine::Ref<Enemy>>(lane->enemies())) {
      Enemy* enemy = ref.Get();
      // Range is measured from the hero's position, and an enemy at exactly _distance is still
      // hit.
      if (enemy && engine::math::Distance(enemy->Position(), at) <= _distance)
        enemy->AddDamage(damage, this, AttackType::NORMAL, true, true);
    }
  }
  if (engine::GameObject* tmpl = _fxTemplate.Get())
    engine::Object::Instantiate(*tmpl, at, WaveFacing(d >= 0 ? 1 : -1), nullptr);
  if (engine::AudioSystem::SoundGroupExists(SoundName)) engine::AudioSystem::PlaySound(SoundName);
}

// ---------------------------------------------------------------- finisher wave

void AbilityFinisherWave::Influnce(Character& character, Enemy&, float) {
  if (!character.IsCurrentAttackFinisher()) return;
  engine::GameObject* tmpl = _waveTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no wave template");
    return;
  }
  // Rolled now and carried by the wave, so powers gained while it glides do not change its damage.
  const float damage = SpecialDamage(character, character.CurrentAttackId()) * CurrentLevelData() / 100;
  // Made unrotated at the hero; Init turns it. The wave is its own attacker with its own
  // transform, so this power needs no SetHero.
  engine::GameObject* go =
      engine::Object::Instantiate(*tmpl, character.Position(), engine::Quat(1, 0, 0, 0), LevelRoot());
  if (auto* wave = go->GetComponent<AbilityFinisherWaveWave>()) wave->Init(damage, character.Direction());
}

void AbilityFinisherWaveWave::Init(float damage, engine::Vec2Int direction) {
  _damage = damage;
  _direction = direction;
  transform().SetRotation(WaveFacing(direction.x));
}

void AbilityFinisherWaveWave::Update() {
  if (IsDestroying()) return;
  const int travel = _direction.x >= 0 ? 1 : -1;
  const float step = _moveSpeed * GameplayClock::DeltaTime();
  transform().SetPosition(transform().position() + engine::Vec3(step * static_cast<float>(travel), 0, 0));
  // Counts the path length without sign, so the limit works the same in both directions. At speed
  // 8 and a delta of 0.05 each update adds 0.4, and a _distance of 10 lasts about 25 updates.
  _passedDistance += step;
  if (Character* hero = MovingWaveHit::LevelHero())
    MovingWaveHit::Run(*hero, travel, travel, transform().position().x, hitOffset, _affectedEnemies,
                       [&](Enemy& e) { HitAndPush(e, _damage, *this, travel, _pushForce); });
  // Checked after the hit test, so the last step still hits what it reached.
  if (_passedDistance >= _distance) engine::Object::Destroy(&gameObject());
}

// ---------------------------------------------------------------- sonic punch

void AbilityPelmoraPunch::Influnce(Character& character, Enemy&, float) {
  SetHero(character);
  const float now = engine::Time::time;
  // With a delay of 1.5 and the last wave at 10, hits before 11.5 send nothing. The time is
  // stamped before the template check, so a missing template is logged once per delay and not on
  // every hit.
  if (now < lastTime + delay) return;
  lastTime = now;
  engine::GameObject* tmpl = _waveTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no wave template");
    return;
  }
  // Always based on PUNCH_0, whichever attack landed, and without the superpower multiplier. A
  // roll of 20 with damageMultiplyer 1.5 and level value 50 gives 15.
  const float damage =
      Zolt::Data::DB::Instance()->damage()->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, character.Abilities()) *
      damageMultiplyer * CurrentLevelData() / 100;
  engine::GameObject* go =
      engine::Object::Instantiate(*tmpl, character.Position(), engine::Quat(1, 0, 0, 0), LevelRoot());
  if (auto* wave = go->GetComponent<AbilityPelmoraPunchWave>())
    wave->Init(damage, character.Direction(), character.transform(), maxDistance, pushForce, maxLifetime,
               PositionCurve);
  if (engine::AudioSystem::IsSoundGroupPlaying(SoundName)) engine::AudioSystem::StopAllOfSound(SoundName);
  if (engine::AudioSystem::SoundGroupExists(SoundName)) engine::AudioSystem::PlaySound(SoundName);
}

void AbilityPelmoraPunchWave::Init(float damage_, engine::Vec2Int direction_, engine::Transform& follow_,
                                   float maxDistance_, float pushForce_, float maxLifetime_,
                                   const engine::Curve& positionCurve_) {
  damage = damage_;
  direction = direction_;
  follow = &follow_;
  maxDistance = maxDistance_;
  pushForce = pushForce_;
  maxLifetime = maxLifetime_;
  positionCurve = positionCurve_;
  // Keeps the launch side for the wave's whole life, while direction flips when the wave turns
  // back.
  startDirection = direction_.x >= 0 ? 1.0f : -1.0f;
  transform().SetRotation(WaveFacing(direction_.x));
  transform().SetPosition(follow_.position());
  lastPosition = follow_.position().x;
}

void AbilityPelmoraPunchWave::Update() {
  if (IsDestroying()) return;
  lifetime += GameplayClock::DeltaTime();
  // Read before the move below, which needs the old x to tell which way the wave went.
  lastPosition = transform().position().x;
  // A hero that left the level leaves the wave where it is.
  const engine::Vec3 anchor = follow ? follow->position() : transform().position();
  // A lifetime limit of zero counts as fully elapsed, which avoids the division; the wave is then
  // destroyed at the end of this same update.
  const float share = maxLifetime > 0 ? lifetime / maxLifetime : 1;
  // Offset from the hero's present position: a curve value of 0.8 with maxDistance 4 puts the wave
  // 3.2 away on the launch side.
  const engine::Vec3 at = anchor + engine::Vec3(positionCurve.Evaluate(share) * maxDistance * startDirection, 0, 0);
  transform().SetPosition(at);
  // Taken from the real change in x, so the hero's own movement counts as well as the curve.
  const int moving = at.x > lastPosition ? 1 : -1;
  if (moving != direction.x) {
    // Forgetting the enemies hit so far lets the wave hit them again on its way back.
    _affectedEnemies.clear();
    direction = engine::Vec2Int(moving, 0);
    transform().SetRotation(WaveFacing(moving));
  }
  // The side stays that of the launch while travel follows the motion, so a returning wave hits
  // the same lanes but pushes enemies back towards the hero.
  if (Character* hero = MovingWaveHit::LevelHero())
    MovingWaveHit::Run(*hero, static_cast<int>(startDirection), moving, at.x, hitOffset, _affectedEnemies,
                       [&](Enemy& e) { HitAndPush(e, damage, *this, moving, pushForce); });
  if (lifetime >= maxLifetime) engine::Object::Destroy(&gameObject());
}
