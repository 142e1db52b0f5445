// The SQLite preference store. Sections: statements and rows; opening and shape checks; reads; writes and held
// writes; transaction groups.
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <system_error>

#include "engine/log/log.hpp"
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
// The row is copied by SQLite itself, so that every cell keeps its exact storage class.
constexpr const char* kCopy =
    "INSERT INTO prefs(key, type, s, i, f) SELECT ?2, type, s, i, f FROM prefs WHERE key = ?1 "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, s = excluded.s, i = excluded.i, f = excluded.f";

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

std::string Quoted(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "\"" : ", \"") + k + "\"";
  return out;
}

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

// What one key's row holds. Absent cells are NULL.
struct Row {
  int64_t type = 0;
  std::optional<std::string> s;
  std::optional<int64_t> i;
  bool iInteger = true;  // `i` was stored as an integer (float rows keep their bits there)
  std::optional<double> f;
};

Row TextRow(std::string_view v) {
  Row r;
  r.type = 0;
  r.s = std::string(v);
  return r;
}
Row IntRow(int v) {
  Row r;
  r.type = 1;
  r.i = v;
  return r;
}
Row FloatRow(float v) {
  Row r;
  r.type = 2;
  r.i = std::bit_cast<uint32_t>(v);
  if (!std::isnan(v)) r.f = static_cast<double>(v);  // SQLite stores NaN as NULL anyway
  return r;
}

std::optional<std::string> TextOf(const Row& r) {
  if (r.type != 0) return std::nullopt;
  return r.s;
}

std::optional<int> IntOf(const Row& r) {
  if (r.type != 1 || !r.i) return std::nullopt;
  if (*r.i < std::numeric_limits<int>::min() || *r.i > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*r.i);
}

std::optional<float> FloatOf(const Row& r) {
  if (r.type != 2) return std::nullopt;
  std::optional<float> bits;
  if (r.i && r.iInteger) bits = std::bit_cast<float>(static_cast<uint32_t>(*r.i));
  if (!r.f) {
    // SQLite stores NaN as NULL; the bits say which NaN it was.
    if (bits && std::isnan(*bits)) return bits;
    return std::nullopt;
  }
  auto value = static_cast<float>(*r.f);
  // The bits win only while they agree with `f` (restoring the sign of zero); an outside edit of `f` wins.
  if (bits && *bits == value) return bits;
  return value;
}

