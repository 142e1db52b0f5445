/*
 * Pairs each kind of row with a table class keyed by an enum: the row's Key() supplies the key,
 * and the table adds settings and lookups that concern the rows as a whole. Default member values
 * describe a usable row or table before data is read. The ENGINE_ and ZOLT_ field macros name the
 * members handed to the engine, so a new member has to be added to its list as well. Several
 * vectors carry meaning in their order, among them health ranges, defeat rewards, laboratory
 * groups and level progressions. Lookups in the tables depend on that order and do not sort.
 */
#pragma once
// The world and the shop: enemy kinds with their hard-level multipliers and skins, locations, laboratory items,
// boosters, quest bubbles and purchasable products.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/base_data.hpp"
#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "data/purchase_object.hpp"
#include "data/table.hpp"
#include "engine/anim/curve.hpp"
#include "foundation/date_time_extensions.hpp"

namespace Zolt::Data {

// ---------------------------------------------------------------- enemies

struct EnemiesData {
  using ItemID = EnemyItemID;
  using SkinPart = EnemySkinPart;

  // One parameter with its factor. The lists holding these may repeat a parameter, but the lookup
  // stops at the first entry, so later duplicates have no effect.
  struct HardLvlParameterMult {
    ParametrType type = ParametrType::None;
    float value = 1;
    ENGINE_STRUCT_FIELDS(type, value)
  };

  // Carried with the enemy row. The two sound lookups of TableEnemies do not read it; they choose
  // the name from the enemy kind.
  struct Sounds {
    std::string hitSound;
    std::string deathSound;
    ENGINE_STRUCT_FIELDS(hitSound, deathSound)
  };

  // One part of an enemy's look.
  struct SkinContainer {
    SkinPart part = SkinPart::Body;
    MediaRef mesh;
    MediaRef material;
    std::vector<std::string> bones;
    bool changeTransform = false;
    // The defaults leave a part where it is: no offset, no extra rotation and a scale of 1.
    engine::Vec3 offset{0};
    engine::Vec3 additionalRotation{0};
    engine::Vec3 scale{1};
    ENGINE_STRUCT_FIELDS(part, mesh, material, bones, changeTransform, offset, additionalRotation, scale)
  };

  // One skin, made of parts.
  struct SkinData {
    std::vector<SkinContainer> containers;
    ENGINE_STRUCT_FIELDS(containers)
  };

  // Skins that take the place of the default list in one location. They are consulted for enemies
  // that are not golden and for hard ones whose range has no hard skins.
  struct OverrideSkinData {
    std::vector<SkinData> skins;
    LocationItemID location = LocationItemID::LOCATION_1;
    ENGINE_STRUCT_FIELDS(skins, location)
  };

  // The skin lists for one span of full health. Absent and empty do not mean the same for each
  // list: an empty hard list is passed over in favour of the location or default skins, while an
  // empty golden or override list is taken as the choice and yields no skin.
  struct HPRangeSetting {
    engine::Vec2 hpRange{0, 0};  // min and max full health
    std::optional<std::vector<SkinData>> defaultSkins;
    std::optional<std::vector<OverrideSkinData>> overrideSkins;
    std::optional<std::vector<SkinData>> goldenSkins;
    std::optional<std::vector<SkinData>> hardSkins;
    ENGINE_STRUCT_FIELDS(hpRange, defaultSkins, overrideSkins, goldenSkins, hardSkins)
  };

  ItemID id = ItemID::None;
  UI::WorldUIKey hpBarType = UI::WorldUIKey::EnemyBar;
  TemplateRef Template;
  float force = 0;
  BoneType bone = BoneType::Body;
  // Read by GetHardLvlMultiplier. The two lists are independent, so a parameter raised here keeps
  // the factor 1 in the other list unless it is entered there too.
  std::vector<HardLvlParameterMult> hardLevelParameters;
  // Read by GetHardEnemyMultiplier.
  std::vector<HardLvlParameterMult> hardEnemyParameters;
  Sounds sounds;

  // The table finds the row by this value, so it should be unique among the rows.
  ItemID Key() const { return id; }

  ENGINE_STRUCT_FIELDS(id, hpBarType, Template, force, bone, hardLevelParameters, hardEnemyParameters, sounds)
};

using TableEnemiesRows = Table<EnemyItemID, EnemiesData>;
// Neither multiplier lookup combines the two lists; a caller that wants both effects has to ask
// for both factors and multiply them, for example 1.5 and 2 to reach 3.
class TableEnemies : public TableEnemiesRows {
  ENGINE_TYPE(TableEnemies, TableEnemiesRows, "Zolt.Data.TableEnemies")

 public:
  std::map<EnemyItemID, TemplateRef> bossAnouncers;

