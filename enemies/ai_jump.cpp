// AI: jumps onto and off tall objects through their enemy spots, and the hero's jump punch that knocks an enemy
// along a spot's path.
//
// A spot has three slots: the foot (an enemy at or coming to it), the top, and the air. A jump takes the slot at its
// far end; when that slot is taken the enemy waits, frozen, at the near end and asks again on each walking step.
// Jumps and knocks run as path tweens on engine-scaled time; the hero's punch drives the path position of a knocked
// enemy so that both bodies move together.
#include <algorithm>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "data/settings_assets.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/tall_object.hpp"
#include "fx/fx_pool.hpp"

namespace {

bool FreeFor(const engine::Ref<Enemy>& slot, const Enemy* self) {
  const Enemy* e = slot.Get();
  return !e || e->IsDead() || e == self;
}

void Leave(engine::Ref<Enemy>& slot, const Enemy* self) {
  if (self && slot.Get() == self) slot = nullptr;
}

void PlayLanding(const engine::Transform& t) {
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::JumpLanding, t.position(), t.rotation());
}

}  // namespace

std::vector<engine::Vec3> AI::getPathPoints(const TallObject& tall, const Spot& spot) {
  std::vector<engine::Vec3> points;
  const engine::Vec3 origin = tall.transform().position();
  points.reserve(spot.FlyPoints.size());
  for (const auto& p : spot.FlyPoints) points.push_back(p + origin);
  return points;
}

void AI::JumpToTallObject(PunchAttack* punchAttack) { StartJump(JumpWay::Up, punchAttack); }

void AI::JumpToGround(PunchAttack* punchAttack) { StartJump(JumpWay::Down, punchAttack); }

void AI::StartJump(JumpWay way, PunchAttack* punchAttack) {
  ::Enemy* self = Enemy();
  Spot* spot = activeSpot;
  TallObject* tall = activeTall.Get();
  if (!self || !spot) return;
  // Without settings an own jump has no length and no curve; the hero's punch brings both.
  if (!punchAttack && !enemySpotJumpSettings) return;
  const bool up = way == JumpWay::Up;
  engine::Ref<::Enemy>& target = up ? spot->upperSpotEnemy : spot->groundSpotEnemy;
  engine::Ref<::Enemy>& near = up ? spot->groundSpotEnemy : spot->upperSpotEnemy;
  const bool canStart = !isFlying && tall && FreeFor(target, self) && (!up || !jumpTweener);
  if (canStart) {
    isFlying = true;
    target = self;
    if (up)
      if (engine::Animator* pad = spot->jumperSpot.Get()) pad->SetTrigger("Play");
    spot->enemyFly = self;
    std::vector<engine::Vec3> points = getPathPoints(*tall, *spot);
    if (!up) std::reverse(points.begin(), points.end());
    float duration = 0;
    if (punchAttack)
      duration = punchAttack->flyDuration;
    else
      duration = up ? enemySpotJumpSettings->AnimationJumpSpeed : enemySpotJumpSettings->AnimationToGroundSpeed;
    auto tween =
        engine::tw::Path(transform(), points, duration, engine::PathType::CatmullRom, engine::PathMode::Full3D, 10);
    if (punchAttack) {
      engine::Ref<PunchAttack> punch(punchAttack);
      tween->SetEase([punch](float, float) { return punch ? punch->evulateFly : 1.0f; });
    } else {
      const engine::Curve curve =
          up ? enemySpotJumpSettings->AnimationJumpCurve : enemySpotJumpSettings->AnimationToGroundCurve;
      tween->SetEase([this, curve](float t, float d) {
        timeFly = d - t;
        // A jump of no length is over at once instead of dividing by it.
        _lifeFly = d > 0 ? t / d : 1.0f;
        _evulateFly = curve.Evaluate(_lifeFly);
        return _evulateFly;
      });
    }
    const std::string state = up ? jumpToTallObjectAnimationName : jumpToGroundAnimationName;
    const float percent = up ? jumpToTallObjectAnimationPercent : jumpToGroundAnimationPercent;
    tween->OnUpdate([this, state, percent] {
      if (state.empty()) return;
      if (::Enemy* e = Enemy())
        if (engine::Animator* a = e->Animator()) a->Play(state, 0, percent);
    });
    engine::Ref<TallObject> heldTall(tall);
    tween->OnComplete([this, way, spot, heldTall] {
      // The spot lives in its tall object; a tall object gone with its chunk leaves nothing to free.
      CompleteJump(way, heldTall ? spot : nullptr);
    });
    jumpTweener = tween;
  } else if (!isFlying) {
    Leave(target, self);
    near = self;
  }
  self->FreezeMove = true;
  waitFlying = true;
  _jumpFroze = true;
}

