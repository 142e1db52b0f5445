/*
 * Routes the level graph by session and runs the two-tap lesson of the first fight. FTUE::Run may
 * create an FTUEGame, then fires one of its three outputs. FTUEGame gets taps from SequenceHud and
 * advances each side in Update until the enemies picked for both sides are dead. Both sides share
 * one time tween, one time-scale entry under kOwner and one hint slot, so a change to one side's
 * step can affect the other.
 */
#include "flow/ftue.hpp"

#include "combat/attack.hpp"
#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/flow/updater.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "flow/world.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/time_manager.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

void FTUE::RegisterPorts() {
  _fute = &AddFlowOutput("FTUE");
  _normal = &AddFlowOutput("Normal");
  _hard = &AddFlowOutput("Hard");
  AddFlowInput("In", [this](engine::Flow flow) { engine::FlowUpdater::Host().StartRoutine(Run(flow)); });
}

engine::Routine FTUE::Run(engine::Flow flow) {
  auto* location = dynamic_cast<::Location*>(&graph());
  Inventory* inv = Inventory::Instance();
  // Separate from the session check below: a later session still gets the lesson on these levels
  // while its flag is unsaved.
  if (location && inv->completion.Value().level <= 1 && !inv->ftueStages.Value().firstTutorial) {
    engine::GameObject* go = engine::GameObject::Create("[FTUE]");
    go->AddComponent<Zolt::FTUEGame>();
    if (::World* world = location->World()) go->transform().SetParent(&world->transform(), false);
  }
  if (inv->ftueState.Value() != InventoryRecords::FTUEState::FIRST_SESSION) {
    co_await engine::Wait::Seconds(0.2f);
    // Without a location the flow leaves through "Normal".
    if (location && location->isHard)
      _hard->Call(flow);
    else
      _normal->Call(flow);
    co_return;
  }
  Runtime* rt = Runtime::Instance();
  rt->IsMuteRuntimeSound = false;
  co_await engine::Wait::Seconds(wait);
  // Fetched again after the wait rather than trusting the pointer from before it.
  rt = Runtime::Instance();
  LevelHud::InputAllowed.Invoke(true);
  rt->inputEnabled = true;
  engine::AudioSystem::ChangePlaylist("game");
  if (Character* hero = location ? location->Character() : nullptr) hero->LoadSave();
  if (DamageVisualizer::HasInstance()) DamageVisualizer::SetActive(true);
  if (Eye::HasInstance()) Eye::Instance()->EndProxy(Eye::Instance()->lobbyExitDuration);
  _fute->Call(flow);
}

}  // namespace Zolt::RuntimeFlow

