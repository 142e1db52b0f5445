#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/prefs/prefs.hpp"

namespace engine {
namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, s, i, f) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, s = excluded.s, i = excluded.i, f = excluded.f";
constexpr const char* kSelect = "SELECT type, s, i, f FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kKeys = "SELECT key FROM prefs ORDER BY key";

struct Column {
  const char* name;
  const char* type;
  bool notNull;
  int pk;
};
constexpr Column kShape[] = {
    {"key", "TEXT", false, 1},  {"type", "INTEGER", true, 0}, {"s", "TEXT", false, 0},
    {"i", "INTEGER", false, 0}, {"f", "REAL", false, 0},
};

bool EqualsNoCase(const unsigned char* a, const char* b) {
  return a != nullptr && sqlite3_stricmp(reinterpret_cast<const char*>(a), b) == 0;
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL rather than as "".
const char* TextPtr(std::string_view v) { return v.data() != nullptr ? v.data() : ""; }

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { Reset(); }
  void Reset() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }
  sqlite3_stmt** out() { return &stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Leaves a shared prepared statement ready for the next call, also when a step throws.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_;
};

class SqlitePrefs final : public PrefsStore {
 public:
  explicit SqlitePrefs(const std::string& path) : path_(path) {
    if (path != ":memory:" && !path.empty()) CreateParent();
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      Fail(reason);
    }
    try {
      Setup();
    } catch (...) {
      Close();
      throw;
    }
  }

  ~SqlitePrefs() override { Close(); }

  std::optional<std::string> GetString(std::string_view key) const override {
    sqlite3_stmt* s = select_.get();
    Use use(s);
    if (!Find(key) || sqlite3_column_int64(s, 0) != 0 || sqlite3_column_type(s, 1) == SQLITE_NULL) return std::nullopt;
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    int size = sqlite3_column_bytes(s, 1);
    return std::string(text != nullptr ? text : "", static_cast<size_t>(size));
  }

  std::optional<int> GetInt(std::string_view key) const override {
    sqlite3_stmt* s = select_.get();
    Use use(s);
    if (!Find(key) || sqlite3_column_int64(s, 0) != 1 || sqlite3_column_type(s, 2) == SQLITE_NULL) return std::nullopt;
    sqlite3_int64 v = sqlite3_column_int64(s, 2);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  }

  std::optional<float> GetFloat(std::string_view key) const override {
    sqlite3_stmt* s = select_.get();
    Use use(s);
    if (!Find(key) || sqlite3_column_int64(s, 0) != 2) return std::nullopt;
    std::optional<float> bits;
    if (sqlite3_column_type(s, 2) == SQLITE_INTEGER) {
      bits = std::bit_cast<float>(static_cast<uint32_t>(sqlite3_column_int64(s, 2)));
    }
    if (sqlite3_column_type(s, 3) == SQLITE_NULL) {
      // SQLite stores NaN as NULL; the bits say which NaN it was.
      if (bits && std::isnan(*bits)) return bits;
      return std::nullopt;
    }
    auto value = static_cast<float>(sqlite3_column_double(s, 3));
    // The bits win only while they agree with `f` (restoring the sign of zero); an outside edit of `f` wins.
    if (bits && *bits == value) return bits;
    return value;
  }

  void SetString(std::string_view key, std::string_view value) override {
    sqlite3_stmt* s = upsert_.get();
    Use use(s);
    BindKey(s, key);
    Check(sqlite3_bind_int(s, 2, 0));
    Check(sqlite3_bind_text64(s, 3, TextPtr(value), value.size(), SQLITE_STATIC, SQLITE_UTF8));
    StepDone(s);
  }

  void SetInt(std::string_view key, int value) override {
    sqlite3_stmt* s = upsert_.get();
    Use use(s);
    BindKey(s, key);
    Check(sqlite3_bind_int(s, 2, 1));
    Check(sqlite3_bind_int64(s, 4, value));
    StepDone(s);
  }

  void SetFloat(std::string_view key, float value) override {
    sqlite3_stmt* s = upsert_.get();
    Use use(s);
    BindKey(s, key);
    Check(sqlite3_bind_int(s, 2, 2));
    Check(sqlite3_bind_int64(s, 4, std::bit_cast<uint32_t>(value)));
    Check(sqlite3_bind_double(s, 5, static_cast<double>(value)));
    StepDone(s);
  }

  bool HasKey(std::string_view key) const override {
    Use use(select_.get());
    return Find(key);
  }

  std::optional<PrefType> TypeOf(std::string_view key) const override {
    sqlite3_stmt* s = select_.get();
    Use use(s);
    if (!Find(key)) return std::nullopt;
    switch (sqlite3_column_int64(s, 0)) {
      case 0:
        return PrefType::String;
      case 1:
        return PrefType::Int;
      case 2:
        return PrefType::Float;
      default:
        return std::nullopt;
    }
  }

  void DeleteKey(std::string_view key) override {
    sqlite3_stmt* s = delete_.get();
    Use use(s);
    BindKey(s, key);
    StepDone(s);
  }

  void DeleteAll() override {
    Use use(deleteAll_.get());
    StepDone(deleteAll_.get());
  }

  void Flush() override {
    // Passive: a reader elsewhere must not stall the game; what it holds back is checkpointed next time.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) Fail(sqlite3_errmsg(db_));
  }

  std::vector<std::string> Keys() const override {
    sqlite3_stmt* s = keys_.get();
    Use use(s);
    std::vector<std::string> out;
    for (;;) {
      int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out.emplace_back(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw PrefsError("preference store '" + path_ + "': " + reason);
  }

  void Check(int rc) const {
    if (rc != SQLITE_OK) Fail(sqlite3_errmsg(db_));
  }

  void CreateParent() {
    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) Fail("cannot create directory '" + parent.string() + "': " + ec.message());
  }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string reason = err != nullptr ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      Fail(reason);
    }
  }

  void Setup() {
    sqlite3_extended_result_codes(db_, 1);
    // A second process briefly holding the write lock should delay a set, not fail it.
    sqlite3_busy_timeout(db_, 1000);
    // Checked before anything is written, so a file that is not a store is left as it was. This first read is also
    // where garbage shows as "file is not a database".
    CheckShape(true);
    SetWal();
    Exec("PRAGMA synchronous=NORMAL");
    Exec(kCreate);
    CheckShape(false);
    Prepare(kUpsert, upsert_);
    Prepare(kSelect, select_);
    Prepare(kDelete, delete_);
    Prepare(kDeleteAll, deleteAll_);
    Prepare(kKeys, keys_);
  }

  void SetWal() {
    Statement wal;
    Check(sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, wal.out(), nullptr));
    if (sqlite3_step(wal.get()) != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
    const unsigned char* mode = sqlite3_column_text(wal.get(), 0);
    const char* file = sqlite3_db_filename(db_, "main");
    bool inMemory = file == nullptr || *file == '\0';  // ":memory:" keeps journal mode "memory"
    if (!inMemory && !EqualsNoCase(mode, "wal")) {
      Fail(std::string("cannot switch to WAL journal mode (got '") +
           (mode != nullptr ? reinterpret_cast<const char*>(mode) : "") + "')");
    }
  }

  void CheckShape(bool mayBeMissing) {
    const std::string wrong =
        "table prefs has another shape (expected key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, "
        "f REAL)";
    {
      Statement kind;
      Check(sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", -1,
                               kind.out(), nullptr));
      int rc = sqlite3_step(kind.get());
      if (rc == SQLITE_DONE && mayBeMissing) return;
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(sqlite3_errmsg(db_));
      if (rc != SQLITE_ROW || !EqualsNoCase(sqlite3_column_text(kind.get(), 0), "table")) Fail(wrong);
    }
    Statement info;
    Check(sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, info.out(), nullptr));
    size_t n = 0;
    for (;;) {
      int rc = sqlite3_step(info.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
      sqlite3_stmt* s = info.get();
      if (n >= std::size(kShape)) Fail(wrong);
      const Column& c = kShape[n++];
      if (!EqualsNoCase(sqlite3_column_text(s, 1), c.name) || !EqualsNoCase(sqlite3_column_text(s, 2), c.type) ||
          (sqlite3_column_int(s, 3) != 0) != c.notNull || sqlite3_column_int(s, 5) != c.pk) {
        Fail(wrong);
      }
    }
    if (n != std::size(kShape)) Fail(wrong);
  }

  void Prepare(const char* sql, Statement& into) {
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, into.out(), nullptr));
  }

  void BindKey(sqlite3_stmt* s, std::string_view key) const {
    Check(sqlite3_bind_text64(s, 1, TextPtr(key), key.size(), SQLITE_STATIC, SQLITE_UTF8));
  }

  // Leaves the row on select_ for the caller to read; the caller holds a Use on select_.
  bool Find(std::string_view key) const {
    sqlite3_stmt* s = select_.get();
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(sqlite3_errmsg(db_));
  }

  void StepDone(sqlite3_stmt* s) const {
    if (sqlite3_step(s) != SQLITE_DONE) Fail(sqlite3_errmsg(db_));
  }

  void Close() {
    // Statements go first: sqlite3_close refuses while any is alive.
    for (Statement* st : {&upsert_, &select_, &delete_, &deleteAll_, &keys_}) st->Reset();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  Statement upsert_, select_, delete_, deleteAll_, keys_;
};

}  // namespace

std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::string& pathOrMemory) {
  return std::make_unique<SqlitePrefs>(pathOrMemory);
}

}  // namespace engine
