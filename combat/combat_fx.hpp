#pragma once
// The hero's calls into the effect pool and the game camera, in one place: combat code plays effects by type and
// shakes, focuses and steers the camera through these few functions.
#include "data/fx_type.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "fx/fx_item.hpp"

namespace engine {
class Camera;
}

namespace Zolt::RuntimeFlow::CombatFx {

using FX::FXItem;
using FX::FXType;

// At a world pose, without a parent; nullptr when the type has no template.
FXItem* Play(FXType type, engine::Vec3 position, engine::Quat rotation);
// Under parent at its origin, unrotated.
FXItem* PlayAttached(FXType type, engine::Transform& parent);
// At a world pose after delay seconds of game time.
FXItem* PlayDelayed(FXType type, engine::Vec3 position, engine::Quat rotation, float delay);
void Push(FXItem& item);

// The game camera's shakes: 0 punch hits, 1 hits taken, 2 landings.
void Shake(int which, float force);
void Track(engine::Transform& target);
// Focuses on the transform at time scale 1; false when the camera refuses.
bool Focus(engine::Transform& target);
// Whether the punch focuses on every kill (the default focus's debug switch).
bool FocusDebugMode();
engine::Camera* GameCamera();
// Hands the camera to a proxy placed at its pose; nullptr without a camera.
engine::Transform* BeginProxy();
float LobbyYOffset();
float LobbyZOffset();
engine::Vec3 LobbyCameraRotation();

}  // namespace Zolt::RuntimeFlow::CombatFx
