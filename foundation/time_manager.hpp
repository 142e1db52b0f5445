#pragma once
// Time-scale arbitration: every part of the game that wants to pause, slow or speed up play files a request under an
// owner key; the level runtime copies the arbitrated scale into the engine once per frame. Also the device clock in
// Unix seconds and the short time texts of offer timers.
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/singleton.hpp"

// An owner of a time-scale request: a text (compared by content) or an object (compared by identity).
class TimeOwner {
 public:
  TimeOwner(const char* text) : key_(std::string(text)) {}
  TimeOwner(std::string_view text) : key_(std::string(text)) {}
  TimeOwner(std::string text) : key_(std::move(text)) {}
  // Objects are keyed by instance id, so a request outlives its owner until removed or reset.
  TimeOwner(const engine::Object* owner) : key_(owner ? owner->GetInstanceID() : 0) {}
  TimeOwner(const engine::Object& owner) : key_(owner.GetInstanceID()) {}
  friend auto operator<=>(const TimeOwner&, const TimeOwner&) = default;
  friend bool operator==(const TimeOwner&, const TimeOwner&) = default;

 private:
  std::variant<std::string, int> key_;
};

class TimeManager : public Zolt::Singleton<TimeManager> {
  ENGINE_TYPE(TimeManager, Zolt::Singleton<TimeManager>, "TimeManager")

 public:
  void SetTimeScale(const TimeOwner& owner, float scale) { _times[owner] = scale; }
  // The owner's request, or 1 without one.
  float GetTimeScale(const TimeOwner& owner) const;
  void RemoveOwner(const TimeOwner& owner);
  // A request that belongs to the running level: a routine cut short by a scene reload would otherwise leave it
  // behind in this manager, which outlives the scene.
  void SetLevelTimeScale(const TimeOwner& owner, float scale);
  // Drops every level request still filed; the level runtime calls it at teardown.
  void RemoveLevelOwners();
  bool IsLevelOwner(const TimeOwner& owner) const { return _levelOwners.count(owner) > 0; }
  // Only "standard" = 1 remains, and the engine's scale is set to 1 at once.
  void Reset();
  // The smallest request, unless it is exactly 1: then the largest. 0 without requests.
  float TimeScale() const;
  size_t RequestCount() const { return _times.size(); }

  int64_t CurrentDeviceTimestamp() const { return getTimeSecondsNow(); }
  // Whole UTC seconds since 1970-01-01.
  static int64_t getTimeSecondsNow();
  // "59S", "2M 5S", "1H 2M"; hours are not folded into days.
  static std::string TimeToString(int64_t seconds);

 protected:
  void Setup() override;

 private:
  std::map<TimeOwner, float> _times;
  std::set<TimeOwner> _levelOwners;
};
