// The skin the hero wears.
#include "combat/character.hpp"
#include "combat/skin.hpp"
#include "flow/runtime.hpp"

namespace Zolt::RuntimeFlow {

// Hands the hero's mesh, attached objects and ragdoll to HeroSkin, which does the work; the
// character keeps just the references and the current dissolve value.
const Zolt::Data::SkinData* Character::GetSkin() const { return HeroSkin::Selected(Runtime::IsPolygon()); }

void Character::UpdateSkin() { HeroSkin::Apply(GetSkin(), _skin.Get(), attachedObjects, _ragdoll.Get()); }

void Character::SwitchSkinAttachedObjects(bool active) { HeroSkin::SetAccessoriesActive(attachedObjects, active); }

engine::TweenRef Character::Dissolve(float targetValue, float duration) {
  engine::SkinnedMeshRenderer* mesh = _skin.Get();
  if (!mesh) return nullptr;
  // The tween starts from currentDissolve, so a new dissolve carries on from where the last one
  // stopped.
  return HeroSkin::DissolveBody(
      *mesh, [this] { return currentDissolve; }, [this](float v) { currentDissolve = v; }, targetValue, duration);
}

}  // namespace Zolt::RuntimeFlow
