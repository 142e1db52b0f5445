// The saved records: their stored texts member by member, and the operations they carry.
#include "engine/clock/wall_clock.hpp"
#include "save_fixture.hpp"

namespace save_test {
namespace {

using R = InventoryRecords;

// Checks the saved records, mostly as they hang on the Inventory singleton: a test edits a record
// in place through Value(), saves the wrapper and compares the stored text, or calls the record's
// operations and compares the results. Expected numbers such as the booster values 50 and 100 come
// from the tables of the fixture's database. An in-place edit needs Save before Reload, which
// builds the inventory anew from the store. The weekend offer also depends on state outside its
// record, namely the wall clock and the inventory's purchase keys.
class RecordsTest : public SaveFixture {};

TEST_F(RecordsTest, StoredTextsOfTheRecords) {
  Inventory* inv = Inventory::Instance();

  inv->weekendOfferStatus.Save();
  EXPECT_EQ(Stored("weekendOfferStatus"), R"({"m_Value":{"weekNumberFreeRewardTaken":-1,"seenAtLeastOnce":false}})");

  // The untouched record already has a status for each of the four laboratory rows of the test
  // database and a closed lock for each of its three keys.
  inv->laboratoryStatus.Save();
  EXPECT_EQ(
      Stored("LABORATORY_STATUS"),
      R"({"m_Value":{"_itemStatuses":[{"_itemId":0,"level":0,"_tokensInvested":0},{"_itemId":1,"level":0,"_tokensInvested":0},)"
      R"({"_itemId":2,"level":0,"_tokensInvested":0},{"_itemId":3,"level":0,"_tokensInvested":0}],"receivedDropOnLvls":[],)"
      R"("_openedLocks":[false,false,false],"_laboratoryVisited":false,"_laboratoryOpened":false,"_keysReceived":false}})");

  // The table lists REWARD (20) before DAMAGE_ENEMIES (0); the saved rows follow the ids.
  auto& boosters = inv->boosterStatus.Value();
  ASSERT_EQ(boosters.boosters.size(), 2u);
  // GetItem points into the record itself, so the new level is part of what Save writes.
  boosters.GetItem(R::BoosterID::DAMAGE_ENEMIES)->level = 1;
  boosters.receivedCoinsOnLvls.push_back(7);
  inv->boosterStatus.Save();
  EXPECT_EQ(
      Stored("boostersStatus"),
      R"({"m_Value":{"boosters":[{"level":1,"boosterId":0},{"level":0,"boosterId":20}],"lastBoosterAbility":777,"receivedCoinsOnLvls":[7]}})");

  // This member is missing from the expected text below: it lives in memory only.
  inv->analytics.Value().currentLevelReceivedEnemies = 12;
  inv->analytics.Save();
  EXPECT_EQ(
      Stored("analytics"),
      R"({"m_Value":{"lastLevelAnalyticsSent":-2,"lastLocationAnalyticsSent":0,"loseCount":0,"globalEarned":0,)"
      R"("receivedEnemies":0,"receivedLevelsWin":0,"receivedLevelsLose":0,"receivedAdWin":0,"receivedAdLose":0,)"
      R"("receivedBoosters":0,"receivedArcade":0,"spentSkins":0,"spentTalents":0,"spentAbilities":0,"allSpent":0}})");

  inv->audioStatus.Save();
  EXPECT_EQ(Stored("audioStatus"), R"({"m_Value":{"isSoundMuted":false,"isMusicMuted":false}})");
  // SetCompletion writes by itself, with no Save call, and leaves lastUnlockedLocation at 0.
  inv->SetCompletion(5, 3, 0.25f);
  EXPECT_EQ(Stored("COMPLETION"), R"({"m_Value":{"level":5,"wave":3,"superPunchFill":0.25,"lastUnlockedLocation":0}})");
}

TEST_F(RecordsTest, UnsavedMembersComeBackAsZero) {
  Inventory* inv = Inventory::Instance();
  inv->analytics.Value().currentLevelReceivedEnemies = 12;
  inv->analytics.Save();
  inv->skinsStatus.Value()[1].previewing = true;
  inv->skinsStatus.Save();
  // Reload destroys the old inventory object, so the pointer must be taken again; the former one
  // is dead.
  inv = Reload();
  EXPECT_EQ(inv->analytics.Value().currentLevelReceivedEnemies, 0);
  EXPECT_FALSE(inv->skinsStatus.Value()[1].previewing);
}

// The 30 received from enemies enters both level sums, 100 + 30 = 130 and 10 + 30 = 40, but
// globalEarned only once: 30 + 100 + 10 = 140.
TEST_F(RecordsTest, AnalyticsCountersAddToTheirMembers) {
  R::Analytics a;
  a.AddReceivedEnemies(30);
  a.AddReceivedLevelsWin(100);
  EXPECT_EQ(a.receivedEnemies, 30);
  EXPECT_EQ(a.receivedLevelsWin, 130);
  EXPECT_EQ(a.globalEarned, 130);
  a.AddReceivedLevelsLose(10);
  EXPECT_EQ(a.receivedLevelsLose, 40);
  EXPECT_EQ(a.globalEarned, 140);

  // Pairs an operation with the member and the total it must raise. Calling it with 7 and then 2
  // shows that amounts add up to 9 instead of replacing each other.
  struct Case {
    void (R::Analytics::*op)(int);
    int R::Analytics::*member;
    int R::Analytics::*total;
  };
  for (Case c : {Case{&R::Analytics::AddReceivedAdWin, &R::Analytics::receivedAdWin, &R::Analytics::globalEarned},
                 Case{&R::Analytics::AddReceivedAdLose, &R::Analytics::receivedAdLose, &R::Analytics::globalEarned},
                 Case{&R::Analytics::AddReceivedBoosters, &R::Analytics::receivedBoosters, &R::Analytics::globalEarned},
                 Case{&R::Analytics::AddReceivedArcade, &R::Analytics::receivedArcade, &R::Analytics::globalEarned},
                 Case{&R::Analytics::AddSpentSkins, &R::Analytics::spentSkins, &R::Analytics::allSpent},
                 Case{&R::Analytics::AddSpentTalents, &R::Analytics::spentTalents, &R::Analytics::allSpent},
                 Case{&R::Analytics::AddSpentAbilities, &R::Analytics::spentAbilities, &R::Analytics::allSpent}}) {
    // A fresh record for each case keeps the totals free of the other operations, since several
    // share globalEarned or allSpent.
    R::Analytics b;
    (b.*c.op)(7);
    (b.*c.op)(2);
    EXPECT_EQ(b.*c.member, 9);
    EXPECT_EQ(b.*c.total, 9);
    EXPECT_EQ(b.currentLevelReceivedEnemies, 0);
  }
}

TEST_F(RecordsTest, BoosterValueComesFromTheTableAtTheSavedOrGivenLevel) {
  Inventory* inv = Inventory::Instance();
  auto& status = inv->boosterStatus.Value();
  status.GetItem(R::BoosterID::REWARD)->level = 2;
  // The level is an index into the table's progression 0, 50, 100: the saved level 2 gives 100,
  // and a level passed in takes precedence, so 1 gives 50.
  EXPECT_FLOAT_EQ(status.GetValue(R::BoosterID::REWARD), 100);
  EXPECT_FLOAT_EQ(status.GetValue(R::BoosterID::REWARD, 1), 50);
  EXPECT_EQ(status.GetItem(R::BoosterID::SHIELD), nullptr);
  // Level 3 lies past the three entries. A booster without a row fails differently: GetItem
  // returns null, while GetValue throws a runtime_error, a type unrelated to out_of_range.
  EXPECT_THROW(status.GetValue(R::BoosterID::REWARD, 3), std::out_of_range);
  EXPECT_THROW(status.GetValue(R::BoosterID::SHIELD), std::runtime_error);
}

TEST_F(RecordsTest, LaboratoryLevelsAndTheTossablesSignal) {
  Inventory* inv = Inventory::Instance();
  auto& lab = inv->laboratoryStatus.Value();
  int relayed = 0;
  // The signal is static, one for all item statuses, and carries no argument. Only an upgrade of
  // TOSSABLES may raise it.
  R::LaboratoryItemStatus::TossablesLevelChanged.Add([&] { ++relayed; });
  lab.GetItem(R::LaboratoryID::HEARTS).UpgradeLevel();
  lab.GetItem(R::LaboratoryID::HEARTS).UpgradeLevel();
  EXPECT_EQ(relayed, 0);
  lab.GetItem(R::LaboratoryID::TOSSABLES).UpgradeLevel();
  EXPECT_EQ(relayed, 1);
  // Two HEARTS upgrades and one of TOSSABLES sum to 3. The item count is 2 because it takes in
  // only items raised above level 0, not all four rows.
  EXPECT_EQ(lab.GetSumItemLevel(), 3);
  EXPECT_EQ(lab.GetItemsCount(), 2);
  EXPECT_EQ(R::LaboratoryItemStatus(R::LaboratoryID::WEAPONS, 2, 30)._level(), 2);

  // GetItem goes by place and checks the id found there. After the swap the HEARTS status still
  // exists, but in another slot, so the lookup throws instead of returning the wrong item.
  std::swap(lab._itemStatuses[0], lab._itemStatuses[1]);
  EXPECT_THROW(lab.GetItem(R::LaboratoryID::HEARTS), std::out_of_range)
      << "a status out of its place is not handed out";
}

// 1 January 2021 is a Friday, so its week has three days in the new year and still counts as 53.
// 30 December 2024 is 364 days, or 52 weeks, after Monday 1 January, which gives 53 where ISO 8601
// has week 1 of 2025.
TEST_F(RecordsTest, WeekNumbersOfTheWeekendOffer) {
  struct Case {
    int y, m, d, week;
  };
  // Monday-based weeks, week 1 holding four days; late December keeps counting up.
  for (Case c : {Case{2021, 1, 1, 53}, Case{2021, 1, 4, 1}, Case{2024, 12, 30, 53}, Case{2026, 1, 1, 1},
                 Case{2023, 11, 14, 46}, Case{2020, 12, 31, 53}}) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(WeekOfYear(engine::DateTime::FromFields(c.y, c.m, c.d, 12)), c.week);
  }
}

TEST_F(RecordsTest, WeekendOfferFreeRewardAndRemainingTime) {
  const int offset = 180;  // local time three hours ahead of UTC
  auto at = [&](int y, int m, int d, int hh, int mm, int ss) {
    // Turns local fields into a Unix time; the clock gets the same offset, so local time reads
    // back as the given fields.
    int64_t local = engine::DateTime::FromFields(y, m, d, hh, mm, ss).ToUnix(offset);
    engine::WallClock::UseVirtualClock(local, offset, nullptr);
  };
  Inventory* inv = Inventory::Instance();
  auto& offer = inv->weekendOfferStatus.Value();

  at(2023, 11, 19, 23, 0, 0);  // a Sunday
  EXPECT_TRUE(offer.FreeOfferAvailable());
  offer.SetFreeOfferAvailable(true);
  EXPECT_TRUE(offer.FreeOfferAvailable()) << "writing true records nothing";
  offer.SetFreeOfferAvailable(false);
  EXPECT_FALSE(offer.FreeOfferAvailable());
  EXPECT_TRUE(offer.AnyOfferTaken());
  // In UTC this is still Sunday, 21:30. The free reward comes back only if the week is taken from
  // local time, where week 46 has turned into 47.
  at(2023, 11, 20, 0, 30, 0);  // the Monday after
  EXPECT_TRUE(offer.FreeOfferAvailable());

  at(2023, 11, 19, 23, 59, 0);
  // The offer ends at 23:59:59 on Sunday, local time, so a minute before midnight leaves 59
  // seconds and Monday's first second leaves 604799.
  EXPECT_EQ(offer.GetRemainingTime(), 59);
  at(2023, 11, 13, 0, 0, 0);  // that week's Monday
  EXPECT_EQ(offer.GetRemainingTime(), 7 * 86400 - 1);
}

TEST_F(RecordsTest, WeekendOfferPurchases) {
  using K = Inventory::PurchaseKey;
  Inventory* inv = Inventory::Instance();
  const auto& offer = inv->weekendOfferStatus.Value();
  EXPECT_FALSE(offer.Available());
  EXPECT_FALSE(offer.AnyOfferTaken());
  // NO_ADS is no part of the offer; BUNDLE2 alone makes AnyIAPTaken true. A purchase leaves the
  // free reward available, yet counts for AnyOfferTaken.
  inv->purchaseKeys = std::vector<K>{K::NO_ADS, K::WEEKEND_OFFER_BUNDLE2};
  EXPECT_TRUE(offer.AnyIAPTaken());
  EXPECT_TRUE(offer.FreeOfferAvailable());
  EXPECT_TRUE(offer.AnyOfferTaken());
  EXPECT_FALSE(offer.AllIAPsTaken());
  // Edited in place and not saved: the offer looks at the inventory's current list on each call,
  // so the second bundle counts at once.
  inv->purchaseKeys.Value().push_back(K::WEEKEND_OFFER_BUNDLE1);
  EXPECT_TRUE(offer.AllIAPsTaken());
}

}  // namespace
}  // namespace save_test