namespace Zolt {

using RuntimeFlow::Character;
using RuntimeFlow::SequenceHud;

// Falls back to 3 seconds when the shared game data is not there.
float FTUEGame::timeOut() {
  const ::SharedGameData* shared = Data::DB::Instance()->sharedGameData();
  return shared ? shared->ftuiAttackTimeOut : 3;
}

void FTUEGame::Awake() {
  if (Inventory::Instance()->ftueState.Value() == InventoryRecords::FTUEState::FIRST_SESSION)
    SequenceHud::ControlsButtonsOff.Invoke();
}

void FTUEGame::OnEnable() {
  // Guards against a second handler, which would process each tap twice. OnDisable clears the flag
  // together with the handler, so enabling again subscribes afresh.
  if (subscribed_) return;
  subscribed_ = true;
  engine::Ref<FTUEGame> self(this);
  SequenceHud::ControlsTapped.Add(self, [self](engine::Vec2Int d) {
    if (self && self->isActiveAndEnabled()) self->OnAction(d);
  });
}

void FTUEGame::OnDisable() {
  subscribed_ = false;
  SequenceHud::ControlsTapped.RemoveAll(this);
}

void FTUEGame::OnAction(engine::Vec2Int d) {
  if (d.x > 0) Tapped(Right());
  if (d.x < 0) Tapped(Left());
}

// Side is passed by value but holds references, so writes here land in the FTUEGame fields of that
// side. Only the first tap on a side brings time back to normal, starting from whatever scale is
// current, which may be 0.
void FTUEGame::Tapped(Side side) {
  if (side.finished) return;
  if (!side.firstTapDone) {
    side.firstTapDone = true;
    if (timeTween && timeTween->IsActive()) timeTween->Kill();
    timeTween = engine::tw::Float(TimeManager::Instance()->GetTimeScale(kOwner), 1, 0.5f,
                                  [](float v) { TimeManager::Instance()->SetTimeScale(kOwner, v); });
    timeTween->SetEase(engine::Ease::Linear).SetUpdate(true);
  }
  SequenceHud::ControlsHighlightOff.Invoke(engine::Vec2Int(side.direction, 0));
  // Only the hinted side's tap frees the slot: with the left hint showing, a right tap leaves
  // hinted_ at -1 and the right side still gets no hint.
  if (hinted_ == side.direction) hinted_ = 0;
}

void FTUEGame::Update() {
  ::Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  Character* hero = location ? location->Character() : nullptr;
  // The hero comes from the location, so a hero that is present also proves the location is not
  // null.
  if (!hero || !location->IsWaveActive()) return;
  auto& stages = Inventory::Instance()->ftueStages;
  if ((leftAttackFinished && rightAttackFinished) || stages.Value().firstTutorial) {
    // Saved once: the flag does not change on later frames.
    if (!stages.Value().firstTutorial) {
      stages.Value().firstTutorial = true;
      stages.Save();
    }
    return;
  }
  ::Attack* attack = hero->GetCurrentAttack();
  StepSide(Left(), attack);
  if (!stages.Value().firstTutorial) StepSide(Right(), attack);
}

// Moves one side on by a frame: without an enemy it looks for one, and with one it controls time
// until the side's first tap. The hint part at the end runs in either case. Update has already
// checked the hero and location that are used here without a check.
void FTUEGame::StepSide(Side side, ::Attack* attack) {
  if (side.finished) return;
  ::Location* location = Runtime::Instance()->CurrentLocation();
  Character* hero = location->Character();
  if (!side.enemy) {
    for (const auto& lane : hero->Layers()) {
      if (!lane || lane->direction != side.direction) continue;
      for (const auto& e : lane->enemies()) {
        ::AI* brain = e ? e->AI() : nullptr;
        // Enemies that are not walking are passed over and looked at again next frame, so the side
        // may stay without an enemy for a while.
        if (!brain || brain->AIState() != ::AI::State::Move) continue;
        side.enemy = e;
        engine::Ref<FTUEGame> self(this);
        const bool left = side.direction < 0;
        // The timeout starts at the largest float, so in practice it does not run out until the
        // enemy takes damage, which sets it to timeOut(). The Ref makes both callbacks harmless
        // once this component is gone.
        e->OnDamage.Add(self, [self, left] {
          if (self) (left ? self->leftTimeOut : self->rightTimeOut) = timeOut();
        });
        e->OnDead.Add(self, [self, left] {
          if (self) (left ? self->leftAttackFinished : self->rightAttackFinished) = true;
        });
        break;
      }
      // The break above leaves only the enemy loop; this one leaves the lane loop, so the side
      // keeps a single enemy and subscribes once.
      if (side.enemy) break;
    }
  } else if (!side.firstTapDone) {
    ::AI* brain = side.enemy->AI();
    const ::AI::State state = brain ? brain->AIState() : ::AI::State::FindTarget;
    TimeManager* tm = TimeManager::Instance();
    if (state == ::AI::State::Charge) {
      if (timeTween && timeTween->IsActive()) timeTween->Kill();
      timeTween = engine::tw::Float(tm->GetTimeScale(kOwner), timeScale, durationTimeScale,
                                    [](float v) { TimeManager::Instance()->SetTimeScale(kOwner, v); });
      timeTween->SetEase(engine::Ease::Linear).SetUpdate(true);
    }
    // The scale is set directly only when a tween exists and has ended, so a strike does not
    // overwrite one that is still running. The freeze at 0 lasts until a first tap starts the way
    // back to 1.
    if (timeTween && !timeTween->IsActive()) {
      if (state == ::AI::State::Charge) tm->SetTimeScale(kOwner, timeScale);
      if (state == ::AI::State::Attack) tm->SetTimeScale(kOwner, 0);
    }
  }
  const engine::Vec2Int dir(side.direction, 0);
  // With the fallback of 3 seconds, a hit lets the side hint again once 3 seconds of gameplay time
  // have passed, provided that hinted_ is 0 and the attack can reach. Resetting to the largest
  // float waits for the next hit.
  if (side.wasIndication) {
    side.timeOutLeft -= GameplayClock::DeltaTime();
    if (side.timeOutLeft <= 0) {
      side.wasIndication = false;
      side.timeOutLeft = std::numeric_limits<float>::max();
    }
  } else if (attack && hinted_ == 0 && attack->IsPossible(dir, *hero, location)) {
    side.wasIndication = true;
    hinted_ = side.direction;
    SequenceHud::ControlsHighlight.Invoke(SequenceHud::Highlight{dir, true, FTUEType::Attack});
  }
}

}  // namespace Zolt
