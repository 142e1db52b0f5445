/*
 * Takes the hero to the booster box and back, and equips it once the menu is left. Run is the main
 * thread of control: it starts tweens for the walk, the camera and the return, and waits on member
 * flags that callbacks set. _boxOpen lets both the walk's updates and its arrival ask for the
 * opening, _dismissed is set by the menu's event, and _returned by the end of the walk back. All
 * three are reset at the start of each run, before any tween or wait can use them.
 */
#include "flow/booster_sequence.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/flow/updater.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/booster_box.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<> BoosterMenuHooks::NoThanksClicked;
engine::Event<> BoosterMenuHooks::LowHpHidden;

ENGINE_ON_BOOT([] {
  BoosterMenuHooks::NoThanksClicked.Clear();
  BoosterMenuHooks::LowHpHidden.Clear();
});

namespace {

using engine::Ref;

// Built outside the routines: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable Until(const bool& flag) {
  return engine::Wait::Until([&flag] { return flag; });
}

// The rotation about the vertical axis that faces from one point to another.
engine::Vec3 Facing(engine::Vec3 from, engine::Vec3 to) {
  const engine::Vec3 d = to - from;
  return engine::Vec3(0, std::atan2(d.x, d.z) * 180.0f / 3.14159265f, 0);
}

// Turns a speed into a duration for a walk at constant pace: 4 units at speed 2 take 2 seconds. A
// speed of 0 or less gives a duration of 0 and avoids the division.
engine::TweenRef MoveAt(engine::Transform& t, engine::Vec3 to, float speed) {
  const float distance = glm::length(to - t.position());
  const float seconds = speed > 0 ? distance / speed : 0;
  engine::TweenRef move = engine::tw::Move(t, to, seconds);
  move->SetEase(engine::Ease::Linear);
  return move;
}

// Searches the controller the animator holds at the time of the call, and gives 0 when the
// animator, its controller or the clip is absent, so a wait built on it becomes zero.
float ClipLength(const engine::Animator* anim, const char* name) {
  if (!anim || !anim->controller()) return 0;
  const engine::AnimationClip* clip = anim->controller()->FindClip(name);
  return clip ? clip->length : 0;
}

}  // namespace

void BoosterSequence::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) { engine::FlowUpdater::Host().StartRoutine(Run(f)); });
}

void BoosterSequence::Open() {
  // Both the walk's updates and its arrival come here; the flag lets only the first of them play
  // the opening.
  if (_boxOpen) return;
  _boxOpen = true;
  if (::BoosterBox* box = _box.Get()) box->OpenBox();
}

void BoosterSequence::OpenOnTheWay(float left, float whole) {
  // A hero that starts at the box has no share to measure; its arrival opens the box.
  if (_boxOpen || whole <= 0) return;
  // openboxPercent is the share of the walk to be covered first. With 0.25 and a walk of 4 units,
  // the box opens once 3 or fewer are left; with 1 it opens only at the end.
  if (left / whole <= 1 - openboxPercent) Open();
}

