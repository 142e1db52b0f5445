// What the SQLite store leaves on disk, as another program reading or writing the file sees it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "engine/prefs/prefs.hpp"
#include "prefs_test_support.hpp"

namespace {

using engine::PrefType;
using prefs_test::Value;

using prefs_test::RawDb;
using prefs_test::Rows;

// Reads the file as raw bytes. Binary mode turns off newline translation, so two reads can be
// compared byte for byte. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SqlitePrefsTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initialiser calls dir_.File(); members are built in
  // declaration order.
  prefs_test::TempDir dir_;
  std::string path_ = dir_.File("prefs.db");
};

TEST_F(SqlitePrefsTest, AStoreWrittenBeforeReadsBackAfterReopening) {
  // 100 * 1024 = 102400 bytes, a text far longer than the others in the list.
  std::string big(100 * 1024, '\0');
  std::mt19937 rng(7);
  // rng() % 95 is 0 to 94, so each byte lies between ' ' (32) and '~' (126), the printable ASCII
  // range. The fixed seed gives the same text on every run.
  for (char& c : big) c = static_cast<char>(' ' + rng() % 95);
  // The list mixes nested braces, quotes, multi-byte text in values and keys, and numbers at the
  // edge. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
  // Negative zero equals 0.0f and a NaN never equals itself, so plain == could not check those
  // two; SameValue does it.
  const std::vector<std::pair<std::string, Value>> values = {
      {"SaveState", Value(std::string(R"({"m_Value":3})"))},
      {"nested", Value(std::string(R"({"m_Value":{"a":[1,2,{"b":"}{"}]}})"))},
      {"cjk", Value(std::string("关卡 一 — ステージ"))},
      {"quotes", Value(std::string("\"double\" 'single' `back` \\slash"))},
      {"big", Value(big)},
      {"键 with \"quotes\"", Value(std::string("key bytes too"))},
      {"int", Value(-2147483647 - 1)},
      {"negzero", Value(-0.0f)},
      {"nan", Value(prefs_test::FloatFromBits(0x7fc0beefu))},
      {"third", Value(1.0f / 3.0f)},
  };
  {
    // The inner scope destroys this store before the next one opens, so the values below have to
    // come from the file. Flush is not called: closing alone must be enough.
    auto store = engine::OpenSqlitePrefs(path_);
    for (const auto& [k, v] : values) prefs_test::Write(*store, k, v);
  }
  auto store = engine::OpenSqlitePrefs(path_);
  // Comparing the count catches keys that were merged or added, which the lookups below would not
  // all show.
  EXPECT_EQ(store->Keys().size(), values.size());
  for (const auto& [k, v] : values) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(prefs_test::SameValue(prefs_test::Read(*store, k, prefs_test::TypeOfValue(v)), v))
        << prefs_test::Describe(v);
  }
}

TEST_F(SqlitePrefsTest, FileHasTheContractTableAndTypeCodes) {
  auto store = engine::OpenSqlitePrefs(path_);
  store->SetString("s", R"({"m_Value":"x"})");
  store->SetInt("i", -5);
  store->SetFloat("f", 0.1f);

  RawDb raw(path_);
  // pk is 1 for the first column of the primary key. key still reports notnull 0, since SQLite
  // does not imply NOT NULL for a TEXT primary key. The name notnull is quoted because it is also
  // an SQL operator in SQLite.
  EXPECT_EQ(raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid"),
            (Rows{{"key", "TEXT", "0", "1"},
                  {"type", "INTEGER", "1", "0"},
                  {"s", "TEXT", "0", "0"},
                  {"i", "INTEGER", "0", "0"},
                  {"f", "REAL", "0", "0"}}));
  // typeof() gives the storage class of the value itself, not the declared column type, so a
  // number stored as text would show. The type codes are 0 for text, 1 for int and 2 for float,
  // and the value columns a type does not use stay NULL.
  EXPECT_EQ(raw.Rows("SELECT key, type, typeof(s), s FROM prefs WHERE key = 's'"),
            (Rows{{"s", "0", "text", R"({"m_Value":"x"})"}}));
  EXPECT_EQ(raw.Rows("SELECT type, typeof(i), i, typeof(f) FROM prefs WHERE key = 'i'"),
            (Rows{{"1", "integer", "-5", "null"}}));
  EXPECT_EQ(raw.Rows("SELECT type, typeof(s), typeof(f) FROM prefs WHERE key = 'f'"), (Rows{{"2", "null", "real"}}));
  // REAL holds a double, and widening a float to double is exact. The expected value is therefore
  // 0.1f widened, about 0.100000001490, and not the double 0.1.
  EXPECT_EQ(raw.Real("SELECT f FROM prefs WHERE key = ?1", "f"), static_cast<double>(0.1f));
}

