// The shipped data set: group 0 complete, group 1 overriding a few assets, and a progression the level road can play.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "combat/attack.hpp"
#include "combat/drop.hpp"
#include "data_fixture.hpp"
#include "flow/prop_group.hpp"
#include "save/inventory.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

// Registers no template of its own, so DB::Instance() gives the shipped database. Because the base
// SetUp resets the instance, a test may change Group and damageIndex without affecting the next
// one.
class ShippedDataTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    db = DB::Instance();
  }
  // Walks the whole enum, so an id added later without a table row fails here. Name the enum
  // explicitly, as the table type is deduced, and list in except the ids that stand for no item. A
  // null table ends only this helper, not the test that called it.
  template <class E, class TableT>
  void ExpectEveryId(const TableT* table, std::initializer_list<E> except = {}) {
    ASSERT_NE(table, nullptr);
    for (E id : engine::EnumValues<E>()) {
      if (std::find(except.begin(), except.end(), id) != except.end()) continue;
      EXPECT_TRUE(table->HasItem(id)) << table->Name() << " lacks " << engine::EnumText(id);
    }
  }
  DB* db = nullptr;
};

TEST_F(ShippedDataTest, GroupOneOverridesAFewAssetsAndFallsBackForTheRest) {
  EXPECT_EQ(db->Group, 1);
  ASSERT_EQ(db->A_B_Groups.size(), 2u);
  const DB::ABGroup& g0 = db->A_B_Groups[0];
  const DB::ABGroup& g1 = db->A_B_Groups[1];
  // Compared with group 0 first, because the next check alone would also pass if both groups named
  // the same asset.
  EXPECT_NE(db->sharedGameData(), g0.sharedGameData.Get());
  EXPECT_EQ(db->sharedGameData(), g1.sharedGameData.Get());
  EXPECT_FLOAT_EQ(db->sharedGameData()->delayBetweenWaves, 1.5f);
  // Group 1 must really leave this reference empty, or the next check would not exercise the
  // fallback.
  EXPECT_FALSE(g1.skins);
  EXPECT_EQ(db->skins(), g0.skins.Get()) << "the fallback is used for real";
  // One list shows both outcomes: group 1 brings its own table for mode 2, while mode 0 comes from
  // group 0.
  db->damageIndex = 2;
  EXPECT_EQ(db->damage(), g1.damages[2].Get());
  db->damageIndex = 0;
  EXPECT_EQ(db->damage(), g0.damages[0].Get());
}

TEST_F(ShippedDataTest, EveryTableHasARowForEveryIdTheGameLooksUp) {
  ExpectEveryId<AbilityItemID>(db->abilities(), {AbilityItemID::NONE});
  ExpectEveryId<SuperpowerItemID>(db->superpowers(), {SuperpowerItemID::NONE});
  ExpectEveryId<TalentItemID>(db->talents());
  ExpectEveryId<SkinItemID>(db->skins());
  ExpectEveryId<EnemyItemID>(db->enemies(), {EnemyItemID::None});
  ExpectEveryId<EnemyItemID>(db->enemySkins(), {EnemyItemID::None});
  ExpectEveryId<BoosterItemID>(db->boosters(), {BoosterItemID::NONE});
  ExpectEveryId<QuestItemID>(db->quests());
  ExpectEveryId<PurchaseKey>(db->purchases());
  // damage() answers for the current mode only, so each of the three tables has to be selected
  // before its rows can be checked.
  for (int mode = 0; mode < 3; ++mode) {
    db->damageIndex = mode;
    ExpectEveryId<DamageItemID>(db->damage(), {DamageItemID::PUNCH_NONE});
  }
  for (PurchaseKey key : engine::EnumValues<PurchaseKey>()) {
    ASSERT_NE(db->purchases()->GetPurchaseObject(key), nullptr) << engine::EnumText(key);
    // Asks the row for its own key, so a lookup that returned some other row would not pass.
    EXPECT_EQ(db->purchases()->GetItem(key).Key(), key);
  }
  EXPECT_NE(db->purchases()->GetActiveOffer(), nullptr);
  for (SkinRarity r : engine::EnumValues<SkinRarity>()) EXPECT_NO_THROW(db->skins()->GetSkinRarityString(r));
  // The casts to the common base let pointers to unrelated settings types share one list. Only
  // their presence is checked here.
  for (const auto* settings :
       {static_cast<const engine::Object*>(db->energy()), static_cast<const engine::Object*>(db->gamePlus()),
        static_cast<const engine::Object*>(db->superPunchMeterSettings()),
        static_cast<const engine::Object*>(db->characterSpotJumpSettings()),
        static_cast<const engine::Object*>(db->enemySpotJumpSettings()),
        static_cast<const engine::Object*>(db->equipment())})
    EXPECT_NE(settings, nullptr);
}

