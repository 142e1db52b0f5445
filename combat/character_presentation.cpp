// The hero's presentation outside the punches: facing, the heroic pose and jump out, the level-end dance with its
// emotion bubble, the fly-away waits and the menu idle routine.
#include <algorithm>

#include "combat/character.hpp"
#include "combat/combat_fx.hpp"
#include "data/db.hpp"
#include "engine/anim/clip.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "powers/ability.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// Gives 0 when the animator or the clip is missing, so callers must cope with a zero length.
float ClipLength(engine::Animator* animator, const std::string& name) {
  if (!animator) return 0;
  for (const engine::AnimationClip* clip : animator->clips())
    if (clip && clip->Name() == name) return clip->length;
  return 0;
}

// A hero without a location is measured in the current one; with no world or domain at his x the
// height counts as 0.
float DomainHeight(const Character& hero) {
  ::Location* loc = hero.location() ? hero.location() : Runtime::Instance()->CurrentLocation();
  ::World* world = loc ? loc->World() : nullptr;
  auto domain = world ? world->GetVerticalDomain(hero.Position().x) : nullptr;
  return domain ? domain->height : 0.0f;
}
}  // namespace

// Does nothing for an unchanged direction, so repeated calls do not restart the turn. An x of 1
// turns to 90 degrees, -1 to -90.
void Character::Look(engine::Vec2Int direction) {
  if (direction == _directionLook) return;
  // The angles themselves are interpolated, so a turn from 90 to -90 passes through 0.
  engine::tw::LocalRotate(transform(), engine::Vec3(0, static_cast<float>(direction.x) * 90.0f, 0), 0.1f,
                          engine::RotateMode::FastBeyond360);
  _directionLook = direction;
}

// Strikes the pose, waits _jumpDelay, then starts the jump out. It ends waitForResultScreen
// seconds after the jump begins, whether or not the flight tweens have finished.
engine::Routine Character::ToHeroPose(bool userInputIgnore) {
  if (auto* anim = animator()) anim->SetBool("HeroPose", true);
  SetPunchState(CharacterStatePunches::None);
  SetAnimatorSpeed("Heroic", 1, 10);
  if (auto* anim = animator()) anim->CrossFadeInFixedTime("HeroicPose", 0.1f);
  UserInputIgnore = userInputIgnore;
  engine::tw::Rotate(transform(), engine::Vec3(0, 90, 0), rotateTime);
  co_await engine::Wait::Seconds(_jumpDelay);
  CombatFx::Play(FX::FXType::HeroJump, Position(), engine::math::Identity());
  Inventory::Instance()->boosterStatus.Save();
  CombatFx::BeginProxy();
  ::Location* loc = _location ? _location : Runtime::Instance()->CurrentLocation();
  const float heroX = Position().x;
  float rightEdge = heroX;
  if (loc)
    rightEdge = loc->Space().FromSpace(engine::Vec2(heroX, 0), ScreenSpaceAnchor::Right, CombatFx::GameCamera()).x;
  const float targetX = rightEdge - heroX + 2;
  // An absolute height above the hero's domain: a flyHeight of 1.5 over a domain at 4 gives 22.
  const float targetY = flyHeight * 12 + DomainHeight(*this);
  // Progress is the product of two curves at the same moment: flySpeed 0.8 and landing curve 0.5
  // put the hero at 0.4 of the way. Both must reach 1 at the end for him to arrive at the target.
  // The curve is held by reference, so it has to outlive the tween.
  auto ease = [this](const engine::Curve& c) {
    return [this, &c](float t, float d) {
      const float u = d > 0 ? t / d : 1.0f;
      return flySpeed.Evaluate(u) * c.Evaluate(u);
    };
  };
  engine::tw::MoveX(transform(), targetX, isLandingAnimationTime)->SetEase(ease(landingMoveX));
  engine::tw::MoveY(transform(), targetY, isLandingAnimationTime)->SetEase(ease(landingMoveY));
  co_await engine::Wait::Seconds(waitForResultScreen);
}

// Returns the length of the blend and the turn, so that the caller can wait for them.
float Character::ToIdleFromHeroPose() {
  if (auto* anim = animator()) anim->SetBool("HeroPose", false);
  PlayIdle(0.5f);
  engine::tw::Rotate(transform(), engine::Vec3(0, 90, 0), 0.5f);
  return 0.5f;
}

engine::Routine Character::WaitUntilCanFlyAway() {
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  co_await engine::Wait::Seconds(shared ? shared->characterFlyDelay : 1.0f);
  co_await WaitUntilCanFlyAwayNoDelay();
}

// Waits first for the abilities, then for a dead hero to be revived. Abilities are not looked at
// again after the second wait. Revive has to clear _isDead, or this never ends.
engine::Routine Character::WaitUntilCanFlyAwayNoDelay() {
  auto busy = [this] {
    return std::any_of(_abilities.begin(), _abilities.end(), [](const Ability* a) { return a->Busy; });
  };
  while (busy()) co_await engine::Wait::Seconds(engine::Time::deltaTime);
  while (_isDead) co_await engine::Wait::Seconds(engine::Time::deltaTime);
}