  // The value of the first entry for the parameter; 1 without one. The enemy's row must exist.
  float GetHardLvlMultiplier(EnemyItemID enemyID, ParametrType type) const;
  float GetHardEnemyMultiplier(EnemyItemID enemyID, ParametrType type) const;
  // Static because the answer depends on the kind alone: no row is needed, and kinds outside the
  // built-in groups give an empty optional.
  static std::optional<std::string> GetHitSoundForEnemyWithKey(EnemyItemID key);
  static std::optional<std::string> GetDeathSoundForEnemyWithKey(EnemyItemID key);

  ENGINE_FIELDS(bossAnouncers)
};

struct EnemySkinData {
  EnemyItemID itemID = EnemyItemID::None;
  // The order matters: the search takes the first range that fits and treats the last one as open
  // at the top. Appending a range therefore also closes the one before it at its own upper bound.
  std::vector<EnemiesData::HPRangeSetting> Settings;  // ascending health ranges

  EnemyItemID Key() const { return itemID; }

  ENGINE_STRUCT_FIELDS(itemID, Settings)
};

using TableEnemySkinsRows = Table<EnemyItemID, EnemySkinData>;
// A skin handed out by this table is a pointer into its rows. It stays good while the row and its
// skin lists are left unchanged, and must not be deleted.
class TableEnemySkins : public TableEnemySkinsRows {
  ENGINE_TYPE(TableEnemySkins, TableEnemySkinsRows, "Zolt.Data.TableEnemySkins")

 public:
  // A random skin for an enemy of this kind and full health; nullptr when no range or skin fits.
  // Throws when the kind has no row.
  const EnemiesData::SkinData* GetSkin(EnemyItemID kind, float fullHealth, bool isHard, LocationItemID location,
                                       bool isGolden) const;
};

// ---------------------------------------------------------------- locations

struct LocationData : BaseData {
  using ItemID = LocationItemID;

  struct CelebrationVfx {
    FX::FXType vfxType = FX::FXType::None;
    engine::Vec3 offset{0};
    engine::Vec3 rotation{0};
    ENGINE_STRUCT_FIELDS(vfxType, offset, rotation)
  };

  // The number and its text are separate fields with no conversion between them, so a new value
  // needs a matching text: 10000 goes with "10K", 25000 would need "25K".
  struct BonusForCompletion {
    int value = 10000;
    std::string displayValue = "10K";
    ENGINE_STRUCT_FIELDS(value, displayValue)
  };

  ItemID itemId = ItemID::LOCATION_1;
  TemplateRef world;
  std::vector<float> positionsCharacter{5, 10, 20, 40};
  TemplateRef announcer;
  CelebrationVfx leftCelebrationVfx;
  CelebrationVfx rightCelebrationVfx;
  float celebrationVfxTime = 0;
  engine::Color normalTint = engine::Color::White();
  engine::Color darkenedTint = engine::Color::White();
  engine::Color fog = engine::Color::White();
  float forStart = -1;
  float fogEnd = 10;
  MediaRef videoClip;
  BonusForCompletion bonusForCompletion;
  float thirdArcadeMultiplier = 1.5f;
  std::vector<AbilityItemID> abilityPool;
  std::vector<EnemyItemID> availableCSEnemies;

  ItemID Key() const { return itemId; }

  ZOLT_DERIVED_FIELDS(BaseData, itemId, world, positionsCharacter, announcer, leftCelebrationVfx, rightCelebrationVfx,
                      celebrationVfxTime, normalTint, darkenedTint, fog, forStart, fogEnd, videoClip,
                      bonusForCompletion, thirdArcadeMultiplier, abilityPool, availableCSEnemies)
};

using TableLocationsRows = Table<LocationItemID, LocationData>;
class TableLocations : public TableLocationsRows {
  ENGINE_TYPE(TableLocations, TableLocationsRows, "Zolt.Data.TableLocations")

 public:
  struct DefeatBonus {
    int fromLevel = 0;
    int reward = 0;
    // Compares the starting level alone, which is the ascending order GetDefeatReward needs. Two
    // entries with the same level count as equivalent even if their rewards differ.
    friend bool operator<(const DefeatBonus& a, const DefeatBonus& b) { return a.fromLevel < b.fromLevel; }
    ENGINE_STRUCT_FIELDS(fromLevel, reward)
  };

  // The single default entry starts at level 0, so without other data each completion level from 0
  // up earns 5000.
  std::vector<DefeatBonus> defeatRewards{DefeatBonus{0, 5000}};
  std::vector<EnemyItemID> availableCSGoldenEnemies{EnemyItemID::Fighter, EnemyItemID::MiddleFighter,
                                                    EnemyItemID::Archer};

  // The reward of the last entry whose fromLevel is at most the completion level; 0 when none is.
  int GetDefeatReward(int completionLevel) const;