// The hero builds its chains from the table of its punch mode and refuses a first chain without an enabled attack;
// every entry must name an attack asset that exists, or the mode silently loses that punch.
TEST_F(ShippedDataTest, EveryPunchModeHasChainsOfAttacksThatExist) {
  // Goes through damage() and not through the groups' own lists, so each pair of group and mode is
  // tested with the table the game would use, fallback included.
  for (size_t group = 0; group < db->A_B_Groups.size(); ++group) {
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(testing::Message() << "group " << group << " mode " << mode);
      db->Group = static_cast<int>(group);
      db->damageIndex = mode;
      const TableDamage* table = db->damage();
      ASSERT_NE(table, nullptr);
      ASSERT_FALSE(table->combos.empty());
      for (const auto& chain : table->combos) {
        ASSERT_FALSE(chain.empty());
        for (const auto& entry : chain) {
          // The cast gives null for an empty reference as well as for an asset of another type, so
          // one check covers both.
          const auto* attack = dynamic_cast<const Attack*>(entry.Get());
          ASSERT_NE(attack, nullptr) << "a chain entry names no attack asset";
          // The attack's row must exist in the same table that lists the chain, since damage ids
          // are looked up per mode.
          EXPECT_NO_THROW(table->GetItem(attack->attackID));
        }
      }
      const auto& first = table->combos.front();
      // A static_cast is enough here: the loop above has already stopped the test if an entry was
      // not an Attack.
      EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                              [](const auto& e) { return static_cast<const Attack*>(e.Get())->enable; }));
    }
  }
}

// These rows are found by index, so reordering or inserting one would silently give a location or
// laboratory item the data of another. The exact sizes also catch a row missing at the end, which
// the order check alone would not notice.
TEST_F(ShippedDataTest, RowsThatAreReadByPositionAreInIdOrder) {
  const auto& locations = db->locations()->items;
  ASSERT_EQ(locations.size(), 6u);
  for (size_t i = 0; i < locations.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(locations[i].itemId), i);
    EXPECT_FALSE(locations[i].positionsCharacter.empty());
  }
  const auto& lab = db->laboratory()->items;
  ASSERT_EQ(lab.size(), 4u);
  for (size_t i = 0; i < lab.size(); ++i) EXPECT_EQ(static_cast<size_t>(lab[i].itemId), i);
  EXPECT_LE(db->laboratory()->GetItem(LaboratoryItemID::WEAPONS).progression.size(), 4u);
  EXPECT_NO_THROW(db->laboratory()->GetFirstUnlockedLaboratoryItem());
}

