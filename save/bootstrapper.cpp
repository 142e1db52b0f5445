#include "save/bootstrapper.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "save/energy.hpp"
#include "save/inventory.hpp"

using engine::text::Format;

void BootStrapper::Awake() {
  engine::Application::targetFrameRate = 60;
  try {
    CreditClosedTime();
  } catch (const SaveLoadError&) {
    // Already logged by the load, which also stopped the run; there is no saved state to credit.
  }
}

namespace {

// Stamps are Unix seconds; one before 1970 or after the year 9999 is no time at all and would overflow the sums below.
constexpr int64_t kLatestStamp = 253402300799;  // 9999-12-31 23:59:59 UTC

int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

void BootStrapper::CreditClosedTime() {
  Inventory& inv = *Inventory::Instance();
  Zolt::Data::DB::Instance();
  const auto& table = EnergyHelper::Table();
  int64_t stamp = inv.lastEnergyUse.Value();
  if (stamp < 0 || stamp > kLatestStamp) {
    engine::Log::Error(Format("energy: the stamp {0} is no time; counting from 0", stamp));
    stamp = 0;
  }
  int64_t elapsed = SaturatingSub(EnergyHelper::UnixTimeSeconds(), stamp);
  engine::Log::Info(Format("energy: got some time: {0}", elapsed));
  int64_t energy = inv.Energy.Value();
  if (energy < 0) {
    // Spending stops at 0, so a negative amount is damage; counting up from it would write once per unit.
    engine::Log::Error(Format("energy: the amount {0} is below 0; counting from 0", energy));
    energy = 0;
  }
  const int64_t period = table.restoreOneEnergySeconds;
  const int64_t maxEnergy = table.maxEnergy;
  if (period <= 0) {
    // Would never end: an authoring error, reported instead of hanging the start.
    engine::Log::Error(Format("energy: restoreOneEnergySeconds is {0}; nothing is credited", period));
  } else if (elapsed >= period) {
    // The whole periods that fit below the cap, credited at once; each unit keeps its log line.
    int64_t units = std::clamp<int64_t>(maxEnergy - energy, 0, elapsed / period);
    for (int64_t n = 1; n <= units; ++n)
      engine::Log::Info(Format("energy {0}; got time: {1}", energy + n, elapsed - n * period));
    energy += units;
    elapsed -= units * period;
    if (elapsed >= period) {
      engine::Log::Info("energy full: setting to 0");
      energy = maxEnergy;
      elapsed = 0;
    }
  }
  engine::Log::Info(Format("not enough time to add energy: {0};", elapsed));
  // The amount and its stamp hold together: a crash between them would credit the same periods twice.
  auto tx = engine::Prefs::Transaction();
  inv.Energy =
      static_cast<int>(std::clamp<int64_t>(energy, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // A stamp in the future (a clock set back) stays as it was; elapsed is then negative.
  inv.lastEnergyUse = elapsed < 0 ? inv.lastEnergyUse.Value() : SaturatingSub(EnergyHelper::UnixTimeSeconds(), elapsed);
  inv.lastEnergyUse.Save();
}

void BootStrapper::Result() {
  if (count <= 0) throw std::invalid_argument(Format("BootStrapper.Result needs a positive count, got {0}", count));
  ostatok = value % count;
  values.clear();
  for (int i = 0; i < count; ++i) values.push_back(value / count);
  values.push_back(ostatok);
  result = 0;
  for (int v : values) result += v;
}
