/*
 * Takes a level from the hero's death to its recorded result. The "In" port pauses the Runtime and
 * starts Death on it, which after its wait either fires "Out" as a defeat or hands over to
 * OfferRevive; the popup's answer comes back through OnReviveAnswer, which revives the hero or
 * fires "Out" once the popup is hidden. The nodes share their state through the Runtime: wasRevive
 * links one death to the next, and hasDied tells Result whether to record a loss or a win, so both
 * defeat paths set it before they call "Out".
 */
#include "flow/death_sequence.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/item_ids.hpp"
#include "engine/flow/updater.hpp"
#include "engine/log/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/text/format.hpp"
#include "flow/level_hud.hpp"
#include "flow/level_report.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"

namespace Zolt::RuntimeFlow {

namespace {

void RaiseLoseCount() {
  Inventory* inv = Inventory::Instance();
  ++inv->analytics.Value().loseCount;
  inv->analytics.Save();
}

// Null when there is no current location, so callers must check. Callbacks that fire later ask
// again instead of keeping the pointer.
Character* Hero() {
  ::Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->Character() : nullptr;
}

float MeterFill() {
  Character* hero = Hero();
  return hero && hero->_superPunchMeter ? hero->_superPunchMeter->fill : 0;
}

// Waves before the current one passed; the current one too once its enemies are all down (a death between waves).
LevelReport::Result Report(const Runtime& rt) {
  LevelReport::Result r;
  r.levelIndex = rt.CurrentLevel;
  r.win = !rt.hasDied;
  r.kills = rt.KilledEnemiesAtLevel();
  if (rt.LevelData) {
    r.type = rt.LevelData->type;
    r.wavesTotal = static_cast<int>(rt.LevelData->waves.size());
  }
  // No enemies left is not enough: before anything has been killed the count can be zero as well,
  // so at least one kill is required.
  const bool currentCleared = rt.CurrentEnemies <= 0 && rt.KilledEnemiesAtLevel() > 0;
  // CurrentWave counts from 0. A death in wave 2 of 5 gives 2 passed waves with enemies still up
  // and 3 with all of them down; the minimum keeps the result within the level's total.
  r.wavesPassed = r.win ? r.wavesTotal : std::min(r.wavesTotal, rt.CurrentWave + (currentCleared ? 1 : 0));
  return r;
}

}  // namespace

void DeathSequence::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow flow) {
    Runtime* rt = Runtime::Instance();
    rt->Pause();
    rt->StartRoutine(Death(flow));
  });
}

engine::Routine DeathSequence::Death(engine::Flow flow) {
  Runtime* rt = Runtime::Instance();
  // A death after the revive offer is counted here, a refused offer in OnReviveAnswer, so one
  // defeat does not count twice.
  if (rt->wasRevive) RaiseLoseCount();
  co_await engine::Wait::RealSeconds(pause);
  rt = Runtime::Instance();
  const bool firstSession = Inventory::Instance()->ftueState.Value() == InventoryRecords::FTUEState::FIRST_SESSION;
  if (rt->wasRevive || firstSession) {
    rt->hasDied = true;
    if (rt->isPaused()) rt->Resume();
    LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_DEFEAT_RESULT);
    _out->Call(flow);
    co_return;
  }
  // Set when the offer is made, not when it is accepted, so the next death takes the defeat branch
  // above.
  rt->wasRevive = true;
  SequenceHud::ControlsShown.Invoke(false);
  OfferRevive(flow);
}

// Outside the routine: g++ 12 mishandles lambda captures made inside a coroutine.
void DeathSequence::OfferRevive(engine::Flow flow) {
  // The answer arrives after this call has returned, so the callback holds a Ref and does nothing
  // if the node is gone by then.
  engine::Ref<DeathSequence> self(this);
  SequenceHud::OfferRevive([self, flow](bool needRevive) {
    if (DeathSequence* n = self.Get()) n->OnReviveAnswer(needRevive, flow);
  });
}

void DeathSequence::OnReviveAnswer(bool needRevive, engine::Flow flow) {
  engine::Log::Info(engine::text::Format("PopupRevive: {0}", needRevive ? "True" : "False"));
  Runtime* rt = Runtime::Instance();
  if (rt->isPaused()) rt->Resume();
  if (needRevive) {
    SequenceHud::ControlsShown.Invoke(true);
    if (Character* hero = Hero()) hero->PreRevive();
    SequenceHud::Countdown([] {
      Character* hero = Hero();
      if (!hero) return;
      hero->Revive();
      if (Ability* shield = Runtime::Instance()->shieldRevive.Get())
        hero->AddAbility(*shield, Zolt::Data::AbilityItemID::SHIELD_REVIVE, false, -1);
    });
  } else {
    rt->hasDied = true;
    RaiseLoseCount();
    LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_DEFEAT_RESULT);
    // "Out" waits for the popup to finish hiding; hasDied and the defeat composition are already
    // set by then.
    engine::Ref<DeathSequence> self(this);
    SequenceHud::HideRevive([self, flow] {
      if (DeathSequence* n = self.Get()) n->_out->Call(flow);
    });
  }
  SequenceHud::ReviveHiddenInstant.Invoke();
}

void ResultSequence::RegisterPorts() {
  AddFlowInput("In", [this](engine::Flow) { Runtime::Instance()->StartRoutine(Result()); });
}

// Must stay free of co_await: StopAllRoutines near the end stops the Runtime's routines, and this
// is one of them.
engine::Routine ResultSequence::Result() {
  Inventory* inv = Inventory::Instance();
  for (auto& booster : inv->boosterStatus.Value().boosters) booster.level = 0;
  inv->boosterStatus.Save();

  Runtime* rt = Runtime::Instance();
  const int level = rt->CurrentLevel;
  const int wave = rt->CurrentWave;
  TimeManager::Instance()->Reset();
  const float fill = MeterFill();
  if (rt->hasDied) {
    // A loss in wave 2 of level 4 stores level 4, wave 2; a win there stores level 5, wave 0. Both
    // carry the meter's fill along.
    inv->SetCompletion(level, wave, fill);
    Zolt::Ads::AdsManager::OnLevelFail(level);
  } else {
    // Missing level data counts as an ordinary level, so a win still moves the player on.
    if (!rt->LevelData || rt->LevelData->type != Data::LevelType::Ability || completesAbilityLevels) {
      inv->ClearLevelTime();
      inv->SetCompletion(level + 1, 0, fill);
    }
    LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_WIN_RESULT);
    LevelHud::WaveIndicatorShown.Invoke(false);
  }
  LevelReport::Finished.Invoke(Report(*rt));
  // After a defeat too: a level script left running behind the defeat screen would start its next wave on the
  // dead hero when a lingering effect kills the last enemy.
  rt->StopAllRoutines();
  if (engine::FlowUpdaterBehaviour* updater = engine::FlowUpdater::Existing())
    engine::Object::Destroy(&updater->gameObject());
  rt->StopBehaviour(true);
  co_return;
}

}  // namespace Zolt::RuntimeFlow
