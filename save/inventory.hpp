#pragma once
// Inventory: the whole saved player state, 57 values each under its own preference key, loaded, seeded, reconciled
// and migrated on the first access (see inventory.cpp for the load). Every subsystem reads and writes the values
// directly: assign a simple value to save it; edit a list or record in place through Value() and call Save().
//
// Access it through Inventory::Instance(). A load that fails (a save written by a newer version of the game, or
// missing tables) leaves no Inventory behind: Instance() throws the load's error on every access and nothing of the
// store is written, and the engine is told to stop.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/item_ids.hpp"
#include "foundation/singleton.hpp"
#include "save/prefs_data.hpp"
#include "save/records.hpp"

namespace Zolt::Data {
struct SkinData;
}

// Raised when the saved state cannot be loaded; the message is the reason ("Cannot migrate 4->3").
struct SaveLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Inventory : public Zolt::Singleton<Inventory>, public InventoryRecords {
  ENGINE_TYPE(Inventory, Zolt::Singleton<Inventory>, "Inventory")

 public:
  using SkinID = Zolt::Data::SkinItemID;
  using EnemyID = Zolt::Data::EnemyItemID;
  using PurchaseKey = Zolt::Data::PurchaseKey;

  // The loaded inventory, loading it on first use. Throws SaveLoadError when the saved state cannot be loaded.
  static Inventory* Instance();

  static constexpr int defaultAbGroupSprint19 = 1;
  static constexpr int defaultAbGroupSprint20 = 1;

  // ---- persisted values, in load order
  PrefsData<int> Point;
  PrefsData<int> Coins;
  PrefsData<int> Keys;
  PrefsData<int> Tokens;
  PrefsData<int> Energy;
  PrefsData<int> Gems;
  PrefsData<std::vector<TalentLevel>> talents;
  PrefsData<std::vector<TalentCooldown>> talentsCooldowns;
  PrefsData<Completion> completion;
  PrefsData<FTUEState> ftueState;
  // Unix seconds; kept in 64 bits so that regeneration goes on past 2038 (the stored text is the same).
  PrefsData<int64_t> lastEnergyUse;
  PrefsData<int64_t> lastEnergyAdUse;
  PrefsData<std::vector<AbilityID>> abilities;
  PrefsData<std::vector<AbilityID>> abilitiesStash;
  PrefsData<std::vector<AbilityID>> notifyAbilities;
  PrefsData<std::vector<SuperpowerID>> notifySuperpower;
  PrefsData<AbilityID> selectedAbility;
  PrefsData<std::vector<AbilityUsageStatus>> usedAbilities;
  PrefsData<std::vector<AbilityItemData>> abilitiesData;
  PrefsData<std::vector<SuperpowerID>> superpowers;
  PrefsData<SuperpowerID> selectedSuperpower;
  PrefsData<std::vector<SuperpowerUsageStatus>> usedSuperpowers;
  PrefsData<SkinID> selectedSkin;
  PrefsData<std::vector<RuntimeSkinStatus>> skinsStatus;
  PrefsData<FTUEStages> ftueStages;
  PrefsData<std::vector<LocationID>> shownAnnouncers;
  PrefsData<int> LevelLastSuperpowerOpened;
  PrefsData<int64_t> InterstitialTimestamp;
  PrefsData<bool> NoAds;
  PrefsData<bool> OfferNoAds;
  PrefsData<bool> rateUsShown;
  PrefsData<int64_t> starterPackLastChanceTime;
  PrefsData<bool> starterPackHidden;
  PrefsData<int64_t> lastLoginTime;
  PrefsData<int64_t> starterPackStartedTime;
  PrefsData<std::vector<PurchaseKey>> purchaseKeys;
  PrefsData<int> interstitialsCoint;
  PrefsData<int> rewardedVideosCount;
  PrefsData<int64_t> totalSecondsInGame;
  PrefsData<int64_t> startTimestamp;
  PrefsData<int64_t> levelStartTimestamp;
  PrefsData<int64_t> levelTime;
  PrefsData<std::vector<LocationAnnouncerStatus>> locationAnnouncers;
  PrefsData<std::vector<EnemyID>> openedEnemies;
  PrefsData<LaboratoryStatus> laboratoryStatus;
  PrefsData<std::vector<int>> superpowersDeltas;
  PrefsData<float> currentBoost;
  PrefsData<int> superpowersShown;
  PrefsData<BoostersStatus> boosterStatus;
  PrefsData<AudioStatus> audioStatus;
  PrefsData<Analytics> analytics;
  PrefsData<int> ABGroupSprint19;
  PrefsData<int> ABGroupSprint20;
  PrefsData<int> levelStartInterstitial;
  PrefsData<WeekendOfferStatus> weekendOfferStatus;
  PrefsData<std::vector<std::string>> questRewards;
  PrefsData<int> SaveVersion;

