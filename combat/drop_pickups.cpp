/*
 * Drives a pickup from landing to its return to the pool. The base class runs two phases, waiting
 * on the ground (ticking) and flying to the hero (flyingToPlayer), while the kinds supply the idle
 * sequence, the effect and any extra conditions. OnHitGround records the landed pose before
 * StartIdle builds on it; the frame step then leads through Pick and Claim to ReturnToPool, or
 * straight there when the wait ends without a pick.
 */
#include "combat/drop_pickups.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "engine/math/math.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
float GameStep() { return Runtime::Instance()->DeltaTime(); }

// Null while there is no runtime or no current location, so callers test the result before using
// it.
Character* Hero() {
  if (!Runtime::HasInstance()) return nullptr;
  Location* loc = Runtime::Instance()->CurrentLocation();
  return loc ? loc->Character() : nullptr;
}

// Without a laboratory table the value is 0, which makes the heal or the punches granted 0 too.
float LaboratoryValue(Zolt::Data::LaboratoryItemID id, int level) {
  auto* table = Zolt::Data::DB::Instance()->laboratory();
  return table ? table->GetCurrentLevelItemData(id, level).value : 0.0f;
}

int SavedLaboratoryLevel(Zolt::Data::LaboratoryItemID id) {
  return Inventory::Instance()->laboratoryStatus.Value().GetItem(id).level;
}
}  // namespace

// ---------------------------------------------------------------- common

void DropPickup::Awake() {
  DropObject::Awake();
  if (auto* v = visual.Get()) startLocalPosY = v->transform().localPosition().y;
}

void DropPickup::OnDisable() { KillIdle(); }

// Safe to repeat: Claim kills the idle and ReturnToPool does so again. The sequence loops
// endlessly, so nothing else ends it.
void DropPickup::KillIdle() {
  if (idleSeq) idleSeq->Kill();
  idleSeq.reset();
}

void DropPickup::OnHitGround() {
  ticking = true;
  if (auto* v = visual.Get()) {
    // World height and rotation at rest; the heart and berserk idles swing around these, so they
    // must be read before StartIdle.
    startPosY = v->transform().position().y;
    startRot = v->transform().rotation();
  }
  if (auto* c = boxCollider.Get()) c->SetEnabled(false);
  if (auto* fx = groundFX.Get()) {
    fx->gameObject().SetActive(true);
    fx->Play(true);
  }
  StartIdle();
}

void DropPickup::OnFrame() {
  Character* hero = Hero();
  const float dt = GameStep();
  if (ticking) {
    // Tested before the distance, so a pickup whose time is up vanishes even with the hero in
    // range.
    if (passedDestroyTime >= timeToDestroy || ExtraVanish()) {
      ticking = false;
      ReturnToPool();
      return;
    }
    // Without a hero the distance is set just out of range, so the pickup keeps ageing and is not
    // picked.
    const float d = hero ? std::fabs(hero->Position().x - transform().position().x) : pickDistance + 1;
    if (d <= pickDistance && ExtraPickCondition())
      Pick(d);
    else
      passedDestroyTime += dt;
  }
  if (!flyingToPlayer) return;
  // Taking effect waits for the authored time, not the shorter flight.
  if (passedFlyTime >= flyToPlayerTime) {
    flyingToPlayer = false;
    Claim();
    return;
  }
  // Read anew each frame, so the flight follows a moving hero.
  engine::Vec3 target = transform().position();
  if (hero) {
    const ::Ragdoll* body = hero->Ragdoll();
    const ::Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
    target = bone && bone->Transform() ? bone->Position() : hero->Position();
  }
  // Capped at 1, so a pickup that arrives early stays on the hero until flyToPlayerTime; a zero
  // flight time also gives 1 instead of a division by zero.
  const float k = calculatedFlyTime > 0 ? std::min(1.0f, passedFlyTime / calculatedFlyTime) : 1.0f;
  transform().SetPosition(engine::math::Lerp(startFlyPos, target, k));
  passedFlyTime += dt;
}

void DropPickup::Pick(float distance) {
  ticking = false;
  flyingToPlayer = true;
  passedFlyTime = 0;
  startFlyPos = transform().position();
  // Closer picks fly for less time at the same speed: with pickDistance 1 and flyToPlayerTime 0.6,
  // a pick at 0.5 arrives after 0.3 s and takes effect at 0.6 s.
  calculatedFlyTime = pickDistance > 0 ? distance * flyToPlayerTime / pickDistance : 0.0f;
  if (auto* fx = triggerFX.Get()) fx->Play(true);
  if (auto* v = visual.Get()) v->SetActive(false);
  if (auto* fx = groundFX.Get()) fx->gameObject().SetActive(false);
  KillIdle();
}

void DropPickup::Claim() {
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::HeartClaim, transform().position(), transform().rotation());
  if (auto* fx = triggerFX.Get()) fx->Stop(true);
  KillIdle();
  // If the hero is gone by now, the pickup is used up without effect.
  if (Character* hero = Hero()) ApplyEffect(*hero);
  ReturnToPool();
}

void DropPickup::ReturnToPool() {
  passedDestroyTime = 0;
  // The idle must stop before the pose is reset, or its tweens could move the visual again.
  KillIdle();
  if (auto* v = visual.Get()) {
    v->transform().SetLocalPosition({0, startLocalPosY, 0});
    v->transform().SetRotation(engine::math::Identity());
    v->SetActive(true);
  }
  ticking = false;
  flyingToPlayer = false;
  launched = false;
  SetHitGround(false);
  if (auto* c = boxCollider.Get()) c->SetEnabled(true);
  Pool::Instance()->Return(this);
}

