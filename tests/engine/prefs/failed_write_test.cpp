// Writes that cannot reach the file (a full disk, a file SQLite may only read, a lock held by another program) and
// groups of writes that must hold together, on the SQLite store as the game meets them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "prefs_test_support.hpp"

namespace {

using prefs_test::RawDb;
using prefs_test::Rows;

// While above 0, every new connection may not grow its file beyond this many pages (SQLite raises the limit to the
// file's size at opening), which is how a full disk looks to the store.
int g_maxPages = 0;

int LimitPages(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (g_maxPages > 0) {
    std::string sql = "PRAGMA max_page_count=" + std::to_string(g_maxPages);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  return SQLITE_OK;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class FailedWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(LimitPages));
    // A filler row makes room that another program can free later without the file growing.
    auto store = engine::OpenSqlitePrefs(path_);
    store->SetString("filler", std::string(256 * 1024, 'f'));
  }
  void TearDown() override {
    g_maxPages = 0;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(LimitPages));
  }

  // The store as it opens on a disk that has no room left.
  std::unique_ptr<engine::PrefsStore> OpenFull() {
    g_maxPages = 1;
    auto store = engine::OpenSqlitePrefs(path_);
    g_maxPages = 0;
    return store;
  }
  void FreeRoom() { RawDb(path_).Exec("DELETE FROM prefs WHERE key = 'filler'"); }

  int Errors() const { return log_.Count(engine::LogLevel::Error); }
  Rows Row(const std::string& key) { return RawDb(path_).Rows("SELECT type, s, i FROM prefs WHERE key = ?1", key); }

  prefs_test::TempDir dir_;
  std::string path_ = dir_.File("prefs.db");
  engine::LogCapture log_;
  const std::string big_ = std::string(64 * 1024, 'b');
};

TEST_F(FailedWriteTest, AFullDiskIsLoggedOnceHeldAndSavedOnceThereIsRoom) {
  auto store = OpenFull();
  store->SetString("BIG", big_);
  ASSERT_EQ(Errors(), 1);
  EXPECT_TRUE(log_.ContainsSubstring("'" + path_ + "': cannot save \"BIG\" (database or disk is full)"))
      << log_.Texts().back();
  EXPECT_EQ(store->GetString("BIG"), big_) << "the held value is what the store reads";
  EXPECT_EQ(store->Unsaved(), std::vector<std::string>{"BIG"});
  EXPECT_TRUE(Row("BIG").empty());

  store->SetString("BIG", big_ + "2");
  store->SetInt("small", 1);  // fits in the pages the file has
  store->Flush();
  EXPECT_EQ(Errors(), 1) << "a held key is logged once, however often it fails again";
  EXPECT_EQ(Row("small"), (Rows{{"1", "NULL", "1"}})) << "one held key does not stop the others";
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"BIG", "filler", "small"}));

  FreeRoom();
  store->Flush();
  EXPECT_EQ(Row("BIG"), (Rows{{"0", big_ + "2", "NULL"}}));
  EXPECT_TRUE(store->Unsaved().empty());
  EXPECT_TRUE(log_.ContainsSubstring("saved \"BIG\" after all"));
}

TEST_F(FailedWriteTest, AHeldKeyIsSavedAgainAtItsNextSave) {
  auto store = OpenFull();
  store->SetString("BIG", big_);
  FreeRoom();
  store->SetString("BIG", big_ + "2");
  EXPECT_EQ(Row("BIG"), (Rows{{"0", big_ + "2", "NULL"}}));
  EXPECT_TRUE(store->Unsaved().empty());
}

TEST_F(FailedWriteTest, ALockHeldElsewhereDelaysThenHoldsAndTheNextSaveWrites) {
  auto store = engine::OpenSqlitePrefs(path_);
  {
    RawDb other(path_);
    other.Exec("BEGIN IMMEDIATE");
    store->SetInt("COINS", 5);
    EXPECT_TRUE(log_.ContainsSubstring("cannot save \"COINS\" (database is locked)"));
    EXPECT_EQ(store->GetInt("COINS"), 5);
    other.Exec("COMMIT");
  }
  store->SetInt("COINS", 6);
  EXPECT_EQ(Row("COINS"), (Rows{{"1", "NULL", "6"}}));

  // A deletion of every key that fails reads as done and is done at the next flush.
  {
    RawDb other(path_);
    other.Exec("BEGIN IMMEDIATE");
    store->DeleteAll();
    store->SetInt("after", 1);
    EXPECT_FALSE(store->HasKey("COINS"));
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"after"});
    other.Exec("COMMIT");
  }
  store->Flush();
  EXPECT_EQ(RawDb(path_).Rows("SELECT key FROM prefs"), Rows{{"after"}});
}

