// The game database: one asset set per A/B group with group 0 as the fallback, and the damage table per punch mode.
#include "data_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace data_test;
using Zolt::Data::DB;

// Keeps small assets whose names end in the number of the group that uses them. The damage tables
// all hold the same field, because the tests tell them apart by asset pointer and not by content.
class DatabaseTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    AddAsset("t/skins0", Asset("Zolt.Data.TableSkins", {{"items", json::array({{{"itemId", 0}}})}}));
    AddAsset("t/energy0", Asset("Zolt.Data.TableEnergy", {{"maxEnergy", 20}}));
    AddAsset("t/energy1", Asset("Zolt.Data.TableEnergy", {{"maxEnergy", 30}}));
    for (const char* name : {"none0", "weapon0", "berserk0", "none1"})
      AddAsset(std::string("t/damage_") + name, Asset("Zolt.Data.TableDamage", {{"resetIdleTapTime", 1}}));
  }
  // Registers a template with exactly two groups. The active one defaults to 1, so a lookup has to
  // consult group 1 before it can fall back to 0. Call it before the test's first DB::Instance().
  void AddGroups(json group0, json group1, int active = 1) {
    AddDatabase({{"Group", active}, {"A_B_Groups", json::array({std::move(group0), std::move(group1)})}});
  }
};

TEST_F(DatabaseTest, AnEmptyReferenceOfTheActiveGroupFallsBackToGroupZero) {
  AddGroups({{"skins", Ref("t/skins0")}, {"energy", Ref("t/energy0")}},
            {{"skins", nullptr}, {"energy", Ref("t/energy1")}});
  DB* db = DB::Instance();
  EXPECT_EQ(db->skins(), Load<Zolt::Data::TableSkins>("t/skins0"));
  EXPECT_EQ(db->energy()->maxEnergy, 30) << "the active group's own asset wins";
  EXPECT_EQ(db->talents(), nullptr) << "absent in both groups: the empty reference";
  // The switch acts on a live database: the next call of energy() already answers from group 0, so
  // a getter's result must not be kept from one call to the next.
  db->Group = 0;
  EXPECT_EQ(db->energy()->maxEnergy, 20);
}

TEST_F(DatabaseTest, TheDamageTableFallsBackPerPunchMode) {
  AddGroups({{"damages", json::array({Ref("t/damage_none0"), Ref("t/damage_weapon0"), Ref("t/damage_berserk0")})}},
            {{"damages", json::array({Ref("t/damage_none1"), nullptr, nullptr})}});
  DB* db = DB::Instance();
  EXPECT_EQ(db->damage(), Load<Zolt::Data::TableDamage>("t/damage_none1"));
  // Group 1 does have a damages list, but its entries 1 and 2 are null. The fallback therefore
  // works per entry: index 0 came from group 1, while index 2 comes from group 0.
  db->damageIndex = 2;
  EXPECT_EQ(db->damage(), Load<Zolt::Data::TableDamage>("t/damage_berserk0"));
  db->damageIndex = 1;
  EXPECT_EQ(db->damage(), Load<Zolt::Data::TableDamage>("t/damage_weapon0"));
}

TEST_F(DatabaseTest, AGroupThatDoesNotExistIsAnError) {
  // Two groups give the indices 0 and 1, so an active group of 2 is out of range. Creating the
  // database still works; the getter is what throws.
  AddGroups({{"energy", Ref("t/energy0")}}, json::object(), 2);
  DB* db = DB::Instance();
  EXPECT_THROW(db->energy(), std::runtime_error);
}

TEST_F(DatabaseTest, TheDatabaseIsNamedAfterItsTypeAndKeptForTheWholeRun) {
  AddGroups({{"energy", Ref("t/energy0")}}, json::object());
  DB* db = DB::Instance();
  EXPECT_EQ(db->gameObject().Name(), "[DB]");
  // The next scene is empty, so an unchanged pointer after the load shows that the database object
  // outlived the scene change.
  AddAsset("scenes/Next", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
  engine::SceneManager::LoadScene("Next");
  Frames(2);
  EXPECT_EQ(DB::Instance(), db);
}

TEST_F(DatabaseTest, SaveGroupStoresThePersistedGroupNumber) {
  AddGroups(json::object(), json::object());
  DB::Instance()->SaveGroup();
  // The number is stored as a small JSON record, not as a bare 1. Changing this text would change
  // the form of the saved preference.
  EXPECT_EQ(engine::Prefs::GetString("AB_GROUP"), "{\"m_Value\":1}");
}

}  // namespace
