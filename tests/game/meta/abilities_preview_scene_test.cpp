// The hero preview stage of the shipped menu: the screens' render target, the skins it dresses the model in, and the
// way back from the starter-pack look.
#include "ui/abilities_preview_scene.hpp"

#include <cmath>

#include "combat/skin.hpp"
#include "data/db.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/render/texture.hpp"
#include "meta/screen_abilities.hpp"
#include "powers_screens_fixture.hpp"
#include "save/inventory.hpp"

namespace shippedlevel {
namespace {

using Zolt::Data::SkinItemID;
using Zolt::UI::AbilitiesPreviewScene;
using Zolt::UI::Composition;

// Stage() searches the scene on each call and gives null before the menu is loaded, so tests boot
// and assert the stage before they use FacingDegrees.
class AbilitiesPreviewStage : public PowersScreensTest {
 protected:
  AbilitiesPreviewScene* Stage() const { return engine::Object::FindObjectOfType<AbilitiesPreviewScene>(); }
  static const Zolt::Data::SkinData* Row(SkinItemID id) { return Zolt::RuntimeFlow::HeroSkin::Find(id); }
  // The model's turn about the vertical axis, from where it faces.
  float FacingDegrees() const {
    // Turns the forward axis by the model's rotation and reads its heading: 0 along +z, 90 along
    // +x. The result lies within -180 to 180, so compare headings through Wrapped.
    const engine::Vec3 f = Stage()->abilityUIIdle->rotation() * engine::Vec3(0, 0, 1);
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  }
  // The remainder to the nearest full turn, so headings that differ by 360 degrees compare as
  // equal: 360 becomes 0 and 350 becomes -10.
  static float Wrapped(float degrees) { return std::remainder(degrees, 360.0f); }
};

TEST_F(AbilitiesPreviewStage, TheAbilityScreenShowsTheStageCameraOnlyWhileItIsShown) {
  SeedMenu(6);
  Seed("ABILITIES", "[4]");
  Seed("SELECTED_ABILITY", "4");
  ASSERT_TRUE(OpenScreen(Composition::META_ABILITIES, Zolt::UI::ScreenType::SCREEN_ABILITIES)) << Problems();
  AbilitiesPreviewScene* stage = Stage();
  ASSERT_NE(stage, nullptr) << "the menu holds the stage";
  auto* screen = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenAbilities>();
  engine::Camera* camera = stage->previewCamera.Get();
  ASSERT_NE(camera->targetTexture.Get(), nullptr);
  // Compares the texture objects themselves: the image must point at the very target the camera
  // draws into, not at a copy.
  EXPECT_EQ(screen->preview->texture.Get(), camera->targetTexture.Get())
      << "the preview image shows the camera's picture";
  EXPECT_EQ(camera->targetTexture->width(), 400);
  EXPECT_TRUE(camera->enabled());

  ASSERT_TRUE(TapButton("ScreenAbilities/BackButton"));
  // Hiding takes several frames, so the camera is checked only after the screen is both hidden and
  // done with its clean-up.
  ASSERT_TRUE(RunUntil([&] { return !screen->CleanUpPending() && !screen->Shown(); }, 3));
  EXPECT_FALSE(camera->enabled()) << "off once the screen has hidden";
}

TEST_F(AbilitiesPreviewStage, ASkinWithoutPreviewAccessoriesWearsItsInGameOnes) {
  SeedMenu(6);
  Boot();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  AbilitiesPreviewScene* stage = Stage();
  ASSERT_NE(stage, nullptr);
  const Zolt::Data::SkinData* cyclops = Row(SkinItemID(30));
  ASSERT_NE(cyclops, nullptr);
  // These two checks secure the case under test: with no preview accessories and exactly one
  // in-game accessory, the single object found after SetSkin can only have come from the in-game
  // list.
  ASSERT_TRUE(cyclops->previewAttachedObjects.empty());
  ASSERT_EQ(cyclops->attachedObjects.size(), 1u);
  // Remembered before the change, to compare with the mesh after it.
  engine::Mesh* body = stage->skin->sharedMesh;
  ASSERT_NE(body, nullptr);

  stage->SetSkin(cyclops);
  ASSERT_EQ(stage->AttachedObjects().size(), 1u);
  // Held as a Ref, not a raw pointer, because it is tested again after its object has been
  // destroyed.
  engine::Ref<engine::Transform> eye = stage->AttachedObjects()[0];
  EXPECT_EQ(eye->gameObject().layer(), engine::LayerMask::NameToLayer(AbilitiesPreviewScene::kLayer))
      << "on the layer the stage camera draws";
  EXPECT_EQ(stage->skin->sharedMesh, body) << "a row that names no mesh keeps the model's body";
  EXPECT_FALSE(stage->skin->sharedMaterials().empty());

  // The next skin replaces the accessories.
  stage->SetSkin(Row(SkinItemID(0)));
  // The frame lets the removal of the old accessory take effect before the Ref is tested.
  Step();
  EXPECT_TRUE(stage->AttachedObjects().empty());
  EXPECT_FALSE(eye) << "the old accessory is gone";
}

TEST_F(AbilitiesPreviewStage, LeavingTheStarterPackLookWearsTheSavedSkinAgain) {
  SeedMenu(6);
  // Must be saved before the boot; it is the look the stage has to find again after the starter
  // pack is hidden.
  Seed("SELECTED_SKINS", "90");
  Boot();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  AbilitiesPreviewScene* stage = Stage();
  ASSERT_NE(stage, nullptr);

  stage->ShowStarterPackScene();
  Step();
  EXPECT_TRUE(stage->startPackSceneRoot->activeSelf());
  EXPECT_FALSE(stage->characterPlatform->activeSelf());
  // The difference is wrapped, not the heading alone, since the configured angle may lie outside
  // the range FacingDegrees returns.
  EXPECT_NEAR(Wrapped(FacingDegrees() - stage->tvManIdleYRotation), 0, 0.1);
  EXPECT_TRUE(stage->characterAnimator->GetCurrentAnimatorStateInfo(0).IsName("TVManIdle"));
  EXPECT_TRUE(stage->previewCamera->enabled());

  stage->HideStarterPackScene();
  Step();
  EXPECT_FALSE(stage->startPackSceneRoot->activeSelf());
  EXPECT_TRUE(stage->characterPlatform->activeSelf()) << "back on its platform";
  // A model turned to -195.5 degrees reads as 164.5; the difference of 360 wraps to 0.
  EXPECT_NEAR(Wrapped(FacingDegrees() - (-195.5f)), 0, 0.1);
  EXPECT_TRUE(stage->characterAnimator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // The lobby is showing again, with no preview on it, so the camera that the starter pack
  // switched on must be off.
  EXPECT_FALSE(stage->previewCamera->enabled());
  // The saved skin's sombrero, not the starter pack's head.
  ASSERT_EQ(stage->AttachedObjects().size(), 1u);
  const Zolt::Data::SkinData* saved = Row(SkinItemID(90));
  // A match at position 0 means the name starts with the prefab's name, so a suffix given to the
  // instance does not matter.
  EXPECT_EQ(stage->AttachedObjects()[0]->gameObject().Name().rfind(saved->attachedObjects[0]->Name(), 0), 0u)
      << stage->AttachedObjects()[0]->gameObject().Name();
}

}  // namespace
}  // namespace shippedlevel
