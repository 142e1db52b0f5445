#pragma once
// What the player can own and equip on the hero: abilities, superpowers, talents and skins, with the lookups the
// meta screens and the saved state use.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/base_data.hpp"
#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "data/table.hpp"
#include "engine/anim/curve.hpp"

namespace Zolt::Data {

class TableProgression;

// ---------------------------------------------------------------- abilities

struct AbilityData {
  using ItemID = AbilityItemID;
  SpriteRef Icon;
  ItemID itemId = ItemID::NONE;
  std::string Title;
  engine::Ref<engine::Asset> so;  // the power asset (an Ability)
  std::string soundName;          // played when the ability is added or stacked; empty for none
  int levelToUnlock = 0;
  int adsToUnlock = 0;
  int coinsToUnlock = 0;
  bool swings = false;
  bool inapp = false;
  bool isBooster = false;
  std::string Description;

  ItemID Key() const { return itemId; }
  bool hasAddSound() const { return !soundName.empty(); }
  bool showLevelToUnlock() const { return levelToUnlock > 0; }
  bool unlockedForAds() const { return adsToUnlock > 0; }

  ENGINE_STRUCT_FIELDS(Icon, itemId, Title, so, soundName, levelToUnlock, adsToUnlock, coinsToUnlock, swings, inapp,
                       isBooster, Description)
};

using TableAbilitiesRows = Table<AbilityItemID, AbilityData>;
class TableAbilities : public TableAbilitiesRows {
  ENGINE_TYPE(TableAbilities, TableAbilitiesRows, "Zolt.Data.TableAbilities")

 public:
  std::vector<AbilityItemID> abilitiesWithConstantSwings;
  AbilityData abilityAbsorbShieldBooster;
  std::string tableUrl, sheetId, assetsPath;

  // levelIndex + 1 of the first Ability level of the progression; throws when there is none.
  static int GetFirstAbilityUnlockLevel(const TableProgression& progression);
  int GetFirstAbilityUnlockLevel() const;
  // The sound of the first row with this id and a non-empty sound name.
  std::optional<std::string> GetAddSoundByAbilityItemID(AbilityItemID itemId) const;
  std::vector<std::optional<std::string>> AbilitiesNamesForIDs(const std::vector<AbilityItemID>& ids) const;

  ENGINE_FIELDS(abilitiesWithConstantSwings, abilityAbsorbShieldBooster, tableUrl, sheetId, assetsPath)
};

// ---------------------------------------------------------------- superpowers

struct SuperpowerData : BaseData {
  using ItemID = SuperpowerItemID;

  struct SuperpowerProgression {
    int level = 0;        // completion level at which the next superpower unlocks
    bool random = false;  // a random superpower instead of itemID
    ItemID itemID = ItemID::NONE;
    bool openedForAds = false;
    ENGINE_STRUCT_FIELDS(level, random, itemID, openedForAds)
  };

  ItemID itemId = ItemID::NONE;
  bool inappPurchase = false;
  SpriteRef unlockPreview;
  SpriteRef inventoryPreview;

  ItemID Key() const { return itemId; }

  ZOLT_DERIVED_FIELDS(BaseData, itemId, inappPurchase, unlockPreview, inventoryPreview)
};

using TableSuperpowersRows = Table<SuperpowerItemID, SuperpowerData>;
class TableSuperpowers : public TableSuperpowersRows {
  ENGINE_TYPE(TableSuperpowers, TableSuperpowersRows, "Zolt.Data.TableSuperpowers")

 public:
  std::vector<SuperpowerData::SuperpowerProgression> superpowerProgressions;
  int levelsCountCycle = 5;
  std::vector<AbilityItemID> superpowers;  // ability ids that count as superpowers
  float boost = 30;                        // percent of the unlock bar one video adds

  // A uniformly random superpower that is neither owned nor sold in-app; NONE when none is left. Callers pass the
  // superpowers the saved player state owns.
  SuperpowerItemID GetRandomSuperpower(const std::vector<SuperpowerItemID>& owned) const;
  // levelIndex + 1 of the first Boss level of the progression; throws when there is none.
  static int GetFirstSuperpowerUnlockLevel(const TableProgression& progression);
  int GetFirstSuperpowerUnlockLevel() const;
  // Level steps between the milestones; throws on an empty milestone list.
  std::vector<int> GetSuperpowersDeltas() const;
  std::vector<std::optional<std::string>> SuperpowersNamesForIDs(const std::vector<SuperpowerItemID>& ids) const;
  bool IsSuperpower(AbilityItemID id) const;

  ENGINE_FIELDS(superpowerProgressions, levelsCountCycle, superpowers, boost)
};

// ---------------------------------------------------------------- talents

struct TalentData : BaseData {
  using ItemID = TalentItemID;

  struct TalentProgression {
    float value = 0;        // the talent's modifier at this level
    bool blocked = false;   // the level-up to here waits for a completion level
    int blockingStage = 0;  // that completion level, counted from 1
    ENGINE_STRUCT_FIELDS(value, blocked, blockingStage)
  };

