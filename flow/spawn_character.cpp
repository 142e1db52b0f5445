/*
 * Brings the hero into the level and passes the flow on once he has landed. SetNextSpawnPoint
 * chooses the x position and tells the camera; Spawn then reads that stored value, so the choice
 * has to come first. Spawn creates the hero at the left screen edge, lets StartLanding move him to
 * the spot, plays the landing effect, hands the camera over and holds for a celebration if the
 * location is new. The ground found by Spawn is kept for the celebration effects.
 */
#include "flow/spawn_character.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/loading_screen.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
const Zolt::Data::LocationData* RowOf(Zolt::Data::LocationItemID id) {
  Zolt::Data::TableLocations* locations = Zolt::Data::DB::Instance()->locations();
  if (!locations || !locations->HasItem(id)) return nullptr;
  return &locations->GetItem(id);
}
}  // namespace

// With several positions the saved counter Point walks through them in turn, one per call. A
// single position leaves the counter alone, and none gives x 0.
float SpawnCharacter::SetNextSpawnPoint() {
  engine::Log::Info("set next spawn point");
  const Zolt::Data::LocationItemID id = Runtime::Instance()->currentLocationID;
  const Zolt::Data::LocationData* row = RowOf(id);
  const size_t count = row ? row->positionsCharacter.size() : 0;
  if (count == 0) {
    engine::Log::Error(engine::text::Format("SpawnCharacter: location {0} has no spawn position; the hero spawns at 0",
                                            engine::EnumText(id)));
    NextSpawnPoint = 0;
  } else if (count == 1) {
    NextSpawnPoint = row->positionsCharacter.front();
  } else {
    Inventory* inv = Inventory::Instance();
    const int n = static_cast<int>(count);
    // A saved counter below 0 (bad data) still lands inside the list.
    inv->Point.SetValue(((inv->Point.Value() % n) + n) % n);
    NextSpawnPoint = row->positionsCharacter[static_cast<size_t>(inv->Point.Value())];
    // Stored one past the position just used, possibly equal to the count; the next call wraps it.
    inv->Point.SetValue(inv->Point.Value() + 1);
  }
  Eye::Instance()->ApplyNextLevelPosition(NextSpawnPoint);
  return NextSpawnPoint;
}

void SpawnCharacter::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  // The spawn spans many frames, so In only starts a routine; Out is called from its end.
  AddFlowInput("In", [this](engine::Flow f) { StartRoutine(Spawn(f)); });
}

// Every early co_return skips Out, so the nodes behind this one do not run.
engine::Routine SpawnCharacter::Spawn(engine::Flow flow) {
  // The hero waits for the loading screen to finish fading.
  co_await engine::Wait::Until([] { return Zolt::Loading::LoadingScreen::FadingEnd; });
  auto* location = dynamic_cast<::Location*>(&graph());
  if (!location || !character) {
    engine::Log::Error("SpawnCharacter: no location graph or no hero template; the level does not go on");
    co_return;
  }
  Runtime* rt = Runtime::Instance();
  const float x = NextSpawnPoint;
  ::World* world = rt->CurrentLocation() ? rt->CurrentLocation()->World() : location->World();
  // Without a domain under the spot, the ground counts as height 0 and as solid.
  actualVerticalDomain = world ? world->GetVerticalDomain(x) : nullptr;
  const float ground = actualVerticalDomain ? actualVerticalDomain->height : 0;
  rt->IsMuteRuntimeSound = true;

  Inventory* inv = Inventory::Instance();
  // Booster levels are cleared and saved at each spawn, so none carry over from the level before.
  for (auto& booster : inv->boosterStatus.Value().boosters) booster.level = 0;
  inv->boosterStatus.Save();

  Eye* eye = Eye::Instance();
  const engine::Vec3 p = location->Space().FromSpace(engine::Vec2(x, 0), ScreenSpaceAnchor::Left, eye->Camera());
  // FromSpace subtracts x for the left anchor, so adding x back gives the edge itself: edge -4 and
  // x 3 give -7, then -4. The hero therefore enters from the screen edge, above the ground.
  const engine::Vec3 start(p.x + x, spawnHeight * 12 + ground, p.z);
  Character* hero = location->CreateCharacter(*character, start);
  if (!hero) co_return;

  if (engine::Transform* proxy = eye->BeginProxy()) {
    const engine::Vec3 cam = eye->transform().position();
    // In the first tutorial, outside the test arena, the camera proxy takes the lobby framing;
    // otherwise it keeps the camera's height and depth and moves only to the spawn x.
    if (inv->ftueStages.Value().firstTutorial && !rt->isPolygon) {
      proxy->SetPosition(engine::Vec3(x, eye->lobbyYOffset, eye->lobbyZOffset));
      proxy->SetRotation(engine::math::Euler(eye->lobbyCameraRotation));
    } else {
      proxy->SetPosition(engine::Vec3(x, cam.y, cam.z));
    }
  }
  // The first session and the test arena use the in-game animator at once; other levels begin with
  // the main menu one.
  const bool ingame = inv->ftueState.Value() == InventoryRecords::FTUEState::FIRST_SESSION || rt->isPolygon;
  engine::AnimatorController* controller =
      ingame ? hero->characterIngameAnimator.Get() : hero->characterMainMenuAnimator.Get();
  if (controller && hero->animator()) hero->animator()->SetController(controller);
  hero->OnGround = actualVerticalDomain ? actualVerticalDomain->IsGround : true;
  hero->Health().SetToMaximum();

  const engine::Vec3 from = hero->transform().position();
  StartLanding(*hero, x, ground);
  // The hero may be destroyed during the waits below, so he is held by a reference that can be
  // checked afterwards.
  engine::Ref<Character> heroRef(hero);
  // The two waits add up to LandingAnimationTime. With 1 s and an fxOffset of 0.2, the effect
  // plays at 0.8 s and the camera takes over at 1 s.
  co_await engine::Wait::Seconds(LandingAnimationTime - fxOffset);
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::HeroLanding, engine::Vec3(x, ground, from.z), engine::math::Identity());
  co_await engine::Wait::Seconds(fxOffset);

  if (!heroRef.Get()) co_return;
  if (rt->isPolygon) eye->EndProxy(0);
  // Tracking starts after the landing, and the immediate update places the camera before the shake
  // begins.
  eye->Track(&hero->transform());
  eye->UpdateImmediately();
  eye->shake2.DoShake(1);

  const float hold = HandleNewLocationCelebration();
  // Input is switched off before the hold and is still off when Out is called.
  rt->inputEnabled = false;
  co_await engine::Wait::Seconds(hold);
  _out->Call(flow);
}

