/*
 * Counts a run of hits and turns it into events for a display. SetCurrentHitsCount raises them in
 * the order show, count, milestone, while UpdateAbility lets time run against the combo and calls
 * Setup to drop it. BeginWave and EndWave steer that clock through shared flags.
 */
#include "powers/ability_combo_counter.hpp"

#include <stdexcept>

#include "combat/character.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

engine::Event<bool&> AbilityComboCounter::OnCountingAsked;
engine::Event<> AbilityComboCounter::OnShow;
engine::Event<int, int> AbilityComboCounter::OnCount;
engine::Event<const AbilityComboCounter::ComboCounterProgression&> AbilityComboCounter::OnMilestone;
engine::Event<> AbilityComboCounter::OnDrop;

// The events are static and outlive any one counter, so old handlers are cleared here.
ENGINE_ON_BOOT([] {
  AbilityComboCounter::OnCountingAsked.Clear();
  AbilityComboCounter::OnShow.Clear();
  AbilityComboCounter::OnCount.Clear();
  AbilityComboCounter::OnMilestone.Clear();
  AbilityComboCounter::OnDrop.Clear();
});

int AbilityComboCounter::MaxHits() const {
  if (progression.empty()) throw std::runtime_error("the combo counter " + Name() + " has no milestones");
  return progression.back().hitsCount;
}

void AbilityComboCounter::SetCurrentHitsCount(int value) {
  bool counts = false;
  OnCountingAsked.Invoke(counts);
  if (!counts || value == currentHitsCount) return;
  currentHitsCount = value;
  if (value == hitsToShow) {
    OnShow.Invoke();
    showed = true;
  }
  if (showed) {
    // The empty check is needed because MaxHits throws without milestones.
    OnCount.Invoke(currentHitsCount, progression.empty() ? 0 : MaxHits());
    FireMilestones();
  }
  if (currentHitsCount > 0) passedDiscardTime = 0;
}

void AbilityComboCounter::FireMilestones() {
  for (size_t i = 0; i < progression.size(); ++i) {
    const ComboCounterProgression& milestone = progression[i];
    // Needs an exact match, so a count that jumps past a milestone does not fire it.
    if (milestone.hitsCount != currentHitsCount) continue;
    _countCombo = static_cast<int>(i) + 1;
    OnMilestone.Invoke(milestone);
  }
}

void AbilityComboCounter::Setup() {
  passedDiscardTime = 0;
  currentHitsCount = 0;
  _countCombo = 0;
  // During the grace period of a new wave its clock is left running; otherwise a drop resets it,
  // so the next combo gets the grace again.
  if (!countingBeginDelay) {
    passedBeginWaveDelay = 0;
    blockDiscardTime = false;
  }
  showed = false;
  OnDrop.Invoke();
}

void AbilityComboCounter::OnAdd(Character& character, bool playAddFx) {
  Ability::OnAdd(character, playAddFx);
  _character = &character;
  Setup();
}

void AbilityComboCounter::UpdateAbility(Character&) {
  if (currentHitsCount <= 0 || blockDiscardTime) return;
  const float dt = engine::Time::deltaTime;
  // With the defaults, a combo gets 2 s of grace before its 2 idle seconds start to count.
  if (passedBeginWaveDelay < beginWaveDelay) {
    passedBeginWaveDelay += dt;
    return;
  }
  countingBeginDelay = false;
  if (passedDiscardTime >= discardTime) Setup();
  passedDiscardTime += dt;
}

void AbilityComboCounter::BeginWave(Character&) {
  blockDiscardTime = false;
  countingBeginDelay = true;
  passedBeginWaveDelay = 0;
}

void AbilityComboCounter::EndWave(Character&) { blockDiscardTime = true; }
