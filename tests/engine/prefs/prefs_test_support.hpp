#pragma once
// Temp directories and typed values shared by the preference tests.
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>

#include "engine/prefs/prefs.hpp"

namespace prefs_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// One value of any stored type, so tables of cases can mix types.
using Value = std::variant<std::string, int, float>;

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
    if (v.index() != o.index()) return false;
    if (const float* f = std::get_if<float>(&v))
      return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(o));
    return v == o;
  }
};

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
      std::snprintf(buf, sizeof buf, "float %a (bits %08x)", static_cast<double>(std::get<float>(v)),
                    std::bit_cast<uint32_t>(std::get<float>(v)));
      return buf;
    }
  }
  return "?";
}

constexpr engine::PrefType kAllTypes[] = {engine::PrefType::String, engine::PrefType::Int, engine::PrefType::Float};

inline float FloatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace prefs_test
