/*
 * Runs the dome as a loop of three states, Appear, Work and Recharge, which share one timer that
 * restarts at each change. UpdateAbility moves the loop on, and ModifyDamage only looks at the
 * state, so the state and not the visible dome decides whether a hit is blocked. When Work runs
 * out, LaunchWaves takes wave objects from the pool; from then on each moves, hits and returns
 * itself without the shield. Hide and EndLevel burst the dome early and send no waves.
 */
#include "powers/ability_shield.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/fx_type.hpp"
#include "data/parametr.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/renderer.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/gameplay_clock.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_waves.hpp"
#include "powers/own_materials.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// No runtime or no current location counts as a stopped clock; HasInstance is asked first because
// the later calls need the runtime.
bool ClockRuns() {
  if (!Runtime::HasInstance()) return false;
  if (Runtime::IsPolygon()) return true;
  Location* location = Runtime::Instance()->CurrentLocation();
  return location && location->IsWaveActive();
}

}  // namespace

Character* AbilityShield::Hero() const { return dynamic_cast<Character*>(character_.Get()); }

void AbilityShield::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  character_ = engine::Ref<engine::Object>(&character);
  if (engine::GameObject* tmpl = _shield.Get()) {
    _dome = engine::Object::Instantiate(*tmpl, character.transform().parent(), false);
    // The dome's own scale is where growth starts and what each recharge goes back to.
    startScale = _dome->transform().localScale();
  } else {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no dome template");
  }
  _state = State::Appear;
}

void AbilityShield::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  if (engine::GameObject* dome = _dome.Get()) engine::Object::Destroy(dome);
  // With the reference emptied, later calls skip the dome work.
  _dome = nullptr;
}

// A higher threshold belongs to the start of the fade: it runs from 2.5 down to 0. Renderers added
// to the dome after its first call here are not picked up, since the list is rebuilt only for a
// different dome.
void AbilityShield::SetClip(float value) {
  engine::GameObject* dome = _dome.Get();
  if (!dome) return;
  // Runs every frame the dome fades in: the dome's renderers are listed once per dome.
  if (domeRenderersOf_.Get() != dome) {
    domeRenderers_.clear();
    for (engine::Renderer* r : dome->GetComponentsInChildren<engine::Renderer>(true)) domeRenderers_.emplace_back(r);
    domeRenderersOf_ = engine::Ref<engine::GameObject>(dome);
  }
  for (const auto& ref : domeRenderers_) {
    engine::Renderer* r = ref.Get();
    if (!r) continue;
    // The value is written into sharedMaterials, so this has to come before the write.
    OwnMaterialsOnce(*r);
    for (engine::Material* m : r->sharedMaterials())
      if (m) m->SetFloat(ClipThresholdKey, value);
  }
}

// Switching off restarts the timer but leaves _state alone, so a caller that wants a recharge sets
// it itself. Switching on sets the clip before the dome is activated, so it does not show up
// already faded in.
void AbilityShield::ActiveSheld(bool active) {
  _timer = 0;
  if (active) {
    SetClip(2.5f);
    _state = State::Appear;
  }
  if (engine::GameObject* dome = _dome.Get()) dome->SetActive(active);
}

// The burst's effect goes where the dome is in the world, whatever the pose of the hero's parent.
void AbilityShield::Explode() {
  engine::GameObject* dome = _dome.Get();
  Character* hero = Hero();
  if (!dome || !hero) return;
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::ShieldExplosion, dome->transform().position(), hero->transform().parent());
}

void AbilityShield::LaunchWaves() {
  Character* hero = Hero();
  if (!hero) return;
  // Taken once for all waves: special damage 40 with damagePercent 50 gives each wave 20.
  const float damage =
      Zolt::Data::DB::Instance()->damage()->GetSpecialDamage(hero->CurrentAttackId(), hero->Abilities());
  for (size_t i = 0; i < waves.size(); ++i) {
    engine::GameObject* tmpl = waves[i].Get();
    if (!tmpl) continue;
    engine::GameObject* go =
        Pool::Instance()->Get(tmpl, hero->transform().parent(), hero->Position(), engine::Quat(1, 0, 0, 0));
    auto* wave = go ? go->GetComponent<AbilityShieldWave>() : nullptr;
    if (!wave) {
      engine::Log::Error("a wave template of ability " + engine::EnumText(abilityID) + " has no shield wave");
      continue;
    }
    // The side follows the index in the list, so if entry 0 is empty no wave goes right.
    wave->Init(damage * damagePercent / 100, engine::Vec2Int(i == 0 ? 1 : -1, 0));
  }
}