// ---------------------------------------------------------------- kinds

namespace {
engine::TweenRef Eased(engine::TweenRef t, engine::Ease ease) {
  t->SetEase(ease);
  return t;
}

// The bob takes 2 * moveTime and the turn 4 * turnTime. With moveTime 1 and turnTime 0.5 both end
// at 2 s, back at startY and startRot, so the loop restarts without a jump.
engine::SequenceRef BobAndTurn(engine::Transform& v, float startY, float rise, float moveTime, engine::Ease easeMove,
                               engine::Quat startRot, engine::Vec3 axis, float angle, float turnTime,
                               engine::Ease easeTurn) {
  auto seq = engine::tw::NewSequence();
  seq->Insert(0, Eased(engine::tw::MoveY(v, startY + rise, moveTime), easeMove));
  seq->Insert(moveTime, Eased(engine::tw::MoveY(v, startY, moveTime), easeMove));
  seq->Insert(
      0, Eased(engine::tw::RotateQuaternion(v, engine::math::AngleAxis(angle, axis) * startRot, turnTime), easeTurn));
  // Swings from +angle to -angle, twice the arc of the first turn, hence twice the time.
  seq->Insert(
      turnTime,
      Eased(engine::tw::RotateQuaternion(v, engine::math::AngleAxis(-angle, axis) * startRot, 2 * turnTime), easeTurn));
  seq->Insert(3 * turnTime, Eased(engine::tw::RotateQuaternion(v, startRot, turnTime), easeTurn));
  seq->SetLoops(-1);
  return seq;
}
}  // namespace

void DropHeart::StartIdle() {
  engine::GameObject* v = visual.Get();
  if (!v) return;
  const float sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  generatedRotateAngle = engine::Random::Range(rotateRange.x, rotateRange.y) * sign;
  idleSeq = BobAndTurn(v->transform(), startPosY, addedPosY, moveYTime, easeMove, startRot, {0, 1, 0},
                       generatedRotateAngle, rotateTime, easeRot);
}

void DropHeart::ApplyEffect(Character& hero) {
  const float percent =
      LaboratoryValue(Zolt::Data::LaboratoryItemID::HEARTS, SavedLaboratoryLevel(Zolt::Data::LaboratoryItemID::HEARTS));
  // The laboratory value is a percentage: 20 with a health value of 50 heals 10.
  hero.Heal(hero.Health().Value() * percent / 100, HealSource::HEART);
}

void DropBerserk::StartIdle() {
  engine::GameObject* v = visual.Get();
  if (!v) return;
  generatedRotateAngle = engine::Random::Range(rotateRange.x, rotateRange.y);
  idleSeq = BobAndTurn(v->transform(), startPosY, addedPosY, moveYTime, easeMove, startRot, {0, 0, 1},
                       generatedRotateAngle, rotateTime, engine::Ease::InOutSine);
}

void DropBerserk::ApplyEffect(Character& hero) {
  hero.AddBerserk(static_cast<int>(LaboratoryValue(Zolt::Data::LaboratoryItemID::BERSERK, berserkLevel)));
}

// Uses local tweens around the visual's own height, not startPosY. The turn is split into two
// linear halves of animTime each, to 180 and then on to 359.5 degrees.
void DropWeapon::StartIdle() {
  engine::GameObject* v = visual.Get();
  if (!v) return;
  engine::Transform& t = v->transform();
  const float localY = t.localPosition().y;
  auto seq = engine::tw::NewSequence();
  seq->Insert(0, Eased(engine::tw::LocalMoveY(t, localY + yOffset, animTime), engine::Ease::InOutSine));
  seq->Insert(animTime, Eased(engine::tw::LocalMoveY(t, localY, animTime), engine::Ease::InOutSine));
  seq->Insert(0, Eased(engine::tw::LocalRotate(t, {0, 180, 0}, animTime, engine::RotateMode::FastBeyond360),
                       engine::Ease::Linear));
  seq->Insert(animTime, Eased(engine::tw::LocalRotate(t, {0, 359.5f, 0}, animTime, engine::RotateMode::FastBeyond360),
                              engine::Ease::Linear));
  seq->SetLoops(-1);
  idleSeq = seq;
}

// Asked only while the pickup waits on the ground; one already flying still takes effect.
bool DropWeapon::ExtraVanish() const {
  if (Runtime::HasInstance() && Runtime::Instance()->isArcadeStart) return true;
  Character* hero = Hero();
  engine::Animator* anim = hero ? hero->animator() : nullptr;
  return anim && anim->GetBool("HeroPose");
}

// A refused pick does not stop the clock: the pickup goes on ageing towards timeToDestroy.
bool DropWeapon::ExtraPickCondition() const { return Runtime::HasInstance() && Runtime::Instance()->inputEnabled; }

void DropWeapon::ApplyEffect(Character& hero) {
  // A negative level is looked up as 0, and the cast drops any fraction of the value.
  hero.AddWeapon(static_cast<int>(LaboratoryValue(Zolt::Data::LaboratoryItemID::WEAPONS, std::max(0, weaponLevel))));
}

}  // namespace Zolt::RuntimeFlow
