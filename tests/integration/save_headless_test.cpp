// The saved state seen from outside: the real zolt-headless runs the "Menu" scene on prepared SQLite stores, and the
// stores are read back afterwards. Expected numbers that come from the shipped tables (energy period and cap, the
// starter pack's length) are read from the shipped game database, so the checks follow the authored data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "data/db.hpp"
#include "engine/engine.hpp"
#include "engine/prefs/prefs.hpp"
#include "headless_run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kEpoch = 1750000000;

struct Tables {
  int restoreOneEnergySeconds = 0;
  int maxEnergy = 0;
  float starterPackLifeTime = 0;
};

// The shipped database as the game loads it (active group with its fallback).
const Tables& ShippedTables() {
  static const Tables tables = [] {
    engine::EngineConfig config;
    config.assets = fs::path(ZOLT_SOURCE_DIR) / "assets";
    engine::Engine eng(config);
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    auto* db = Zolt::Data::DB::Instance();
    Tables t;
    t.restoreOneEnergySeconds = db->energy()->restoreOneEnergySeconds;
    t.maxEnergy = db->energy()->maxEnergy;
    auto* purchases = db->purchases();
    if (auto* pack = purchases->GetStarterPackPurchaseObject(purchases->starterPack))
      t.starterPackLifeTime = pack->lifeTime;
    return t;
  }();
  return tables;
}

using headlessrun::ReadFile;
using headlessrun::RunResult;

class HeadlessSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("zolt_save_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = dir_ / "prefs.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Seed(const std::map<std::string, std::string>& values) {
    auto store = engine::OpenSqlitePrefs(store_.string());
    for (const auto& [k, v] : values) store->SetString(k, "{\"m_Value\":" + v + "}");
  }

  std::map<std::string, std::string> Contents() {
    auto store = engine::OpenSqlitePrefs(store_.string());
    std::map<std::string, std::string> all;
    for (const auto& k : store->Keys()) all[k] = store->GetString(k).value_or("<not text>");
    return all;
  }

  std::optional<std::string> Value(const std::string& key) {
    auto all = Contents();
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    return it->second;
  }

  RunResult Headless(int64_t epoch = kEpoch) {
    return headlessrun::Run(
        ZOLT_HEADLESS,
        {"--scene", "Menu", "--frames", "10", "--prefs", store_.string(), "--epoch", std::to_string(epoch)},
        fs::current_path(), dir_ / "run");
  }

  static std::string Wrapped(const std::string& v) { return "{\"m_Value\":" + v + "}"; }

  fs::path dir_, store_;
};

TEST_F(HeadlessSaveTest, EmptyStoreGetsTheFirstStartKeys) {
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto all = Contents();
  // What the load seeds, the energy pair that the start-up credit saves and the spawn counter that the level's
  // launch moves on; nothing else is written.
  std::set<std::string> keys;
  for (const auto& [k, v] : all) keys.insert(k);
  EXPECT_EQ(keys, (std::set<std::string>{"TALENTS", "locationAnnouncers", "TALENTS_COOLDOWNS", "SuperpowersDeltas",
                                         "USED_ABILITES", "USED_SUPERPOWERS", "ABILITIES_DATA", "SKINS_STATUS",
                                         "SAVE_VERSION", "startTimestamp", "ENERGY", "UNIX_TIME", "POINT"}));
  for (const char* key : {"COINS", "KEYS", "GEMS"}) EXPECT_FALSE(all.count(key)) << key;
  EXPECT_EQ(all["SAVE_VERSION"], Wrapped("3"));
  EXPECT_EQ(all["startTimestamp"], Wrapped(std::to_string(kEpoch)));
  EXPECT_EQ(all["TALENTS"], R"({"m_Value":[{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}]})");
  // A first start is full: the energy stays at the cap and its stamp becomes now.
  EXPECT_EQ(all["ENERGY"], Wrapped(std::to_string(ShippedTables().maxEnergy)));
  EXPECT_EQ(all["UNIX_TIME"], Wrapped(std::to_string(kEpoch)));
}