void AbilityShield::UpdateAbility(Character& character) {
  engine::GameObject* dome = _dome.Get();
  // Done before the clock check, so the dome keeps following the hero between waves.
  if (dome) dome->transform().SetPosition(character.Position());
  if (!ClockRuns()) return;
  const float dt = GameplayClock::DeltaTime();
  switch (_state) {
    case State::Work:
      if (_timer > _duration) {
        // The curve need not end at 1, so the full size is set outright. The burst comes before
        // ActiveSheld(false), while the dome is still shown.
        if (dome) dome->transform().SetLocalScale(finalScale);
        Explode();
        LaunchWaves();
        ActiveSheld(false);
        _state = State::Recharge;
      } else {
        // With a duration of 3 and the timer at 1.5 the curve is read at 0.5; if it answers 0.5, a
        // scale of 1 growing to 1.5 stands at 1.25. A duration of zero reads the end of the curve.
        const float k = std::clamp(scaleCurve.Evaluate(_duration > 0 ? _timer / _duration : 1), 0.0f, 1.0f);
        currentScale = startScale + (finalScale - startScale) * k;
        if (dome) dome->transform().SetLocalScale(currentScale);
        _timer += dt;
      }
      break;
    case State::Recharge:
      // The level's number is the recharge time, so a smaller one brings the dome back sooner.
      if (_timer > CurrentLevelData()) {
        if (dome) dome->transform().SetLocalScale(startScale);
        ActiveSheld(true);
      } else {
        _timer += dt;
      }
      break;
    case State::Appear:
      if (_timer > appearDuration) {
        _state = State::Work;
        _timer = 0;
      } else {
        _timer += dt;
        const float t = appearDuration > 0 ? std::clamp(_timer / appearDuration, 0.0f, 1.0f) : 1;
        // At 0.1 of a 0.5 fade, t is 0.2 and the clip 2. The frame that passes the end still sets
        // 0, and the next one switches to Work.
        SetClip(2.5f * (1 - t));
      }
      break;
  }
}

void AbilityShield::ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) {
  // Hits are already blocked during the fade-in, not only in Work.
  if (_state != State::Recharge) damage.Change(0);
}

bool AbilityShield::StackAbility(Character& character, Ability& ability, bool playAddFX) {
  if (!AbilityStackable<float>::StackAbility(character, ability, playAddFX)) return false;
  // A successful stack starts a new fade-in at once, cutting short any recharge.
  ActiveSheld(true);
  return true;
}

void AbilityShield::Hide(Character&) {
  // A recharge under way keeps its elapsed time.
  if (_state == State::Recharge) return;
  Explode();
  ActiveSheld(false);
  _state = State::Recharge;
  if (engine::GameObject* dome = _dome.Get()) dome->transform().SetLocalScale(startScale);
}

void AbilityShield::EndLevel(Character&) {
  if (_state != State::Recharge) {
    if (engine::GameObject* dome = _dome.Get()) dome->transform().SetLocalScale(finalScale);
    Explode();
  }
  ActiveSheld(false);
}

// ---------------------------------------------------------------- wave

void AbilityShieldWave::Init(float damage, engine::Vec2Int direction) {
  _damage = damage;
  _direction = direction;
  transform().SetRotation(WaveFacing(direction.x));
}

void AbilityShieldWave::Update() {
  const int travel = _direction.x >= 0 ? 1 : -1;
  const float step = _moveSpeed * GameplayClock::DeltaTime();
  // Counts the path in either direction, so at speed 1 and distance 10 a wave lives about 10
  // seconds of gameplay time.
  _passedDistance += step;
  transform().SetPosition(transform().position() + engine::Vec3(step * static_cast<float>(travel), 0, 0));
  // The same hit list is passed on every frame of a flight. Without a hero the wave hits nothing
  // but still travels and returns.
  if (Character* hero = MovingWaveHit::LevelHero())
    MovingWaveHit::Run(*hero, travel, travel, transform().position().x, hitOffset, _affectedEnemies, [&](Enemy& e) {
      e.AddDamage(_damage, this, AttackType::NORMAL, true, true);
      e.AddPushTween(_direction, _pushForce, this, 0.2f, 0);
    });
  if (_passedDistance >= _distance) ReturnToPool();
}

void AbilityShieldWave::ReturnToPool() {
  // Cleared before the return, because the pool may hand this wave out again.
  _passedDistance = 0;
  _affectedEnemies.clear();
  Pool::Instance()->Return(this);
}
