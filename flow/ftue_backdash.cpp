#include "flow/ftue_backdash.hpp"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/hud.hpp"
#include "combat/punch_attack.hpp"
#include "enemies/enemy.hpp"
#include "enemies/melee_ai.hpp"
#include "enemies/warnings.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"

namespace Zolt {

using RuntimeFlow::Character;
using RuntimeFlow::Hud;
using RuntimeFlow::SequenceHud;

namespace {

const engine::Vec2Int kLeft{-1, 0};

bool StageDone() { return ::Inventory::Instance()->ftueStages.Value().backdash; }

void LogStage(const std::exception& e, const char* stage) { engine::Log::Error(std::string(e.what()) + stage); }

}  // namespace

void FTUEBackdash::SpawnedEnemy(const ::Enemy& enemy) {
  if (enemy.Key != Data::EnemyItemID::BigFighter || StageDone()) return;
  if (engine::Object::FindObjectOfType<FTUEBackdash>()) return;
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  go->transform().SetParent(&Runtime::Instance()->transform(), false);
  go->AddComponent<FTUEBackdash>();
}

void FTUEBackdash::Awake() {
  ::Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  character = location ? location->Character() : nullptr;
}

void FTUEBackdash::OnEnable() {
  if (!StageDone()) Subscribe();
}

void FTUEBackdash::OnDisable() { Unsubscribe(); }

void FTUEBackdash::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  const engine::Ref<FTUEBackdash> self(this);
  SequenceHud::ControlsTapped.Add(self, [self](engine::Vec2Int d) {
    if (self && self->isActiveAndEnabled()) self->OnAction(d);
  });
}

void FTUEBackdash::Unsubscribe() {
  subscribed_ = false;
  SequenceHud::ControlsTapped.RemoveAll(this);
}

void FTUEBackdash::TweenTime(float to, float duration) {
  if (timeTween && timeTween->IsActive()) timeTween->Kill();
  timeTween = engine::tw::Float(TimeManager::Instance()->GetTimeScale(kOwner), to, duration,
                                [](float v) { TimeManager::Instance()->SetTimeScale(kOwner, v); });
  timeTween->SetEase(engine::Ease::Linear).SetUpdate(true);
}

void FTUEBackdash::OnAction(engine::Vec2Int d) {
  // Only an answer to the prompt counts: a left tap before any thug was taken would otherwise end this frame's step
  // for good, and the lesson would never find its thug.
  if (d.x < 0 && wasIndicationLeft && !leftBackdashFinished) {
    leftBackdashFinished = true;
    SequenceHud::ControlsHighlightOff.Invoke(kLeft);
    SequenceHud::ControlsRightEnabled.Invoke(true);
    SequenceHud::ControlsLeftEnabled.Invoke(true);
    Hud::SuperPunchEnabled.Invoke(true);
    needWait = true;
    // Each swing waits a whole back-dash: a timer carried over from the last one would release it at once.
    timer = 0;
    timeTween = nullptr;
  }
  // Kept apart from timeTween: the way back to 1 is never taken for a finished slow-down.
  if (backTween_ && backTween_->IsActive()) backTween_->Kill();
  backTween_ = engine::tw::Float(TimeManager::Instance()->GetTimeScale(kOwner), 1, 0.5f,
                                 [](float v) { TimeManager::Instance()->SetTimeScale(kOwner, v); });
  backTween_->SetEase(engine::Ease::Linear).SetUpdate(true);
}

bool FTUEBackdash::StepWait() {
  if (!needWait) return false;
  const PunchAttack* punch = character ? character->CurrentPunchAttack() : nullptr;
  const float duration = punch ? punch->BackdashDuration() : 0;
  if (timer < duration) {
    timer += Runtime::Instance()->DeltaTime();
    return false;
  }
  needWait = false;
  if (::Enemy* thug = rightEnemy.Get(); thug && !thug->IsDead())
    if (auto* brain = dynamic_cast<::MeleeAI*>(thug->AI())) brain->waitForAttack = false;
  return true;
}

void FTUEBackdash::StepFirstPrompt() {
  if (!wasIndicationLeft || !needChangeDirection) return;
  ::Enemy* thug = rightEnemy.Get();
  Character* hero = character.Get();
  if (!thug || !hero) throw std::runtime_error("FTUEBackdash: the prompt shows without its thug or hero");
  const int tapped = hero->Direction().x;
  if (static_cast<int>(std::lround(thug->Direction.x)) == tapped) hero->Look(engine::Vec2Int(-tapped, 0));
  SequenceHud::ControlsLeftEnabled.Invoke(true);
  needChangeDirection = false;
}