TEST_F(HeadlessSaveTest, ClosedTimeIsCreditedInWholePeriods) {
  const Tables& t = ShippedTables();
  ASSERT_GT(t.restoreOneEnergySeconds, 0);
  const int64_t closed = 1000;
  const int start = 15;
  ASSERT_LT(start + closed / t.restoreOneEnergySeconds, t.maxEnergy) << "the case must not fill up";
  Seed({{"ENERGY", std::to_string(start)}, {"UNIX_TIME", std::to_string(kEpoch - closed)}});
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int64_t periods = closed / t.restoreOneEnergySeconds;
  EXPECT_EQ(Value("ENERGY"), Wrapped(std::to_string(start + periods)));
  EXPECT_EQ(Value("UNIX_TIME"), Wrapped(std::to_string(kEpoch - closed + periods * t.restoreOneEnergySeconds)));
}

TEST_F(HeadlessSaveTest, StampInTheFutureCreditsNothing) {
  Seed({{"ENERGY", "15"}, {"UNIX_TIME", std::to_string(kEpoch + 500)}});
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value("ENERGY"), Wrapped("15"));
  EXPECT_EQ(Value("UNIX_TIME"), Wrapped(std::to_string(kEpoch + 500)));
}

TEST_F(HeadlessSaveTest, VersionZeroLosesTheAttackDrone) {
  Seed({{"SAVE_VERSION", "0"},
        {"ABILITIES", "[4,25]"},
        {"ABILITIES_STASH", "[25]"},
        {"SELECTED_ABILITY", "25"},
        {"USED_ABILITES", R"([{"id":4,"used":false},{"id":25,"used":false}])"}});
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value("SAVE_VERSION"), Wrapped("3"));
  EXPECT_EQ(Value("ABILITIES"), Wrapped("[4]"));
  EXPECT_EQ(Value("ABILITIES_STASH"), Wrapped("[]"));
  EXPECT_EQ(Value("SELECTED_ABILITY"), Wrapped("777"));
  EXPECT_EQ(Value("USED_ABILITES"), Wrapped(R"([{"id":4,"used":false},{"id":25,"used":true}])"));
}

TEST_F(HeadlessSaveTest, VersionOneTurnsNoAdsIntoAPurchase) {
  Seed({{"SAVE_VERSION", "1"}, {"NoAds", "true"}});
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value("SAVE_VERSION"), Wrapped("3"));
  EXPECT_EQ(Value("purchaseKeys"), Wrapped("[0]"));
}

TEST_F(HeadlessSaveTest, VersionTwoMovesTheStarterPackStart) {
  const Tables& t = ShippedTables();
  ASSERT_GT(t.starterPackLifeTime, 0) << "the shipped purchases need a starter pack";
  const int64_t started = kEpoch - 3600;
  Seed(
      {{"SAVE_VERSION", "2"}, {"starterPackStartedTime", std::to_string(started)}, {"starterPackLastChanceTime", "5"}});
  RunResult r = Headless();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int64_t moved = started + static_cast<int64_t>(t.starterPackLifeTime) * 60 - 2592000;
  EXPECT_EQ(Value("SAVE_VERSION"), Wrapped("3"));
  EXPECT_EQ(Value("starterPackStartedTime"), Wrapped(std::to_string(moved)));
  EXPECT_EQ(Value("starterPackLastChanceTime"), Wrapped("0"));
}

TEST_F(HeadlessSaveTest, NewerSaveIsLeftUntouchedAndTheRunFails) {
  Seed({{"SAVE_VERSION", "4"},
        {"ENERGY", "15"},
        {"UNIX_TIME", std::to_string(kEpoch - 1000)},
        {"SKINS_STATUS", R"([{"skinId":999,"found":true}])"}});
  std::string bytesBefore = ReadFile(store_);
  auto before = Contents();
  RunResult r = Headless();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Cannot migrate 4->3"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("summary"), std::string::npos) << "a failed run reports no summary";
  EXPECT_EQ(ReadFile(store_), bytesBefore) << "the store file changed";
  EXPECT_EQ(Contents(), before);
}

}  // namespace
