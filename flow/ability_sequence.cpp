/*
 * Runs the arcade scene of an ability level and pays out what its boxes reveal. The In port starts
 * Run on the flow updater. Run drops the machine, walks the hero to it, publishes an offer in
 * SecretBoxHooks, then waits for the tap that ends the popup before it calls Out.
 * ChooseArcadeOffer builds that offer from the container and the owned abilities. The popup
 * reports opened boxes through the static events, and the handlers added by Subscribe write the
 * rewards to the inventory. The offer and the handlers must be in place before the popup
 * composition is requested.
 */
#include "flow/ability_sequence.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/table_game_plus.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/flow/updater.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/booster_sequence.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"

// ------------------------------------------------------------------------------------------------------------ Arcade

void Arcade::PlayLandingSound() { engine::AudioSystem::PlaySound("slotmachine_drop", 1); }

// Starts the clip whose hooks call back into OnActiveTrail, OnDeactiveTrail and OnLanding, so the
// trail, the landing effect and the shake follow the animation's timing and not the sequence's
// waits.
void Arcade::Landing() {
  if (engine::Animator* a = _animator.Get()) a->Play("Fall");
}

void Arcade::OnActiveTrail() {
  if (engine::GameObject* fx = _fallFX.Get()) fx->SetActive(true);
}

void Arcade::OnDeactiveTrail() {
  if (engine::GameObject* fx = _fallFX.Get()) fx->SetActive(false);
}

void Arcade::OnLanding() {
  if (engine::GameObject* fx = _landingFX.Get()) fx->SetActive(true);
  _landingShake.DoShake(1);
}

namespace Zolt::RuntimeFlow {

engine::Event<Data::AbilityItemID, bool> SecretBoxHooks::OpenAbility;
engine::Event<int> SecretBoxHooks::OpenMoney;
engine::Event<engine::GameObject*, int, bool> SecretBoxHooks::OpenTokens;
engine::Event<> SecretBoxHooks::TapToContinue;
engine::Event<SecretBoxHooks::TokenFlight&> SecretBoxHooks::TokensFly;

// The events and the offer are static and outlive any single node, so boot empties them to keep
// earlier handlers and an earlier offer from carrying over.
ENGINE_ON_BOOT([] {
  SecretBoxHooks::OpenAbility.Clear();
  SecretBoxHooks::OpenMoney.Clear();
  SecretBoxHooks::OpenTokens.Clear();
  SecretBoxHooks::TapToContinue.Clear();
  SecretBoxHooks::TokensFly.Clear();
  SecretBoxHooks::offer = {};
});

namespace {

using engine::Ref;
using Reward = Data::ContainerAbility::Reward;
using RewardType = Data::ContainerAbility::RewardType;

// Takes the flag by reference so that the wait sees later writes. The flag must therefore outlive
// the wait: pass a member, not a temporary.
engine::Awaitable Until(const bool& flag) {
  return engine::Wait::Until([&flag] { return flag; });
}

bool Owns(const std::vector<Data::AbilityItemID>& owned, Data::AbilityItemID id) {
  return std::find(owned.begin(), owned.end(), id) != owned.end();
}

// Yaw in degrees, measured from +z towards +x; height is ignored. A target straight along +x gives
// atan2(1, 0), which is 90, and one along -z gives 180.
engine::Vec3 Facing(engine::Vec3 from, engine::Vec3 to) {
  const engine::Vec3 d = to - from;
  return engine::Vec3(0, std::atan2(d.x, d.z) * 180.0f / 3.14159265f, 0);
}

}  // namespace

// The pool holds each unowned ability once: abilities {A, B, B, C} with A owned leave {B, C}. An
// empty pool turns the offer into tokens. Otherwise the primary ability wins if its index is valid
// and it is still unowned, and failing that a random pool entry is taken.
ArcadeOffer ChooseArcadeOffer(const Data::ContainerAbility& container, const std::vector<Data::AbilityItemID>& owned,
                              int gamePlus) {
  ArcadeOffer offer;
  std::vector<Data::AbilityItemID> pool;
  for (Data::AbilityItemID id : container.ability)
    if (!Owns(pool, id) && !Owns(owned, id)) pool.push_back(id);

  if (pool.empty()) {
    offer.RewardAbility = Data::AbilityItemID::NONE;
    // The token amount comes from the first reward of type Ability, since that box has no ability
    // left to give.
    auto it = std::find_if(container.orderedRewards.begin(), container.orderedRewards.end(),
                           [](const Reward& r) { return r.type == RewardType::Ability; });
    if (it != container.orderedRewards.end()) {
      offer.RewardTokens = it->amount;
    } else {
      engine::Log::Error(
          "AbilitySequence: every ability of the machine is owned and its rewards hold no ability box; it offers 0 "
          "tokens");
      offer.RewardTokens = 0;
    }
  } else if (const int primary = container.primaryAbility;
             primary >= 0 && primary < static_cast<int>(container.ability.size()) &&
             !Owns(owned, container.ability[static_cast<size_t>(primary)])) {
    // primaryAbility indexes the container's full list, not the pool, whose positions shift once
    // owned abilities and duplicates are left out.
    offer.RewardAbility = container.ability[static_cast<size_t>(primary)];
  } else {
    offer.RewardAbility = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
  }

  offer.OrderedRewards = container.orderedRewards;
  // Scaling changes the offer's own copy, so the container keeps its amounts for the next offer.
  // Money is scaled in either case, other rewards only when no ability is offered. The casts drop
  // the fraction: 12.9 becomes 12.
  if (gamePlus >= 1) {
    const Data::TableGamePlus* table = Data::DB::Instance()->gamePlus();
    for (Reward& r : offer.OrderedRewards) {
      if (!table) break;
      if (r.type == RewardType::Money)
        r.amount = static_cast<int>(table->abilityCoinsReward.CalculateValue(static_cast<float>(r.amount), gamePlus));
      else if (offer.RewardAbility == Data::AbilityItemID::NONE)
        r.amount = static_cast<int>(table->arkadeTokensReward.CalculateValue(static_cast<float>(r.amount), gamePlus));
    }
  }
  return offer;
}

void AbilitySequence::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) { engine::FlowUpdater::Host().StartRoutine(Run(f)); });
}

