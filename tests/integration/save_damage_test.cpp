// Damaged stores seen from outside: each row of the table seeds a store file with plain sqlite3, runs the real
// zolt-headless on the "Menu" scene and checks the exit code, the log and the rows left behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "data/db.hpp"
#include "engine/engine.hpp"
#include "headless_run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kEpoch = 1750000000;

int MaxEnergy() {
  static const int max = [] {
    engine::EngineConfig config;
    config.assets = fs::path(ZOLT_SOURCE_DIR) / "assets";
    engine::Engine eng(config);
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    return Zolt::Data::DB::Instance()->energy()->maxEnergy;
  }();
  return max;
}

using headlessrun::ReadFile;

std::string Wrapped(const std::string& v) { return "{\"m_Value\":" + v + "}"; }

// One row as another program writes it: NULL cells are nullopt.
struct Put {
  std::string key;
  int64_t type = 0;
  std::optional<std::string> s;
  std::optional<int64_t> i;
};
Put Value(const std::string& key, const std::string& json) { return {key, 0, Wrapped(json), std::nullopt}; }
Put Text(const std::string& key, const std::string& text) { return {key, 0, text, std::nullopt}; }

// A row read back: "NULL" for NULL cells.
struct Cells {
  std::string type, s, i;
  bool operator==(const Cells&) const = default;
};
void PrintTo(const Cells& c, std::ostream* os) {
  *os << "{" << c.type << ", " << c.s.substr(0, 120) << ", " << c.i << "}";
}

class Db {
 public:
  explicit Db(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  void Insert(const Put& p) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, s, i) VALUES(?1, ?2, ?3, ?4)", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, p.key.data(), static_cast<int>(p.key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, p.type);
    if (p.s) sqlite3_bind_text(s, 3, p.s->data(), static_cast<int>(p.s->size()), SQLITE_TRANSIENT);
    if (p.i) sqlite3_bind_int64(s, 4, *p.i);
    int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  std::optional<Cells> Row(const std::string& key) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT type, s, i FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Cells> out;
    if (sqlite3_step(s) == SQLITE_ROW) {
      auto cell = [s](int c) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL) return std::string("NULL");
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                           static_cast<size_t>(sqlite3_column_bytes(s, c)));
      };
      out = Cells{cell(0), cell(1), cell(2)};
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

using headlessrun::RunResult;

// What a case checks besides the exit code and the log.
using Check = std::function<void(Db&)>;

struct Case {
  const char* name;
  std::vector<Put> seed;
  int exitCode;
  std::vector<std::string> logged;  // each must appear in the log
  bool fileUnchanged = false;
  Check check;
  bool readOnly = false;  // the header says the file may only be read
};

Check TextIs(const std::string& key, const std::string& text) {
  return [key, text](Db& db) {
    auto row = db.Row(key);
    ASSERT_TRUE(row) << key;
    EXPECT_TRUE(*row == (Cells{"0", text, "NULL"})) << key << " holds " << row->s.substr(0, 200);
  };
}
Check RowIs(const std::string& key, Cells cells) {
  return [key, cells](Db& db) {
    auto row = db.Row(key);
    ASSERT_TRUE(row) << key;
    EXPECT_EQ(*row, cells) << key;
  };
}
Check TextHas(const std::string& key, const std::string& part) {
  return [key, part](Db& db) {
    auto row = db.Row(key);
    ASSERT_TRUE(row) << key;
    EXPECT_NE(row->s.find(part), std::string::npos) << key << " holds " << row->s;
  };
}
Check All(std::vector<Check> checks) {
  return [checks](Db& db) {
    for (const auto& c : checks) c(db);
  };
}
// The seeded row is kept as it was under "<key>.corrupt".
Check KeptAside(const Put& p) {
  return RowIs(p.key + ".corrupt",
               Cells{std::to_string(p.type), p.s.value_or("NULL"), p.i ? std::to_string(*p.i) : "NULL"});
}

class HeadlessDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("zolt_damage_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Store(const Case& c, int n) {
    fs::path path = dir_ / ("case" + std::to_string(n) + ".db");
    {
      Db db(path);
      db.Exec("PRAGMA journal_mode=WAL");
      db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)");
      for (const Put& p : c.seed) db.Insert(p);
    }
    if (c.readOnly) {
      // File format write version 3: SQLite reads the file but writes nothing to it, whoever runs it.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(18);
      f.put('\x03');
    }
    return path;
  }

  RunResult Headless(const fs::path& store) {
    // Bounded: a start-up that counts in millions of steps is a failure, not a wait.
    return headlessrun::Run(
        ZOLT_HEADLESS,
        {"--scene", "Menu", "--frames", "10", "--prefs", store.string(), "--epoch", std::to_string(kEpoch)},
        fs::current_path(), dir_ / "run", 120);
  }

  fs::path dir_;
};

TEST_F(HeadlessDamageTest, EachDamagedStoreStartsOrStopsAsItShould) {
  const std::string max = std::to_string(MaxEnergy());
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  const Put deepCompletion = Value("COMPLETION", deep);
  const Put hugeEnergy = Value("ENERGY", "4294967297");
  const Put coins = Value("COINS", "2147483648");
  const Put gems = Value("GEMS", "-2147483649");
  const Put interstitial = Value("InterstitialTimestamp", "9223372036854775808");
  const Put selectedAbility = Value("SELECTED_ABILITY", "4294967297");
  const Put abilities = Value("ABILITIES", "[4,4294967300,3]");
  const Put intRow{"KEYS", 1, std::nullopt, 5};
  const Put nullText{"TOKENS", 0, std::nullopt, std::nullopt};
  const Put oddType{"GEMS", 7, std::string("{\"m_Value\":3}"), std::nullopt};
  const Put badSkinRow =
      Value("SKINS_STATUS", R"([{"skinId":0,"found":true,"unlocked":true,"seen":true,"selected":true},)"
                            R"({"skinId":30,"found":true,"unlocked":true,"seen":true},{"skinId":"thirty"}])");
  const std::string fullNow = Wrapped(std::to_string(kEpoch));
  auto energyFull = All({TextIs("ENERGY", Wrapped(max)), TextIs("UNIX_TIME", fullNow)});

  const std::vector<Case> cases = {
      // A stored value nested 50,000 levels deep crashed every start.
      {"nested 50,000 deep",
       {deepCompletion},
       0,
       {"saved value \"COMPLETION\" is unreadable (nested deeper than 256 levels)"},
       false,
       All({KeptAside(deepCompletion), TextIs("COMPLETION", deepCompletion.s.value())})},
      // Versions that are no whole number in 0..3 are refused before anything is written.
      {"version -2000000000",
       {Value("SAVE_VERSION", "-2000000000"), Value("ENERGY", "5")},
       1,
       {"Cannot migrate -2000000000->3"},
       true,
       nullptr},
      {"version 4294967299",
       {Value("SAVE_VERSION", "4294967299"), Value("ENERGY", "5")},
       1,
       {"Cannot migrate 4294967299->3"},
       true,
       nullptr},
      {"version 3.5", {Value("SAVE_VERSION", "3.5")}, 1, {"Cannot migrate 3.5->3"}, true, nullptr},
      {"version \"x\"", {Value("SAVE_VERSION", "\"x\"")}, 1, {"Cannot migrate \"x\"->3"}, true, nullptr},
      {"version nested 50,000 deep",
       {Text("SAVE_VERSION", Wrapped(deep))},
       1,
       {"Cannot migrate {\"m_Value\":[[[["},
       true,
       nullptr},
      // Energy: amounts and stamps that made the credit write millions of times (minutes under the timeout) or
      // overflow.
      {"negative energy, old stamp",
       {Value("ENERGY", "-5700000"), Value("UNIX_TIME", "0")},
       0,
       {"energy: the amount -5700000 is below 0; counting from 0"},
       false,
       energyFull},
      {"energy beyond 32 bits",
       {hugeEnergy},
       0,
       {"saved value \"ENERGY\" is unreadable (ENERGY: (root): integer out of range: 4294967297)"},
       false,
       All({KeptAside(hugeEnergy), energyFull})},
      {"lowest stamp",
       {Value("ENERGY", "5"), Value("UNIX_TIME", "-9223372036854775808")},
       0,
       {"energy: the stamp -9223372036854775808 is no time; counting from 0"},
       false,
       energyFull},
      {"highest stamp",
       {Value("ENERGY", "5"), Value("UNIX_TIME", "9223372036854775807")},
       0,
       {"energy: the stamp 9223372036854775807 is no time"},
       false,
       energyFull},
      // Numbers out of their type's range are refused, never wrapped.
      {"out-of-range numbers",
       {coins, gems, interstitial, selectedAbility, abilities},
       0,
       {"saved value \"COINS\" is unreadable (COINS: (root): integer out of range: 2147483648)",
        "saved value \"GEMS\" is unreadable", "saved value \"InterstitialTimestamp\" is unreadable",
        "saved value \"SELECTED_ABILITY\" is unreadable",
        "saved value \"ABILITIES\" is partly unreadable (ABILITIES: [1]: integer out of range: 4294967300)"},
       false,
       All({KeptAside(coins), KeptAside(gems), KeptAside(interstitial), KeptAside(selectedAbility),
            KeptAside(abilities), TextIs("SELECTED_ABILITY", selectedAbility.s.value())})},
      // Rows that hold no text are reported and kept aside as they are.
      {"rows without text",
       {intRow, nullText, oddType},
       0,
       {"saved value \"KEYS\" is unreadable (its row holds an integer, not a text)",
        "saved value \"TOKENS\" is unreadable (its row has no text (NULL))",
        "saved value \"GEMS\" is unreadable (its row has an unknown type code)"},
       false,
       All({KeptAside(intRow), KeptAside(nullText), KeptAside(oddType)})},
      // One bad row costs that row only; the load's skin pass writes the list back.
      {"one bad skin row",
       {badSkinRow},
       0,
       {"saved value \"SKINS_STATUS\" is partly unreadable (SKINS_STATUS: [2]"},
       false,
       All({KeptAside(badSkinRow),
            TextHas("SKINS_STATUS", R"({"skinId":30,"found":true,"unlocked":true,"seen":true,"selected":false)")})},
      // The worn STANDARD skin without a status is owned when its status is made.
      {"worn STANDARD without a status",
       {Value("SELECTED_SKINS", "0"), Value("SKINS_STATUS", R"([{"skinId":30,"found":true,"unlocked":true}])")},
       0,
       {},
       false,
       TextHas("SKINS_STATUS",
               R"({"skinId":0,"found":true,"unlocked":true,"seen":true,"selected":true,"adsWatched":0})")},
      // Failed writes: each is logged with its key, the energy pair as one group, and the loss at exit.
      {"read-only file",
       {Value("ENERGY", "15"), Value("UNIX_TIME", std::to_string(kEpoch - 1000))},
       0,
       {"the file can only be read", "cannot save \"TALENTS\" (attempt to write a readonly database)",
        "saves of \"ENERGY\", \"UNIX_TIME\" failed together", "closed with values that were never saved, now lost"},
       true,
       nullptr,
       true},
  };

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path store = Store(c, n++);
    const std::string before = ReadFile(store);
    RunResult r = Headless(store);
    // Logs may hold huge values: failures show their start only.
    const std::string shown = r.err.substr(0, 600);
    EXPECT_EQ(r.exitCode, c.exitCode) << shown;
    for (const auto& line : c.logged) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << shown;
    if (c.fileUnchanged) {
      EXPECT_TRUE(ReadFile(store) == before) << "the store file changed";
      EXPECT_FALSE(fs::exists(store.string() + "-wal") && fs::file_size(store.string() + "-wal") > 0)
          << "changes wait in the WAL";
    }
    if (c.check) {
      Db db(store);
      c.check(db);
    }
  }
}

}  // namespace
