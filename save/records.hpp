#pragma once
// The structured parts of the saved player state. Each record is written member by member in declaration order
// (ENGINE_RECORD), so the stored texts keep their exact member names and order; members missing from a stored text
// keep the defaults given here. Records change only in memory: their users save the value that holds them.
//
// The records are nested in Inventory (Inventory::Completion and so on) through the InventoryRecords base.
#include <cstdint>
#include <deque>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/core/event.hpp"
#include "engine/serial/context.hpp"

struct InventoryRecords {
  using AbilityID = Zolt::Data::AbilityItemID;
  using SuperpowerID = Zolt::Data::SuperpowerItemID;
  using TalentID = Zolt::Data::TalentItemID;
  using LocationID = Zolt::Data::LocationItemID;
  using BoosterID = Zolt::Data::BoosterItemID;
  using LaboratoryID = Zolt::Data::LaboratoryItemID;

  // Progress: the level to play next (wrapped by the level list), the meter fill carried over, the last location
  // whose arrival was celebrated.
  struct Completion {
    int level = 0;
    int wave = 0;
    float superPunchFill = 0;
    LocationID lastUnlockedLocation = LocationID::LOCATION_1;
  };

  struct TalentLevel {
    TalentID talent = TalentID::HEALTH;
    int level = 0;
  };

  // Device Unix seconds of the talent's last level-up for a video; 0 = never.
  struct TalentCooldown {
    TalentID talent = TalentID::HEALTH;
    int64_t timestamp = 0;
  };

  enum class FTUEState : int32_t { FIRST_SESSION = 0, NONE = 99 };

  struct AbilityUsageStatus {
    AbilityID id = AbilityID::NONE;
    bool used = false;
  };

  struct SuperpowerUsageStatus {
    SuperpowerID id = SuperpowerID::NONE;
    bool used = false;
  };

  struct LocationAnnouncerStatus {
    LocationID id = LocationID::LOCATION_1;
    bool shown = false;
  };

  // Rewarded videos watched towards unlocking an ability.
  struct AbilityItemData {
    AbilityItemData() = default;
    AbilityItemData(AbilityID itemID, int watchedADS) : itemID(itemID), watchedADS(watchedADS) {}
    AbilityID itemID = AbilityID::NONE;
    int watchedADS = 0;
  };

  struct FTUEStages {
    bool superpowerButton = false;
    bool superpowerScreenSelect = false;
    bool superpowerScreenExit = false;
    bool superpowerUse = false;
    bool talentsUpgrade = false;
    bool abilityButton = false;
    bool abilityScreenSelect = false;
    bool abilityScreenExit = false;
    bool backdash = false;
    bool laboratoryButton = false;
    bool laboratoryKeys = false;
    bool laboratoryTokens = false;
    bool laboratoryBuilding = false;
    bool firstTutorial = false;
    bool abilityLevelToolTip = false;
    bool bossLevelToolTip = false;
    bool bonusLevelToolTip = false;
  };

  struct AudioStatus {
    bool isSoundMuted = false;
    bool isMusicMuted = false;
    static AudioStatus CreateDefault() { return {}; }
  };

  struct Booster {
    Booster() = default;
    Booster(int level, BoosterID boosterId) : level(level), boosterId(boosterId) {}
    int level = 0;  // for the current level; the hero spawn and the result put it back to 0
    BoosterID boosterId = BoosterID::NONE;
  };

  struct BoostersStatus {
    std::vector<Booster> boosters;
    AbilityID lastBoosterAbility = AbilityID::NONE;
    std::vector<int> receivedCoinsOnLvls;  // levels whose coin-booster reward was paid

    // One row per booster of the table, in ascending id order, level 0.
    static BoostersStatus CreateDefault();
    Booster* GetItem(BoosterID boosterId);
    // The table's progression value at level; -1 means the booster's saved level. Throws when either is missing.
    float GetValue(BoosterID boosterId, int level = -1);
  };

  // Coin counters for reports. currentLevelReceivedEnemies is not saved.
  struct Analytics {
    int lastLevelAnalyticsSent = -2;
    int lastLocationAnalyticsSent = 0;
    int loseCount = 0;
    int currentLevelReceivedEnemies = 0;
    int globalEarned = 0;
    int receivedEnemies = 0;
    int receivedLevelsWin = 0;
    int receivedLevelsLose = 0;
    int receivedAdWin = 0;
    int receivedAdLose = 0;
    int receivedBoosters = 0;
    int receivedArcade = 0;
    int spentSkins = 0;
    int spentTalents = 0;
    int spentAbilities = 0;
    int allSpent = 0;

    static Analytics CreateDefault() { return {}; }
    void AddReceivedEnemies(int value);
    void AddReceivedLevelsWin(int value);
    void AddReceivedLevelsLose(int value);
    void AddReceivedAdWin(int value);
    void AddReceivedAdLose(int value);
    void AddReceivedBoosters(int value);
    void AddReceivedArcade(int value);
    void AddSpentSkins(int value);
    void AddSpentTalents(int value);
    void AddSpentAbilities(int value);
  };

  struct LaboratoryItemStatus {
    LaboratoryItemStatus() = default;
    explicit LaboratoryItemStatus(LaboratoryID itemId) : _itemId(itemId) {}
    LaboratoryItemStatus(LaboratoryID itemId, int level, int tokensInvested);

    LaboratoryID _itemId = LaboratoryID::NONE;
    int level = 0;  // 0 = not unlocked; write it through set_level
    int _tokensInvested = 0;

