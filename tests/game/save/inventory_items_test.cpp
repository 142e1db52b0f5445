// Owned items, selections and usage marks; talents, completion and the level and play-time stamps.
#include "data/tables_powers.hpp"
#include "engine/clock/wall_clock.hpp"
#include "save_fixture.hpp"

namespace save_test {
namespace {

using ID = Inventory::AbilityID;
using SP = Inventory::SuperpowerID;
using Skin = Inventory::SkinID;
using T = Inventory::TalentID;

// These tests change the inventory through its methods and then compare memory, the stored text
// and the log. To find out whether a call saves, several of them replace a row with the word
// "sentinel": the live inventory does not read the row again, so the word survives exactly when
// nothing was written. Reload() builds a new inventory from the store and so proves that a change
// was saved. Pointers taken before a reload belong to the earlier inventory and have to be fetched
// again.
class InventoryItemsTest : public SaveFixture {};

TEST_F(InventoryItemsTest, AddingAnAbilityOnceSavesAndReportsOnce) {
  Inventory* inv = Inventory::Instance();
  inv->AbilityAdd(ID::VAMPIRE);
  EXPECT_EQ(Stored("ABILITIES"), R"({"m_Value":[3]})");
  EXPECT_TRUE(log().Contains("--OnUnlockAbility VAMPIRE"));
  log().Clear();
  Seed("ABILITIES", "sentinel");
  // The ability is already owned, so the second call must neither write the list nor report an
  // unlock.
  inv->AbilityAdd(ID::VAMPIRE);
  EXPECT_EQ(Stored("ABILITIES"), "sentinel");
  EXPECT_FALSE(log().ContainsSubstring("OnUnlockAbility"));
  EXPECT_TRUE(inv->AbilityUnlocked(ID::VAMPIRE));
  EXPECT_FALSE(inv->AbilityUnlocked(ID::DOT_FIRE));
}

TEST_F(InventoryItemsTest, UsageOfAnUnknownAbilityAddsARowInMemoryButASuperpowerRowAtOnce) {
  Inventory* inv = Inventory::Instance();
  std::string abilitiesBefore = Stored("USED_ABILITES");
  // Asking is enough to change the list: the unknown ability gets an unused row at its end. That
  // row stays in memory until something else saves the list.
  EXPECT_FALSE(inv->AbilityUsed(ID::TORNADO));
  EXPECT_EQ(inv->usedAbilities.Value().back().id, ID::TORNADO);
  EXPECT_EQ(Stored("USED_ABILITES"), abilitiesBefore);

  EXPECT_FALSE(inv->SuperpowerUsed(SP::NONE));
  // The same question about a superpower saves at once. NONE is stored as 777, and searching for
  // its row leaves the rest of the list open.
  EXPECT_NE(Stored("USED_SUPERPOWERS").find(R"({"id":777,"used":false})"), std::string::npos);
}

TEST_F(InventoryItemsTest, SettingUsedWritesOnlyOnChange) {
  Inventory* inv = Inventory::Instance();
  inv->AbilitySetUsed(ID::DOT_FIRE);
  EXPECT_TRUE(inv->AbilityUsed(ID::DOT_FIRE));
  Seed("USED_ABILITES", "sentinel");
  // The mark is already set, so this call has nothing to write.
  inv->AbilitySetUsed(ID::DOT_FIRE);
  EXPECT_EQ(Stored("USED_ABILITES"), "sentinel");

  inv->SuperpowerSetused(SP::TORNADO);
  EXPECT_TRUE(inv->SuperpowerUsed(SP::TORNADO));
  // TORNADO has no row because the test table does not list it and nobody has asked about it yet.
  // A call to AbilityUsed before this one would have added the row, and marking it would then not
  // throw.
  EXPECT_THROW(inv->AbilitySetUsed(ID::TORNADO), std::runtime_error) << "no usage row to mark";
}

// Both lists already hold an unused row for the id, and a used one is added behind it in memory.
// The ability answers true from the last row, the superpower false from the first, so the order of
// duplicates matters.
TEST_F(InventoryItemsTest, AbilityUsedReadsTheLastOfDuplicateRowsAndSuperpowerUsedTheFirst) {
  Inventory* inv = Inventory::Instance();
  inv->usedAbilities.Value().push_back({ID::DOT_FIRE, true});
  EXPECT_TRUE(inv->AbilityUsed(ID::DOT_FIRE));
  inv->usedSuperpowers.Value().push_back({SP::DEBRIS, true});
  EXPECT_FALSE(inv->SuperpowerUsed(SP::DEBRIS));
}

TEST_F(InventoryItemsTest, UnusedAndAllUsed) {
  Inventory* inv = Inventory::Instance();
  EXPECT_FALSE(inv->AbilitiesHasUnused()) << "nothing owned";
  EXPECT_FALSE(inv->AllAbilitiesUsed());
  inv->AbilityAdd(ID::DOT_FIRE);
  // Only owned abilities count as unused ones: the list was full of unused rows before, yet the
  // answer was false while nothing was owned.
  EXPECT_TRUE(inv->AbilitiesHasUnused());
  inv->AbilitySetUsed(ID::DOT_FIRE);
  EXPECT_FALSE(inv->AbilitiesHasUnused());
  // Marks the remaining rows directly in memory, which spares one AbilitySetUsed call per ability.
  for (auto& row : inv->usedAbilities.Value()) row.used = true;
  EXPECT_TRUE(inv->AllAbilitiesUsed());

  inv->SuperpowerAdd(SP::LASER_EYES);
  EXPECT_TRUE(log().Contains("--OnUnlockSuper LASER_EYES"));
  EXPECT_TRUE(inv->SuperpowersHasUnused());
  inv->SuperpowerSetused(SP::LASER_EYES);
  EXPECT_FALSE(inv->SuperpowersHasUnused());
}

TEST_F(InventoryItemsTest, NotifyMarks) {
  Inventory* inv = Inventory::Instance();
  // The whole list is assigned at once. An ability and a superpower are looked up in separate
  // lists, so a mark in one says nothing about the other.
  inv->notifyAbilities = std::vector<ID>{ID::SHIELD};
  inv->notifySuperpower = std::vector<SP>{SP::BLINK};
  EXPECT_TRUE(inv->AbilityNotify(ID::SHIELD));
  EXPECT_FALSE(inv->AbilityNotify(ID::VAMPIRE));
  EXPECT_TRUE(inv->SuperpowerNotify(SP::BLINK));
  EXPECT_FALSE(inv->SuperpowerNotify(SP::DEBRIS));
}

TEST_F(InventoryItemsTest, AllSuperpowersGetIgnoresTheInAppOnes) {
  Inventory* inv = Inventory::Instance();
  // Seven superpowers and VIP_TORNADO make eight owned, as many as the seven with BLINK. A check
  // that only counted them would be satisfied too early.
  for (SP id : {SP::DEBRIS, SP::GAUNTLET, SP::LASER_EYES, SP::DEEP_FREEZE, SP::TORNADO, SP::TSUNAMI, SP::SPACE_DUNK})
    inv->SuperpowerAdd(id);
  inv->SuperpowerAdd(SP::VIP_TORNADO);
  EXPECT_FALSE(inv->AllSuperpowersGet()) << "BLINK is missing; an in-app one does not make up for it";
  inv->SuperpowerAdd(SP::BLINK);
  EXPECT_TRUE(inv->AllSuperpowersGet());
}

TEST_F(InventoryItemsTest, SelectingASkinMovesTheMarkAndSavesBoth) {
  Inventory* inv = Inventory::Instance();
  inv->SetSelectedSkin(Skin::CYCLOPS);
  EXPECT_FALSE(inv->GetSkinStatus(Skin::STANDARD)->selected);
  EXPECT_TRUE(inv->GetSkinStatus(Skin::CYCLOPS)->selected);
  EXPECT_EQ(Stored("SELECTED_SKINS"), R"({"m_Value":30})");
  // The mark in the status list and the selected id are separate rows, and both must agree again
  // after a load.
  inv = Reload();
  EXPECT_TRUE(inv->GetSkinStatus(Skin::CYCLOPS)->selected);
  EXPECT_FALSE(inv->GetSkinStatus(Skin::STANDARD)->selected);
  EXPECT_EQ(inv->GetSkinStatus(Skin::THOR), nullptr);
  // THOR has no status row. The check for it has to come before the old mark is removed, or a
  // refused call would leave no skin marked.
  EXPECT_THROW(inv->SetSelectedSkin(Skin::THOR), std::runtime_error);
  EXPECT_TRUE(inv->GetSkinStatus(Skin::CYCLOPS)->selected) << "a refused selection changes nothing";
}

TEST_F(InventoryItemsTest, UnlockingASkinFromItsRowReports) {
  Inventory* inv = Inventory::Instance();
  Zolt::Data::SkinData row;
  row.itemId = Skin::BLACK;
  row.rarity = Zolt::Data::SkinRarity::RARE;
  // Unlocking through the table row reports the unlock in the log; the call with a bare id further
  // down only saves it.
  inv->SetSkinUnlocked(row);
  EXPECT_TRUE(inv->GetSkinStatus(Skin::BLACK)->unlocked);
  EXPECT_TRUE(log().Contains("--OnUnlockSkin BLACK"));
  log().Clear();
  inv->SetSkinUnlocked(Skin::CYCLOPS);
  EXPECT_TRUE(Reload()->GetSkinStatus(Skin::CYCLOPS)->unlocked);
  EXPECT_FALSE(log().ContainsSubstring("OnUnlockSkin"));
}

// ---------------------------------------------------------------- talents, completion, time

TEST_F(InventoryItemsTest, TalentLevels) {
  Inventory* inv = Inventory::Instance();
  inv->TalentSetLevel(T::DAMAGE, 2);
  inv->TalentIncreaseLevel(T::DAMAGE);
  // Level 2 raised by one gives 3, read from a fresh load to show that both steps were saved.
  EXPECT_EQ(Reload()->TalentGetLevel(T::DAMAGE), 3);
  EXPECT_TRUE(log().Contains("--OnUnlockTalent DAMAGE"));
  inv = Inventory::Instance();
  inv->TalentSetLevel(T::HEALTH, 4);
  // 3 for DAMAGE, 4 for HEALTH and 0 for ATTACK_SPEED.
  EXPECT_EQ(inv->TalentGetSumLevel(), 7);

  // The rows stand in table order, so the second one is DAMAGE. Without its row, reading, raising
  // and checking the talent all throw; none of them makes a new row.
  inv->talents.Value().erase(inv->talents.Value().begin() + 1);
  try {
    inv->TalentGetLevel(T::DAMAGE);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "talent DAMAGE not found in inventory!");
  }
  EXPECT_THROW(inv->TalentIncreaseLevel(T::DAMAGE), std::runtime_error);
  EXPECT_THROW(inv->TalentUpgradeLocked(T::DAMAGE), std::runtime_error);
}

TEST_F(InventoryItemsTest, TalentUpgradeWaitsForItsBlockingStage) {
  Inventory* inv = Inventory::Instance();
  // Step 2 of every test talent is blocked until level number 10; the progression has 5 steps.
  struct Case {
    int talentLevel, completionLevel;
    std::pair<bool, int> locked;
  };
  // The completion level counts from 0, so 8 means level number 9 and step 2 is still blocked,
  // while 9 reaches number 10 and opens it. Step 1 has no block and reports 0. At talent level 4
  // the last of the 5 steps is reached, which counts as locked with no level to wait for.
  for (Case c : {Case{2, 8, {true, 10}}, Case{2, 9, {false, 10}}, Case{1, 0, {false, 0}}, Case{4, 0, {true, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.talentLevel << " at " << c.completionLevel);
    inv->TalentSetLevel(T::HEALTH, c.talentLevel);
    inv->SetCompletion(c.completionLevel, 0, 0);
    EXPECT_EQ(inv->TalentUpgradeLocked(T::HEALTH), c.locked);
  }
}

TEST_F(InventoryItemsTest, TalentCooldownStamps) {
  Inventory* inv = Inventory::Instance();
  inv->SetTalentTimestamp(T::ATTACK_SPEED, 1234);
  EXPECT_EQ(Reload()->GetTalentTimestamp(T::ATTACK_SPEED), 1234);
  Seed("TALENTS_COOLDOWNS", "sentinel");
  Inventory::Instance()->SetTalentTimestamp(T::ATTACK_SPEED, 1234);
  // The opposite of the usage marks: the same stamp is written again.
  EXPECT_NE(Stored("TALENTS_COOLDOWNS"), "sentinel") << "written even when unchanged";
}

TEST_F(InventoryItemsTest, LevelTimeStamps) {
  auto now = [](int64_t t) { engine::WallClock::UseVirtualClock(t, 0, nullptr); };
  Inventory* inv = Inventory::Instance();
  now(2000);
  inv->SetLevelStartTimestamp();
  EXPECT_EQ(Stored("levelStartTimestamp"), R"({"m_Value":2000})");
  inv->levelTime = 100;
  now(2040);
  // The 40 s since the start at 2000 are added to the 100 s saved from earlier play.
  EXPECT_EQ(inv->CurrentLevelTime(), 140);
  inv->SaveCurrentLevelTime();
  EXPECT_EQ(Stored("levelTime"), R"({"m_Value":140})");
  // The start stamp goes back to 0 once its span is part of levelTime, so the same seconds are not
  // added a second time.
  EXPECT_EQ(Stored("levelStartTimestamp"), R"({"m_Value":0})");
  EXPECT_TRUE(log().Contains("save 140 for level 0"));
  inv->ClearLevelTime();
  EXPECT_EQ(Stored("levelTime"), R"({"m_Value":0})");

  inv->startTimestamp = 1000;
  inv->totalSecondsInGame = 5;
  inv->IncreaseTotalSeconds();
  // 5 s plus the 1040 s from 1000 to 2040. The stamp then moves to now, so the next call adds only
  // what comes after.
  EXPECT_EQ(inv->totalSecondsInGame.Value(), 1045);
  EXPECT_EQ(Stored("startTimestamp"), R"({"m_Value":2040})");
}

}  // namespace
}  // namespace save_test