engine::Routine BoosterSequence::Run(engine::Flow flow) {
  Runtime* rt = Runtime::Instance();
  rt->inputEnabled = false;
  Eye* eye = Eye::HasInstance() ? Eye::Instance() : nullptr;
  Ref<engine::Transform> proxy(eye ? eye->Proxy() : nullptr);
  BoosterMenuHooks::LowHpHidden.Invoke();
  LevelHud::ComboShown.Invoke(false);
  LevelHud::ComboReset.Invoke();
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
  ::Location* location = rt->CurrentLocation();
  Ref<Character> hero(location ? location->Character() : nullptr);
  _box = Ref<::BoosterBox>(location ? location->BoosterBox() : nullptr);
  _boxOpen = _dismissed = _returned = false;
  co_await engine::Wait::NextFrame();
  if (!hero || !_box) {
    // Without a box there is nothing to walk to: the hero goes on equipped, as the lobby would leave it.
    engine::Log::Error("BoosterSequence: the level has no hero or no booster box; the boosters are skipped");
    if (hero && Eye::HasInstance()) {
      const engine::Vec3 p = hero->transform().position();
      Eye::Instance()->EndProxy(engine::Vec3(p.x, p.y, 1), delayReturn);
    }
    if (hero) {
      hero->ForceMultiply = 1;
      hero->LoadSave();
      hero->ActivateSwings();
    }
    LevelHud::InputAllowed.Invoke(true);
    Runtime::Instance()->inputEnabled = true;
    _out->Call(flow);
    co_return;
  }

  engine::Transform& body = hero->transform();
  engine::Transform* spot = _box->characterPoint.Get();
  // Without a character point the hero walks to the box itself. The turn below faces the box in
  // either case, not the standing point.
  const engine::Vec3 target = spot ? spot->position() : _box->transform().position();
  engine::tw::Rotate(body, Facing(body.position(), _box->transform().position()), 0.1f);
  engine::Animator* anim = hero->animator();
  if (anim) {
    anim->SetFloat("SpeedWalkToArcade", speedAnimationWalk);
    anim->SetTrigger("WalkToArcade");
  }
  const engine::Vec3 start = body.position();
  const float whole = glm::length(target - start);
  engine::TweenRef walk = MoveAt(body, target, speedWalk);
  Ref<engine::Transform> bodyRef(&body);
  Ref<engine::Transform> spotRef(spot);
  // Captures a Ref to the body and copies of the target and length, because this callback runs on
  // later frames, between the routine's waits.
  walk->OnUpdate([this, bodyRef, target, whole] {
    if (bodyRef) OpenOnTheWay(glm::length(target - bodyRef->position()), whole);
  });
  walk->OnComplete([this, hero, spotRef] {
    if (!hero) return;
    if (engine::Animator* a = hero->animator()) a->CrossFade("ChestSearch", 1, 0);
    // Does nothing if the box has already opened on the way.
    Open();
    if (spotRef) engine::tw::Rotate(hero->transform(), engine::math::EulerAngles(spotRef->rotation()), 0.3f);
  });
  if (proxy)
    if (engine::Transform* cam = _box->cameraPoint.Get()) {
      engine::tw::Move(*proxy, cam->position(), durationFlyCamera);
      engine::tw::Rotate(*proxy, engine::math::EulerAngles(cam->rotation()), durationFlyCamera);
    }

  co_await engine::Wait::Seconds(delayAbilityScreen);
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::BOOSTER_MENU);
  // The subscription is kept across runs, so a second pass does not add another handler; only
  // _dismissed is reset.
  if (!_noThanks)
    _noThanks = BoosterMenuHooks::NoThanksClicked.Add(Ref<engine::Object>(this), [this] { _dismissed = true; });
  co_await Until(_dismissed);
  if (!hero) co_return;

  if (Eye::HasInstance()) {
    const engine::Vec3 p = hero->transform().position();
    Eye::Instance()->EndProxy(engine::Vec3(p.x, p.y, 1), delayReturn);
  }
  if (anim) anim->CrossFade("Idle", standUpTime, -1, 0.5f);
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
  const engine::Vec3 here = body.position();
  // Only the depth changes on the way back. delayReturn acts as a speed here but as seconds for
  // the camera: at 2, a hero 4 units away takes 2 seconds, and one 6 units away takes 3.
  engine::TweenRef back = MoveAt(body, engine::Vec3(here.x, here.y, 1), delayReturn);
  // Another tween on the hero may kill the walk back; the hero is equipped all the same.
  auto equipped = [this, hero] {
    // The same function serves completion and kill, so this test keeps the hero from being
    // equipped twice if both are reported.
    if (_returned) return;
    engine::AudioSystem::StopAllOfSound("slotmachine_play");
    if (!hero) return;
    if (engine::Animator* a = hero->animator()) a->CrossFade("Idle", 1, 0);
    hero->ForceMultiply = 1;
    LevelHud::InputAllowed.Invoke(true);
    Runtime* r = Runtime::Instance();
    r->inputEnabled = true;
    r->IsMuteRuntimeSound = false;
    hero->LoadSave();
    hero->ActivateSwings();
    // Set last, since it releases the wait at the end of Run and Out must find the hero equipped.
    _returned = true;
  };
  back->OnComplete(equipped);
  back->OnKill(equipped);
  _box->Dissolve();

  // Half the Idle clip, matching the 0.5 given to the cross-fade above: a clip of 1.2 seconds
  // waits 0.6. The length is read before the in-game controller replaces the one being searched.
  co_await engine::Wait::Seconds(ClipLength(anim, "Idle") / 2);
  if (!hero) co_return;
  if (engine::Animator* a = hero->animator()) {
    if (hero->characterIngameAnimator) a->SetController(hero->characterIngameAnimator.Get());
    a->Play("Idle");
  }
  co_await Until(_returned);
  _out->Call(flow);
}

}  // namespace Zolt::RuntimeFlow
