// Energy: the start-up credit for the time the game was closed, spending and adding, and the countdown texts.
#include "save/energy.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/clock/wall_clock.hpp"
#include "engine/core/application.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"
#include "save/bootstrapper.hpp"
#include "save_fixture.hpp"

namespace save_test {
namespace {

// Most tests here seed an amount under ENERGY and a time stamp under UNIX_TIME, run the start-up
// credit and read both rows back. The credit turns the seconds since the stamp into whole periods,
// adds one unit for each up to the maximum, and moves the stamp so that the part left over still
// counts next time. It runs either through BootStrapper::CreditClosedTime() or by loading a scene
// that holds the component. Further tests cover spending and adding, the grouping of both writes
// into one transaction, and the countdown texts.
constexpr int64_t kNow = 1700000000;  // the fixture's wall clock

// The energy settings reach the fixture through EnergyFields(). The empty object used here adds no
// setting of its own, and a derived class overrides the method to change one, as the zero-period
// test does.
class EnergyTest : public SaveFixture {
 protected:
  json energy_ = json::object();
  json EnergyFields() override { return energy_; }

  // Builds a scene holding the start-up component, as "Menu" does.
  void StartScene() {
    // The tests read the credited values right after this call, without running a frame, so the
    // component has to do its work during the scene load.
    LoadTestScene(
        "Start", json{{"format", "zolt-scene/1"},
                      {"objects",
                       json::array({json{{"id", 1},
                                         {"name", "BootStrapper"},
                                         {"components", json::array({json{{"id", 2}, {"type", "BootStrapper"}}})}}})}});
  }
};

// With 15 units and 1000 s elapsed, three periods use 900 s: the amount becomes 18 and the stamp
// ends 100 s before now. Once the maximum is reached the rest is dropped, so 18 units and 1000 s
// give 20 and a stamp of exactly now.
TEST_F(EnergyTest, StartUpCreditsWholePeriodsAndKeepsThePartLeft) {
  // Period 300 s, maximum 20.
  struct Case {
    const char* name;
    int energy;
    int64_t elapsed;
    int energyAfter;
    int64_t stampAfter;  // relative to now
  };
  // An amount above the maximum is cut to 20 only when a period has passed; after 100 s the 25
  // stays. A stamp 500 s in the future is left where it is and earns nothing.
  for (Case c :
       {Case{"three periods", 15, 1000, 18, -100}, Case{"fills up, then full", 18, 1000, 20, 0},
        Case{"less than a period", 15, 299, 15, -299}, Case{"exactly one period", 15, 300, 16, 0},
        Case{"above the maximum, a period passed", 25, 300, 20, 0},
        Case{"above the maximum, no period", 25, 100, 25, -100}, Case{"stamp in the future", 15, -500, 15, 500}}) {
    SCOPED_TRACE(c.name);
    SeedValue("ENERGY", std::to_string(c.energy));
    SeedValue("UNIX_TIME", std::to_string(kNow - c.elapsed));
    // The inventory in memory does not see rows seeded behind its back, so every case has to load
    // again.
    Reload();
    BootStrapper::CreditClosedTime();
    EXPECT_EQ(Stored("ENERGY"), "{\"m_Value\":" + std::to_string(c.energyAfter) + "}");
    EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":" + std::to_string(kNow + c.stampAfter) + "}");
  }
}

// Without a saved stamp the elapsed time is counted from 0, which is why the log shows the whole
// clock value of 1700000000 s. The amount is already full, so that time only moves the stamp to
// now.
TEST_F(EnergyTest, FirstStartFillsTheStampWithNow) {
  StartScene();
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
  EXPECT_EQ(Inventory::Instance()->Energy.Value(), 20);
  // The load itself writes no ENERGY row, so this one comes from the credit even though the amount
  // did not change.
  EXPECT_EQ(Stored("ENERGY"), R"({"m_Value":20})");
  EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":1700000000}");
  EXPECT_TRUE(log().Contains("energy: got some time: 1700000000"));
  EXPECT_TRUE(log().Contains("energy full: setting to 0"));
  EXPECT_TRUE(log().Contains("not enough time to add energy: 0;"));
}

