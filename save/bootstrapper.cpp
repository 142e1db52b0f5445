#include "save/bootstrapper.hpp"

#include <stdexcept>

#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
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

void BootStrapper::CreditClosedTime() {
  Inventory& inv = *Inventory::Instance();
  Zolt::Data::DB::Instance();
  int64_t elapsed = EnergyHelper::UnixTimeSeconds() - inv.lastEnergyUse.Value();
  engine::Log::Info(Format("energy: got some time: {0}", elapsed));
  for (;;) {
    const auto& table = EnergyHelper::Table();
    if (table.restoreOneEnergySeconds <= 0) {
      // Would never end: an authoring error, reported instead of hanging the start.
      engine::Log::Error(Format("energy: restoreOneEnergySeconds is {0}; nothing is credited", table.restoreOneEnergySeconds));
      break;
    }
    if (elapsed < table.restoreOneEnergySeconds) break;
    if (inv.Energy.Value() < table.maxEnergy) {
      inv.Energy = inv.Energy.Value() + 1;
      elapsed -= table.restoreOneEnergySeconds;
      engine::Log::Info(Format("energy {0}; got time: {1}", inv.Energy.Value(), elapsed));
    } else {
      engine::Log::Info("energy full: setting to 0");
      inv.Energy = table.maxEnergy;
      elapsed = 0;
    }
  }
  engine::Log::Info(Format("not enough time to add energy: {0};", elapsed));
  inv.Energy.Save();
  inv.lastEnergyUse = EnergyHelper::UnixTimeSeconds() - elapsed;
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