  ENGINE_FIELDS(defeatRewards, availableCSGoldenEnemies)
};

// ---------------------------------------------------------------- laboratory

struct LaboratoryItemProgression {
  std::string description;
  std::string nextLevelDescription;
  SpriteRef icon;
  // The underscore is there because template is a C++ keyword; the stored key is "template"
  // without it.
  TemplateRef template_;
  int tokensToUnlock = 0;
  float value = 0;
  float multiplication = 0;

  // The read and write functions are spelled out in the source file instead of coming from a field
  // macro. A new member has to be added to both, under the same key.
  void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
  void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
};

struct LaboratoryItemData : BaseData {
  using ItemID = LaboratoryItemID;
  // A hidden row still exists for lookups by ID, but GetMaxLaboratoryLevel leaves its levels out
  // of the sum.
  bool hide = false;
  ItemID itemId = ItemID::NONE;
  MediaRef demonstrationImage;
  // The index is the level, so inserting an entry in the middle shifts the meaning of the levels
  // after it. With 4 entries the valid levels are 0 to 3.
  std::vector<LaboratoryItemProgression> progression;  // level 0 first

  ItemID Key() const { return itemId; }

  ZOLT_DERIVED_FIELDS(BaseData, hide, itemId, demonstrationImage, progression)
};

// An item can be unlocked when, in every group that holds it, each item named in terms has reached its level.
struct LabaGroup {
  // Kept in enum order with no duplicates, so the first element is the lowest ID whatever order
  // the data lists them in.
  std::set<LaboratoryItemID> items;
  // Maps an item to the level it has to reach. An empty map sets no condition, so the group holds
  // nothing back.
  std::map<LaboratoryItemID, int> terms;
  ENGINE_STRUCT_FIELDS(items, terms)
};

using TableLaboratoryRows = Table<LaboratoryItemID, LaboratoryItemData>;
class TableLaboratory : public TableLaboratoryRows {
  ENGINE_TYPE(TableLaboratory, TableLaboratoryRows, "Zolt.Data.TableLaboratory")

 public:
  // The order counts: the first group supplies the starting item, and it must hold at least one
  // item for that lookup to succeed.
  std::vector<LabaGroup> itemGroups;
  int keysToUnlock = 3;
  int levelToUnlock = 5;
  bool enableManualKeys = false;
  engine::Curve transitionImageScaleUpCurve;
  float transitionDuration = 0.5f;

  // The first item of the first group; throws when there is none.
  LaboratoryItemID GetFirstUnlockedLaboratoryItem() const;
  // Sum over the rows that are not hidden of their progression length - 1.
  int GetMaxLaboratoryLevel() const;
  // The item's progression entry at the given level (callers pass the saved laboratory level); throws when that
  // level has no entry.
  const LaboratoryItemProgression& GetCurrentLevelItemData(LaboratoryItemID itemId, int level) const;

  ENGINE_FIELDS(itemGroups, keysToUnlock, levelToUnlock, enableManualKeys, transitionImageScaleUpCurve,
                transitionDuration)
};

// ---------------------------------------------------------------- boosters

struct BoosterData : BaseData {
  using ItemID = BoosterItemID;
  ItemID itemId = ItemID::NONE;
  std::vector<float> progression;      // effect value per booster level
  // Kept apart from progression, so a change to the real effect does not alter what the cards
  // show; both lists need the edit.
  std::vector<float> fakeProgression;  // values shown on the cards

  ItemID Key() const { return itemId; }

  ZOLT_DERIVED_FIELDS(BaseData, itemId, progression, fakeProgression)
};

using TableBoostersRows = Table<BoosterItemID, BoosterData>;
class TableBoosters : public TableBoostersRows {
  ENGINE_TYPE(TableBoosters, TableBoostersRows, "Zolt.Data.TableBoosters")

 public:
  std::set<AbilityItemID> boosterAbilities;
  std::set<AbilityItemID> blockingAbilities;
  // Not named in ENGINE_FIELDS, unlike the two ability sets above, so these names start out from
  // this initializer.
  std::map<BoosterItemID, std::string> boosterNames{{BoosterItemID::ABILITY, "add_abitity"},
                                                    {BoosterItemID::DAMAGE_ENEMIES, "all_damage"},
                                                    {BoosterItemID::REWARD, "more_money"},
                                                    {BoosterItemID::SHIELD, "shield"},
                                                    {BoosterItemID::SUPERPOWER_FILL, "super_power"}};

  ENGINE_FIELDS(boosterAbilities, blockingAbilities)
};

// ---------------------------------------------------------------- quests

struct QuestData {
  using ItemID = QuestItemID;
  using Placement = QuestPlacement;
  using Position = QuestPosition;
  using Bubble = QuestBubble;

