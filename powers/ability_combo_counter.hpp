#pragma once
// AbilityComboCounter: the hidden power every hero holds, counting the current run of hits. Punch and prop hits add
// one each; a hit taken by the hero or a pause in the hitting restarts the count. The count drives the HUD combo
// display: shown at hitsToShow, updated with every hit, with a colour change and an announcer at each milestone.
//
// States: idle (count 0) -> counting (display hidden) -> shown -> idle again on a hit taken, the idle check or the
// level's end. Between the end of a wave and the start of the next the combo is frozen.
//
// The HUD follows the counter through its static events (the HUD never knows the hero's copy) and answers whether a
// hit counts at all, which holds only while its main composition shows: without a HUD no hit counts.
#include <string>
#include <vector>

#include "data/announcer_info.hpp"
#include "engine/core/event.hpp"
#include "engine/ui/text.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityComboCounter : public Ability, public IAbilityUpdatable, public IAbilityWaveEnd, public IAbilityWaveBegin {
  ENGINE_TYPE(AbilityComboCounter, Ability, "AbilityComboCounter")

 public:
  struct ComboCounterProgression {
    int hitsCount = 0;  // the count at which this milestone fires
    bool hasAnnouncer = false;
    Zolt::UI::AnnouncerInfo announcer;
    engine::VertexGradient gradient;  // the display's colours from here on
    ENGINE_STRUCT_FIELDS(hitsCount, hasAnnouncer, announcer, gradient)
  };

  // At least one entry; the last one's hitsCount is the counter's maximum.
  std::vector<ComboCounterProgression> progression;

  // Asked before every hit step; a HUD that counts hits now sets the answer.
  static engine::Event<bool&> OnCountingAsked;
  // hitsToShow reached: the display shows.
  static engine::Event<> OnShow;
  // A hit while the display shows: the count and MaxHits.
  static engine::Event<int, int> OnCount;
  // A milestone reached by the count.
  static engine::Event<const ComboCounterProgression&> OnMilestone;
  // The combo dropped: the display hides and its punch starts again.
  static engine::Event<> OnDrop;
  int hitsToShow = 4;
  float discardTime = 2;     // idle seconds after which a running combo is dropped
  float beginWaveDelay = 2;  // grace seconds, counted while a combo runs, during which it cannot be dropped
  int currentHitsCount = 0;
  float passedDiscardTime = 0;
  float passedBeginWaveDelay = 0;
  bool blockDiscardTime = false;
  bool countingBeginDelay = false;
  bool showed = false;

  ENGINE_FIELDS(progression, hitsToShow, discardTime, beginWaveDelay, currentHitsCount, passedDiscardTime,
                passedBeginWaveDelay, blockDiscardTime, countingBeginDelay, showed)

 public:
  int CurrentHitsCount() const { return currentHitsCount; }
  // The hit step. Counts only while the main HUD composition is shown.
  void SetCurrentHitsCount(int value);
  // hitsCount of the last milestone; throws for a counter authored without milestones.
  int MaxHits() const;
  // 1-based index of the last milestone reached in this combo, 0 before the first.
  int CountCombo() const { return _countCombo; }
  // Drops the combo and hides the display.
  void Setup();
  Character* character() const { return _character.Get(); }

  void OnAdd(Character& character, bool playAddFx) override;
  // The idle check, on the engine's scaled frame time.
  void UpdateAbility(Character& character) override;
  void BeginWave(Character& character) override;
  void EndWave(Character& character) override;

 private:
  void FireMilestones();

  engine::Ref<Character> _character;
  int _countCombo = 0;
};
