/*
 * Runs the end of a wave as one routine that polls until the enemies are down, closes the wave and
 * then splits on whether it was the level's last. The location is held through a Ref and looked up
 * again after waits, because it can disappear while the routine sleeps. The wave script is a plain
 * pointer that is read after several waits, so it must outlive the routine.
 */
#include "flow/end_wave.hpp"

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/flow/graph.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "powers/ability_roles.hpp"

namespace Zolt::RuntimeFlow {

namespace {

// Built outside the routines: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable WhilePaused(engine::Ref<::Location> graph) {
  // A location that no longer exists counts as not paused, so the wait ends instead of hanging.
  return engine::Wait::While([graph] {
    const ::Location* g = graph.Get();
    return g && g->isPaused();
  });
}

// The hero's exit at the end of a level, hosted by the hero.
engine::Routine HeroLevelEnd(Character* hero) {
  // The order matters: swings are switched off and input is ignored only once the hero is free to
  // leave, and the wave widget goes last, after the dance and the pose.
  co_await hero->WaitUntilCanFlyAway();
  hero->DeactivateSwings();
  hero->SetDropPunchCount(0);
  hero->UserInputIgnore = true;
  hero->IsGod = true;
  co_await engine::Wait::Seconds(0.5f);
  co_await hero->PlayDanceAtTheLevelEnd();
  co_await hero->ToHeroPose(true);
  LevelHud::WidgetWaveHidden.Invoke();
}

}  // namespace

engine::Routine EndWaveRoutine(const Data::WaveScript* wave, engine::Flow flow, engine::Ref<::Location> graph) {
  while (AnyEnemyAlive(graph.Get())) co_await engine::Wait::NextFrame();

  ::Location* location = graph.Get();
  if (!location) co_return;
  Character* hero = location->Character();
  if (hero) {
    hero->IsGod = true;
    if (hero->_superPunchMeter) hero->_superPunchMeter->Freeze();
    AbilityHooks::EndWave(*hero);
  }
  flow.RemoveParameter("LAYERS_OVERRIDE");
  LevelHud::WaveIndicatorShown.Invoke(false);
  LevelHud::ComboShown.Invoke(false);
  location->SetIsWaveActive(false);

  Drop* drop = Drop::Instance();
  const Data::LevelScript* level = wave->level;
  // The size is cast before the subtraction, so an empty wave list gives -1 and not a huge
  // unsigned number. With 5 waves the last index is 4; a wave without a level is treated as not
  // the last.
  const bool last = level && wave->waveIndex == static_cast<int>(level->waves.size()) - 1;
  const bool bonus = location->isBonus;

  if (last) {
    LevelHud::ComboReset.Invoke();
    LevelHud::ComboShown.Invoke(false);
    // A bonus level takes the bonus delay even if its last wave is a boss fight; a plain last wave
    // collects its drops without waiting.
    if (bonus)
      co_await engine::Wait::RealSeconds(drop->endWaveBonusDelay);
    else if (wave->isBossFight)
      co_await engine::Wait::RealSeconds(drop->endWaveBossLevelDelay);
    drop->CollectWaveDrops();
    // Fetched again because the delay above may have outlived the location or its hero.
    hero = graph.Get() ? graph->Character() : nullptr;
    if (hero) AbilityHooks::EndLevel(*hero);
    LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
    if (level->type == Data::LevelType::Ability) {
      LevelHud::WidgetWaveHidden.Invoke();
    } else if (hero) {
      // The hero hosts its own exit while this routine waits on the handle, so the command does
      // not finish before the dance and pose do.
      engine::RoutineHandle exit = hero->StartRoutine(HeroLevelEnd(hero));
      co_await exit;
    }
    co_await WhilePaused(graph);
    co_return;
  }

  if (bonus) {
    const float delay = drop->WaveDelay();  // measured while the coins still lie in the world
    co_await engine::Wait::RealSeconds(delay);
    drop->CollectWaveDrops();
  } else {
    // Here the drops are collected first and the delay follows, the reverse of the bonus branch.
    drop->CollectWaveDrops();
    co_await engine::Wait::RealSeconds(drop->endWaveBonusDelay);
  }
  if (wave->isBossFight) LevelHud::WaveText.Invoke("BOSS DEFEATED");
  engine::AudioSystem::PlaySound("wave_cleared");
  co_await WhilePaused(graph);
  const ::SharedGameData* shared = Data::DB::Instance()->sharedGameData();
  co_await engine::Wait::Seconds(shared ? shared->delayBetweenWaves : 0);
  // Input comes back only after the pause between waves, and both the Runtime flag and the HUD
  // have to be told.
  Runtime::Instance()->inputEnabled = true;
  LevelHud::InputAllowed.Invoke(true);
}

}  // namespace Zolt::RuntimeFlow
