/*
 * Runs two scripted lobby scenes as routines; a port call only starts one or clears a flag it
 * polls. The sparring routine taps the hero until the Start port clears _isWaitStart, then plays a
 * short fight, gives input back and calls Out. The talent routine closes input, raises the pillar
 * event, strikes nearby enemies and picks its output by the level's hard flag. Both hold the
 * location through a Ref, since it can go away during a wait.
 */
#include "flow/hard_level_cutscene.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/flow/updater.hpp"
#include "engine/random/random.hpp"
#include "flow/end_wave.hpp"
#include "flow/level_hud.hpp"
#include "flow/runtime.hpp"
#include "fx/damage_numbers.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<> TalentWidgetHooks::PillarWanted;

// Statics outlive an engine, so a boot drops old pillar listeners and a flag left set by an
// earlier run.
ENGINE_ON_BOOT([] {
  TalentWidgetHooks::PillarWanted.Clear();
  TalentWidgetHooks::talentUpgradeInProgress = false;
});

namespace {

using engine::Ref;

::Location* LevelGraph() { return Runtime::Instance()->CurrentLocation(); }

void ShowDamageNumbers(bool show) {
  if (DamageVisualizer::HasInstance()) DamageVisualizer::SetActive(show);
}

// Whether the hero's first lane on that side holds an enemy.
bool SideTaken(const Character& hero, int direction) {
  // The first lane with the wanted direction decides; later lanes on that side are not looked at.
  // Without such a lane the side counts as free.
  for (const auto& lane : hero.Layers())
    if (lane && lane->direction == direction) return lane->First() != nullptr;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- HardLevelCutscene

void HardLevelCutscene::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  _talentOut = &AddFlowOutput("TalentOut");
  AddFlowInput("BeginScene", [this](engine::Flow f) { Begin(f); });
  // Starts nothing: the running sparring sees the cleared flag at its next check, after the wait
  // it is in.
  AddFlowInput("Start", [this](engine::Flow) { _isWaitStart = false; });
  AddFlowInput("StartFromTalent", [this](engine::Flow f) {
    _isWaitStart = false;
    Begin(f);
  });
}

void HardLevelCutscene::Begin(engine::Flow flow) {
  // One sparring at a time: a second would tap the hero twice as often.
  if (engine::FlowUpdaterBehaviour* host = engine::FlowUpdater::Existing()) host->StopRoutine(routine_);
  routine_ = engine::FlowUpdater::Host().StartRoutine(Sparring(flow));
}

void HardLevelCutscene::TalentOut() {
  // Stopped first, so that the routine cannot also leave through Out later.
  if (engine::FlowUpdaterBehaviour* host = engine::FlowUpdater::Existing()) host->StopRoutine(routine_);
  _talentOut->Call(_flow);
}

engine::Routine HardLevelCutscene::Sparring(engine::Flow flow) {
  _flow = flow;
  ::Location* location = LevelGraph();
  Character* hero = location ? location->Character() : nullptr;
  _isWaitStart = true;
  if (!hero) co_return;
  // The hero or the location may be destroyed during a wait, so code after one tests these Refs
  // before it uses either again.
  Ref<Character> heroRef(hero);
  Ref<::Location> graph(location);
  ShowDamageNumbers(false);
  hero->IsGod = true;
  // The sparring punches: the lobby's menu controller has no attack states.
  if (engine::Animator* anim = hero->animator())
    if (hero->characterIngameAnimator) anim->SetController(hero->characterIngameAnimator.Get());

  for (const SpawnContainer& dummy : enemies) {
    int side = 0;
    if (dummy.anchor == ScreenSpaceAnchor::Left) side = -1;
    if (dummy.anchor == ScreenSpaceAnchor::Right) side = 1;
    // Only the Left and Right anchors give a side, and an occupied side gets no dummy.
    if (side == 0 || SideTaken(*hero, side)) continue;
    const engine::Vec3 at = location->Space().FromSpace(dummy.point, dummy.anchor);
    if (Enemy* made = location->CreateEnemy(dummy.key, at, -1, nullptr, false, "")) made->IsGod = true;
  }

  // Start may arrive during this wait; the flag is then false, so the tapping loop is skipped and
  // the fight begins at once.
  co_await engine::Wait::RealSeconds(waitFight);
  // The lobby's Play button must take its tap, as in the hard lobby.
  if (_isWaitStart) LevelHud::InputAllowed.Invoke(true);
  while (_isWaitStart && heroRef) {
    for (const int direction : {1, -1}) {
      const int taps = engine::Random::Range(1, 3);
      for (int i = 0; i < taps && _isWaitStart && heroRef; ++i) {
        heroRef->DoAction(engine::Vec2Int(direction, 0));
        co_await engine::Wait::Seconds(0.5f);
      }
      if (!_isWaitStart) break;
    }
  }
  if (!heroRef || !graph) co_return;

  hero->ClearActions();
  hero->ForceMultiply = forceMultiply;
  // Covers every enemy of the location, not only the dummies made here. Their invulnerability has
  // to go, or the loop below would not end.
  for (const auto& ref : graph->Enemies())
    if (Enemy* e = ref.Get()) {
      e->IsGod = false;
      e->Health().SetCurrentValue(1);
    }
  Runtime::Instance()->IsMuteRuntimeSound = false;

  // Survivors are looked for once per round of 1.5 seconds, so the left punch still follows when
  // the right one felled the last enemy.
  while (heroRef && AnyEnemyAlive(graph.Get())) {
    heroRef->DoAction(engine::Vec2Int(1, 0));
    co_await engine::Wait::Seconds(0.5f);
    if (!heroRef) break;
    heroRef->DoAction(engine::Vec2Int(-1, 0));
    co_await engine::Wait::Seconds(1);
  }
  if (!heroRef) co_return;

  // The raised push lasts only for this fight; without the reset it would carry over into the
  // level.
  hero->ForceMultiply = 1;
  LevelHud::InputAllowed.Invoke(true);
  Runtime::Instance()->inputEnabled = true;
  hero->LoadSave();
  hero->ActivateSwings();
  ShowDamageNumbers(true);
  _out->Call(flow);
}

// ------------------------------------------------------------------------------------------------- TalentCutscene

void TalentCutscene::RegisterPorts() {
  _out = &AddFlowOutput("CutsceneOut");
  _hardLevelOut = &AddFlowOutput("HardLevelOut");
  AddFlowInput("Start", [this](engine::Flow f) { engine::FlowUpdater::Host().StartRoutine(Blast(f)); });
}

engine::Routine TalentCutscene::Blast(engine::Flow flow) {
  LevelHud::InputAllowed.Invoke(false);
  Ref<::Location> graph(LevelGraph());
  co_await engine::Wait::Seconds(delayBeforePillar);
  TalentWidgetHooks::PillarWanted.Invoke();
  co_await engine::Wait::Seconds(pillarDuration);
  if (!graph) co_return;

  if (Character* hero = graph->Character()) {
    const float x = hero->Position().x;
    auto& list = graph->Enemies();
    // Dying enemies may add to the list, so its length is read at every step.
    for (size_t i = 0; i < list.size(); ++i) {
      Enemy* e = list[i].Get();
      // Only x counts and the edge is included: with radius 5 and the hero at x 2, an enemy at 7
      // is hit and one at 7.5 is not.
      if (!e || std::abs(e->Position().x - x) > explosionRadius) continue;
      // Lifted first, because the enemy may be an invulnerable sparring dummy; the damage then
      // equals all the health it has left.
      e->IsGod = false;
      e->AddDamage(e->Health().CurrentValue(), hero, AttackType::NORMAL, true, true);
      if (::Ragdoll* body = e->Ragdoll())
        if (auto* bone = body->GetBone(BoneType::Body)) bone->AddForce(-e->Direction * forceMultiplier);
    }
  }

  LevelHud::InputAllowed.Invoke(true);
  const Runtime* rt = Runtime::Instance();
  if (rt->LevelData && rt->LevelData->IsHard)
    _hardLevelOut->Call(flow);
  else
    _out->Call(flow);
  TalentWidgetHooks::talentUpgradeInProgress = false;
}

}  // namespace Zolt::RuntimeFlow
