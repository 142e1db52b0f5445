/*
 * Holds the hero in the lobby until the player starts, then hands it over to play. Begin launches
 * either Lobby or HardLobby on the flow updater and keeps the handle. Both raise _isWaitStart and
 * wait for the Start input to clear it. Lobby then swaps animators, equips the hero and leaves
 * through Out, while HardLobby leaves through HardOut. TalentOut is the third way out: it stops
 * the waiting routine and passes on the flow that routine stored.
 */
#include "flow/cutscene.hpp"

#include "combat/character.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/controller.hpp"
#include "engine/flow/updater.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {

Character* LobbyHero() {
  ::Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->Character() : nullptr;
}

void ShowDamageNumbers(bool show) {
  if (DamageVisualizer::HasInstance()) DamageVisualizer::SetActive(show);
}

// Built outside the routines: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable WhileWaiting(const bool& waiting) {
  return engine::Wait::While([&waiting] { return waiting; });
}

// The hard-lobby turn, dropped at its first update after the stance has ended.
void HardTurn(Character& hero, float angle, float seconds) {
  engine::Animator* anim = hero.animator();
  engine::Transform& t = hero.transform();
  engine::Vec3 euler = engine::math::EulerAngles(t.rotation());
  euler.y += angle;
  engine::TweenRef turn = engine::tw::Rotate(t, euler, seconds);
  // The callback is stored in the tween it refers to, so a shared pointer here would make the
  // tween keep itself alive.
  std::weak_ptr<engine::Tween> weak = turn;
  engine::Ref<engine::Animator> animRef(anim);
  turn->OnUpdate([weak, animRef] {
    // A missing animator counts as the end of the stance and drops the turn as well.
    if (animRef && animRef->GetBool("IsHard")) return;
    if (auto tw = weak.lock()) tw->Kill();
  });
}

}  // namespace

void Cutscene::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  _talentOut = &AddFlowOutput("TalentOut");
  _hardOut = &AddFlowOutput("HardOut");
  AddFlowInput("BeginScene", [this](engine::Flow f) { Begin(Lobby(f)); });
  AddFlowInput("BeginHardScene", [this](engine::Flow f) { Begin(HardLobby(f)); });
  // Starts nothing itself: it only clears the flag, and the routine already waiting goes on from
  // there.
  AddFlowInput("Start", [this](engine::Flow) { _isWaitStart = false; });
  AddFlowInput("StartFromTalent", [this](engine::Flow f) {
    _isWaitStart = false;
    Begin(Lobby(f));
  });
}

void Cutscene::Begin(engine::Routine routine) {
  routine_ = engine::FlowUpdater::Host().StartRoutine(std::move(routine));
}

void Cutscene::TalentOut() {
  // Stopped before the talent output is called, so a later Start cannot also send this lobby
  // through Out.
  if (engine::FlowUpdaterBehaviour* host = engine::FlowUpdater::Existing()) host->StopRoutine(routine_);
  _talentOut->Call(_flow);
}

engine::Routine Cutscene::Lobby(engine::Flow flow) {
  _flow = flow;
  Character* hero = LobbyHero();
  _isWaitStart = true;
  if (!hero) co_return;
  // The raw pointer is good only until the first wait; after each wait this Ref is tested before
  // hero is used again.
  engine::Ref<Character> heroRef(hero);
  if (engine::Animator* anim = hero->animator()) anim->SetBool("IsHard", false);
  ShowDamageNumbers(false);
  hero->IsGod = true;
  LevelHud::InputAllowed.Invoke(true);

  Inventory* inv = Inventory::Instance();
  // The weekend offer is never available in this edition, so the composition stays shut; its notifications belong
  // to the notification service, which this build does not have.
  if (inv->ABGroupSprint20.Value() == 1 && !FTUEUtility::Instance()->isTapActive && !weekendOfferWasCalled &&
      inv->weekendOfferStatus.Value().Available()) {
    weekendOfferWasCalled = true;
    LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::WEEKEND_OFFER);
  }
  if (engine::Animator* anim = hero->animator())
    if (hero->characterMainMenuAnimator) anim->SetController(hero->characterMainMenuAnimator.Get());
  hero->StartIdleAnimation();

  co_await WhileWaiting(_isWaitStart);
  if (!heroRef) co_return;
  if (Eye::HasInstance()) Eye::Instance()->EndProxy(Eye::Instance()->lobbyExitDuration);
  hero->StopIdleAnimation();
  // Stays 0 without an animator, a controller or an Idle clip, and the wait below is then zero
  // seconds. With a clip of 2 seconds it waits 1.
  float idleLength = 0;
  if (engine::Animator* anim = hero->animator()) {
    anim->CrossFade("Idle", 0.05f, -1, 0.5f);
    if (const engine::AnimatorController* c = anim->controller())
      if (const engine::AnimationClip* clip = c->FindClip("Idle")) idleLength = clip->length;
  }
  Runtime::Instance()->IsMuteRuntimeSound = false;

  co_await engine::Wait::Seconds(idleLength / 2);
  if (!heroRef) co_return;
  if (engine::Animator* anim = hero->animator()) {
    // Replaced only after the wait, so the stand-up blend plays on the main-menu controller; Idle
    // is then started afresh on the new one.
    if (hero->characterIngameAnimator) anim->SetController(hero->characterIngameAnimator.Get());
    anim->Play("Idle");
  }
  hero->ForceMultiply = 1;
  LevelHud::InputAllowed.Invoke(true);
  Runtime::Instance()->inputEnabled = true;
  // The powers are loaded before Out is called, so the next node receives a hero that is ready to
  // fight.
  hero->LoadSave();
  hero->ActivateSwings();
  ShowDamageNumbers(true);
  _out->Call(flow);
}

engine::Routine Cutscene::HardLobby(engine::Flow flow) {
  _flow = flow;
  Character* hero = LobbyHero();
  _isWaitStart = true;
  if (!hero) co_return;
  engine::Ref<Character> heroRef(hero);
  if (engine::Animator* anim = hero->animator()) anim->SetBool("IsHard", true);
  ShowDamageNumbers(false);
  hero->IsGod = true;

  co_await engine::Wait::RealSeconds(waitFight);
  if (!heroRef) co_return;
  LevelHud::InputAllowed.Invoke(true);
  HardTurn(*hero, hardRotateAngle, hardRotateTime);
  while (_isWaitStart) co_await engine::Wait::Seconds(0.5f);
  // The flag is polled every half second, so a Start arriving 0.1 seconds after a check is noticed
  // 0.4 seconds later.
  if (!heroRef) co_return;
  hero->ClearActions();
  hero->ForceMultiply = 1;
  Runtime::Instance()->inputEnabled = true;
  ShowDamageNumbers(true);
  // Also ends a turn that is still running, since HardTurn kills its tween at the first update
  // that finds IsHard false.
  if (engine::Animator* anim = hero->animator()) anim->SetBool("IsHard", false);
  // Unlike Lobby, this path does not call LoadSave or ActivateSwings; BoosterSequence makes both
  // calls when its own run equips the hero.
  _hardOut->Call(flow);
}

}  // namespace Zolt::RuntimeFlow