std::optional<PrefType> TypeCode(int64_t type) {
  switch (type) {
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

// Writes that are not in the file: nullopt marks a deleted key; `cleared` a DeleteAll that comes before them.
struct Layer {
  bool cleared = false;
  std::map<std::string, std::optional<Row>, std::less<>> rows;
  bool Empty() const { return !cleared && rows.empty(); }
  // What the layer says about key: nullptr when the file decides.
  const std::optional<Row>* Find(std::string_view key) const {
    static const std::optional<Row> kAbsent;
    auto it = rows.find(key);
    if (it != rows.end()) return &it->second;
    return cleared ? &kAbsent : nullptr;
  }
  std::vector<std::string> KeyList() const {
    std::vector<std::string> out;
    for (const auto& [k, r] : rows) out.push_back(k);
    return out;
  }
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

  ~SqlitePrefs() override {
    if (!held_.Empty()) {
      std::string why;
      RetryAll(why);
      if (!held_.Empty())
        Log::Error(Where() + "closed with values that were never saved, now lost: " + Quoted(held_.KeyList()) +
                   (why.empty() ? "" : " (" + why + ")"));
    }
    Close();
  }

  // ---------------------------------------------------------------- reads

  std::optional<std::string> GetString(std::string_view key) const override {
    if (auto r = Fetch(key)) return TextOf(*r);
    return std::nullopt;
  }
  std::optional<int> GetInt(std::string_view key) const override {
    if (auto r = Fetch(key)) return IntOf(*r);
    return std::nullopt;
  }
  std::optional<float> GetFloat(std::string_view key) const override {
    if (auto r = Fetch(key)) return FloatOf(*r);
    return std::nullopt;
  }
  bool HasKey(std::string_view key) const override { return Fetch(key).has_value(); }
  std::optional<PrefType> TypeOf(std::string_view key) const override {
    if (auto r = Fetch(key)) return TypeCode(r->type);
    return std::nullopt;
  }

  std::vector<std::string> Keys() const override {
    std::vector<std::string> fileKeys;
    if (!held_.cleared && !(inGroup_ && journal_.cleared)) fileKeys = FileKeys();
    if (held_.Empty() && (!inGroup_ || journal_.Empty())) return fileKeys;
    std::map<std::string, bool, std::less<>> present;
    for (auto& k : fileKeys) present[std::move(k)] = true;
    auto apply = [&present](const Layer& layer) {
      if (layer.cleared) present.clear();
      for (const auto& [k, r] : layer.rows) present[k] = r.has_value();
    };
    if (!(inGroup_ && journal_.cleared)) apply(held_);
    if (inGroup_) apply(journal_);
    std::vector<std::string> out;
    for (const auto& [k, here] : present)
      if (here) out.push_back(k);
    return out;
  }

  std::vector<std::string> Unsaved() const override { return held_.KeyList(); }

  // ---------------------------------------------------------------- writes

  void SetString(std::string_view key, std::string_view value) override {
    Write(
        key, [&](std::string& why) { return Upsert(key, 0, value, std::nullopt, std::nullopt, why); },
        [&] { return std::optional<Row>(TextRow(value)); });
  }

  void SetInt(std::string_view key, int value) override {
    Write(
        key, [&](std::string& why) { return Upsert(key, 1, std::nullopt, value, std::nullopt, why); },
        [&] { return std::optional<Row>(IntRow(value)); });
  }

  void SetFloat(std::string_view key, float value) override {
    Write(
        key,
        [&](std::string& why) {
          return Upsert(key, 2, std::nullopt, std::bit_cast<uint32_t>(value), static_cast<double>(value), why);
        },
        [&] { return std::optional<Row>(FloatRow(value)); });
  }

  void DeleteKey(std::string_view key) override {
    Write(
        key, [&](std::string& why) { return Remove(key, why); }, [] { return std::optional<Row>(); });
  }

  void Copy(std::string_view from, std::string_view to) override {
    std::optional<Row> source = Fetch(from);
    if (!source) return;
    // Only a row that is in the file can be copied there cell for cell.
    bool inFile = held_.Find(from) == nullptr && !(inGroup_ && journal_.Find(from) != nullptr);
    Write(
        to,
        [&](std::string& why) {
          if (inFile) return CopyInFile(from, to, why);
          const Row& r = *source;
          return Upsert(to, r.type, r.s, r.i, r.f, why);
        },
        [&] { return source; });
  }

  void DeleteAll() override {
    if (inGroup_) {
      journal_ = Layer{};
      journal_.cleared = true;
      std::string why;
      if (!groupFailed_ && !ClearFile(why)) FailGroup(why);
      return;
    }
    std::string why;
    if (held_.Empty() && ClearFile(why)) return;
    // Whatever was held is superseded by the deletion.
    held_ = Layer{};
    heldGroup_.clear();
    held_.cleared = true;
    if (RetryAll(why)) return;
    Log::Error(Where() + "cannot delete every key (" + why +
               "); the store reads as empty and the deletion is done again at the next save or flush");
  }

  void Flush() override {
    if (!held_.Empty()) {
      std::string why;
      RetryAll(why);
    }
    // Passive: a reader elsewhere must not stall the game; what it holds back is checkpointed next time.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED && !checkpointLogged_) {
      // The commits are in the WAL already; only the main file lags behind.
      checkpointLogged_ = true;
      Log::Warning(Where() + "checkpoint failed: " + std::string(sqlite3_errmsg(db_)));
    }
  }

 protected:
  // ---------------------------------------------------------------- transaction groups

  void BeginGroup() override {
    inGroup_ = true;
    groupFailed_ = false;
    groupReason_.clear();
    journal_ = Layer{};
    std::string why;
    // A held deletion must reach the file before anything newer, or it would wipe the group's writes later.
    if (held_.cleared && !RetryAll(why)) {
      groupFailed_ = true;
      groupReason_ = why;
      return;
    }
    if (!Exec("BEGIN IMMEDIATE", why)) {
      groupFailed_ = true;
      groupReason_ = why;
    }
  }

  void EndGroup(bool commit) override {
    inGroup_ = false;
    Layer journal = std::move(journal_);
    journal_ = Layer{};
    if (!commit) {
      if (!groupFailed_) Rollback();
      Log::Error(Where() + "a group of saves was abandoned and rolled back: " + Quoted(journal.KeyList()));
      return;
    }
    if (!groupFailed_) {
      std::string why;
      if (Exec("COMMIT", why)) {
        if (journal.cleared) {
          held_ = Layer{};
          heldGroup_.clear();
        }
        for (const auto& [k, r] : journal.rows) Unhold(k);
        return;
      }
      Rollback();
      groupReason_ = why;
    }
    if (journal.Empty()) return;
    uint64_t group = nextGroup_++;
    if (journal.cleared) {
      held_ = Layer{};
      heldGroup_.clear();
      held_.cleared = true;
    }
    for (auto& [k, r] : journal.rows) Hold(k, std::move(r), group);
    Log::Error(Where() + "saves of " + Quoted(journal.KeyList()) + " failed together (" + groupReason_ +
               "); they are held and saved again together at the next save of one of them or at the next flush");
  }

 private:
  std::string Where() const { return "preference store '" + path_ + "': "; }

  [[noreturn]] void Fail(const std::string& reason) const { throw PrefsError(Where() + reason); }

  void Check(int rc) const {
    if (rc != SQLITE_OK) Fail(sqlite3_errmsg(db_));
  }

  // ---------------------------------------------------------------- opening

  void CreateParent() {
    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) Fail("cannot create directory '" + parent.string() + "': " + ec.message());
  }

  void ExecOrFail(const char* sql) {
    std::string why;
    if (!Exec(sql, why)) Fail(why);
  }

  void Setup() {
    sqlite3_extended_result_codes(db_, 1);
    // A second process briefly holding the write lock should delay a set, not fail it.
    sqlite3_busy_timeout(db_, 1000);
    // Checked before anything is written, so a file that is not a store is left as it was. This first read is also
    // where garbage shows as "file is not a database".
    bool hasTable = CheckShape(true);
    bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    SetWal(readOnly);
    ExecOrFail("PRAGMA synchronous=NORMAL");
    if (!(readOnly && hasTable)) ExecOrFail(kCreate);
    CheckShape(false);
    Prepare(kUpsert, upsert_);
    Prepare(kSelect, select_);
    Prepare(kDelete, delete_);
    Prepare(kDeleteAll, deleteAll_);
    Prepare(kKeys, keys_);
    Prepare(kCopy, copy_);
    if (readOnly) Log::Warning(Where() + "the file can only be read; saves are held in memory and lost at exit");
  }

  void SetWal(bool readOnly) {
    Statement wal;
    Check(sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, wal.out(), nullptr));
    if (sqlite3_step(wal.get()) != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
    const unsigned char* mode = sqlite3_column_text(wal.get(), 0);
    const char* file = sqlite3_db_filename(db_, "main");
    bool inMemory = file == nullptr || *file == '\0';  // ":memory:" keeps journal mode "memory"
    // A read-only file keeps its mode; it is never written, so the mode does not matter.
    if (!inMemory && !readOnly && !EqualsNoCase(mode, "wal")) {
      Fail(std::string("cannot switch to WAL journal mode (got '") +
           (mode != nullptr ? reinterpret_cast<const char*>(mode) : "") + "')");
    }
  }

  // True when the table exists (and has the contract's shape).
  bool CheckShape(bool mayBeMissing) {
    const std::string wrong =
        "table prefs has another shape (expected key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, "
        "f REAL)";
    {
      Statement kind;
      Check(sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", -1,
                               kind.out(), nullptr));
      int rc = sqlite3_step(kind.get());
      if (rc == SQLITE_DONE && mayBeMissing) return false;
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
    return true;
  }

  void Prepare(const char* sql, Statement& into) {
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, into.out(), nullptr));
  }

  void Close() {
    // Statements go first: sqlite3_close refuses while any is alive.
    for (Statement* st : {&upsert_, &select_, &delete_, &deleteAll_, &keys_, &copy_}) st->Reset();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  // ---------------------------------------------------------------- reading the file

  // What key holds: the open group's writes first, then the held ones, then the file.
  std::optional<Row> Fetch(std::string_view key) const {
    if (inGroup_)
      if (const auto* r = journal_.Find(key)) return *r;
    if (const auto* r = held_.Find(key)) return *r;
    return FileRow(key);
  }

  std::optional<Row> FileRow(std::string_view key) const {
    sqlite3_stmt* s = select_.get();
    Use use(s);
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
    Row r;
    r.type = sqlite3_column_int64(s, 0);
    if (sqlite3_column_type(s, 1) != SQLITE_NULL) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      r.s = std::string(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    }
    if (sqlite3_column_type(s, 2) != SQLITE_NULL) {
      r.iInteger = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
      r.i = sqlite3_column_int64(s, 2);
    }
    if (sqlite3_column_type(s, 3) != SQLITE_NULL) r.f = sqlite3_column_double(s, 3);
    return r;
  }

  std::vector<std::string> FileKeys() const {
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

  // ---------------------------------------------------------------- writing the file
  // Each returns false with SQLite's reason instead of throwing: the callers hold what did not reach the file.

  bool Exec(const char* sql, std::string& why) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    why = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    return false;
  }

  void Rollback() {
    // SQLite may already have rolled back by itself (a full disk, an I/O error).
    if (sqlite3_get_autocommit(db_) == 0) {
      std::string ignored;
      Exec("ROLLBACK", ignored);
    }
  }

  bool Run(sqlite3_stmt* s, std::string& why) {
    if (sqlite3_step(s) == SQLITE_DONE) return true;
    why = sqlite3_errmsg(db_);
    return false;
  }

  bool ClearFile(std::string& why) {
    Use use(deleteAll_.get());
    return Run(deleteAll_.get(), why);
  }

  bool Bound(int rc, std::string& why) {
    if (rc == SQLITE_OK) return true;
    why = sqlite3_errmsg(db_);
    return false;
  }

  bool Upsert(std::string_view key, int64_t type, std::optional<std::string_view> text, std::optional<int64_t> i,
              std::optional<double> f, std::string& why) {
    sqlite3_stmt* s = upsert_.get();
    Use use(s);
    if (!Bound(sqlite3_bind_text64(s, 1, TextPtr(key), key.size(), SQLITE_STATIC, SQLITE_UTF8), why) ||
        !Bound(sqlite3_bind_int64(s, 2, type), why))
      return false;
    if (text && !Bound(sqlite3_bind_text64(s, 3, TextPtr(*text), text->size(), SQLITE_STATIC, SQLITE_UTF8), why))
      return false;
    if (i && !Bound(sqlite3_bind_int64(s, 4, *i), why)) return false;
    if (f && !Bound(sqlite3_bind_double(s, 5, *f), why)) return false;
    return Run(s, why);
  }

  bool Remove(std::string_view key, std::string& why) {
    sqlite3_stmt* s = delete_.get();
    Use use(s);
    return Bound(sqlite3_bind_text64(s, 1, TextPtr(key), key.size(), SQLITE_STATIC, SQLITE_UTF8), why) && Run(s, why);
  }

  bool CopyInFile(std::string_view from, std::string_view to, std::string& why) {
    sqlite3_stmt* s = copy_.get();
    Use use(s);
    return Bound(sqlite3_bind_text64(s, 1, TextPtr(from), from.size(), SQLITE_STATIC, SQLITE_UTF8), why) &&
           Bound(sqlite3_bind_text64(s, 2, TextPtr(to), to.size(), SQLITE_STATIC, SQLITE_UTF8), why) && Run(s, why);
  }

  bool WriteRow(const std::string& key, const std::optional<Row>& r, std::string& why) {
    if (!r) return Remove(key, why);
    std::optional<std::string_view> text;
    if (r->s) text = *r->s;
    return Upsert(key, r->type, text, r->i, r->f, why);
  }

  void BindKey(sqlite3_stmt* s, std::string_view key) const {
    Check(sqlite3_bind_text64(s, 1, TextPtr(key), key.size(), SQLITE_STATIC, SQLITE_UTF8));
  }

  // ---------------------------------------------------------------- held writes

  // One write of key: `file` performs it, `row` says what the key holds afterwards.
  void Write(std::string_view key, const std::function<bool(std::string&)>& file,
             const std::function<std::optional<Row>()>& row) {
    std::string why;
    if (inGroup_) {
      journal_.rows[std::string(key)] = row();
      if (!groupFailed_ && !file(why)) FailGroup(why);
      return;
    }
    if (held_.Empty()) {
      if (file(why)) return;
      Hold(std::string(key), row(), nextGroup_++);
      Log::Error(Where() + "cannot save \"" + std::string(key) + "\" (" + why +
                 "); the value is held and saved again at its next save or at the next flush");
      return;
    }
    // Something is held back. A held key goes again with its whole group, so that the group stays whole.
    auto it = heldGroup_.find(key);
    bool wasHeld = it != heldGroup_.end();
    uint64_t group = wasHeld ? it->second : nextGroup_++;
    Hold(std::string(key), row(), group);
    if (Retry(group, why, wasHeld ? std::string_view() : key)) return;
    if (!wasHeld)
      Log::Error(Where() + "cannot save \"" + std::string(key) + "\" (" + why +
                 "); the value is held and saved again at its next save or at the next flush");
  }

  void FailGroup(const std::string& why) {
    groupFailed_ = true;
    groupReason_ = why;
    Rollback();
  }

  void Hold(const std::string& key, std::optional<Row> r, uint64_t group) {
    held_.rows[key] = std::move(r);
    heldGroup_[key] = group;
  }

  void Unhold(const std::string& key) {
    held_.rows.erase(key);
    heldGroup_.erase(key);
  }

  // Writes the held keys of one group in one transaction; a held deletion of every key takes everything along.
  // `fresh` names a key that was not held before this write, so it is left out of the "saved after all" line.
  bool Retry(uint64_t group, std::string& why, std::string_view fresh = {}) {
    if (held_.cleared) return WriteHeld(held_.KeyList(), true, why, fresh);
    std::vector<std::string> keys;
    for (const auto& [k, g] : heldGroup_)
      if (g == group) keys.push_back(k);
    return WriteHeld(keys, false, why, fresh);
  }

  bool RetryAll(std::string& why) {
    if (held_.cleared) return WriteHeld(held_.KeyList(), true, why);
    std::map<uint64_t, std::vector<std::string>> groups;
    for (const auto& [k, g] : heldGroup_) groups[g].push_back(k);
    bool all = true;
    for (const auto& [g, keys] : groups) all = WriteHeld(keys, false, why) && all;
    return all;
  }

  bool WriteHeld(const std::vector<std::string>& keys, bool clearFirst, std::string& why, std::string_view fresh = {}) {
    if (!Exec("BEGIN IMMEDIATE", why)) return false;
    bool ok = !clearFirst || ClearFile(why);
    for (size_t n = 0; ok && n < keys.size(); ++n) ok = WriteRow(keys[n], held_.rows[keys[n]], why);
    if (ok) ok = Exec("COMMIT", why);
    if (!ok) {
      Rollback();
      return false;
    }
    std::vector<std::string> late;
    for (const auto& k : keys) {
      if (k != fresh || fresh.empty()) late.push_back(k);
      Unhold(k);
    }
    if (clearFirst) held_.cleared = false;
    if (!late.empty()) Log::Info(Where() + "saved " + Quoted(late) + " after all");
    return true;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  Statement upsert_, select_, delete_, deleteAll_, keys_, copy_;

  Layer held_;                                              // failed writes, newest value per key
  std::map<std::string, uint64_t, std::less<>> heldGroup_;  // the group each held key failed with
  uint64_t nextGroup_ = 1;
  bool inGroup_ = false;
  bool groupFailed_ = false;
  std::string groupReason_;
  Layer journal_;  // the open group's writes
  bool checkpointLogged_ = false;
};

}  // namespace

std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::string& pathOrMemory) {
  return std::make_unique<SqlitePrefs>(pathOrMemory);
}

}  // namespace engine