  ItemID itemId = ItemID::HEALTH;
  std::string modifierUI = "+[[value]]%";
  int indexInUI = 0;
  bool availableInDraft = true;
  std::vector<TalentProgression> progression;  // index = saved level
  std::vector<int> upgradePrices;
  int cooldownForAds = 0;  // seconds between two level-ups for a video

  ItemID Key() const { return itemId; }
  // Levels past the authored progression (<= 0 while inside it).
  int GetGamePlusLevel(int currentLevel) const {
    return currentLevel - static_cast<int>(std::min(progression.size(), upgradePrices.size())) + 1;
  }

  ZOLT_DERIVED_FIELDS(BaseData, itemId, modifierUI, indexInUI, availableInDraft, progression, upgradePrices,
                      cooldownForAds)
};

using TableTalentsRows = Table<TalentItemID, TalentData>;
class TableTalents : public TableTalentsRows {
  ENGINE_TYPE(TableTalents, TableTalentsRows, "Zolt.Data.TableTalents")

 public:
  int maxLevels = 60;
  std::vector<int> cost;  // next level-up price by the sum of all talent levels
  int startCost = 100;
  int increment = 100;
  engine::Curve upgradeCurve;
  engine::Vec2 attackSpeedValueRange{1, 1.2f};
  int attackSpeedLevelCount = 20;

  // Whether the talents screen may show: once the talent tutorial is done, or from the smallest blocking stage on.
  // Callers pass the saved tutorial stage and completion level.
  bool ShowTalents(bool talentUpgradeDone, int completionLevel) const;

  // Authoring operations.
  void Calculate();
  void ChangeCurve();
  void fillMocupCost();

  ENGINE_FIELDS(maxLevels, cost, startCost, increment, upgradeCurve, attackSpeedValueRange, attackSpeedLevelCount)
};

// ---------------------------------------------------------------- skins

struct SkinData {
  using ItemID = SkinItemID;
  SpriteRef Icon;
  ItemID itemId = ItemID::STANDARD;
  SkinRarity rarity = SkinRarity::COMMON;
  MediaRef mesh;
  std::vector<MediaRef> materials;
  std::vector<MediaRef> previewMaterials;
  int levelToUnlock = 0;
  int adsToUnlock = 0;
  int coinsToUnlock = 0;
  bool showAfterLevelCompletion = false;
  std::vector<TemplateRef> attachedObjects;
  std::vector<TemplateRef> previewAttachedObjects;
  bool inApp = false;

  ItemID Key() const { return itemId; }
  bool showLevelToUnlock() const { return levelToUnlock > 0; }
  bool unlockedForAds() const { return adsToUnlock > 0; }
  bool anyAttachedObject() const { return !attachedObjects.empty(); }
  bool anyPreviewAttachedObject() const { return !previewAttachedObjects.empty(); }

  ENGINE_STRUCT_FIELDS(Icon, itemId, rarity, mesh, materials, previewMaterials, levelToUnlock, adsToUnlock,
                       coinsToUnlock, showAfterLevelCompletion, attachedObjects, previewAttachedObjects, inApp)
};

struct SkinRarityData {
  using Rarity = SkinRarity;
  Rarity rarity = Rarity::COMMON;
  std::string rarityString;
  std::string rarityStringOnSkinsScreen;
  engine::Color selectedTabTitleColor = engine::Color::White();
  engine::Color deselectedTabTitleColor = engine::Color::White();
  engine::Color rarityStringColor = engine::Color::White();
  engine::Color rarityFrameColor = engine::Color::White();
  ENGINE_STRUCT_FIELDS(rarity, rarityString, rarityStringOnSkinsScreen, selectedTabTitleColor, deselectedTabTitleColor,
                       rarityStringColor, rarityFrameColor)
};

using TableSkinsRows = Table<SkinItemID, SkinData>;
class TableSkins : public TableSkinsRows {
  ENGINE_TYPE(TableSkins, TableSkinsRows, "Zolt.Data.TableSkins")

 public:
  std::map<SkinRarity, SkinRarityData> _skinRarities;
  std::string tableUrl, sheetId, assetsPath;

  // "<color=#RRGGBB> label </color>"; throws for a rarity without a record.
  std::string GetSkinRarityString(SkinRarity rarity) const;
  // The smallest positive unlock level; 0 when there is none.
  int GetFirstSkinUnlockLevel() const;
  // Logs "Unknown skin rarity {0}" and gives None for a rarity outside the four.
  static FX::FXType GetAppropriateRarityVfx(const SkinData& skin);
  static std::vector<std::string> SkinsNamesForIDs(const std::vector<SkinItemID>& ids);

  ENGINE_FIELDS(_skinRarities, tableUrl, sheetId, assetsPath)
};

}  // namespace Zolt::Data
