/*
 * Checks what renderers report about themselves: their world bounds, bones, blend shape weights,
 * layer and presence in the RenderWorld list. SetUp registers a mesh and a sprite whose boxes are
 * not centred on their origin, so a mistake in rotation, scale or pivot moves the expected centre.
 * Bounds follow the current mesh, transform and root bone: the tests change one of them and read
 * again with no refresh call between. The last test builds its renderer from scene JSON and
 * switches it on and off to watch it join and leave the list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/render.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

// Compares each axis by itself so that a failure names the one that is off. The tolerance absorbs
// float rounding from the rotations, where a quarter turn does not give exact zeros.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class RendererTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The box reaches from (-0.5, 0, -0.25) to (0.5, 2, 0.25), so it stands on the origin. Its
    // three sizes differ, which makes swapped axes visible.
    AddAsset("meshes/body", {{"format", "zolt-asset/1"},
                             {"type", "engine.Mesh"},
                             {"bounds", {{"center", {0, 1, 0}}, {"size", {1, 2, 0.5}}}},
                             {"blendShapes", {"Open", "Angry"}},
                             {"shape", "capsule"}});
    AddAsset("sprites/coin", {{"format", "zolt-asset/1"},
                              {"type", "engine.Sprite"},
                              {"fields", {{"size", {200, 100}}, {"pixelsPerUnit", 100}, {"pivot", {0, 0}}}}});
  }
  Mesh* Body() { return engine().Assets().Load<Mesh>("meshes/body"); }
  // Looks for the pointer itself, so it tells whether this very renderer is listed, not one like
  // it.
  bool Registered(const Renderer* r) {
    auto& all = RenderWorld::Get().renderers();
    return std::find(all.begin(), all.end(), r) != all.end();
  }
};

TEST_F(RendererTest, MeshAssetsCarryBoundsBlendShapesAndShape) {
  Mesh* m = Body();
  ASSERT_NE(m, nullptr);
  ExpectNear(m->bounds().center, {0, 1, 0});
  ExpectNear(m->bounds().size(), {1, 2, 0.5f});
  EXPECT_EQ(m->blendShapeCount(), 2);
  EXPECT_EQ(m->GetBlendShapeIndex("Angry"), 1);
  // An unknown blend shape name is an ordinary answer of -1, while an unknown mesh shape further
  // down makes the whole load fail.
  EXPECT_EQ(m->GetBlendShapeIndex("Sad"), -1);
  EXPECT_EQ(m->shape(), MeshShape::Capsule);
  AddAsset("meshes/bad", {{"format", "zolt-asset/1"}, {"type", "engine.Mesh"}, {"shape", "cone"}});
  EXPECT_THROW(engine().Assets().Load("meshes/bad"), AssetError);
}

// The result is an axis-aligned box around the transformed mesh box. Scale (2, 3, 1) moves the
// centre from y 1 to y 3 and makes the size (2, 6, 0.5). A quarter turn about y swaps the x and z
// sizes; one about z carries the centre (0, 1, 0) to (-1, 0, 0) and swaps x and y.
TEST_F(RendererTest, BoundsAreTheWorldBoxOfTheMeshBoundsThroughTheTransform) {
  GameObject* go = SpawnObject("Prop");
  go->AddComponent<MeshFilter>()->sharedMesh = Body();
  auto* r = go->AddComponent<MeshRenderer>();
  struct Case {
    const char* what;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
    Vec3 center;
    Vec3 size;
  } cases[] = {
      {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 2, 0.5f}},
      {"moved", {5, 0, -2}, {0, 0, 0}, {1, 1, 1}, {5, 1, -2}, {1, 2, 0.5f}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {2, 3, 1}, {0, 3, 0}, {2, 6, 0.5f}},
      {"turned about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 1, 0}, {0.5f, 2, 1}},
      {"lying on its side", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {-1, 0, 0}, {2, 1, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One object serves all cases, so each must set position, rotation and scale in full or it
    // would inherit them from the case before.
    go->transform().SetPositionAndRotation(c.position, math::Euler(c.euler));
    go->transform().SetLocalScale(c.scale);
    ExpectNear(r->bounds().center, c.center);
    ExpectNear(r->bounds().size(), c.size);
  }
  // 45 degrees: the box grows to hold the turned corners
  go->transform().SetPositionAndRotation({0, 0, 0}, math::Euler(0, 45, 0));
  go->transform().SetLocalScale({1, 1, 1});
  // Each turned side adds its length times cos 45 to both x and z: (1 + 0.5) * 0.7071 is about
  // 1.06. The height stays 2 because the turn is about y.
  float w = (1 + 0.5f) * std::sqrt(0.5f);
  ExpectNear(r->bounds().size(), {w, 2, w});
  // no mesh: a point at the transform
  go->GetComponent<MeshFilter>()->sharedMesh = nullptr;
  go->transform().SetPosition({1, 2, 3});
  ExpectNear(r->bounds().center, {1, 2, 3});
  ExpectNear(r->bounds().size(), {0, 0, 0});
}

TEST_F(RendererTest, SkinnedMeshFollowsItsRootBoneAndRebuildsBonesByName) {
  // body/Hips/Spine/Head, and a second "Head" later in pre-order under an inactive branch
  GameObject* body = SpawnObject("Body");
  GameObject* hips = GameObject::Create("Hips", &body->transform());
  GameObject* spine = GameObject::Create("Spine", &hips->transform());
  GameObject* head = GameObject::Create("Head", &spine->transform());
  GameObject* spare = GameObject::Create("Spare", &body->transform());
  // Hips was created under Body before Spare, so a pre-order walk meets the Head under Spine first
  // and this one must lose.
  GameObject* spareHead = GameObject::Create("Head", &spare->transform());
  GameObject* hand = GameObject::Create("Hand", &spare->transform());
  spare->SetActive(false);

  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  skin->sharedMesh = Body();
  // The return value counts the names that matched nothing: Tail and the empty name, so 2. Those
  // slots stay in the list as empty entries, which keeps each bone at the index of its name.
  EXPECT_EQ(skin->SetBonesByName(body->transform(), {"Hips", "Head", "Tail", "Hand", ""}), 2);
  ASSERT_EQ(skin->bones.size(), 5u);
  EXPECT_EQ(skin->bones[0].Get(), &hips->transform());
  EXPECT_EQ(skin->bones[1].Get(), &head->transform());  // the first in pre-order
  EXPECT_FALSE(skin->bones[2]);
  EXPECT_EQ(skin->bones[3].Get(), &hand->transform());  // inactive objects count
  EXPECT_FALSE(skin->bones[4]);
  // The names are read from the bones found, so the unmatched Tail comes back as an empty string.
  EXPECT_EQ(skin->boneNames(), (std::vector<std::string>{"Hips", "Head", "", "Hand", ""}));
  (void)spareHead;

  hips->transform().SetLocalPosition({0, 0.5f, 0});
  ExpectNear(skin->bounds().center, {0, 1, 0});  // own transform until the root bone is set
  // Hips sits 0.5 above the body, so measuring from it lifts the centre from 1 to 1.5.
  skin->rootBone = &hips->transform();
  ExpectNear(skin->bounds().center, {0, 1.5f, 0});
  Object::Destroy(hips);
  Frames(1);
  // The reference empties itself once the bone is destroyed, and the bounds go back to the
  // renderer's own transform instead of using a dead one.
  EXPECT_FALSE(skin->rootBone);
  ExpectNear(skin->bounds().center, {0, 1, 0});
}

// Indices are checked against the current mesh, so with no mesh even index 0 is refused. A weight
// that was never set reads as 0.
TEST_F(RendererTest, BlendShapeWeightsAreCheckedAgainstTheMesh) {
  auto* skin = Spawn<SkinnedMeshRenderer>("Shark");
  EXPECT_THROW(skin->SetBlendShapeWeight(0, 50), std::runtime_error);  // no mesh yet
  skin->sharedMesh = Body();
  EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 0);
  // Index 1 is set before index 0, so the weights must keep to their own slots whatever the order
  // of the calls.
  skin->SetBlendShapeWeight(1, 75);
  skin->SetBlendShapeWeight(0, 20);
  EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 20);
  EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 75);
  try {
    skin->SetBlendShapeWeight(2, 1);
    ADD_FAILURE() << "index 2 accepted";
  } catch (const std::runtime_error& e) {
    // The name in the message is the last part of the asset path meshes/body.
    EXPECT_STREQ(e.what(), "SetBlendShapeWeight: blend shape index 2 is out of range (body has 2 blend shapes)");
  }
  EXPECT_THROW(skin->GetBlendShapeWeight(-1), std::runtime_error);
}

// 200 by 100 pixels at 100 per unit make 2 by 1 units. With the pivot in the corner and x at 10,
// the box spans 10 to 12, so its centre is at 11; its depth is zero.
TEST_F(RendererTest, SpriteBoundsComeFromSizePivotAndPixelsPerUnit) {
  auto* sr = Spawn<SpriteRenderer>("Coin");
  sr->sprite = engine().Assets().Load<Sprite>("sprites/coin");
  ASSERT_NE(sr->sprite, nullptr);
  sr->transform().SetPosition({10, 0, 0});
  // 2 x 1 units with the pivot at the bottom left corner
  ExpectNear(sr->bounds().center, {11, 0.5f, 0});
  ExpectNear(sr->bounds().size(), {2, 1, 0});
}

TEST_F(RendererTest, SceneRendererReadsItsFieldsAndJoinsTheWorldWhenEnabled) {
  AddAsset("materials/m",
           {{"format", "zolt-asset/1"}, {"type", "engine.Material"}, {"properties", {{"_Color", {1, 1, 1, 1}}}}});
  json scene = {
      {"format", "zolt-scene/1"},
      {"objects",
       {{{"id", 1},
         {"name", "Prop"},
         {"layer", "Water"},
         {"components",
          {{{"id", 2}, {"type", "engine.MeshFilter"}, {"fields", {{"sharedMesh", {{"$asset", "meshes/body"}}}}}},
           {{"id", 3},
            {"type", "engine.MeshRenderer"},
            {"fields",
             {{"enabled", false},
              {"materials", {{{"$asset", "materials/m"}}, nullptr}},
              {"sortingOrder", 7},
              {"shadowCastingMode", 0}}}}}}}}}};
  LoadTestScene("Props", scene);
  GameObject* go = GameObject::Find("Prop");
  ASSERT_NE(go, nullptr);
  auto* r = go->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->enabled());
  // The null entry counts as a slot, so the material list keeps its length.
  EXPECT_EQ(r->materialCount(), 2);
  EXPECT_EQ(r->sharedMaterial(), engine().Assets().Load<Material>("materials/m"));
  EXPECT_EQ(r->sortingOrder, 7);
  EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
  EXPECT_EQ(r->layer(), engine().Project().NameToLayer("Water"));
  // Bounds are available although the renderer is disabled and not in the list.
  ExpectNear(r->bounds().size(), {1, 2, 0.5f});
  EXPECT_FALSE(Registered(r));
  // Being listed takes both an enabled component and an active object. Each change shows at once,
  // with no frame run in between.
  r->SetEnabled(true);
  EXPECT_TRUE(Registered(r));
  go->SetActive(false);
  EXPECT_FALSE(Registered(r));

  Camera cam;  // the culling mask reads the same layer numbers
  // The mask has one bit per layer number, so setting only Water's bit leaves layer 0 undrawn.
  cam.cullingMask = 1u << engine().Project().NameToLayer("Water");
  EXPECT_TRUE(cam.DrawsLayer(r->layer()));
  EXPECT_FALSE(cam.DrawsLayer(0));
}

}  // namespace
