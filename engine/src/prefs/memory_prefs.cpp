#include <map>
#include <variant>

#include "engine/prefs/prefs.hpp"

namespace engine {
namespace {

class MapPrefs final : public PrefsStore {
 public:
  std::optional<std::string> GetString(std::string_view key) const override { return Get<std::string>(key); }
  std::optional<int> GetInt(std::string_view key) const override { return Get<int>(key); }
  std::optional<float> GetFloat(std::string_view key) const override { return Get<float>(key); }
  void SetString(std::string_view key, std::string_view value) override { Set(key, std::string(value)); }
  void SetInt(std::string_view key, int value) override { Set(key, value); }
  void SetFloat(std::string_view key, float value) override { Set(key, value); }
  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

  std::optional<PrefType> TypeOf(std::string_view key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<PrefType>(it->second.index());  // variant order follows the type codes
  }

  void DeleteKey(std::string_view key) override {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void DeleteAll() override { values_.clear(); }
  void Flush() override {}

  std::vector<std::string> Keys() const override {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
  }

 private:
  using Value = std::variant<std::string, int, float>;

  template <class T>
  std::optional<T> Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }

  void Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  // std::string orders bytes as unsigned, like SQLite's BINARY collation, so Keys() agrees across stores.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<PrefsStore> MemoryPrefs() { return std::make_unique<MapPrefs>(); }

}  // namespace engine
