/*
 * Builds the props of the current layout and puts lost ones back. Awake gives every layout
 * position a slot and tries CreateTossable on it once; RemoveTossable empties a slot and stamps it
 * with the wave; each frame RespawnLost looks for empty slots that may be filled again. The
 * vectors tossables, destroyedOnWave and the layout's worldPositions share one slot index, so
 * entries are emptied in place and not erased.
 */
#include "flow/prop_group.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/tossable_object.hpp"
#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
// A lost prop never comes back this close to the hero.
constexpr float kRespawnClearance = 7.5f;

// HasInstance is asked first because Runtime::Instance() would create a Runtime when there is
// none.
Location* RunningLocation() { return Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr; }

int RunningWave() { return Runtime::HasInstance() ? Runtime::Instance()->CurrentWave : 0; }
}  // namespace

// The locator is static, so it is emptied at boot; CheckIsHard reads an empty locator as no box.
ENGINE_ON_BOOT([] { InteractiveGroup::boosterBoxLocator = nullptr; });

int InteractiveGroup::InventoryTossableLevel() {
  return Inventory::Instance()->laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::TOSSABLES).level;
}

InteractiveGroup::ListIds* InteractiveGroup::CurrentLayout() {
  switch (InventoryTossableLevel()) {
    case 1:
      return &firstLevel;
    case 2:
      return &secondLevel;
    case 3:
      return &thirdLevel;
    default:
      return nullptr;
  }
}

// True means the place may be used. With tossableRadius 2 and the box at local x 3, a slot at x
// 4.5 is refused (distance 1.5) and one at x 6 is accepted (distance 3).
bool InteractiveGroup::CheckIsHard(engine::Vec3 localPosition) const {
  const bool hard = Runtime::HasInstance() && Runtime::Instance()->LevelData && Runtime::Instance()->LevelData->IsHard;
  if (!hard) return true;
  engine::Transform* box = boosterBoxLocator ? boosterBoxLocator() : nullptr;
  if (!box) return true;
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  const float radius = shared ? shared->tossableRadius : 0.0f;
  const float boxX = transform().InverseTransformPoint(box->position()).x;
  return std::fabs(localPosition.x - boxX) > radius;
}

// Serves both the first fill from Awake and the later retries from RespawnLost.
bool InteractiveGroup::CreateTossable(int i) {
  ListIds* layout = CurrentLayout();
  if (!layout || i < 0 || i >= static_cast<int>(layout->positions.size())) return false;
  const auto slot = static_cast<size_t>(i);
  if (destroyedOnWave.size() < layout->positions.size()) destroyedOnWave.resize(layout->positions.size(), -1);
  if (tossables.size() < layout->positions.size()) tossables.resize(layout->positions.size());
  // Cleared before the checks below, so a refused slot keeps -1. As -1 is less than wave 0,
  // RespawnLost may retry it even in the first wave, once the hero is far enough away.
  destroyedOnWave[slot] = -1;
  const engine::Vec3 p = layout->positions[slot];
  const engine::Quat r = slot < layout->rotations.size() ? layout->rotations[slot] : engine::math::Identity();
  const int id = slot < layout->ids.size() ? layout->ids[slot] : -1;
  if (id < 0 || id >= static_cast<int>(templates.size()) || !templates[static_cast<size_t>(id)]) return false;
  if (!CheckIsHard(p)) return false;
  // Only the first layout avoids raised ground; levels 2 and 3 skip this test.
  if (InventoryTossableLevel() == 1) {
    Location* loc = RunningLocation();
    ::World* world = GetComponentInParent<::World>();
    if (!world && loc) world = loc->World();
    if (world) {
      const auto domain = world->GetVerticalDomain(transform().position().x + p.x);
      if (domain && domain->height > 0) return false;
    }
  }
  // Placed before it wakes up, so the prop takes its edges where it stands.
  engine::GameObject* made =
      engine::Object::Instantiate(*templates[static_cast<size_t>(id)], transform().TransformPoint(p), r, &transform());
  tossables[slot] = made->GetComponent<TossableObject>();
  return true;
}

void InteractiveGroup::Awake() {
  tossables.clear();
  destroyedOnWave.clear();
  ListIds* layout = CurrentLayout();
  if (!layout) return;
  const size_t n = layout->positions.size();
  tossables.assign(n, nullptr);
  destroyedOnWave.assign(n, -1);
  layout->worldPositions.clear();
  const engine::Vec3 origin = transform().position();
  for (size_t i = 0; i < n; ++i) {
    layout->worldPositions.push_back(origin + layout->positions[i]);
    CreateTossable(static_cast<int>(i));
  }
}

// Finds the slot by object address; a prop that is in no slot changes nothing.
void InteractiveGroup::RemoveTossable(TossableObject& prop) {
  for (size_t i = 0; i < tossables.size(); ++i) {
    if (tossables[i].Raw() != &prop) continue;
    if (i < destroyedOnWave.size()) destroyedOnWave[i] = RunningWave();
    tossables[i] = nullptr;
    return;
  }
}

void InteractiveGroup::Update() { RespawnLost(); }

// A prop lost in wave 2 at x 10 stays away during wave 2. In wave 3 it returns with the hero at x
// 18 (distance 8), but not at x 17 (distance 7).
void InteractiveGroup::RespawnLost() {
  ListIds* layout = CurrentLayout();
  if (!layout) return;
  // Awake fills worldPositions only for the layout that was current then, so the sizes can differ
  // if the laboratory level changes afterwards.
  if (layout->worldPositions.size() != tossables.size()) {
    engine::Log::Error("InteractiveGroup_ReconstructList");
    layout->worldPositions.clear();
    const engine::Vec3 origin = transform().position();
    for (size_t k = 0; k < tossables.size() && k < layout->positions.size(); ++k)
      layout->worldPositions.push_back(origin + layout->positions[k]);
  }
  Location* loc = RunningLocation();
  Character* hero = loc ? loc->Character() : nullptr;
  if (!hero) return;
  const float heroX = hero->Position().x;
  const int wave = RunningWave();
  for (size_t i = 0; i < tossables.size() && i < layout->worldPositions.size(); ++i) {
    if (tossables[i]) continue;
    if (destroyedOnWave[i] < wave && std::fabs(heroX - layout->worldPositions[i].x) > kRespawnClearance)
      CreateTossable(static_cast<int>(i));
  }
}

}  // namespace Zolt::RuntimeFlow
