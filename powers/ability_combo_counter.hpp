#pragma once
// AbilityComboCounter: the hidden power every hero holds, counting the current run of hits. Punch and prop hits add
// one each; a hit taken by the hero restarts the count.
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityComboCounter : public Ability, public IAbilityWaveBegin, public IAbilityWaveEnd {
  ENGINE_TYPE(AbilityComboCounter, Ability, "AbilityComboCounter")

 public:
  int CurrentHitsCount() const { return currentHitsCount; }
  // One hit step; counts only while the main HUD composition is shown.
  void SetCurrentHitsCount(int value);
  // Restarts the count.
  void Setup();

  void OnAdd(Zolt::RuntimeFlow::Character& character, bool playAddFx) override;
  void BeginWave(Zolt::RuntimeFlow::Character& character) override { blockDiscardTime = false; }
  void EndWave(Zolt::RuntimeFlow::Character& character) override { blockDiscardTime = true; }

  int hitsToShow = 4;

  ENGINE_FIELDS(hitsToShow)

 private:
  int currentHitsCount = 0;
  bool blockDiscardTime = false;
  bool showed = false;
};