// Two tweens of equal length move x and y, each with its own easing. Each step reads the current
// position and replaces just its own axis, so neither undoes the other. Both set IsLanding at the
// end, and setting it twice changes nothing.
void SpawnCharacter::StartLanding(Character& hero, float x, float ground) {
  engine::Ref<Character> heroRef(&hero);
  const engine::Vec3 from = hero.transform().position();
  auto land = [heroRef] {
    if (Character* h = heroRef.Get()) h->IsLanding = true;
  };
  engine::tw::Float(from.x, x, LandingAnimationTime,
                    [heroRef](float v) {
                      if (Character* h = heroRef.Get()) {
                        engine::Vec3 pos = h->transform().position();
                        h->transform().SetPosition(engine::Vec3(v, pos.y, pos.z));
                      }
                    })
      ->SetEase(landingMoveX)
      .SetTarget(engine::Ref<engine::Object>(&hero))
      .OnComplete(land);
  engine::tw::Float(from.y, ground, LandingAnimationTime,
                    [heroRef](float v) {
                      if (Character* h = heroRef.Get()) {
                        engine::Vec3 pos = h->transform().position();
                        h->transform().SetPosition(engine::Vec3(pos.x, v, pos.z));
                      }
                    })
      ->SetEase(landingMoveY)
      .SetTarget(engine::Ref<engine::Object>(&hero))
      .OnComplete(land);
}

// Returns how many seconds Spawn should hold, 0 when there is nothing to celebrate. A bonus
// location returns early, so it does not replace the saved lastUnlockedLocation.
float SpawnCharacter::HandleNewLocationCelebration() {
  Runtime* rt = Runtime::Instance();
  Inventory* inv = Inventory::Instance();
  const Zolt::Data::LocationItemID id = rt->currentLocationID;
  // The test arena plays any location without unlocking it.
  if (rt->isPolygon) return 0;
  if (id == inv->completion.Value().lastUnlockedLocation || id == Zolt::Data::LocationItemID::BONUS_LOCATION_0)
    return 0;
  // Saved before the effects play, so entering the same location again does not repeat the
  // celebration.
  inv->completion.Value().lastUnlockedLocation = id;
  inv->completion.Save();
  const Zolt::Data::LocationData* row = RowOf(id);
  if (!row) return 0;
  PlayLocationCelebrationVfx(row->leftCelebrationVfx, ScreenSpaceAnchor::Left);
  PlayLocationCelebrationVfx(row->rightCelebrationVfx, ScreenSpaceAnchor::Right);
  return row->celebrationVfxTime;
}

// The side anchors have y 0, so the ground height found by Spawn is added. On the left a positive
// offset.x moves the effect outward, to the left. A type of None plays nothing on that side.
void SpawnCharacter::PlayLocationCelebrationVfx(const Zolt::Data::LocationData::CelebrationVfx& vfx,
                                                ScreenSpaceAnchor anchor) {
  if (vfx.vfxType == Zolt::FX::FXType::None) return;
  auto* location = dynamic_cast<::Location*>(&graph());
  if (!location) return;
  const engine::Vec3 p = location->Space().FromSpace(engine::Vec2(vfx.offset.x, vfx.offset.y), anchor);
  const float ground = actualVerticalDomain ? actualVerticalDomain->height : 0;
  Zolt::FX::FXPool::Play(vfx.vfxType, engine::Vec3(p.x, p.y + ground, p.z + vfx.offset.z),
                         engine::math::Euler(vfx.rotation));
}

}  // namespace Zolt::RuntimeFlow