// 650 s hold two periods of 300 s and leave 50 s. Each period logs the new amount and the time
// still to be used.
TEST_F(EnergyTest, CreditLogsEachPeriod) {
  SeedValue("ENERGY", "15");
  SeedValue("UNIX_TIME", std::to_string(kNow - 650));
  StartScene();
  auto texts = log().Texts();
  std::vector<std::string> energyLines;
  // Keeps only lines that begin with one of the two prefixes, since the load logs lines of its
  // own.
  for (const auto& t : texts)
    if (t.rfind("energy", 0) == 0 || t.rfind("not enough", 0) == 0) energyLines.push_back(t);
  EXPECT_EQ(energyLines, (std::vector<std::string>{"energy: got some time: 650", "energy 16; got time: 350",
                                                   "energy 17; got time: 50", "not enough time to add energy: 50;"}));
}

// 2200000000 is above 2147483647, the highest signed 32-bit value, so a stamp narrowed anywhere on
// its way would come out wrong. The 600 s elapsed are exactly two periods, 10 becomes 12 and
// nothing is left over.
TEST_F(EnergyTest, AStampPast2038StillCounts) {
  int64_t later = 2200000000;  // 2039
  engine::WallClock::UseVirtualClock(later, 0, nullptr);
  SeedValue("ENERGY", "10");
  SeedValue("UNIX_TIME", std::to_string(later - 600));
  BootStrapper::CreditClosedTime();
  EXPECT_EQ(Stored("ENERGY"), R"({"m_Value":12})");
  EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":2200000000}");
}

// Version 4 is newer than the current 3, so the load refuses it. The start-up component must then
// leave amount and stamp as they were, also in the frames that follow.
TEST_F(EnergyTest, ARefusedSaveGetsNoCredit) {
  SeedValue("SAVE_VERSION", "4");
  SeedValue("ENERGY", "15");
  SeedValue("UNIX_TIME", std::to_string(kNow - 1000));
  auto before = Snapshot();
  StartScene();
  Frames(2);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(engine().Failed());
}

// Amounts below 0 and stamps that are no time count from 0 before any arithmetic. With -5 and 1000
// s the result is 3 units and a stamp 100 s before now. The extreme values matter because now
// minus the lowest 64-bit number, or the highest int plus one, would overflow.
TEST_F(EnergyTest, DamagedAmountsAndStampsAreClampedAndCreditedInOneWrite) {
  // Period 300 s, maximum 20.
  struct Case {
    const char* name;
    // Kept as text so that the extreme numbers enter the store exactly as written.
    std::string energy, stamp;
    int energyAfter;
    int64_t stampAfter;
    const char* logged;
  };
  const Case cases[] = {
      // Counting up one unit at a time from here wrote about 5.7 million times.
      {"negative amount, old stamp", "-1700000", "0", 20, kNow,
       "energy: the amount -1700000 is below 0; counting from 0"},
      {"negative amount, three periods", "-5", std::to_string(kNow - 1000), 3, kNow - 100, "is below 0"},
      {"lowest stamp", "5", "-9223372036854775808", 20, kNow,
       "energy: the stamp -9223372036854775808 is no time; counting from 0"},
      {"highest stamp", "5", "9223372036854775807", 20, kNow, "energy: the stamp 9223372036854775807 is no time"},
      {"stamp before 1970", "5", "-1", 20, kNow, "energy: the stamp -1 is no time"},
      {"highest amount", "2147483647", std::to_string(kNow - 1000), 20, kNow, "energy full: setting to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeedValue("ENERGY", c.energy);
    SeedValue("UNIX_TIME", c.stamp);
    Inventory* inv = Reload();
    int writes = 0;
    // Added after Reload(), because the listener belongs to the inventory that was just built.
    inv->Energy.OnChange.Add([&](const int&) { ++writes; });
    // Drops what the load and earlier cases logged, so the expected line can only come from this
    // credit.
    log().Clear();
    BootStrapper::CreditClosedTime();
    EXPECT_EQ(Stored("ENERGY"), "{\"m_Value\":" + std::to_string(c.energyAfter) + "}");
    EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":" + std::to_string(c.stampAfter) + "}");
    EXPECT_LE(writes, 2) << "the credit is not written unit by unit";
    EXPECT_TRUE(log().ContainsSubstring(c.logged)) << ::testing::PrintToString(log().Texts());
  }
}

