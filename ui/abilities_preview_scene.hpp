#pragma once
// The hero preview stage of the menu: a hero model on a platform with a camera of its own that draws into a render
// texture. Meta screens show that texture and dress the model; the stage only holds the set and switches its looks.
// Which screen enables the camera, and when, is the screens' business.
#include <vector>

#include "combat/ragdoll.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Data {
struct SkinData;
}

namespace Zolt::UI {

class AbilitiesPreviewScene : public Zolt::Singleton<AbilitiesPreviewScene> {
  ENGINE_TYPE(AbilitiesPreviewScene, Zolt::Singleton<AbilitiesPreviewScene>, "Zolt.UI.AbilitiesPreviewScene")

 public:
  engine::Ref<engine::Camera> previewCamera;
  engine::Ref<engine::Transform> abilityUIIdle;
  engine::Ref<engine::Animator> characterAnimator;
  engine::Ref<engine::SkinnedMeshRenderer> skin;
  engine::Ref<Ragdoll> ragdoll;
  engine::Ref<engine::GameObject> startPackSceneRoot;
  engine::Ref<engine::GameObject> characterPlatform;
  float defaultYRotation = -195.5f;
  float tvManIdleYRotation = -155.5f;

  ENGINE_FIELDS(previewCamera, abilityUIIdle, characterAnimator, skin, ragdoll, startPackSceneRoot, characterPlatform,
                defaultYRotation, tvManIdleYRotation)

 public:
  // The render layer the preview camera draws and every accessory placed on the model is moved to.
  static constexpr const char* kLayer = "TalentsHeroPreview";

  // Dresses the model: the row's mesh and preview materials, and its preview accessories (its in-game ones when it
  // has none). A null row is logged and changes nothing.
  void SetSkin(const Zolt::Data::SkinData* data);
  void ShowStarterPackScene();
  void HideStarterPackScene();

  const std::vector<engine::Ref<engine::Transform>>& AttachedObjects() const { return attachedObjects; }

  // Makes a render texture of the given size the camera's target unless it has one already (or always when
  // replace is set), and answers the camera's target. Null without a camera.
  engine::RenderTexture* EnsureTarget(int width, int height, bool replace);
  // Switches the preview camera and its object on or off.
  void SetCameraOn(bool on);

 protected:
  void Setup() override;

 private:
  void Turn(float yDegrees);
  std::vector<engine::Ref<engine::Transform>> attachedObjects;
};

}  // namespace Zolt::UI
