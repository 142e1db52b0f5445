#include "save/energy.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/prefs/prefs.hpp"
#include "save/inventory.hpp"

int64_t EnergyHelper::UnixTimeSeconds() { return engine::WallClock::UtcNowUnix(); }

namespace {

// Components of a duration are shown without sign, as a time span's custom format does.
std::string TwoDigits(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(std::llabs(v)));
  return buf;
}

}  // namespace

std::string EnergyHelper::TimeToMMSS(int64_t time) { return TwoDigits(time / 60 % 60) + ":" + TwoDigits(time % 60); }

std::string EnergyHelper::TimeToHHMMSS(int64_t time) {
  return TwoDigits(time / 3600 % 24) + ":" + TwoDigits(time / 60 % 60) + ":" + TwoDigits(time % 60);
}

const Zolt::Data::TableEnergy& EnergyHelper::Table() {
  const auto* table = Zolt::Data::DB::Instance()->energy();
  if (!table) throw std::runtime_error("the game database has no energy table");
  return *table;
}

namespace {

// Sums in 64 bits: a damaged amount near the int limits must not overflow on its way to the cap or to 0.
int Bounded(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Each operation assigns both values and then saves each once more, so listeners hear every change twice. The
// amount and its stamp are committed together.
void Inventory::EnergyAdd() {
  const auto& table = EnergyHelper::Table();
  auto tx = engine::Prefs::Transaction();
  lastEnergyUse = EnergyHelper::UnixTimeSeconds();
  Energy = Bounded(std::min<int64_t>(int64_t{Energy.Value()} + 1, table.maxEnergy));
  lastEnergyUse.Save();
  Energy.Save();
}

void Inventory::EnergyAddFromAd() {
  const auto& table = EnergyHelper::Table();
  auto tx = engine::Prefs::Transaction();
  lastEnergyAdUse = EnergyHelper::UnixTimeSeconds();
  Energy = Bounded(std::min<int64_t>(int64_t{Energy.Value()} + table.energyForAd, table.maxEnergy));
  lastEnergyAdUse.Save();
  Energy.Save();
}

void Inventory::EnergySpend() {
  const auto& table = EnergyHelper::Table();
  auto tx = engine::Prefs::Transaction();
  lastEnergyUse = EnergyHelper::UnixTimeSeconds();
  Energy = Bounded(std::max<int64_t>(int64_t{Energy.Value()} - table.energyPerGame, 0));
  lastEnergyUse.Save();
  Energy.Save();
}