void AI::CompleteJump(JumpWay way, Spot* spot) {
  ::Enemy* self = Enemy();
  if (!self) return;
  ChangeState(State::Move);
  PlayLanding(transform());
  const auto finish = [&] {
    isFlying = false;
    waitFlying = false;
    self->FreezeMove = false;
    _jumpFroze = false;
  };
  const auto rejoin = [&] {
    self->RemoveFromCharacterLayer();
    self->AddToCharacterLayer();
  };
  if (way == JumpWay::Up) {
    rejoin();
    if (spot) {
      spot->enemyFly = nullptr;
      Leave(spot->groundSpotEnemy, self);
    }
    finish();
  } else {
    finish();
    rejoin();
    if (spot) {
      spot->enemyFly = nullptr;
      Leave(spot->upperSpotEnemy, self);
    }
  }
  if (jumpTweener) jumpTweener->Kill();
  jumpTweener = nullptr;
  _target = nullptr;
}

// ---------------------------------------------------------------- the hero's jump punch

engine::Vec3 AI::PunchEffectPoint(const PunchAttack& punchAttack) const {
  ::Enemy* self = Enemy();
  engine::Vec3 pelvis = transform().position();
  if (::Ragdoll* body = self ? self->Ragdoll() : nullptr)
    if (auto* b = body->GetBone(BoneType::Pelvis); b && b->Transform()) pelvis = b->Position();
  ::Location* loc = self ? self->Location() : nullptr;
  Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr;
  engine::Vec3 head = hero ? hero->Position() : pelvis;
  if (::Ragdoll* body = hero ? hero->Ragdoll() : nullptr)
    if (auto* b = body->GetBone(BoneType::Head); b && b->Transform()) head = b->Position();
  engine::Vec3 p = (pelvis + head) * 0.5f;
  p.z -= 1;
  p.y += punchAttack.jumpPunchFXOffset_Y;
  p += transform().forward() * punchAttack.jumpPunchFXOffset_X;
  return p;
}

void AI::CancelFlyToTallObject(PunchAttack& punchAttack, std::function<void()> damageAction) {
  engine::Log::Debug("CancelFlyToTallObject");
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::JumpPunch, PunchEffectPoint(punchAttack), &transform());
  if (damageAction) damageAction();
  JumpToTallObject(&punchAttack);
}

void AI::CancelFlyToGround(PunchAttack& punchAttack, std::function<void()> damageAction) {
  engine::Log::Debug("CancelFlyToGround");
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::JumpPunch, PunchEffectPoint(punchAttack), &transform());
  if (damageAction) damageAction();
  JumpToGround(&punchAttack);
}

void AI::CancelFly(PunchAttack& punchAttack, std::function<void()> damageAction) {
  engine::Log::Debug("CancelFly");
  ::Enemy* self = Enemy();
  Spot* spot = activeSpot;
  TallObject* tall = activeTall.Get();
  if (spot) spot->enemyFly = nullptr;
  if (jumpTweener) jumpTweener->Kill();
  jumpTweener = nullptr;
  if (damageAction) damageAction();
  if (!self || self->IsDead()) return;

  self->FreezeMove = true;
  _jumpFroze = true;
  const bool onGround = self->OnGround;
  self->RemoveFromCharacterLayer();
  self->AddToCharacterLayer(-self->Direction, true);
  self->OnGround = onGround;

  if (Zolt::FX::FXItem* fx =
          Zolt::FX::FXPool::Play(Zolt::FX::FXType::JumpPunch, PunchEffectPoint(punchAttack), &transform())) {
    // Follows the meeting point for the effect's length; the pooled item keeps the callback afterwards, so it checks
    // that it still plays for this knock.
    const uint64_t activation = fx->Activation();
    const float until = engine::Time::time + fx->Duration();
    engine::Ref<AI> me(this);
    engine::Ref<PunchAttack> punch(&punchAttack);
    fx->SetUpdate([me, punch, activation, until](Zolt::FX::FXItem& item) {
      if (item.Activation() != activation || engine::Time::time > until || !me || !punch) return;
      item.transform().SetPosition(me->PunchEffectPoint(*punch));
    });
  }

  if (!spot || !tall) {
    CompleteCancelFly(nullptr);
    return;
  }
  std::vector<engine::Vec3> points = getPathPoints(*tall, *spot);
  if (self->OnGround) std::reverse(points.begin(), points.end());
  auto tween = engine::tw::Path(transform(), points, punchAttack.flyDuration * punchAttack.lifeFly,
                                engine::PathType::CatmullRom, engine::PathMode::Full3D, 10);
  engine::Ref<PunchAttack> punch(&punchAttack);
  tween->SetEase([punch](float, float) { return punch ? punch->evulateFly : 1.0f; });
  engine::Ref<TallObject> heldTall(tall);
  tween->OnComplete([this, spot, heldTall] { CompleteCancelFly(heldTall ? spot : nullptr); });
  jumpTweener = tween;
}

void AI::CompleteCancelFly(Spot* spot) {
  ::Enemy* self = Enemy();
  if (!self) return;
  ChangeState(State::Move);
  if (spot) spot->enemyFly = nullptr;
  PlayLanding(transform());
  isFlying = false;
  waitFlying = false;
  self->FreezeMove = false;
  _jumpFroze = false;
  self->RemoveFromCharacterLayer();
  self->AddToCharacterLayer();
  if (spot) {
    if (self->OnGround)
      spot->groundSpotEnemy = self;
    else
      spot->upperSpotEnemy = self;
  }
  if (jumpTweener) jumpTweener->Kill();
  jumpTweener = nullptr;
}
