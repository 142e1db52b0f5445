#include "save/energy.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/clock/wall_clock.hpp"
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

// Each operation assigns both values and then saves each once more, so listeners hear every change twice.
void Inventory::EnergyAdd() {
  lastEnergyUse = EnergyHelper::UnixTimeSeconds();
  Energy = std::min(Energy.Value() + 1, EnergyHelper::Table().maxEnergy);
  lastEnergyUse.Save();
  Energy.Save();
}

void Inventory::EnergyAddFromAd() {
  const auto& table = EnergyHelper::Table();
  lastEnergyAdUse = EnergyHelper::UnixTimeSeconds();
  Energy = std::min(Energy.Value() + table.energyForAd, table.maxEnergy);
  lastEnergyAdUse.Save();
  Energy.Save();
}

void Inventory::EnergySpend() {
  lastEnergyUse = EnergyHelper::UnixTimeSeconds();
  Energy = std::max(Energy.Value() - EnergyHelper::Table().energyPerGame, 0);
  lastEnergyUse.Save();
  Energy.Save();
}