// Every laboratory level is read by something built for a fixed number of levels: the pickups by one drop
// template per level, the props by one group layout per level (three), the weapon breaking by three models. Hearts
// heal their value in percent of the hero's full health.
TEST_F(ShippedDataTest, LaboratoryLevelsFitThePickupsLayoutsAndFormulasThatReadThem) {
  const TableLaboratory* lab = db->laboratory();
  // Entry 0 of a progression is level 0, so four entries make 3 the top level.
  auto topLevel = [&](LaboratoryItemID id) { return static_cast<int>(lab->GetItem(id).progression.size()) - 1; };
  auto* dropRoot = Load<engine::GameObject>("resources/Services/[Drop]");
  ASSERT_NE(dropRoot, nullptr);
  const auto* drop = dropRoot->GetComponent<Zolt::RuntimeFlow::Drop>();
  ASSERT_NE(drop, nullptr);
  const std::pair<LaboratoryItemID, size_t> pickups[] = {{LaboratoryItemID::HEARTS, drop->dropHeartTemplate.size()},
                                                         {LaboratoryItemID::BERSERK, drop->dropBerserkTemplate.size()},
                                                         {LaboratoryItemID::WEAPONS, drop->dropWeaponTemplate.size()}};
  // Level 0 needs no pickup, which is why the top level may equal the number of templates: three
  // templates serve levels 1 to 3.
  for (const auto& [id, templates] : pickups)
    EXPECT_LE(topLevel(id), static_cast<int>(templates)) << engine::EnumText(id) << " has levels without a pickup";
  EXPECT_LE(topLevel(LaboratoryItemID::WEAPONS), 3) << "the weapon breaks with one of three models";

  EXPECT_LE(topLevel(LaboratoryItemID::TOSSABLES), 3) << "prop groups lay out three levels";
  int groups = 0;
  // The path is relative, so the test has to run from the directory that holds assets. The asset
  // path built from each file leaves out both that folder and the extension.
  for (const auto& file : std::filesystem::directory_iterator("assets/templates/props/groups")) {
    const std::string path = "templates/props/groups/" + file.path().stem().string();
    auto* root = Load<engine::GameObject>(path);
    ASSERT_NE(root, nullptr) << path;
    auto* group = root->GetComponent<Zolt::RuntimeFlow::InteractiveGroup>();
    ASSERT_NE(group, nullptr) << path;
    ++groups;
    // Ordered by level, so level 1 reads index 0.
    const Zolt::RuntimeFlow::InteractiveGroup::ListIds* layouts[] = {&group->firstLevel, &group->secondLevel,
                                                                     &group->thirdLevel};
    // EXPECT does not stop the test, so the bound of 3 is repeated here to keep the index inside
    // the layouts array even when the check above has failed.
    for (int level = 1; level <= std::min(3, topLevel(LaboratoryItemID::TOSSABLES)); ++level) {
      const auto& layout = *layouts[level - 1];
      EXPECT_FALSE(layout.positions.empty()) << path << " level " << level;
      // Ids and positions are paired by index: each id chooses the template that goes to the
      // position beside it.
      EXPECT_EQ(layout.ids.size(), layout.positions.size()) << path << " level " << level;
      // Converting to size_t turns a negative id into a huge number, so this one comparison
      // rejects both ends of the range.
      for (int i : layout.ids) EXPECT_LT(static_cast<size_t>(i), group->templates.size()) << path;
    }
  }
  // Without a minimum, an empty folder would pass, as the loop would have checked nothing.
  EXPECT_GE(groups, 3);

  const auto& hearts = lab->GetItem(LaboratoryItemID::HEARTS).progression;
  float previous = 0;
  // Starts at level 1, as level 0 is not held to these limits. Starting previous at 0 and
  // requiring a strict rise means each level has to heal more than the one before.
  for (size_t level = 1; level < hearts.size(); ++level) {
    EXPECT_GE(hearts[level].value, 1) << "level " << level << " heals a share of a percent";
    EXPECT_LE(hearts[level].value, 100) << "level " << level;
    EXPECT_GT(hearts[level].value, previous) << "level " << level;
    previous = hearts[level].value;
  }
}

TEST_F(ShippedDataTest, UnlockMilestonesAndTalentCostsCoverTheirReaders) {
  EXPECT_FALSE(db->superpowers()->GetSuperpowersDeltas().empty());
  EXPECT_GT(db->abilities()->GetFirstAbilityUnlockLevel(), 1);
  EXPECT_GT(db->superpowers()->GetFirstSuperpowerUnlockLevel(), 1);
  // The cost list has to hold one entry per level, so raising maxLevels alone fails here.
  EXPECT_EQ(db->talents()->cost.size(), static_cast<size_t>(db->talents()->maxLevels));
  for (const BoosterData& b : db->boosters()->items) EXPECT_FALSE(b.progression.empty()) << b.Title();
}

