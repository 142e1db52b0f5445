#pragma once
// The preference store: typed values per key (text, integer, float), written through on every set.
// The SQLite form is one file in WAL mode with the table
//   prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)   type 0 = text, 1 = integer, 2 =
//   float.
// Float rows also keep the float's IEEE bits in `i`, because SQLite turns NaN into NULL and may store -0.0 as 0;
// readers of the file may ignore it, and a row written from outside with only `f` reads back from `f`.
//
// Durability: each set outside a transaction is committed before it returns (WAL, synchronous=NORMAL). A crash or
// kill of the process loses nothing that was set; a power loss or an OS crash may lose the last commits, never
// leaving a half-written row or a half-committed transaction.
//
// Failed writes (disk full, a read-only file, a database locked by another program beyond the busy timeout) do not
// throw: the store logs the key once, holds the value in memory (reads see it) and writes it again at the next set
// of that key and at the next Flush. Values still held when the store closes are logged as lost.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefType { String = 0, Int = 1, Float = 2 };

struct PrefsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PrefsTransaction;

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  // Reading a key through another type than it was written with gives nullopt (the caller's default).
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;
  virtual std::optional<int> GetInt(std::string_view key) const = 0;
  virtual std::optional<float> GetFloat(std::string_view key) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // nullopt for a missing key and for a row whose type code is none of PrefType.
  virtual std::optional<PrefType> TypeOf(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Copies the row under `from` to `to` exactly as it is stored, also a row that no getter reads (a NULL text, an
  // unknown type code); nothing happens when `from` is absent.
  virtual void Copy(std::string_view from, std::string_view to) = 0;
  // Writes the held-back values again, then checkpoints the WAL into the main file.
  virtual void Flush() = 0;
  virtual std::vector<std::string> Keys() const = 0;  // sorted
  // Keys whose last write has not reached the file yet (sorted; empty for a healthy store).
  virtual std::vector<std::string> Unsaved() const { return {}; }

 protected:
  friend class PrefsTransaction;
  // Called by the outermost PrefsTransaction only. EndGroup(false) undoes every write since BeginGroup.
  virtual void BeginGroup() = 0;
  virtual void EndGroup(bool commit) = 0;

 private:
  int groupDepth_ = 0;
  bool groupAbandoned_ = false;
};

// Saves that must hold together (an amount and its time stamp, a purchase and its reward): every write to the store
// from the construction of the outermost scope to its end is committed at once or not at all. Nested scopes join
// the outer one. A scope left by an exception abandons the whole group: it is rolled back and logged. A write that
// fails inside the group also rolls the group back; the group's values are then held and written again together.
class PrefsTransaction {
 public:
  explicit PrefsTransaction(PrefsStore& store);
  PrefsTransaction();  // on the installed store (Prefs::Store)
  ~PrefsTransaction();
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

 private:
  PrefsStore& store_;
  int uncaught_;
};

// Opens (creating when missing) the SQLite store at path; ":memory:" gives a private in-memory database.
// Throws PrefsError with the path and SQLite's message when the file cannot be opened or is not a store.
// Missing parent directories are created. A file that SQLite can only read opens with a warning; its sets are held.
std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::string& pathOrMemory);
std::unique_ptr<PrefsStore> MemoryPrefs();

// Facade over the running engine's store.
struct Prefs {
  static std::string GetString(std::string_view key, std::string_view def = "");
  static void SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int def = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float def = 0);
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
  // `auto tx = Prefs::Transaction();` groups the saves until tx goes out of scope (see PrefsTransaction).
  static PrefsTransaction Transaction();

  static PrefsStore& Store();              // throws when no store is installed
  static void Install(PrefsStore* store);  // the engine installs its store; nullptr uninstalls
};

}  // namespace engine