  SpriteRef Icon;
  ItemID itemId = ItemID::FTUE_RIGHT_TAP;
  std::string rewardID;
  Placement placement = Placement::QUEST_BEGINS;
  Position position = Position::MENU_POS;
  Bubble bubble = Bubble::SQUARE_3;
  int level = 0;
  int coinReward = 0;
  int gemReward = 0;
  std::string Description;

  ItemID Key() const { return itemId; }
  // Zero and negative amounts both count as no reward; the gem check follows the same rule.
  bool hasCoinReward() const { return coinReward > 0; }
  bool hasGemReward() const { return gemReward > 0; }

  ENGINE_STRUCT_FIELDS(Icon, itemId, rewardID, placement, position, bubble, level, coinReward, gemReward, Description)
};

using TableQuestsRows = Table<QuestItemID, QuestData>;
class TableQuests : public TableQuestsRows {
  ENGINE_TYPE(TableQuests, TableQuestsRows, "Zolt.Data.TableQuests")

 public:
  float timeBetweenIngameBubbles = 3;
  std::string tableUrl, sheetId, iconPath;

  ENGINE_FIELDS(timeBetweenIngameBubbles, tableUrl, sheetId, iconPath)
};

// ---------------------------------------------------------------- purchases

// A row of the purchases table: the product with its effect.
struct SerializedProduct {
  // Must be set before the row is used: Key(), id() and price() all read through it without a null
  // check, and the table needs Key() to find the row.
  engine::Ref<Purchasing::PurchaseObject> purchase;

  PurchaseKey Key() const { return purchase->key; }
  const std::string& id() const { return purchase->id; }
  const std::string& price() const { return purchase->price; }
  // Const for the row only: the price is written through the reference into the product itself, so
  // everything that refers to the same product sees the new price.
  void SetPrice(std::string p) const { purchase->price = std::move(p); }

  ENGINE_STRUCT_FIELDS(purchase)
};

using TablePurchasesRows = Table<PurchaseKey, SerializedProduct>;
class TablePurchases : public TablePurchasesRows {
  ENGINE_TYPE(TablePurchases, TablePurchasesRows, "Zolt.Data.TablePurchases")

 public:
  std::vector<PurchaseKey> ActiveBundles;
  // Selects the product that GetActiveOffer returns. Pointing it at a product that is not a
  // starter pack makes that lookup return nullptr.
  PurchaseKey starterPack = PurchaseKey::STARTER_PACK;
  int levelOfferNoAds = 6;
  int levelShowNoAds = 2;
  int levelShowShop = 3;
  int levelShowStarterPack = 3;
  float StarterPackCooldown = 0;
  DayOfWeek weekendOfferStartDayOfWeek = DayOfWeek::Friday;
  engine::Vec2Int weekendOfferStartTime{9, 30};
  float weekendOfferFromLabShowDelay = 1;

  Purchasing::PurchaseObject* GetPurchaseObject(PurchaseKey key) const;
  // The row's product when it is a bundle (a starter pack is one); nullptr otherwise.
  Purchasing::BundlePurchaseObject* GetBundlePurchaseObject(PurchaseKey key) const;
  // Stricter than the bundle lookup: a plain bundle gives nullptr here, while a starter pack
  // passes both.
  Purchasing::StarterPackPurchaseObject* GetStarterPackPurchaseObject(PurchaseKey key) const;
  Purchasing::StarterPackPurchaseObject* GetActiveOffer() const;
  // The result has two slots in a fixed order, taken from two fixed keys and not from
  // ActiveBundles. A slot is nullptr when its product is no bundle, so test each one before use.
  std::vector<Purchasing::BundlePurchaseObject*> GetWeekendOffers() const;

  ENGINE_FIELDS(ActiveBundles, starterPack, levelOfferNoAds, levelShowNoAds, levelShowShop, levelShowStarterPack,
                StarterPackCooldown, weekendOfferStartDayOfWeek, weekendOfferStartTime, weekendOfferFromLabShowDelay)
};

// ---------------------------------------------------------------- equipment (carried, never read)

struct EquipmentData : BaseData {
  using ItemID = EquipmentItemID;
  ItemID itemId = ItemID::SOME_EQUIPMENT_1;
  ItemID Key() const { return itemId; }
  ZOLT_DERIVED_FIELDS(BaseData, itemId)
};

using TableEquipmentRows = Table<EquipmentItemID, EquipmentData>;
// Adds no settings or lookups; the row type and its key are all it brings to the base table.
class TableEquipment : public TableEquipmentRows {
  ENGINE_TYPE(TableEquipment, TableEquipmentRows, "Zolt.Data.TableEquipment")
};

}  // namespace Zolt::Data
