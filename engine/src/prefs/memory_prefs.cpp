/*
 * Keeps preferences in a sorted map in memory, one typed value per key, so nothing outlives the
 * object. Writes and deletions pass through Touch, which notes the key while a group is open.
 * BeginGroup snapshots the whole map; EndGroup either drops that snapshot or puts it back and logs
 * the touched keys.
 */
#include <map>
#include <set>
#include <variant>

#include "engine/log/log.hpp"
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
    if (it == values_.end()) return;
    Touch(key);
    values_.erase(it);
  }
  void DeleteAll() override {
    // The names are noted before clear() destroys them.
    for (const auto& [k, v] : values_) Touch(k);
    values_.clear();
  }
  void Copy(std::string_view from, std::string_view to) override {
    auto it = values_.find(from);
    if (it == values_.end()) return;
    // Set consumes its value, so it gets a copy; moving out of the entry itself would damage the
    // source key.
    Value copy = it->second;
    Set(to, std::move(copy));
  }
  void Flush() override {}

  std::vector<std::string> Keys() const override {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
  }

 protected:
  void BeginGroup() override {
    // A full copy lets a rollback restore deleted and overwritten values alike. Its presence also
    // tells Touch that a group is open.
    before_ = values_;
    touched_.clear();
  }
  void EndGroup(bool commit) override {
    if (!commit) {
      values_ = std::move(*before_);
      std::string keys;
      for (const auto& k : touched_) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
      Log::Error("preference store in memory: a group of saves was abandoned and rolled back: " + keys);
    }
    // Needed after a rollback too: moving the map out leaves the optional engaged, and Touch would
    // go on recording.
    before_.reset();
    touched_.clear();
  }

 private:
  using Value = std::variant<std::string, int, float>;

  template <class T>
  std::optional<T> Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Another type reads as absent: after SetInt("a", 1), GetFloat("a") gives nullopt although
    // HasKey("a") is true.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }

  void Set(std::string_view key, Value value) {
    Touch(key);
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  void Touch(std::string_view key) {
    if (before_) touched_.emplace(key);
  }

  // std::string orders bytes as unsigned, like SQLite's BINARY collation, so Keys() agrees across stores.
  using Map = std::map<std::string, Value, std::less<>>;
  Map values_;
  std::optional<Map> before_;  // while a group is open
  std::set<std::string, std::less<>> touched_;
};

}  // namespace

std::unique_ptr<PrefsStore> MemoryPrefs() { return std::make_unique<MapPrefs>(); }

}  // namespace engine
