/*
 * Keeps a map of owner to requested scale and a set marking which owners belong to the level.
 * Calls edit the map, TimeScale reduces it to one number, and only Reset writes the engine's scale
 * from here. Setup files the "standard" entry, so a fresh manager answers 1.
 */
#include "foundation/time_manager.hpp"

#include <algorithm>

#include "engine/clock/wall_clock.hpp"
#include "engine/core/time.hpp"

float TimeManager::GetTimeScale(const TimeOwner& owner) const {
  auto it = _times.find(owner);
  return it == _times.end() ? 1.0f : it->second;
}

void TimeManager::RemoveOwner(const TimeOwner& owner) {
  _times.erase(owner);
  _levelOwners.erase(owner);
}

void TimeManager::SetLevelTimeScale(const TimeOwner& owner, float scale) {
  _times[owner] = scale;
  _levelOwners.insert(owner);
}

void TimeManager::RemoveLevelOwners() {
  // Only marked owners lose their requests; those filed through SetTimeScale alone stay.
  for (const TimeOwner& owner : _levelOwners) _times.erase(owner);
  _levelOwners.clear();
}

void TimeManager::Reset() {
  _times.clear();
  _levelOwners.clear();
  _times["standard"] = 1;
  engine::Time::timeScale = 1;
}

float TimeManager::TimeScale() const {
  if (_times.empty()) return 0;
  float lo = _times.begin()->second, hi = lo;
  for (const auto& [owner, scale] : _times) {
    lo = std::min(lo, scale);
    hi = std::max(hi, scale);
  }
  // Requests of 1, 0.5 and 2 give 0.5, while 1 and 2 give 2: a speed-up counts only when nothing
  // asks for less than 1.
  return lo != 1.0f ? lo : hi;
}

int64_t TimeManager::getTimeSecondsNow() { return engine::WallClock::UtcNowUnix(); }

std::string TimeManager::TimeToString(int64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + "S";
  if (seconds < 3600) return std::to_string(seconds / 60) + "M " + std::to_string(seconds % 60) + "S";
  return std::to_string(seconds / 3600) + "H " + std::to_string((seconds / 60) % 60) + "M";
}

void TimeManager::Setup() {
  engine::Object::DontDestroyOnLoad(&gameObject());
  // A manager made before anyone filed a request would otherwise arbitrate to 0 and freeze the frame.
  _times["standard"] = 1;
}