TEST_F(SqlitePrefsTest, JournalModeIsWal) {
  auto store = engine::OpenSqlitePrefs(path_);
  store->SetInt("k", 1);
  RawDb raw(path_);
  // WAL mode is recorded in the database file, so a second connection reports it too.
  EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), Rows{{"wal"}});
}

TEST_F(SqlitePrefsTest, EverySetIsVisibleToAnotherConnectionWithoutFlush) {
  auto store = engine::OpenSqlitePrefs(path_);
  // Opened before the first write and kept open, so each query below shows what the store had
  // committed by that moment.
  RawDb raw(path_);
  const std::string q = "SELECT type, s, i FROM prefs WHERE key = ?1";

  store->SetString("k", R"({"m_Value":1})");
  EXPECT_EQ(raw.Rows(q, "k"), (Rows{{"0", R"({"m_Value":1})", "NULL"}}));
  store->SetString("k", R"({"m_Value":2})");
  EXPECT_EQ(raw.Rows(q, "k"), (Rows{{"0", R"({"m_Value":2})", "NULL"}}));
  store->SetInt("k", 9);
  // The change from text to int must also clear s; an update of type and i alone would leave
  // {"m_Value":2} in the row.
  EXPECT_EQ(raw.Rows(q, "k"), (Rows{{"1", "NULL", "9"}}));
  // A second row, so that the table is not already empty when DeleteAll runs.
  store->SetInt("other", 1);
  store->DeleteKey("k");
  EXPECT_TRUE(raw.Rows(q, "k").empty());
  store->DeleteAll();
  EXPECT_EQ(raw.Rows("SELECT count(*) FROM prefs"), Rows{{"0"}});
}

TEST_F(SqlitePrefsTest, FlushCheckpointsIntoTheMainFile) {
  auto store = engine::OpenSqlitePrefs(path_);
  store->SetString("k", "checkpointed");
  store->Flush();
  // The main file alone, without its -wal, must now hold the value.
  const std::string copy = dir_.File("copy.db");
  // The copy is taken while the store is still open. SQLite also checkpoints when the last
  // connection closes, so copying after that would not show that Flush did the work. Under its new
  // name the copy has no -wal file beside it.
  std::filesystem::copy_file(path_, copy);
  RawDb raw(copy);
  EXPECT_EQ(raw.Rows("SELECT s FROM prefs WHERE key = 'k'"), Rows{{"checkpointed"}});
}

TEST_F(SqlitePrefsTest, RowsWrittenFromOutsideReadBack) {
  // The temporary store creates the table and closes at the end of the statement, leaving a row
  // for the UPDATE below to change.
  engine::OpenSqlitePrefs(path_)->SetFloat("edited", 0.5f);
  {
    RawDb raw(path_);
    raw.Exec(R"(INSERT INTO prefs(key, type, s) VALUES('text', 0, '{"m_Value":3}'))");
    raw.Exec("INSERT INTO prefs(key, type, f) VALUES('float', 2, 1.25)");
    raw.Exec("INSERT INTO prefs(key, type, i) VALUES('int', 1, 77)");
    // Code 7 stands for none of the three types. Such a row still counts as a key, but it has no
    // type, and GetInt gives nothing although i is filled.
    raw.Exec("INSERT INTO prefs(key, type, i) VALUES('unknown', 7, 1)");
    raw.Exec("UPDATE prefs SET f = 2.0 WHERE key = 'edited'");
  }
  auto store = engine::OpenSqlitePrefs(path_);
  EXPECT_EQ(store->GetString("text"), R"({"m_Value":3})");
  EXPECT_EQ(store->GetFloat("float"), 1.25f);
  EXPECT_EQ(store->GetInt("int"), 77);
  EXPECT_EQ(store->GetFloat("edited"), 2.0f) << "an outside edit of f must win over what the store wrote before";
  EXPECT_TRUE(store->HasKey("unknown"));
  EXPECT_FALSE(store->TypeOf("unknown"));
  EXPECT_FALSE(store->GetInt("unknown"));
}

