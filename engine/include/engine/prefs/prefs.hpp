#pragma once
// The preference store: typed values per key (text, integer, float), written through on every set.
// The SQLite form is one file in WAL mode with the table
//   prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, s TEXT, i INTEGER, f REAL)   type 0 = text, 1 = integer, 2 =
//   float.
// Float rows also keep the float's IEEE bits in `i`, because SQLite turns NaN into NULL and may store -0.0 as 0;
// readers of the file may ignore it, and a row written from outside with only `f` reads back from `f`.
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
  virtual std::optional<PrefType> TypeOf(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Flush() = 0;                           // checkpoint; every set is already durable
  virtual std::vector<std::string> Keys() const = 0;  // sorted
};

// Opens (creating when missing) the SQLite store at path; ":memory:" gives a private in-memory database.
// Throws PrefsError with the path and SQLite's message when the file cannot be opened or is not a store.
// Missing parent directories are created.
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

  static PrefsStore& Store();              // throws when no store is installed
  static void Install(PrefsStore* store);  // the engine installs its store; nullptr uninstalls
};

}  // namespace engine
