// A persisted text write through the preference store against a raw sqlite3 upsert in the same journal mode.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/prefs/prefs.hpp"

namespace {

// Times one text write per iteration through the store from engine::OpenSqlitePrefs, and the same
// sequence of keys and values through a prepared sqlite3 upsert. Both loops draw from one shared
// table of 64 keys and 256 values, built before timing starts. Each benchmark works on its own
// temporary database, and opening it and preparing the statement stay outside the timed loop.
struct Pattern {
  std::vector<std::string> keys, values;
  Pattern() {
    for (int i = 0; i < 64; ++i) keys.push_back("Level_" + std::to_string(i) + "_State");
    for (int i = 0; i < 256; ++i)
      values.push_back(R"({"m_Value":{"stars":)" + std::to_string(i % 4) + R"(,"best":)" + std::to_string(i * 37) +
                       "}}");
  }
};

const Pattern& P() {
  static const Pattern p;
  return p;
}

class BenchFile {
 public:
  explicit BenchFile(const char* tag)
      : path_((std::filesystem::temp_directory_path() /
               ("engine-prefs-bench-" + std::to_string(getpid()) + "-" + tag + ".db"))
                  .string()) {
    // Clears leftovers of an earlier process that had the same pid; the raw benchmark's CREATE
    // TABLE would fail on an existing table.
    Remove();
  }
  ~BenchFile() { Remove(); }
  const std::string& path() const { return path_; }

 private:
  void Remove() {
    // In WAL mode SQLite keeps two side files next to the database. A missing file is fine, so the
    // results are ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }
  std::string path_;
};

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_PrefsSetString(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and the files are deleted after it.
  BenchFile file("store");
  auto store = engine::OpenSqlitePrefs(file.path());
  const Pattern& p = P();
  size_t i = 0;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    // 256 is a multiple of 64, so key 0 gets values 0, 64, 128, 192 and then 0 again: successive
    // writes to a key always carry different text.
    store->SetString(p.keys[i % p.keys.size()], p.values[i % p.values.size()]);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetString);

void BM_RawSqliteUpsert(benchmark::State& state) {
  BenchFile file("raw");
  sqlite3* db = nullptr;
  if (sqlite3_open(file.path().c_str(), &db) != SQLITE_OK) throw std::runtime_error("open failed");
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=NORMAL");
  Exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)");
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, type, s, i, f) VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET "
                     "type = excluded.type, s = excluded.s, i = excluded.i, f = excluded.f",
                     -1, &upsert, nullptr);
  const Pattern& p = P();
  size_t i = 0;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    const std::string& k = p.keys[i % p.keys.size()];
    const std::string& v = p.values[i % p.values.size()];
    // SQLITE_STATIC makes SQLite use the bytes in place, which holds because the strings live in
    // the static Pattern. Parameters 4 and 5 are never bound and so stay NULL.
    sqlite3_bind_text(upsert, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, 0);
    sqlite3_bind_text(upsert, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    // A stepped statement must be reset before its parameters can be bound again.
    sqlite3_reset(upsert);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  // The statement goes first, since sqlite3_close refuses to close a connection with unfinalized
  // statements.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteUpsert);

}  // namespace