// Runs on every pass through the node but adds the handlers once; a second set would credit each
// opened box twice.
void AbilitySequence::Subscribe() {
  if (_subscribed) return;
  _subscribed = true;
  const Ref<engine::Object> self(this);
  SecretBoxHooks::OpenAbility.Add(self, [](Data::AbilityItemID id, bool) { Inventory::Instance()->AbilityAdd(id); });
  SecretBoxHooks::OpenMoney.Add(self, [](int money) {
    Inventory* inv = Inventory::Instance();
    inv->analytics.Value().AddReceivedArcade(money);
    inv->analytics.Save();
    inv->Coins = inv->Coins.Value() + money;
  });
  SecretBoxHooks::OpenTokens.Add(self, [](engine::GameObject* box, int tokens, bool) {
    // The flight is a local that is read right after Invoke, so a handler must set answered during
    // the call and must not keep the reference. With 30 tokens, an answered flight adds nothing
    // here, while an unanswered one adds 30 at once.
    SecretBoxHooks::TokenFlight flight{box, tokens, false};
    SecretBoxHooks::TokensFly.Invoke(flight);
    if (!flight.answered) {
      Inventory* inv = Inventory::Instance();
      inv->Tokens = inv->Tokens.Value() + tokens;
    }
  });
  SecretBoxHooks::TapToContinue.Add(self, [this] { _tapped = true; });
}

