/*
 * Dresses and turns the hero model of the preview stage and runs its camera. Showing the starter
 * pack swaps in that pack's skin, turn and animation; hiding it restores the selected skin, the
 * default turn and the platform. Both go through SetSkin and Turn, and an unset stage reference
 * skips just the step that needs it.
 */
#include "ui/abilities_preview_scene.hpp"

#include <algorithm>

#include "combat/skin.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/log/log.hpp"
#include "engine/render/texture.hpp"
#include "save/inventory.hpp"

namespace Zolt::UI {

void AbilitiesPreviewScene::Setup() { attachedObjects.clear(); }

void AbilitiesPreviewScene::SetSkin(const Zolt::Data::SkinData* data) {
  if (!data) {
    engine::Log::Warning("AbilitiesPreviewScene: no skin row to dress the preview in");
    return;
  }
  if (engine::SkinnedMeshRenderer* body = skin.Get()) {
    // A row that names no mesh or materials keeps the model's own: blanking them would leave an empty stage.
    if (auto* mesh = dynamic_cast<engine::Mesh*>(data->mesh.Get())) body->sharedMesh = mesh;
    std::vector<engine::Material*> materials;
    for (const auto& m : data->previewMaterials)
      if (auto* material = dynamic_cast<engine::Material*>(m.Get())) materials.push_back(material);
    if (!materials.empty()) body->SetSharedMaterials(std::move(materials));
  }
  // The fallback is all or nothing: a single preview accessory is enough to leave out the in-game
  // ones.
  const auto& accessories = data->previewAttachedObjects.empty() ? data->attachedObjects : data->previewAttachedObjects;
  // The list from the last call goes in and the returned one replaces it. Without a ragdoll it
  // stays as it was, though mesh and materials may already have changed.
  if (Ragdoll* body = ragdoll.Get())
    attachedObjects = SkinAttachedObject::PlaceAttachedObject(attachedObjects, accessories, *body, kLayer);
  else
    engine::Log::Warning("AbilitiesPreviewScene: no ragdoll to carry the skin's accessories");
}

void AbilitiesPreviewScene::Turn(float yDegrees) {
  if (engine::Transform* root = abilityUIIdle.Get()) root->SetLocalEulerAngles({0, yDegrees, 0});
}

void AbilitiesPreviewScene::ShowStarterPackScene() {
  if (engine::GameObject* root = startPackSceneRoot.Get()) root->SetActive(true);
  SetSkin(Zolt::RuntimeFlow::HeroSkin::Find(Zolt::Data::SkinItemID::VIP_TV_MAN));
  Turn(tvManIdleYRotation);
  if (engine::Animator* animator = characterAnimator.Get()) animator->Play("TVManIdle");
  if (engine::GameObject* platform = characterPlatform.Get()) platform->SetActive(false);
  SetCameraOn(true);
}

void AbilitiesPreviewScene::HideStarterPackScene() {
  if (engine::GameObject* root = startPackSceneRoot.Get()) root->SetActive(false);
  Turn(defaultYRotation);
  // Read at hide time, so a selection made while the pack was showing is the one that comes back.
  SetSkin(Zolt::RuntimeFlow::HeroSkin::Find(Inventory::Instance()->selectedSkin.Value()));
  if (engine::Animator* animator = characterAnimator.Get()) animator->Play("Idle");
  if (engine::GameObject* platform = characterPlatform.Get()) platform->SetActive(true);
  if (engine::Camera* camera = previewCamera.Get()) camera->SetEnabled(false);
}

engine::RenderTexture* AbilitiesPreviewScene::EnsureTarget(int width, int height, bool replace) {
  engine::Camera* camera = previewCamera.Get();
  if (!camera) return nullptr;
  // An existing target keeps its size whatever width and height say, unless replace is set. Sizes
  // are clamped: 0 by -5 gives a 1 by 1 texture.
  if (replace || !camera->targetTexture.Get())
    camera->targetTexture = engine::RenderTexture::New(std::max(1, width), std::max(1, height), 16, 1);
  return camera->targetTexture.Get();
}

void AbilitiesPreviewScene::SetCameraOn(bool on) {
  engine::Camera* camera = previewCamera.Get();
  if (!camera) return;
  // Switching off disables the camera component alone and leaves its object as it is.
  if (on) camera->gameObject().SetActive(true);
  camera->SetEnabled(on);
}

}  // namespace Zolt::UI