TEST_F(FailedWriteTest, AGroupThatFailsIsRolledBackWholeAndRetriedWhole) {
  auto store = OpenFull();
  {
    engine::PrefsTransaction tx(*store);
    store->SetInt("ENERGY", 5);  // fits, but must not reach the file without its stamp
    store->SetString("UNIX_TIME", big_);
  }
  EXPECT_TRUE(Row("ENERGY").empty());
  EXPECT_TRUE(Row("UNIX_TIME").empty());
  EXPECT_EQ(Errors(), 1);
  EXPECT_TRUE(log_.ContainsSubstring("saves of \"ENERGY\", \"UNIX_TIME\" failed together")) << log_.Texts().back();
  EXPECT_EQ(store->GetInt("ENERGY"), 5);

  FreeRoom();
  store->SetInt("ENERGY", 6);  // takes its group along
  EXPECT_EQ(Row("ENERGY"), (Rows{{"1", "NULL", "6"}}));
  EXPECT_EQ(Row("UNIX_TIME"), (Rows{{"0", big_, "NULL"}}));
}

TEST_F(FailedWriteTest, GroupWritesReachOtherReadersOnlyWhenTheOutermostScopeEnds) {
  auto store = engine::OpenSqlitePrefs(path_);
  {
    engine::PrefsTransaction outer(*store);
    store->SetInt("a", 1);
    {
      engine::PrefsTransaction inner(*store);
      store->SetInt("b", 2);
    }
    EXPECT_TRUE(Row("b").empty()) << "the inner scope joined the outer one";
    EXPECT_EQ(store->GetInt("b"), 2);
  }
  EXPECT_EQ(Row("a"), (Rows{{"1", "NULL", "1"}}));
  EXPECT_EQ(Row("b"), (Rows{{"1", "NULL", "2"}}));
}

TEST_F(FailedWriteTest, AFileSqliteMayOnlyReadOpensHoldsEverySaveAndLogsTheLossAtClose) {
  {
    auto store = engine::OpenSqlitePrefs(path_);
    store->SetInt("COINS", 7);
  }
  // Write version 3 in the header: SQLite reads such a file but refuses to write it, also for root.
  {
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18);
    f.put('\x03');
  }
  const std::string before = Slurp(path_);
  {
    auto store = engine::OpenSqlitePrefs(path_);
    EXPECT_TRUE(log_.ContainsSubstring("the file can only be read"));
    EXPECT_EQ(store->GetInt("COINS"), 7);
    store->SetInt("COINS", 8);
    EXPECT_TRUE(log_.ContainsSubstring("cannot save \"COINS\" (attempt to write a readonly database)"));
    EXPECT_EQ(store->GetInt("COINS"), 8);
    store->Flush();
  }
  EXPECT_TRUE(log_.ContainsSubstring("closed with values that were never saved, now lost: \"COINS\""));
  EXPECT_EQ(Slurp(path_), before);
}

// Copies keep every cell as it is, also of rows that no getter reads.
TEST_F(FailedWriteTest, CopyKeepsRowsThatNoGetterReads) {
  {
    RawDb raw(path_);
    raw.Exec("INSERT INTO prefs(key, type, s) VALUES('null text', 0, NULL)");
    raw.Exec("INSERT INTO prefs(key, type, i, f) VALUES('odd type', 7, 3, 1.5)");
  }
  auto store = engine::OpenSqlitePrefs(path_);
  store->Copy("null text", "a");
  store->Copy("odd type", "b");
  store->Copy("missing", "c");
  RawDb raw(path_);
  const std::string q = "SELECT type, typeof(s), i, f FROM prefs WHERE key = ?1";
  EXPECT_EQ(raw.Rows(q, "a"), (Rows{{"0", "null", "NULL", "NULL"}}));
  EXPECT_EQ(raw.Rows(q, "b"), (Rows{{"7", "null", "3", "1.5"}}));
  EXPECT_TRUE(raw.Rows(q, "c").empty());
}

// A process killed while it saves loses nothing it committed and never leaves half a group.
TEST_F(FailedWriteTest, KillingTheWriterLosesNoCommitAndSplitsNoGroup) {
  std::mt19937 rng(11);
  int acknowledged = 0;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      auto store = engine::OpenSqlitePrefs(path_);
      for (int n = store->GetInt("a").value_or(0) + 1;; ++n) {
        {
          engine::PrefsTransaction tx(*store);
          store->SetInt("a", n);
          store->SetString("text", std::string(static_cast<size_t>(n % 4096), 't'));
          store->SetInt("b", n);
        }
        // Told only after the commit returned, so every number the parent hears must be on disk.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    int n = 0;
    while (read(fds[0], &n, sizeof n) == sizeof n) acknowledged = n;
    close(fds[0]);

    auto store = engine::OpenSqlitePrefs(path_);
    int a = store->GetInt("a").value_or(0), b = store->GetInt("b").value_or(0);
    ASSERT_EQ(a, b) << "round " << round;
    ASSERT_GE(a, acknowledged) << "round " << round << ": a commit was lost";
    ASSERT_EQ(store->GetString("text").value_or("").size(), static_cast<size_t>(a % 4096));
  }
  EXPECT_GT(acknowledged, 0) << "the writer never got going";
}

}  // namespace
