/*
 * Gives the preference tests a throwaway directory, a typed value and a direct view of the
 * database file. Value carries its type along with the content, so Write and Read can pick the
 * matching store call, SameValue can compare what comes back exactly, and Describe can put it into
 * words. RawDb opens a file through sqlite3 on its own connection, which shows what has really
 * reached the table and lets a test change or lock it from outside.
 */
#pragma once
// Temp directories and typed values shared by the preference tests.
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/prefs/prefs.hpp"

namespace prefs_test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place with a unique ending, so it needs a
    // writable string, which then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // A copy would delete the same directory a second time, possibly while the other still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor must not let an
    // exception out.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// One value of any stored type, so tables of cases can mix types.
using Value = std::variant<std::string, int, float>;

// Works only while PrefType's numbers follow the order of the variant's alternatives: String 0,
// Int 1, Float 2. Change both together.
inline engine::PrefType TypeOfValue(const Value& v) { return static_cast<engine::PrefType>(v.index()); }

inline void Write(engine::PrefsStore& store, std::string_view key, const Value& v) {
  switch (TypeOfValue(v)) {
    case engine::PrefType::String:
      store.SetString(key, std::get<std::string>(v));
      break;
    case engine::PrefType::Int:
      store.SetInt(key, std::get<int>(v));
      break;
    case engine::PrefType::Float:
      store.SetFloat(key, std::get<float>(v));
      break;
  }
}

inline std::optional<Value> Read(const engine::PrefsStore& store, std::string_view key, engine::PrefType type) {
  switch (type) {
    case engine::PrefType::String:
      if (auto v = store.GetString(key)) return Value(*v);
      return std::nullopt;
    case engine::PrefType::Int:
      if (auto v = store.GetInt(key)) return Value(*v);
      return std::nullopt;
    case engine::PrefType::Float:
      if (auto v = store.GetFloat(key)) return Value(*v);
      return std::nullopt;
  }
  return std::nullopt;
}

// Floats compare by bit pattern, so -0.0 and NaN payloads count.
struct Same {
  const Value& v;
  bool operator==(const Value& o) const {
    // Different alternatives are unequal at once, so the std::get<float> below cannot throw.
    if (v.index() != o.index()) return false;
    if (const float* f = std::get_if<float>(&v))
      return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(o));
    return v == o;
  }
};

// Wrapping b picks the bitwise comparison: 0.0 and -0.0 differ, while a NaN equals one with the
// same bits. An empty optional matches nothing.
inline bool SameValue(const std::optional<Value>& a, const Value& b) { return a && Same{b} == *a; }

inline const char* TypeName(engine::PrefType t) {
  switch (t) {
    case engine::PrefType::String:
      return "String";
    case engine::PrefType::Int:
      return "Int";
    case engine::PrefType::Float:
      return "Float";
  }
  return "?";
}

inline std::string Describe(const Value& v) {
  switch (TypeOfValue(v)) {
    case engine::PrefType::String: {
      const auto& s = std::get<std::string>(v);
      return "text of " + std::to_string(s.size()) + " bytes: " + s.substr(0, 40);
    }
    case engine::PrefType::Int:
      return "int " + std::to_string(std::get<int>(v));
    case engine::PrefType::Float: {
      char buf[64];
      // %a prints the float exactly and the bits tell NaNs apart; 1.0f shows bits 3f800000.
      std::snprintf(buf, sizeof buf, "float %a (bits %08x)", static_cast<double>(std::get<float>(v)),
                    std::bit_cast<uint32_t>(std::get<float>(v)));
      return buf;
    }
  }
  return "?";
}

constexpr engine::PrefType kAllTypes[] = {engine::PrefType::String, engine::PrefType::Int, engine::PrefType::Float};

inline float FloatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// A plain sqlite3 connection, standing in for an outside reader or writer.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  ~RawDb() { sqlite3_close(db_); }

  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // Copied first, because sqlite3_free releases the buffer err points to.
      std::string msg = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(msg + " in " + sql);
    }
  }

  // Every row as texts; NULL reads as "NULL". Text cells keep their exact bytes.
  std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::string& bind = {}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    }
    if (sqlite3_bind_parameter_count(s) > 0) {
      // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, and the explicit length
      // keeps embedded zero bytes.
      sqlite3_bind_text(s, 1, bind.data(), static_cast<int>(bind.size()), SQLITE_TRANSIENT);
    }
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL) {
          row.emplace_back("NULL");
        } else {
          // Text is fetched before its length, since asking for text may convert a number and the
          // length must be that of the converted text. The pointer holds only until the next step,
          // hence the copy into the row.
          auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
          row.emplace_back(t, static_cast<size_t>(sqlite3_column_bytes(s, c)));
        }
      }
    }
    sqlite3_finalize(s);
    return rows;
  }

  double Real(const std::string& sql, const std::string& bind) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    sqlite3_bind_text(s, 1, bind.data(), static_cast<int>(bind.size()), SQLITE_TRANSIENT);
    // NAN stands for a query without a row; it compares unequal to everything, itself included.
    double v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_double(s, 0) : NAN;
    sqlite3_finalize(s);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

}  // namespace prefs_test