void FTUEBackdash::StepSlowDown(::MeleeAI& brain) {
  TimeManager* tm = TimeManager::Instance();
  const AI::State state = brain.AIState();
  if (state == AI::State::Charge && brain.NormalizedTime() > 0.8f) {
    if (backTween_ && backTween_->IsActive()) backTween_->Kill();
    TweenTime(timeScale, durationTimeScale);
  }
  if (!timeTween || timeTween->IsActive()) return;
  if (state == AI::State::Charge) {
    tm->SetTimeScale(kOwner, timeScale);
  } else if (state == AI::State::Attack) {
    if (wasIndicationLeft) {
      tm->SetTimeScale(kOwner, 0);
    } else {
      // A swing that started out of reach was never held nor prompted for: stopping time here would wait for a tap
      // nobody asked for.
      tm->SetTimeScale(kOwner, 1);
      timeTween = nullptr;
    }
  }
}

void FTUEBackdash::StepPrompt(::MeleeAI& brain) {
  if (wasIndicationLeft || !timeTween) return;
  ::Enemy* thug = rightEnemy.Get();
  Character* hero = character.Get();
  if (!thug || !hero) return;
  // Reach as the brain measures its own blow, between the bodies: the stand-off keeps the centres farther apart than
  // the reach, so a centre distance would never prompt.
  if (thug->DistanceTo(hero) > brain._distanceAttack) return;
  wasIndicationLeft = true;
  SequenceHud::ControlsHighlight.Invoke(SequenceHud::Highlight{kLeft, true, FTUEType::Backdash});
  SequenceHud::ControlsRightEnabled.Invoke(false);
  Hud::SuperPunchEnabled.Invoke(false);
  if (auto* thug = dynamic_cast<::ThugAI*>(&brain))
    if (ThugAim* aim = thug->_aim.Get())
      if (engine::ParticleSystem* fx = aim->Particle()) fx->Pause();
  brain.waitForAttack = true;
  hero->ClearActions();
}

void FTUEBackdash::FindThug() {
  Character* hero = character.Get();
  if (!hero) return;
  for (const auto& lane : hero->Layers()) {
    if (!lane || lane->direction != 1) continue;
    for (const auto& e : lane->enemies()) {
      ::AI* brain = e ? e->AI() : nullptr;
      // Only a melee brain can hold its swing for the lesson; another would be waited on forever.
      auto* thug = dynamic_cast<::MeleeAI*>(brain);
      if (!thug || brain->AIState() != AI::State::Move) continue;
      rightEnemy = e;
      const engine::Ref<FTUEBackdash> self(this);
      thug->OnAttackEnd.Add(self, [self] {
        if (!self) return;
        engine::Log::Info("!!!TEST");
        self->wasIndicationLeft = false;
        self->leftBackdashFinished = false;
      });
      e->OnDead.Add(self, [self] {
        if (self) self->ThugDied();
      });
      return;
    }
  }
}

void FTUEBackdash::ThugDied() {
  // Killed while it held its swing: the prompt would otherwise stay, with time slowed and the other controls off.
  if (wasIndicationLeft && !leftBackdashFinished) {
    SequenceHud::ControlsHighlightOff.Invoke(kLeft);
    SequenceHud::ControlsRightEnabled.Invoke(true);
    Hud::SuperPunchEnabled.Invoke(true);
  }
  if (timeTween && timeTween->IsActive()) timeTween->Kill();
  timeTween = nullptr;
  if (!backTween_ || !backTween_->IsActive()) TimeManager::Instance()->SetTimeScale(kOwner, 1);
  leftBackdashFinished = true;
  auto& stages = ::Inventory::Instance()->ftueStages;
  stages.Value().backdash = true;
  stages.Save();
  Unsubscribe();
}

void FTUEBackdash::Update() {
  try {
    if (StepWait()) return;
  } catch (const std::exception& e) {
    LogStage(e, "_83");
  }
  try {
    if (StageDone() || leftBackdashFinished) return;
    StepFirstPrompt();
  } catch (const std::exception& e) {
    LogStage(e, "_101");
  }
  ::Enemy* thug = rightEnemy.Get();
  if (!thug) {
    try {
      FindThug();
    } catch (const std::exception& e) {
      LogStage(e, "_157");
    }
    return;
  }
  auto* brain = dynamic_cast<::MeleeAI*>(thug->AI());
  if (!brain) return;
  try {
    StepSlowDown(*brain);
  } catch (const std::exception& e) {
    LogStage(e, "_131");
  }
  try {
    StepPrompt(*brain);
  } catch (const std::exception& e) {
    LogStage(e, "_157");
  }
}

}  // namespace Zolt