  // ---- whole state and tutorials
  void SkipTutorial();
  // True once per location and run (always for the bonus location); the list is kept in memory only.
  bool ShowAnnouncer(LocationID forLocation);

  // ---- energy (energy.cpp)
  void EnergyAdd();
  void EnergyAddFromAd();
  void EnergySpend();

  // ---- owned items, selections and usage (inventory_items.cpp)
  void AbilityAdd(AbilityID id);
  bool AbilityUnlocked(AbilityID id) const;
  bool AbilityUsed(AbilityID id);
  void AbilitySetUsed(AbilityID id);
  bool AbilityNotify(AbilityID id) const;
  bool AbilitiesHasUnused();
  bool AllAbilitiesUsed() const;
  void SuperpowerAdd(SuperpowerID id);
  bool SuperpowerUnlocked(SuperpowerID id) const;
  bool SuperpowerUsed(SuperpowerID id);
  void SuperpowerSetused(SuperpowerID id);
  bool SuperpowerNotify(SuperpowerID id) const;
  bool SuperpowersHasUnused();
  bool AllSuperpowersGet() const;
  // The status of the skin; nullptr when there is none. Throws when the list holds the skin twice.
  RuntimeSkinStatus* GetSkinStatus(SkinID skinId);
  void SetSelectedSkin(SkinID skinId);
  void SetSkinUnlocked(const Zolt::Data::SkinData& skinData);
  void SetSkinUnlocked(SkinID skinId);

  // ---- talents, completion and play time (inventory_talents.cpp)
  int TalentGetLevel(TalentID talent) const;
  void TalentSetLevel(TalentID talent, int level);
  void TalentIncreaseLevel(TalentID talent);
  int TalentGetSumLevel() const;
  // (locked, blocking stage)
  std::pair<bool, int> TalentUpgradeLocked(TalentID talentID) const;
  int64_t GetTalentTimestamp(TalentID talentID) const;
  void SetTalentTimestamp(TalentID talentID, int64_t timestamp);
  void SetCompletion(int level, int wave, float superPunchFill);
  void SetLevelStartTimestamp();
  int64_t CurrentLevelTime() const;
  void SaveCurrentLevelTime();
  void ClearLevelTime();
  void SetStartTimestamp();
  void IncreaseTotalSeconds();

  // Device Unix seconds, the clock of every saved time stamp except energy's.
  static int64_t DeviceNow();

 protected:
  void Setup() override;

 private:
  friend class Migration;
  void WaitAndSetup();
  void BuildValues();
  void RestoreLostRows();
  void Migrate();
  void DoSkinMigration();
  void DoGenericMigration() { DoSkinMigration(); }
  void SaveAll();
  TalentLevel& TalentRow(TalentID talent);
  const TalentLevel& TalentRow(TalentID talent) const;

  std::optional<std::string> loadFailure_;
};

// The save layout's version and the steps between versions.
class Migration {
 public:
  static inline const int saveVersion = 3;
  // Runs the step that starts at fromVersion (0 to 3) on the inventory being loaded; other versions do nothing.
  static void Step(int fromVersion, Inventory& inventory);
  static void From_0_to_1(Inventory& inventory);
  static void From_1_to_2(Inventory& inventory);
  static void From_2_to_3(Inventory& inventory);
  static void From_3_to_4(Inventory& inventory);
};
