// The load of a damaged store: versions that cannot be migrated, values that read only in part, and a worn skin
// that the statuses do not back.
#include <functional>

#include "save_fixture.hpp"

namespace save_test {
namespace {

using Skin = Inventory::SkinID;
using R = InventoryRecords;

// These tests put damaged text into the store, start the load and check what ends up in memory, in
// the store and in the log. Seed() writes a row's text as it is, while SeedValue() wraps it as
// {"m_Value":...}. The load runs inside the first Inventory::Instance() call or inside Reload(),
// so each seed has to come before it. A version that cannot be migrated stops the load with
// SaveLoadError and leaves the store alone, whereas a bad row inside a list costs only that row.
class DamagedSaveTest : public SaveFixture {};

TEST_F(DamagedSaveTest, VersionsOutsideZeroToCurrentAreRefusedBeforeAnyWrite) {
  // The refusal quotes at most 40 characters of the bad text: the first 37, here the 11 of
  // {"m_Value": and 26 brackets, then three dots. The depth matters because a reader that recursed
  // once per bracket could run out of stack.
  const std::string deep = "{\"m_Value\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
  struct Case {
    const char* name;
    std::function<void()> seed;
    // Owned text, not a pointer, because the nested case builds its message at run time.
    std::string message;
  };
  const std::vector<Case> cases = {
      // One step and one write per version would take hours.
      {"far below 0", [] { SeedValue("SAVE_VERSION", "-2000000000"); }, "Cannot migrate -2000000000->3"},
      {"just below 0", [] { SeedValue("SAVE_VERSION", "-1"); }, "Cannot migrate -1->3"},
      // 2^32 + 3 must not pass for 3.
      {"beyond 32 bits", [] { SeedValue("SAVE_VERSION", "4294967299"); }, "Cannot migrate 4294967299->3"},
      {"a fraction", [] { SeedValue("SAVE_VERSION", "3.5"); }, "Cannot migrate 3.5->3"},
      {"a text", [] { SeedValue("SAVE_VERSION", "\"x\""); }, "Cannot migrate \"x\"->3"},
      {"a list", [] { SeedValue("SAVE_VERSION", "[3]"); }, "Cannot migrate (a list)->3"},
      {"newer", [] { SeedValue("SAVE_VERSION", "4"); }, "Cannot migrate 4->3"},
      {"not JSON", [] { Seed("SAVE_VERSION", "three"); }, "Cannot migrate three->3"},
      {"nested 50,000 deep", [&] { Seed("SAVE_VERSION", deep); }, "Cannot migrate " + deep.substr(0, 37) + "...->3"},
      {"an integer row", [] { Store().SetInt("SAVE_VERSION", 2); },
       "Cannot migrate (its row holds an integer, not a text)->3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused load leaves no inventory behind, so an empty store is all the next case needs for
    // Instance() to load afresh.
    Store().DeleteAll();
    SeedValue("ENERGY", "7");
    SeedValue("SKINS_STATUS", R"([{"skinId":40,"selected":true}])");
    c.seed();
    auto before = Snapshot();
    // The type is compared as well, so that an integer row turned into a text with the same digits
    // would be noticed.
    const auto typeBefore = Store().TypeOf("SAVE_VERSION");
    try {
      Inventory::Instance();
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "the load went on";
    } catch (const SaveLoadError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_FALSE(Inventory::HasInstance());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Store().TypeOf("SAVE_VERSION"), typeBefore);
  }
  // The engine keeps its failed state after the refusals, yet the valid version seeded below still
  // loads and migrates.
  EXPECT_TRUE(engine().Failed());

  Store().DeleteAll();
  SeedValue("SAVE_VERSION", "2.0");  // a whole number, written another way
  EXPECT_EQ(Inventory::Instance()->SaveVersion.Value(), 3);
  EXPECT_TRUE(log().Contains("Migration: upgrading 2->3"));
}

// Row [1] holds a text where unlocked needs a boolean. Rows [0] and [2] leave out some fields and
// are still accepted: a missing field is no damage.
TEST_F(DamagedSaveTest, OneBadSkinRowCostsThatRowOnly) {
  const std::string statuses =
      R"({"m_Value":[{"skinId":0,"found":true,"unlocked":true,"seen":true,"selected":true},)"
      R"({"skinId":20,"unlocked":"yes"},{"skinId":30,"found":true,"unlocked":true,"seen":true}]})";
  // Seeded with its own wrapper, so the copy under SKINS_STATUS.corrupt can be compared character
  // for character.
  Seed("SKINS_STATUS", statuses);
  Inventory* inv = Inventory::Instance();
  ASSERT_NE(inv->GetSkinStatus(Skin::CYCLOPS), nullptr);
  EXPECT_TRUE(inv->GetSkinStatus(Skin::CYCLOPS)->unlocked);
  ASSERT_NE(inv->GetSkinStatus(Skin::BLACK), nullptr) << "the lost row is back, as a first start has it";
  EXPECT_FALSE(inv->GetSkinStatus(Skin::BLACK)->unlocked);
  EXPECT_EQ(inv->selectedSkin.Value(), Skin::STANDARD);
  EXPECT_EQ(Stored("SKINS_STATUS.corrupt"), statuses);
  EXPECT_TRUE(log().ContainsSubstring("saved value \"SKINS_STATUS\" is partly unreadable (SKINS_STATUS: [1]"));
}

// Rows found by id or by place: when a damaged list loses some, the ids get their rows back and the rest keeps
// its values, so later lookups neither fail nor land on another item.
TEST_F(DamagedSaveTest, LostRowsComeBackAtTheirFirstStartValues) {
  // The middle row is the damaged one. If the list merely closed up, ATTACK_SPEED with level 4
  // would move to the place of DAMAGE.
  SeedValue("TALENTS", R"([{"talent":0,"level":2},{"talent":1,"level":"x"},{"talent":2,"level":4}])");
  SeedValue("TALENTS_COOLDOWNS", R"([{"talent":2,"timestamp":99},"x"])");
  // Item 1 is lost between items 0 and 2. BERSERK must come back at level 0 and must not pick up
  // the level 3 that belongs to TOSSABLES.
  SeedValue("LABORATORY_STATUS",
            R"({"_itemStatuses":[{"_itemId":0,"level":1},"x",{"_itemId":2,"level":3},{"_itemId":3,"level":0}],)"
            R"("_openedLocks":[true,false,false]})");
  SeedValue("boostersStatus", R"({"boosters":[{"level":1,"boosterId":0},{"boosterId":"x"}],"lastBoosterAbility":777})");
  SeedValue("USED_ABILITES", R"([{"id":4,"used":true},{"id":"x"}])");
  Inventory* inv = Inventory::Instance();
  EXPECT_EQ(inv->TalentGetLevel(R::TalentID::HEALTH), 2);
  EXPECT_EQ(inv->TalentGetLevel(R::TalentID::DAMAGE), 0);
  EXPECT_EQ(inv->TalentGetLevel(R::TalentID::ATTACK_SPEED), 4);
  EXPECT_EQ(inv->GetTalentTimestamp(R::TalentID::ATTACK_SPEED), 99);
  EXPECT_EQ(inv->GetTalentTimestamp(R::TalentID::HEALTH), 0);
  auto& lab = inv->laboratoryStatus.Value();
  EXPECT_EQ(lab.GetItem(R::LaboratoryID::HEARTS).level, 1);
  EXPECT_EQ(lab.GetItem(R::LaboratoryID::BERSERK).level, 0);
  EXPECT_EQ(lab.GetItem(R::LaboratoryID::TOSSABLES).level, 3);
  EXPECT_EQ(lab._openedLocks.front(), true);
  EXPECT_EQ(inv->boosterStatus.Value().GetItem(R::BoosterID::DAMAGE_ENEMIES)->level, 1);
  EXPECT_EQ(inv->boosterStatus.Value().GetValue(R::BoosterID::REWARD, -1), 0.0f);
  EXPECT_TRUE(inv->AbilityUsed(R::AbilityID::DOT_FIRE));
  // AbilitySetUsed throws when an ability has no usage row, so a call that does not throw shows
  // the row of ATTACK_DRONE is back.
  EXPECT_NO_THROW(inv->AbilitySetUsed(R::AbilityID::ATTACK_DRONE));
  EXPECT_TRUE(log().ContainsSubstring("saved value \"TALENTS\": 1 rows that did not read are back"));
  EXPECT_EQ(Stored("TALENTS"),
            R"({"m_Value":[{"talent":0,"level":2},{"talent":1,"level":"x"},{"talent":2,"level":4}]})")
      << "the repair reaches the store with the next save only";
}

// Whatever the damage, the load ends with STANDARD worn, owned and the only skin marked as
// selected. In the third case skin 30 is still in the table, but a status made afresh for it would
// be locked, so it cannot stay worn.
TEST_F(DamagedSaveTest, TheWornSkinNeedsARowAndAStatusOrStandardIsWornOwned) {
  struct Case {
    const char* name;
    const char* statuses;
    const char* selected;
  };
  // Skins 0, 20 and 30 are in the table; 40 is not.
  const Case cases[] = {
      {"worn skin has neither row nor status",
       R"([{"skinId":0,"found":true,"unlocked":true},{"skinId":20},{"skinId":30}])", "40"},
      {"worn skin removed, STANDARD missing", R"([{"skinId":20},{"skinId":30},{"skinId":40,"selected":true}])", "40"},
      {"worn skin has a row but no status", R"([{"skinId":0,"found":true,"unlocked":true},{"skinId":20}])", "30"},
      {"STANDARD missing while worn", R"([{"skinId":20,"unlocked":true},{"skinId":30}])", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is not cleared between cases. These two writes replace what the previous load
    // left, and Reload() is needed because Instance() would hand back the inventory already in
    // memory.
    SeedValue("SKINS_STATUS", c.statuses);
    SeedValue("SELECTED_SKINS", c.selected);
    Inventory* inv = Reload();
    EXPECT_EQ(inv->selectedSkin.Value(), Skin::STANDARD);
    // Unlike the repaired talents above, the corrected selection is in the store as soon as the
    // load ends.
    EXPECT_EQ(Stored("SELECTED_SKINS"), R"({"m_Value":0})");
    const RuntimeSkinStatus* standard = inv->GetSkinStatus(Skin::STANDARD);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->unlocked);
    EXPECT_TRUE(standard->found);
    // Compares every mark, so a second skin still marked as selected fails as surely as a missing
    // mark on STANDARD.
    for (const auto& s : inv->skinsStatus.Value()) EXPECT_EQ(s.selected, s.skinId == Skin::STANDARD) << int(s.skinId);
  }
}

}  // namespace
}  // namespace save_test
