#pragma once
// The testers' options: one shared object the debug panel lists (the desktop's F1 panel; tests drive the same entries
// by name). Each option reads or changes a service of the game: A/B group and a full restart, currencies, god mode,
// the super-punch meter, unlocks, talent levels and their ad cooldowns, weapon and berserk hits, level jumps, killing
// all enemies or the hero, the ad flags, scene switches and the tutorial skip.
//
// They grant currencies, unlock everything and wipe saves, so a release build (EngineConfig::debugBuild false) gets
// none: Install() then puts nothing on the panel.
#include <memory>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/debug/options.hpp"

class DebugOptions : public engine::debug::Options {
 public:
  int _talentLevel = 10;
  int _levelIdx = 1;
  int _waveIdx = 1;
  Zolt::Data::AbilityItemID Ability = static_cast<Zolt::Data::AbilityItemID>(0);

  static std::shared_ptr<DebugOptions> Shared();
  // Hands the shared options to the running engine's panel.
  static void Install();

  std::vector<engine::debug::PropertyInfo> Properties() override;
  std::vector<engine::debug::ActionInfo> Actions() override;

  // ---- the values behind the properties
  int ABGroup() const;
  int Weapon() const;
  int Berserk() const;
  void SetWeapon(int v);
  void SetBerserk(int v);
  void SetLocationIdx(int v);
  void SetWave(int v);

  // ---- actions
  void AddAbility();
  void SuperPunch();
  void UnlockAllAbilities();
  void UnlockAllSuperpowers();
  void UnlockGameOnlySuperpowers();
  void UnlockGameOnlyMinusSuperpowers();
  void UnlockAllSkins();
  void KillThemAll();
  void Die();
  void SetTalentsLevel(const std::vector<Zolt::Data::TalentItemID>& talents);
  void SkipSeconds(const std::vector<Zolt::Data::TalentItemID>& talents);
  void SetCompletion();
  void GoToPolygon();
  void GoToGame();
  void SkipTutorial();
  void RestartGame();
  void ChangeABGroup(int group);
  void ShowNoInternet();
  // Five test notifications 3 hours and 5 to 40 seconds ahead and a sixth 3 hours 2 minutes ahead, all id 4.
  void Shedule1();
  void Shedule2();
  void Shedule3();

  static void StopTimeScaleTween();
  static void DestroyPersistentObjects();

 private:
  void UnlockSuperpowers(bool withPurchases, bool leaveLast);
  static void ReloadActiveScene();
};
