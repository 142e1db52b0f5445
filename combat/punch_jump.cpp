// Jumps onto and off tall objects: the decision before a punch, the flight along the spot's path, the catch of an
// enemy in mid-air and the release of control before the flight ends.
#include <algorithm>

#include "combat/character.hpp"
#include "combat/combat_fx.hpp"
#include "combat/hud.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "foundation/behaviour_extensions.hpp"

using Zolt::RuntimeFlow::Character;

namespace {
// Exactly zero gives 0, so a hero level with the object's centre has it on neither side.
int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Falls back to default settings when the database has none, so callers need no null check.
const SpotJumpSettings& JumpSettings() {
  static const SpotJumpSettings defaults;
  auto* s = Zolt::Data::DB::Instance()->characterSpotJumpSettings();
  return s ? *s : defaults;
}

// Takes each living enemy out of its lane and enters it again. It walks a copy of the list, so
// changes to the location's enemies during the calls cannot break the loop; dead enemies are left
// as they are.
void RejoinLanes(Location* location) {
  if (!location) return;
  for (const auto& ref : std::vector<engine::Ref<Enemy>>(location->Enemies())) {
    Enemy* e = ref.Get();
    if (!e || e->IsDead()) continue;
    e->RemoveFromCharacterLayer();
    e->AddToCharacterLayer(engine::Vec3(0), false);
  }
}

void EnableSuperPunch(bool on) { Zolt::RuntimeFlow::Hud::SuperPunchEnabled.Invoke(on); }
}  // namespace

// Decides whether a tap means a jump. On success it stores the object, the spot and the state that
// StartJump reads, so it has to come first. It refuses while a flight state is still set.
bool PunchAttack::CheckVerticalGameplay(engine::Vec2Int direction, Character& character, Location* location) {
  if (_state == AttackState::FlyUp || _state == AttackState::FlyDown) return false;
  ::Location* loc = location ? location : Runtime::Instance()->CurrentLocation();
  ::World* world = loc ? loc->World() : nullptr;
  if (!world) return false;
  const float x = character.Position().x;
  const auto& lanes = character.Layers();
  for (const auto& env : world->_enviroments) {
    if (!env || !env->TallObjectPiece) continue;
    for (const auto& domain : env->TallObjectPiece->boundsDomains) {
      TallObject* tall = domain.tallObject.Get();
      if (!tall) continue;
      const int s = Sign(tall->transform().position().x - x);
      // From the ground the tap must point at the object; from the top it must not point at the
      // object's centre. With the object at 5, a hero on the ground at 2 jumps on a right tap, and
      // a hero on top at 5.5 jumps off on a right tap.
      if (character.OnGround ? direction.x != s : direction.x == s) continue;
      // An enemy at hand on the tapped side is punched instead.
      const Zolt::RuntimeFlow::CharacterLayer* side = nullptr;
      for (const auto& lane : lanes)
        if (lane && lane->direction == direction.x) {
          side = lane.get();
          break;
        }
      if (side && side->First()) continue;
      // On each side the jump zone is the open stretch between the ground bound and the tall
      // bound; the bounds themselves are outside.
      auto inLeft = [&](float p) { return p > tall->leftHeroGroundBound() && p < tall->leftHeroTallBound(); };
      auto inRight = [&](float p) { return p > tall->rightHeroTallBound() && p < tall->rightHeroGroundBound(); };
      const float ahead = x + static_cast<float>(direction.x);
      // Both the hero and the point one unit along the tap must be in a zone. With a left zone
      // from 2 to 6, a right tap at 4 passes because 5 is inside, and one at 5.5 fails because 6.5
      // is not.
      if (!(inLeft(x) || inRight(x)) || !(inLeft(ahead) || inRight(ahead))) continue;
      activeTall = tall;
      // This points into the tall object, so it may be used only while activeTall still resolves;
      // StartJump tests that first.
      activeSpot = inLeft(ahead) ? &tall->leftSpotHero : &tall->rightSpotHero;
      _character = &character;
      character.Look(direction);
      isFlying = false;
      _state = character.OnGround ? AttackState::FlyUp : AttackState::FlyDown;
      return true;
    }
  }
  return false;
}