// Turns the hero to the right, moves the camera proxy to the lobby view and plays one random dance
// with a bubble. Without a proxy or dance data those parts are skipped, but the waits still run.
engine::Routine Character::PlayDanceAtTheLevelEnd() {
  Runtime::Instance()->isEndLevel = true;
  Look(engine::Vec2Int(1, 0));
  if (engine::Transform* proxy = CombatFx::BeginProxy()) {
    const engine::Vec3 to(Position().x, CombatFx::LobbyYOffset() + DomainHeight(*this), CombatFx::LobbyZOffset());
    engine::tw::Move(*proxy, to, toDanceCameraTransitionDuration);
    engine::tw::Rotate(*proxy, CombatFx::LobbyCameraRotation(), toDanceCameraTransitionDuration);
  }
  co_await engine::Wait::Seconds(danceDelay);
  if (!danceAnimationData.empty()) {
    const auto& dance =
        danceAnimationData[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(danceAnimationData.size())))];
    // The dance is sped up or slowed down so that its repeats fill danceDuration: a 2-second clip
    // repeated 3 times over 4 seconds plays at 1.5.
    const float length = ClipLength(animator(), dance.animationName) * static_cast<float>(dance.repeats);
    if (auto* anim = animator()) {
      anim->CrossFadeInFixedTime(dance.stateName, toDanceCrossFadeTime);
      anim->SetFloat("DanceSpeed", danceDuration > 0 ? length / danceDuration : 1.0f);
    }
  }
  co_await engine::Wait::Seconds(emotionDelay);
  ShowEmotion();
  // The emotion delay is part of the dance time: with a duration of 5 and a delay of 1, the bubble
  // starts to shrink 4 seconds after it appeared.
  co_await engine::Wait::Seconds(danceDuration - emotionDelay);
  HideEmotion();
}

void Character::ShowEmotion() {
  if (!emotionPfb) return;
  engine::GameObject* bubble = engine::Object::Instantiate(*emotionPfb, &transform(), false);
  // Remembered so that HideEmotion can find the bubble later.
  emotion = bubble;
  // The picture goes onto the first child's material; a prefab without a child or renderer keeps
  // its own look.
  if (!emotions.empty() && bubble->transform().childCount() > 0) {
    engine::Transform* first = bubble->transform().GetChild(0);
    if (auto* r = first->gameObject().GetComponent<engine::Renderer>())
      if (auto* m = r->material()) {
        auto* tex = emotions[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(emotions.size())))].Get();
        m->SetTexture("_MainTex", dynamic_cast<engine::Texture*>(tex));
      }
  }
  bubble->transform().SetLocalPosition(emotionOffset);
  // Starts at nothing so that the tween below can grow it to full size.
  bubble->transform().SetLocalScale(engine::Vec3(0));
  // Sets the world rotation, so the bubble does not take over the way the hero is facing.
  bubble->transform().SetRotation(engine::math::Identity());
  engine::tw::Scale(bubble->transform(), 1.0f, showEmotionDuration)->SetEase(showEmotionScaleCurve);
}

void Character::HideEmotion() {
  engine::GameObject* bubble = emotion.Get();
  if (!bubble) return;
  // The callback holds a reference rather than the pointer, since the bubble may be gone before
  // the shrinking ends.
  engine::Ref<engine::GameObject> ref(bubble);
  engine::tw::Scale(bubble->transform(), 0.0f, hideEmotionDuration)->SetEase(hideEmotionScaleCurve).OnComplete([ref] {
    if (auto* b = ref.Get()) engine::Object::Destroy(b);
  });
}

// Stops a running routine first, so two of them never drive the animator at once.
void Character::StartIdleAnimation() {
  StopIdleAnimation();
  idleRoutine_ = StartRoutine(MenuIdleRoutine());
}

void Character::StopIdleAnimation() {
  if (idleRoutine_.IsRunning()) StopRoutine(idleRoutine_);
  idleRoutine_ = engine::RoutineHandle();
}

// Alternates for ever between a stretch of plain idle and one random rare clip, until
// StopIdleAnimation ends it.
engine::Routine Character::MenuIdleRoutine() {
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  const std::string idleName = shared ? shared->idle0AnimName : std::string();
  idle0Duration = ClipLength(animator(), idleName);
  rareIdleAnimLengths.clear();
  // Lengths keep the order of the names, and a missing clip still takes a place with 0, so one
  // index serves both lists.
  if (shared)
    for (const auto& name : shared->rareIdleAnimNames) rareIdleAnimLengths.push_back(ClipLength(animator(), name));
  const int maxRepeats = shared ? shared->maxIdle0RepeatTimes : 2;
  while (true) {
    const int n = engine::Random::Range(1, maxRepeats);
    // The wait covers whole loops: a 2-second idle with n at 3 runs for 6 seconds.
    co_await engine::Wait::Seconds(idle0Duration * static_cast<float>(n));
    if (rareIdleAnimLengths.empty()) continue;
    const int i = engine::Random::Range(0, static_cast<int>(rareIdleAnimLengths.size()));
    if (auto* anim = animator()) {
      anim->SetTrigger("RareIdle");
      // The animator counts rare clips from 1, so list entry 0 is sent as 1.
      anim->SetInteger("RareIdleIndex", i + 1);
    }
    // Lets the rare clip play out before the next stretch of idle is timed.
    co_await engine::Wait::Seconds(rareIdleAnimLengths[static_cast<size_t>(i)]);
  }
}

// Shows the dance on the current location's hero at once, without a blend and with DanceSpeed left
// as it was.
void Character::DanceAnimationData::PlayOnPolygon() const {
  Location* loc = Runtime::Instance()->CurrentLocation();
  if (Character* hero = loc ? loc->Character() : nullptr)
    if (auto* anim = hero->animator()) anim->Play(stateName);
}

}  // namespace Zolt::RuntimeFlow