// Starting from the highest int, a plain addition would overflow, and so would a subtraction from
// the lowest. Both ends must therefore be brought into range first.
TEST_F(EnergyTest, SpendingAndAddingStayWithinZeroAndTheMaximum) {
  Inventory* inv = Inventory::Instance();
  inv->Energy = std::numeric_limits<int>::max();
  inv->EnergyAdd();
  EXPECT_EQ(inv->Energy.Value(), 20);
  inv->Energy = std::numeric_limits<int>::max();
  inv->EnergyAddFromAd();
  EXPECT_EQ(inv->Energy.Value(), 20);
  inv->Energy = std::numeric_limits<int>::min();
  inv->EnergySpend();
  EXPECT_EQ(inv->Energy.Value(), 0);
}

// Records the writes and the transaction groups that reach the store.
class RecordingStore final : public engine::PrefsStore {
 public:
  // Holds text writes and group marks in the order they arrive. Integer and float writes, copies
  // and deletions are passed on without an entry.
  std::vector<std::string> calls;

  std::optional<std::string> GetString(std::string_view k) const override { return inner_->GetString(k); }
  std::optional<int> GetInt(std::string_view k) const override { return inner_->GetInt(k); }
  std::optional<float> GetFloat(std::string_view k) const override { return inner_->GetFloat(k); }
  void SetString(std::string_view k, std::string_view v) override {
    calls.push_back("set " + std::string(k));
    inner_->SetString(k, v);
  }
  void SetInt(std::string_view k, int v) override { inner_->SetInt(k, v); }
  void SetFloat(std::string_view k, float v) override { inner_->SetFloat(k, v); }
  bool HasKey(std::string_view k) const override { return inner_->HasKey(k); }
  std::optional<engine::PrefType> TypeOf(std::string_view k) const override { return inner_->TypeOf(k); }
  void DeleteKey(std::string_view k) override { inner_->DeleteKey(k); }
  void DeleteAll() override { inner_->DeleteAll(); }
  void Copy(std::string_view from, std::string_view to) override { inner_->Copy(from, to); }
  void Flush() override {}
  std::vector<std::string> Keys() const override { return inner_->Keys(); }

 protected:
  // The group marks are noted here and not passed to inner_, so each write takes effect there at
  // once, whatever the group's end says.
  void BeginGroup() override { calls.push_back("begin"); }
  void EndGroup(bool commit) override { calls.push_back(commit ? "commit" : "roll back"); }

 private:
  std::unique_ptr<engine::PrefsStore> inner_ = engine::MemoryPrefs();
};

TEST_F(EnergyTest, TheAmountAndItsStampAreSavedInOneTransaction) {
  // The destructor puts the previous store back even when an ASSERT leaves the test early. The
  // reference has to be taken before the recorder is installed, or the recorder would be restored
  // in its own place.
  struct Reinstall {
    engine::PrefsStore& store;
    ~Reinstall() { engine::Prefs::Install(&store); }
  } reinstall{engine::Prefs::Store()};
  RecordingStore recording;
  // Installed before the seeds and the load, so that they and the operations all use the same
  // store.
  engine::Prefs::Install(&recording);
  SeedValue("ENERGY", "15");
  SeedValue("UNIX_TIME", std::to_string(kNow - 1000));
  Inventory* inv = Inventory::Instance();
  std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"start-up credit", [] { BootStrapper::CreditClosedTime(); }},
      {"spend", [inv] { inv->EnergySpend(); }},
      {"add", [inv] { inv->EnergyAdd(); }},
  };
  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    // Forgets the writes of the load and of the previous operation, so that front() and back()
    // belong to this one.
    recording.calls.clear();
    run();
    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ(recording.calls.front(), "begin");
    EXPECT_EQ(recording.calls.back(), "commit");
    // A single "begin" at the front and a "commit" at the end show that amount and stamp share one
    // group. In two groups, a stop between them could save the amount without its stamp.
    EXPECT_EQ(std::count(recording.calls.begin(), recording.calls.end(), "begin"), 1);
    EXPECT_NE(std::find(recording.calls.begin(), recording.calls.end(), "set ENERGY"), recording.calls.end());
    EXPECT_NE(std::find(recording.calls.begin(), recording.calls.end(), "set UNIX_TIME"), recording.calls.end());
  }
}

