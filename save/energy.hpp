#pragma once
// Energy bookkeeping helpers: the Unix clock that the energy stamps use and the countdown texts of the energy
// screens. The amount and the stamps live in Inventory (Energy, lastEnergyUse, lastEnergyAdUse).
#include <cstdint>
#include <string>

namespace Zolt::Data {
class TableEnergy;
}

class EnergyHelper {
 public:
  // Whole UTC seconds since 1970-01-01. 64 bits, so that the stamps keep working after January 2038.
  static int64_t UnixTimeSeconds();
  // "mm:ss" of the duration's minutes and seconds components (3725 gives "02:05"); hours and days are not shown.
  static std::string TimeToMMSS(int64_t time);
  // "hh:mm:ss" with the hours component 0 to 23; whole days are not shown.
  static std::string TimeToHHMMSS(int64_t time);
  // The energy table of the active group. Throws when the game database has none.
  static const Zolt::Data::TableEnergy& Table();
};