engine::Routine AbilitySequence::Run(engine::Flow flow) {
  Runtime* rt = Runtime::Instance();
  const Data::TableProgression* progression = Data::DB::Instance()->progression();
  ::Location* location = rt->CurrentLocation();
  // Held as a Ref because the hero can be destroyed during any wait below; that is why it is
  // tested again after the waits before it is used.
  Ref<Character> hero(location ? location->Character() : nullptr);
  rt->isArcadeStart = true;
  rt->inputEnabled = false;
  BoosterMenuHooks::LowHpHidden.Invoke();
  LevelHud::ComboShown.Invoke(false);
  LevelHud::ComboReset.Invoke();
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
  // Checked before anything is spawned or the hero is changed, so this exit only has to clear the
  // arcade flag and pass the flow on.
  if (!hero || !progression || progression->LevelCount() == 0) {
    engine::Log::Error("AbilitySequence: the level has no hero or no progression; the secret boxes are skipped");
    rt->isArcadeStart = false;
    _out->Call(flow);
    co_return;
  }
  const Data::LevelScript& script = progression->GetLevel(rt->CurrentLevel);
  // Fixed before the landing delay, so later movement of the hero does not shift the machine. A
  // hero at (2, 0, 1) with offset (3, 0, 0) puts it at (5, 0, 1).
  const engine::Vec3 drop = hero->Position() + arcadeOffset;
  hero->IsGod = true;
  co_await engine::Wait::Seconds(delayArcadeLanding);
  if (!hero) co_return;

  engine::GameObject* made =
      arcadeTemplate
          ? engine::Object::Instantiate(*arcadeTemplate, drop, engine::math::Euler(0, arcadeAngle, 0), &rt->transform())
          : nullptr;
  // Stays empty without a template or without an Arcade on it. The focus, the walk and the camera
  // flight are then skipped, but the boxes are still offered.
  _arcade = Ref<::Arcade>(made ? made->GetComponent<::Arcade>() : nullptr);
  if (made && !_arcade) engine::Log::Error("AbilitySequence: the arcade template has no Arcade; it stands still");
  Eye* eye = Eye::HasInstance() ? Eye::Instance() : nullptr;
  Ref<engine::Transform> proxy(eye ? eye->BeginProxy() : nullptr);
  if (_arcade) {
    _arcade->PlayLandingSound();
    _arcade->Landing();
  }
  co_await engine::Wait::NextFrame();
  if (!hero) co_return;

  if (_arcade && eye) {
    if (Eye::FocusTweener* focus = eye->ArcadeFocus(_arcade->Root())) {
      focus->Play(1);
      // Waits out the focus so that the walk and the camera flight start after it.
      co_await engine::Wait::Seconds(focus->Duration());
    }
  }
  if (!hero) co_return;

  engine::Transform& body = hero->transform();
  if (_arcade) {
    engine::tw::Rotate(body, Facing(body.position(), _arcade->Root()->position()), 0.1f);
    if (engine::Animator* a = hero->animator()) {
      a->SetFloat("SpeedWalkToArcade", speedAnimationWalk);
      a->SetTrigger("WalkToArcade");
    }
    const engine::Vec3 spot = _arcade->CharacterPoint()->position();
    // The walk ends at height 0 whatever the height of the character point. Its time is distance
    // over speed: 3 units at speed 1.5 take 2 seconds, and a speed of 0 or less places the hero
    // there with a zero duration.
    const engine::Vec3 target(spot.x, 0, spot.z);
    const float distance = glm::length(target - body.position());
    engine::TweenRef walk = engine::tw::Move(body, target, speedWalk > 0 ? distance / speedWalk : 0);
    walk->SetEase(engine::Ease::Linear);
    Ref<::Arcade> machine = _arcade;
    // Arrival can come after the hero or the machine is gone, so the callback holds Refs and tests
    // each one.
    walk->OnComplete([hero, machine] {
      if (!hero) return;
      if (engine::Animator* a = hero->animator()) a->SetBool("ArcadePlay", true);
      if (machine)
        engine::tw::Rotate(hero->transform(), engine::math::EulerAngles(machine->CharacterPoint()->rotation()), 0.3f);
    });
    if (proxy) {
      engine::Transform* cam = _arcade->CameraPoint();
      engine::tw::Move(*proxy, cam->position(), durationFlyCamera);
      engine::tw::Rotate(*proxy, engine::math::EulerAngles(cam->rotation()), durationFlyCamera);
    }
  }
  // The walk and the camera flight run beside this routine; this delay, not their end, decides
  // when the popup opens.
  co_await engine::Wait::Seconds(delayAbilityScreen);
  if (!hero) co_return;

  if (script.abilityContainer) {
    SecretBoxHooks::offer =
        ChooseArcadeOffer(*script.abilityContainer, Inventory::Instance()->abilities.Value(), rt->GamePlus());
  } else {
    engine::Log::Error(engine::text::Format(
        "AbilitySequence: ability level {0} has no ability container; the boxes offer nothing", rt->CurrentLevel));
    SecretBoxHooks::offer = {};
  }
  Subscribe();
  // Must be cleared before the popup opens: a true left from an earlier run would end the wait
  // below at once.
  _tapped = false;
  LevelHud::InputAllowed.Invoke(false);
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_CHOOSE_ABILITIES);
  co_await engine::Wait::Seconds(0.75f);
  engine::AudioSystem::PlaySound("slotmachine_play", 1);
  co_await Until(_tapped);
  co_await engine::Wait::Seconds(0.5f);
  LevelHud::CompositionWanted.Invoke(Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
  co_await engine::Wait::Seconds(delayAfterSelectAbility);
  if (!hero) co_return;

  if (engine::Animator* a = hero->animator()) a->SetBool("ArcadePlay", false);
  // Started on the flow updater and awaited through its handle, so the camera goes back only when
  // the hero's routine has finished.
  engine::RoutineHandle leave = engine::FlowUpdater::Host().StartRoutine(hero->WaitUntilCanFlyAwayNoDelay());
  co_await leave;
  if (!hero) co_return;
  if (Eye::HasInstance()) {
    const engine::Vec3 p = hero->transform().position();
    // Keeps the hero's x and y but sets the depth to 1: a hero at (5, 0, 3) gives (5, 0, 1).
    Eye::Instance()->EndProxy(engine::Vec3(p.x, p.y, 1), delayReturn);
  }
  engine::AudioSystem::StopAllOfSound("slotmachine_play");
  co_await engine::Wait::Seconds(delayReturn);
  if (!hero) co_return;
  engine::RoutineHandle pose = engine::FlowUpdater::Host().StartRoutine(hero->ToHeroPose(true));
  co_await pose;
  // Cleared before Out is called, so the nodes that follow no longer see the arcade as running.
  Runtime::Instance()->isArcadeStart = false;
  _out->Call(flow);
}

}  // namespace Zolt::RuntimeFlow
