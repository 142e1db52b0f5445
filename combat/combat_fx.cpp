/*
 * Passes effect calls to FXPool and camera calls to the one Eye instance, and keeps no state of
 * its own. The camera functions use that instance directly, so they need an Eye to exist when
 * called.
 */
#include "combat/combat_fx.hpp"

#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"

namespace Zolt::RuntimeFlow::CombatFx {

FXItem* Play(FXType type, engine::Vec3 position, engine::Quat rotation) {
  return FX::FXPool::Play(type, position, rotation);
}

FXItem* PlayAttached(FXType type, engine::Transform& parent) { return FX::FXPool::Play(type, &parent); }

FXItem* PlayDelayed(FXType type, engine::Vec3 position, engine::Quat rotation, float delay) {
  // The null parent only fills the place before delay; the pose stays in world space.
  return FX::FXPool::Play(type, position, rotation, nullptr, delay);
}

void Push(FXItem& item) { FX::FXPool::Push(item); }

void Shake(int which, float force) {
  Eye* eye = Eye::Instance();
  ::Shake& s = which == 0 ? eye->shake0 : which == 1 ? eye->shake1 : eye->shake2;
  s.DoShake(force);
}

void Track(engine::Transform& target) { Eye::Instance()->Track(&target); }

bool Focus(engine::Transform& target) {
  Eye::FocusTweener* focus = Eye::Instance()->Focus(&target);
  // Nothing is played on a refusal, so the caller can carry on without a focus.
  if (!focus) return false;
  focus->Play(1);
  return true;
}

bool FocusDebugMode() { return Eye::Instance()->FocusSettings().DebugMode; }

engine::Camera* GameCamera() { return Eye::Instance()->Camera(); }

engine::Transform* BeginProxy() { return Eye::Instance()->BeginProxy(); }

float LobbyYOffset() { return Eye::Instance()->lobbyYOffset; }
float LobbyZOffset() { return Eye::Instance()->lobbyZOffset; }
engine::Vec3 LobbyCameraRotation() { return Eye::Instance()->lobbyCameraRotation; }

}  // namespace Zolt::RuntimeFlow::CombatFx
