// Row lookups by id and the placeholders of rows with missing texts and icons.
#include <functional>

#include "data_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

// Checks lookups by id on tables made in two ways: loaded from JSON assets that the test registers
// first, or a TableBoosters filled by hand. The rules under test are that the later of two rows
// with one id wins, that an id without a row throws KeyNotFound, and that lookups follow edits of
// the row list. The last test reads location rows through accessors that put placeholders where
// texts or icons were left out.
class TableTest : public DataFixture {};

TEST_F(TableTest, TheLaterOfTwoRowsWithOneIdWinsAndAMissingIdFailsWithoutSpoilingTheTable) {
  AddAsset("t/boosters",
           Asset("Zolt.Data.TableBoosters", {{"items", json::array({{{"itemId", 0}, {"title", "first"}},
                                                                    {{"itemId", 10}, {"title", "fill"}},
                                                                    {{"itemId", 0}, {"title", "second"}}})}}));
  auto* t = Load<TableBoosters>("t/boosters");
  EXPECT_EQ(t->GetItem(BoosterItemID::DAMAGE_ENEMIES).title, "second");
  // The catch is written out rather than using EXPECT_THROW because the message matters too: it
  // must name both the enum value and the table.
  try {
    t->GetItem(BoosterItemID::SHIELD);
    FAIL() << "expected an error";
  } catch (const KeyNotFound& e) {
    EXPECT_EQ(std::string(e.what()), "key SHIELD not found in table boosters");
  }
  // The failed lookup must leave the other rows reachable. Items() still counts 3, so the
  // overridden first row with id 0 stays in the list.
  EXPECT_EQ(t->GetItem(BoosterItemID::SUPERPOWER_FILL).title, "fill");
  EXPECT_EQ(t->Items().size(), 3u);
}

// Rows may change after the first lookup (authoring operations, a fixture's edit); GetItem must keep agreeing with
// HasItem and with the last-duplicate rule.
TEST_F(TableTest, LookupsFollowEditsOfTheRowListMadeAfterTheFirstLookup) {
  using ID = BoosterItemID;
  auto row = [](ID id, const char* title) {
    BoosterData r;
    r.itemId = id;
    r.title = title;
    return r;
  };
  struct Case {
    const char* edit;
    std::function<void(std::vector<BoosterData>&)> apply;
    ID id;
    const char* expected;  // nullptr: no row
  };
  const Case cases[] = {
      {"a row appended", [&](auto& rows) { rows.push_back(row(ID::SHIELD, "shield")); }, ID::SHIELD, "shield"},
      {"a row removed", [](auto& rows) { rows.erase(rows.begin()); }, ID::DAMAGE_ENEMIES, nullptr},
      {"a row re-keyed, old id", [](auto& rows) { rows[0].itemId = ID::SHIELD; }, ID::DAMAGE_ENEMIES, nullptr},
      {"a row re-keyed, new id", [](auto& rows) { rows[0].itemId = ID::SHIELD; }, ID::SHIELD, "damage"},
      {"a later duplicate appended", [&](auto& rows) { rows.push_back(row(ID::DAMAGE_ENEMIES, "later")); },
       ID::DAMAGE_ENEMIES, "later"},
      {"the list replaced", [&](auto& rows) { rows = {row(ID::SUPERPOWER_FILL, "new fill")}; }, ID::SUPERPOWER_FILL,
       "new fill"},
  };
  for (const Case& c : cases) {
    TableBoosters t;
    t.items = {row(ID::DAMAGE_ENEMIES, "damage"), row(ID::SUPERPOWER_FILL, "fill")};
    // Both lookups must come before the edit: they give the table the chance to remember row
    // positions, which the edit then makes stale. Without them each case would test only a first
    // lookup.
    ASSERT_EQ(t.GetItem(ID::DAMAGE_ENEMIES).title, "damage");
    ASSERT_EQ(t.GetItem(ID::SUPERPOWER_FILL).title, "fill");
    c.apply(t.items);
    EXPECT_EQ(t.HasItem(c.id), c.expected != nullptr) << c.edit;
    if (c.expected) {
      EXPECT_EQ(t.GetItem(c.id).title, c.expected) << c.edit;
    } else {
      EXPECT_THROW(t.GetItem(c.id), KeyNotFound) << c.edit;
    }
  }
}

TEST_F(TableTest, MissingTextsAndIconsShowPlaceholders) {
  // The type of these assets does not matter, as the checks below only compare the icon with what
  // loading the same path returns.
  AddAsset("resources/UI/icon_not_found", Asset("Zolt.Data.TableEquipment", json::object()));
  AddAsset("t/own_icon", Asset("Zolt.Data.TableEquipment", json::object()));
  AddAsset(
      "t/locations",
      Asset(
          "Zolt.Data.TableLocations",
          {{"items",
            json::array({{{"itemId", 0}},
                         {{"itemId", 1}, {"title", "Docks"}, {"description", "wet"}, {"icon", Ref("t/own_icon")}}})}}));
  auto* t = Load<TableLocations>("t/locations");
  // This row authors nothing but its id, so both texts and both icon accessors must fall back.
  const LocationData& bare = t->GetItem(LocationItemID::LOCATION_1);
  EXPECT_EQ(bare.Title(), "[Title not filled]");
  EXPECT_EQ(bare.Description(), "[Description not filled]");
  EXPECT_EQ(bare.Icon(), engine().Assets().Load("resources/UI/icon_not_found"));
  EXPECT_EQ(bare.Icon_Inactive(), engine().Assets().Load("resources/UI/icon_not_found"));
  const LocationData& filled = t->GetItem(LocationItemID::LOCATION_2);
  EXPECT_EQ(filled.Title(), "Docks");
  EXPECT_EQ(filled.Description(), "wet");
  EXPECT_EQ(filled.Icon(), engine().Assets().Load("t/own_icon"));
  EXPECT_EQ(bare.positionsCharacter, (std::vector<float>{5, 10, 20, 40})) << "row defaults hold for unauthored fields";
}

}  // namespace