TEST_F(SqlitePrefsTest, OpensFromEveryValidStartingPoint) {
  struct Case {
    const char* name;
    // Brings the path into its starting state before the store opens it.
    std::function<void(const std::string&)> prepare;
  };
  // SQLite takes a zero-length file for an empty database, so the second case must open like the
  // first. The last two already hold tables, whose rows are checked after the loop.
  const Case cases[] = {
      {"missing file", [](const std::string&) {}},
      {"empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary); }},
      {"database with other tables",
       [](const std::string& p) { RawDb(p).Exec("CREATE TABLE other(x); INSERT INTO other VALUES(1)"); }},
      {"rollback-journal store",
       [](const std::string& p) {
         RawDb(p).Exec(
             "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL);"
             "INSERT INTO prefs(key, type, i) VALUES('kept', 1, 4)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(std::string(c.name) + ".db");
    c.prepare(path);
    auto store = engine::OpenSqlitePrefs(path);
    store->SetInt("k", 1);
    EXPECT_EQ(store->GetInt("k"), 1);
    RawDb raw(path);
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), Rows{{"wal"}});
  }
  // Opening added the prefs table next to the foreign one and left its row alone.
  EXPECT_EQ(RawDb(dir_.File("database with other tables.db")).Rows("SELECT x FROM other"), Rows{{"1"}});
  EXPECT_EQ(engine::OpenSqlitePrefs(dir_.File("rollback-journal store.db"))->GetInt("kept"), 4);
}

TEST_F(SqlitePrefsTest, CreatesMissingParentDirectories) {
  const std::string path = dir_.File("a/b/prefs.db");
  // This store closes at the end of the statement, so the next line reads the value from disk.
  engine::OpenSqlitePrefs(path)->SetString("k", "v");
  EXPECT_EQ(engine::OpenSqlitePrefs(path)->GetString("k"), "v");
}

TEST_F(SqlitePrefsTest, AFileThatIsNotAStoreGivesPrefsErrorNamingPathAndReason) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    // A part of the error text that must appear, besides the path.
    const char* reason;
  };
  // Turns SQL into a prepare function. The pointer is captured by value, which is fine for string
  // literals because they live as long as the program.
  auto table = [](const char* sql) { return [sql](const std::string& p) { RawDb(p).Exec(sql); }; };
  // The first two cases are not databases at all. Most of the table cases are close to the right
  // shape: one column too many, a type that may be NULL, a key without PRIMARY KEY. The view
  // offers the right columns but is not a table, and is refused as well.
  const Case cases[] = {
      {"garbage",
       [](const std::string& p) {
         std::mt19937 rng(1);
         std::ofstream out(p, std::ios::binary);
         for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(rng()));
       },
       "not a database"},
      {"short text", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "hello"; }, "not a database"},
      {"other columns", table("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)"), "another shape"},
      {"extra column",
       table("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, "
             "f REAL, extra BLOB)"),
       "another shape"},
      {"missing columns", table("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL)"), "another shape"},
      {"nullable type", table("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, s TEXT, i INTEGER, f REAL)"),
       "another shape"},
      {"no primary key", table("CREATE TABLE prefs(key TEXT, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)"),
       "another shape"},
      {"view",
       table("CREATE TABLE t(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL);"
             "CREATE VIEW prefs AS SELECT * FROM t"),
       "another shape"},
      {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, "unable to open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(std::string(c.name) + ".db");
    c.prepare(path);
    // A directory has no bytes to compare, so it skips the check after the open.
    const std::string before = std::filesystem::is_regular_file(path) ? Slurp(path) : "";
    try {
      engine::OpenSqlitePrefs(path);
      // Reached only when the open did not throw. An exception of another type is not caught here
      // and fails the test through gtest.
      ADD_FAILURE() << "opened";
    } catch (const engine::PrefsError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    if (std::filesystem::is_regular_file(path)) {
      // A refused file must keep every byte. Switching to WAL before checking the shape would
      // already rewrite the version bytes in the database header.
      EXPECT_EQ(Slurp(path), before) << "the file was changed";
    }
  }
}

}  // namespace