    int _level() const { return level; }
    // Stores the level; a tossables level change asks the current playfield to lay its props out again.
    void set_level(int value);
    void UpgradeLevel() { set_level(level + 1); }

    // Raised after the tossables level changed; the level runtime relays it to its playfield.
    static engine::Event<> TossablesLevelChanged;
  };

  struct LaboratoryStatus {
    struct DropLevelCount {
      DropLevelCount() = default;
      DropLevelCount(int level, int count) : level(level), count(count) {}
      int level = 0;
      int count = 0;
    };

    std::vector<LaboratoryItemStatus> _itemStatuses;  // in item-id order from 0
    std::vector<DropLevelCount> receivedDropOnLvls;
    std::deque<bool> _openedLocks;  // one per lock of the door; filled by the load
    bool _laboratoryVisited = false;
    bool _laboratoryOpened = false;
    bool _keysReceived = false;

    // One status per laboratory row in table order; the locks are left for the load to fill.
    static LaboratoryStatus CreateDefault();
    // The status at the id's position. Throws when the list has no such position.
    LaboratoryItemStatus& GetItem(LaboratoryID itemId);
    int GetSumItemLevel() const;
    int GetItemsCount() const;  // items above level 0
  };

  struct WeekendOfferStatus {
    int weekNumberFreeRewardTaken = -1;
    bool seenAtLeastOnce = false;

    static WeekendOfferStatus CreateDefault() { return {}; }
    // The weekend offer is never offered in this edition.
    bool Available() const { return false; }
    bool FreeOfferAvailable() const;
    // Writing false records the current week; writing true does nothing.
    void SetFreeOfferAvailable(bool available);
    bool AnyIAPTaken() const;
    bool AllIAPsTaken() const;
    bool AnyOfferTaken() const;
    // Whole seconds from now until Sunday 23:59:59 local time of the current week.
    int64_t GetRemainingTime() const;
  };
};

ENGINE_RECORD(InventoryRecords::Completion, level, wave, superPunchFill, lastUnlockedLocation)
ENGINE_RECORD(InventoryRecords::TalentLevel, talent, level)
ENGINE_RECORD(InventoryRecords::TalentCooldown, talent, timestamp)
ENGINE_RECORD(InventoryRecords::AbilityUsageStatus, id, used)
ENGINE_RECORD(InventoryRecords::SuperpowerUsageStatus, id, used)
ENGINE_RECORD(InventoryRecords::LocationAnnouncerStatus, id, shown)
ENGINE_RECORD(InventoryRecords::AbilityItemData, itemID, watchedADS)
ENGINE_RECORD(InventoryRecords::FTUEStages, superpowerButton, superpowerScreenSelect, superpowerScreenExit,
              superpowerUse, talentsUpgrade, abilityButton, abilityScreenSelect, abilityScreenExit, backdash,
              laboratoryButton, laboratoryKeys, laboratoryTokens, laboratoryBuilding, firstTutorial,
              abilityLevelToolTip, bossLevelToolTip, bonusLevelToolTip)
ENGINE_RECORD(InventoryRecords::AudioStatus, isSoundMuted, isMusicMuted)
ENGINE_RECORD(InventoryRecords::Booster, level, boosterId)
ENGINE_RECORD(InventoryRecords::BoostersStatus, boosters, lastBoosterAbility, receivedCoinsOnLvls)
// currentLevelReceivedEnemies is left out on purpose: it counts the running level only.
ENGINE_RECORD(InventoryRecords::Analytics, lastLevelAnalyticsSent, lastLocationAnalyticsSent, loseCount, globalEarned,
              receivedEnemies, receivedLevelsWin, receivedLevelsLose, receivedAdWin, receivedAdLose, receivedBoosters,
              receivedArcade, spentSkins, spentTalents, spentAbilities, allSpent)
ENGINE_RECORD(InventoryRecords::LaboratoryItemStatus, _itemId, level, _tokensInvested)
ENGINE_RECORD(InventoryRecords::LaboratoryStatus::DropLevelCount, level, count)
ENGINE_RECORD(InventoryRecords::LaboratoryStatus, _itemStatuses, receivedDropOnLvls, _openedLocks, _laboratoryVisited,
              _laboratoryOpened, _keysReceived)
ENGINE_RECORD(InventoryRecords::WeekendOfferStatus, weekNumberFreeRewardTaken, seenAtLeastOnce)

// One skin's status; exactly one status is selected, the one of Inventory::selectedSkin.
struct RuntimeSkinStatus {
  using SkinID = Zolt::Data::SkinItemID;
  RuntimeSkinStatus() = default;
  explicit RuntimeSkinStatus(SkinID skinId) : skinId(skinId) {}

  SkinID skinId = SkinID::STANDARD;
  bool found = false;       // revealed to the player
  bool unlocked = false;    // owned
  bool seen = false;        // looked at since revealed or unlocked
  bool selected = false;    // worn
  bool previewing = false;  // tried on in the skins screen; not saved
  int adsWatched = 0;

  // One status per skins-table row in table order; STANDARD is owned, seen and worn.
  static std::vector<RuntimeSkinStatus> CreateDefaultList();
};

ENGINE_RECORD(RuntimeSkinStatus, skinId, found, unlocked, seen, selected, adsWatched)

// ISO-style week of the year (Monday first, week 1 holds four days) that never rolls late December over to week 1.
int WeekOfYear(const engine::DateTime& date);