class EnergyZeroPeriodTest : public EnergyTest {
  json EnergyFields() override { return json{{"restoreOneEnergySeconds", 0}}; }
};

// A period of 0 can neither divide the elapsed time nor use it up step by step. The amount stays
// at 5 and the log names the setting.
TEST_F(EnergyZeroPeriodTest, AZeroPeriodIsReportedInsteadOfHanging) {
  SeedValue("ENERGY", "5");
  SeedValue("UNIX_TIME", std::to_string(kNow - 1000));
  BootStrapper::CreditClosedTime();
  EXPECT_EQ(Stored("ENERGY"), R"({"m_Value":5})");
  EXPECT_TRUE(log().ContainsSubstring("restoreOneEnergySeconds is 0"));
}

TEST_F(EnergyTest, SpendAndAddStampNowAndRaiseTwice) {
  Inventory* inv = Inventory::Instance();
  int energyEvents = 0, stampEvents = 0;
  inv->Energy.OnChange.Add([&](const int&) { ++energyEvents; });
  inv->lastEnergyUse.OnChange.Add([&](const int64_t&) { ++stampEvents; });
  inv->Energy = 3;
  // The assignment above raised the event too; only the events of the spend are to be counted. The
  // stamp counter needs no reset, as nothing has touched the stamp yet.
  energyEvents = 0;
  inv->EnergySpend();
  EXPECT_EQ(inv->Energy.Value(), 0);
  EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":1700000000}");
  // One spend raises each event twice, so listeners must cope with a repeated notice.
  EXPECT_EQ(energyEvents, 2);
  EXPECT_EQ(stampEvents, 2);

  // Moves the clock so that a new stamp can be told from the one the spend wrote.
  engine::WallClock::UseVirtualClock(kNow + 50, 0, nullptr);
  inv->Energy = 20;
  inv->EnergyAdd();
  EXPECT_EQ(inv->Energy.Value(), 20) << "capped";
  EXPECT_EQ(Stored("UNIX_TIME"), "{\"m_Value\":1700000050}") << "the period restarts anyway";

  inv->Energy = 17;
  inv->EnergyAddFromAd();
  EXPECT_EQ(inv->Energy.Value(), 20);
  // The ad keeps its own stamp under UNIX_TIME2, apart from the one the credit counts from.
  EXPECT_EQ(Stored("UNIX_TIME2"), "{\"m_Value\":1700000050}");
  inv->Energy = 9;
  inv->EnergySpend();
  // A spend costs 5 units: 9 becomes 4, while the 3 units above stopped at 0.
  EXPECT_EQ(inv->Energy.Value(), 4);
}

TEST_F(EnergyTest, CountdownTexts) {
  struct Case {
    int64_t seconds;
    const char* mmss;
    const char* hhmmss;
  };
  // 3725 s are 1 h 2 min 5 s; the short form leaves out the hour and shows 02:05. 90061 s are one
  // day more than 3661 s, and both forms drop the day, so the two give the same texts.
  for (Case c : {Case{59, "00:59", "00:00:59"}, Case{3725, "02:05", "01:02:05"}, Case{3661, "01:01", "01:01:01"},
                 Case{90061, "01:01", "01:01:01"}, Case{0, "00:00", "00:00:00"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(EnergyHelper::TimeToMMSS(c.seconds), c.mmss);
    EXPECT_EQ(EnergyHelper::TimeToHHMMSS(c.seconds), c.hhmmss);
  }
}

TEST_F(EnergyTest, ResultSplitsIntoEqualPartsAndTheRemainder) {
  BootStrapper* b = Spawn<BootStrapper>();
  b->count = 3;
  b->value = 11;
  b->Result();
  // 11 split by 3 gives three parts of 3, and the remainder 2 follows as a last entry, so the
  // parts add up to 11 again.
  EXPECT_EQ(b->values, (std::vector<int>{3, 3, 3, 2}));
  EXPECT_EQ(b->ostatok, 2);
  EXPECT_EQ(b->result, 11);
  b->count = 0;
  // A count of 0 is refused with an exception, because there is nothing to divide by.
  EXPECT_THROW(b->Result(), std::invalid_argument);
}

}  // namespace
}  // namespace save_test