TEST_F(ShippedDataTest, TheProgressionHasEveryKindHardLevelsAndEveryEnemyWithMeleeOnlyFirstLevels) {
  const TableProgression* p = db->progression();
  ASSERT_NE(p, nullptr);
  ASSERT_GE(p->levels.size(), 30u);
  // Both collections are filled while walking the levels and judged only after the loop, when the
  // whole progression has been seen.
  std::map<LevelType, int> kinds;
  std::set<EnemyItemID> enemies;
  int hard = 0;
  const std::set<EnemyItemID> melee{EnemyItemID::Fighter, EnemyItemID::MiddleFighter, EnemyItemID::BigFighter};
  // A kind the enemies table ships without a template cannot be created: a spawn of it only logs an error.
  TableEnemies* table = db->enemies();
  ASSERT_NE(table, nullptr);
  // HasItem comes first so that GetItem is reached only for a kind that has a row. The result is
  // true only if that row also names a template.
  const auto made = [table](EnemyItemID kind) { return table->HasItem(kind) && table->GetItem(kind).Template.Get(); };
  for (size_t i = 0; i < p->levels.size(); ++i) {
    const LevelScript& level = p->levels[i];
    // levelIndex counts from 0 like the list position, whereas the messages further down print i +
    // 1.
    EXPECT_EQ(level.levelIndex, static_cast<int>(i));
    EXPECT_GT(level.endLevelReward, 0);
    ++kinds[level.type];
    hard += level.IsHard;
    EXPECT_FALSE(level.waves.empty());
    if (level.type == LevelType::Ability) {
      ASSERT_TRUE(level.abilityContainer) << i;
      // A set ignores repeats, so several rewards may share an order, but 1, 2 and 3 must all
      // occur and nothing else may.
      std::set<int> orders;
      for (const auto& r : level.abilityContainer->orderedRewards) orders.insert(r.order);
      EXPECT_EQ(orders, (std::set<int>{1, 2, 3})) << i;
      EXPECT_FALSE(level.abilityContainer->ability.empty());
    }
    if (level.type == LevelType::Bonus) {
      ASSERT_TRUE(level.bonusContainer) << i;
      EXPECT_EQ(level.bonusContainer->location, LocationItemID::BONUS_LOCATION_0);
    }
    // Collected over all waves of the level, because the boss may stand in any of them. A wave
    // counts only if it is marked as a boss fight and also names a boss.
    bool bossWave = false;
    for (const WaveScript& wave : level.waves) {
      int spawned = 0;
      bossWave = bossWave || (wave.isBossFight && wave.boss != EnemyItemID::None);
      for (const auto& command : wave.commands) {
        auto* group = dynamic_cast<const Zolt::RuntimeFlow::NodeSpawnGroupEnemy*>(command.get());
        // Other commands, such as begin, end and wait, add no enemies to the count.
        if (!group) continue;
        // Enemy, direction and offset are matched by index, so lists of unequal length would leave
        // an enemy without its place or delay.
        ASSERT_EQ(group->enemies.size(), group->directions.size());
        ASSERT_EQ(group->enemies.size(), group->offsets.size());
        spawned += static_cast<int>(group->enemies.size());
        for (const auto& e : group->enemies) {
          enemies.insert(e.enemy);
          EXPECT_TRUE(made(e.enemy)) << "level " << i + 1 << " spawns " << engine::EnumText(e.enemy)
                                     << ", which has no template";
          // i counts from 0, so this covers levels 1 to 6.
          if (i < 6) {
            EXPECT_TRUE(melee.count(e.enemy)) << "level " << i + 1 << " uses " << engine::EnumText(e.enemy);
          }
        }
      }
      // The stored count must equal the sum over all spawn groups of the wave: groups of 3 and 2
      // enemies need 5. Editing a group means updating this number as well.
      EXPECT_EQ(wave.enemiesOnLevel, spawned) << "level " << i + 1 << " wave " << wave.waveIndex;
    }
    if (level.type == LevelType::Boss) {
      EXPECT_TRUE(bossWave) << i;
    }
  }
  // Reading a kind that never occurred inserts a 0 into the map, so a missing kind fails the
  // comparison instead of throwing.
  for (LevelType kind : engine::EnumValues<LevelType>()) EXPECT_GT(kinds[kind], 0) << engine::EnumText(kind);
  EXPECT_GE(hard, 3);
  // The reverse of the check inside the loop: there each spawned kind needs a template, here each
  // kind with a template must be spawned somewhere. Kinds without one are left out.
  for (EnemyItemID kind : engine::EnumValues<EnemyItemID>()) {
    if (kind != EnemyItemID::None && made(kind)) {
      EXPECT_TRUE(enemies.count(kind)) << engine::EnumText(kind) << " never spawns";
    }
  }
}

TEST_F(ShippedDataTest, LookupsWithTheSavedStateOfAFirstStartWork) {
  // Drops any instance left from before, so the completion, superpowers and laboratory levels read
  // below come from a newly created inventory.
  Inventory::ResetInstance();
  Inventory* inventory = Inventory::Instance();
  ASSERT_NE(inventory, nullptr);
  const bool talentsDone = inventory->ftueStages.Value().talentsUpgrade;
  EXPECT_FALSE(db->talents()->ShowTalents(talentsDone, inventory->completion.Value().level))
      << "completion 0 is before the first blocking stage";
  EXPECT_TRUE(db->talents()->ShowTalents(talentsDone, 5));
  // The pick is random, so only what must hold for every pick is checked: it is a real superpower
  // and not one sold as an in-app purchase.
  const SuperpowerItemID pick = db->superpowers()->GetRandomSuperpower(inventory->superpowers.Value());
  EXPECT_NE(pick, SuperpowerItemID::NONE);
  EXPECT_FALSE(db->superpowers()->GetItem(pick).inappPurchase);
  const int heartsLevel = inventory->laboratoryStatus.Value().GetItem(LaboratoryItemID::HEARTS).level;
  // A new inventory has to lead to the first progression entry, which ties the default saved level
  // to the start of the table.
  EXPECT_FLOAT_EQ(db->laboratory()->GetCurrentLevelItemData(LaboratoryItemID::HEARTS, heartsLevel).value,
                  db->laboratory()->GetItem(LaboratoryItemID::HEARTS).progression[0].value);
}

}  // namespace