void PunchAttack::StartJump(Character& character, Location* location, engine::Vec2Int direction) {
  TallObject* tall = activeTall.Get();
  if (!tall || !activeSpot) return;
  const SpotJumpSettings& settings = JumpSettings();
  const bool up = _state == AttackState::FlyUp;
  character.hpBarForceFollowStop = true;
  std::vector<engine::Vec3> path;
  const engine::Vec3 origin = tall->transform().position();
  // The spot's points are relative to the object and are moved into the world here. They are
  // listed for the way up, so a jump down follows them reversed.
  for (const auto& p : activeSpot->FlyPoints) path.push_back(p + origin);
  if (!up) std::reverse(path.begin(), path.end());
  // Every callback below compares its record with jump_, so one left over from an earlier jump
  // cannot steer, strike or end the current one.
  auto record = std::make_shared<JumpRecord>();
  record->direction = direction;
  record->up = up;
  record->location = location ? location : Runtime::Instance()->CurrentLocation();
  record->flyFx = Zolt::RuntimeFlow::CombatFx::PlayAttached(FXType::JumpInFlying, character.transform());
  if (!path.empty())
    Zolt::RuntimeFlow::CombatFx::PlayDelayed(
        FXType::JumpLanding, path.back(), character.transform().rotation(),
        up ? settings.fxLandingToTallObjectDelay : settings.fxLandingToGroundDelay);
  // CompleteJump undoes both this and the disabled super punch.
  character.IsGod = true;
  EnableSuperPunch(false);
  if (::Location* loc = record->location.Get())
    if (::World* world = loc->World()) record->domain = world->GetVerticalDomain(character.Position().x);
  jump_ = record;
  const float duration = up ? settings.AnimationJumpSpeed : settings.AnimationToGroundSpeed;
  // Has to be set before the tween runs, because EaseJump divides by it.
  flyDuration = duration;
  lifeFly = 1;
  evulateFly = 0;
  auto tween = engine::tw::Path(character.transform(), path, duration, engine::PathType::CatmullRom,
                                engine::PathMode::Full3D, 10);
  // The ease function also does work: it drives the animation and refreshes lifeFly and
  // evulateFly, which InterceptJump compares with the enemy's.
  tween->SetEase([this, record](float tau, float d) {
    if (jump_ != record) return d > 0 ? tau / d : 1.0f;
    EaseJump(tau);
    return evulateFly;
  });
  tween->OnUpdate([this, record] {
    if (jump_ == record) InterceptJump();
  });
  tween->OnComplete([this, record] {
    if (jump_ == record) CompleteJump();
  });
  // Control comes back after a share of the flight: 0.8 of a 0.5 second jump is 0.4 seconds.
  Zolt::BehaviourExtensions::Wait(character, duration * settings.ConrolReleseNormalized, [this, record] {
    if (jump_ == record) ReleaseJump();
  });
  // Flipped at take-off, so during the flight it already describes the landing place.
  character.OnGround = !up;
}

void PunchAttack::EaseJump(float tau) {
  Character* hero = Hero();
  const SpotJumpSettings& settings = JumpSettings();
  const bool up = jump_ && jump_->up;
  const float d = flyDuration;
  // Flight progress from 0 to 1: 0.2 seconds into a 0.5 second jump is 0.4. A zero duration counts
  // as finished.
  const float u = d > 0 ? std::clamp(tau / d, 0.0f, 1.0f) : 1.0f;
  if (engine::Animator* anim = hero ? hero->animator() : nullptr) {
    // Up to the threshold the jump clip is set to the flight's own progress on each call, so clip
    // and path stay in step. After it a single fade to idle fills the rest: with a threshold of
    // 0.8 and 0.5 seconds, that is 0.1 seconds.
    if (tau < settings.AnimationToIdleCrossFade * d) {
      anim->Play(up ? "JumpToHighObject" : "JumpToGround", 0, u);
    } else if (jump_ && !jump_->crossFadeStarted) {
      jump_->crossFadeStarted = true;
      anim->CrossFadeInFixedTime(hero->PunchState() == CharacterStatePunches::Weapon ? "Battlestaff Idle" : "Idle",
                                 (1 - settings.AnimationToIdleCrossFade) * d, 0);
    }
  }
  lifeFly = 1 - u;
  evulateFly = (up ? settings.AnimationJumpCurve : settings.AnimationToGroundCurve).Evaluate(u);
}

// Runs on each tween update and catches at most one enemy per jump, with IsCanceled as the latch.
// An enemy in the lane ahead comes first; without one, an enemy flying at the opposite spot is
// tested.
void PunchAttack::InterceptJump() {
  if (!jump_ || jump_->IsCanceled) return;
  TallObject* tall = activeTall.Get();
  if (!tall) return;
  const int tap = jump_->direction.x;
  const bool up = jump_->up;
  ::Location* loc = jump_->location.Get();
  const Zolt::RuntimeFlow::CharacterLayer* ahead = nullptr;
  if (jump_->domain)
    for (const auto& lane : jump_->domain->_layers)
      if (lane && lane->direction == tap) {
        ahead = lane.get();
        break;
      }
  Enemy* first = ahead ? ahead->First() : nullptr;
  if (!first) {
    Spot& spot = up ? (tap < 0 ? tall->rightSpotEnemy : tall->leftSpotEnemy)
                    : (tap > 0 ? tall->rightSpotEnemy : tall->leftSpotEnemy);
    Enemy* e = spot.enemyFly.Get();
    if (!e || e->IsDead()) return;
    AI* brain = e->AI();
    if (!brain) return;
    // The two have met when their progress adds up to at least 1, such as hero 0.6 and enemy 0.4,
    // or when the enemy has no less flight left than the hero.
    const bool meet = (evulateFly > 0 && brain->evulateFly() >= 1 - evulateFly) || brain->lifeFly() >= lifeFly;
    const int facing = engine::math::RoundToInt(e->Direction.x);
    // An enemy facing the way of the tap is moving along with the hero, not towards him, and is
    // let be.
    if (!meet || facing == tap) return;
    if (up) engine::Log::Debug(engine::text::Format("{0} != {1}", facing, tap));
    jump_->IsCanceled = true;
    engine::Ref<Enemy> caught(e);
    brain->CancelFly(*this, [this, caught, loc] { DoDamage(caught.Get(), loc, true); });
    return;
  }
  AI* brain = first->AI();
  jump_->IsCanceled = true;
  if (!brain) return;
  // The brain gets its object and spot before the cancel call, as this enemy may not have been
  // flying by them.
  brain->activeTall = tall;
  brain->activeSpot = up ? (tap > 0 ? &tall->leftSpotEnemy : &tall->rightSpotEnemy)
                         : (tap < 0 ? &tall->leftSpotEnemy : &tall->rightSpotEnemy);
  engine::Ref<Enemy> caught(first);
  auto blow = [this, caught, loc] { DoDamage(caught.Get(), loc, true); };
  if (up)
    brain->CancelFlyToTallObject(*this, blow);
  else
    brain->CancelFlyToGround(*this, blow);
}

// Runs partway through the flight; the lanes are rebuilt here so that the next tap finds its
// targets.
void PunchAttack::ReleaseJump() {
  isFlying = true;
  RejoinLanes(jump_ ? jump_->location.Get() : nullptr);
}

// The super punch is enabled again even when the hero is gone. After a jump up the lanes are
// rebuilt once more, now from the landing place.
void PunchAttack::CompleteJump() {
  Character* hero = Hero();
  if (hero) hero->IsGod = false;
  EnableSuperPunch(true);
  if (jump_ && jump_->flyFx) engine::Object::Destroy(&jump_->flyFx->gameObject());
  if (jump_ && jump_->up) {
    isFlying = true;
    RejoinLanes(jump_->location.Get());
  }
}
