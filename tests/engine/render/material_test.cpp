/*
 * Checks where a drawn shader value comes from and who owns the material behind it. A renderer's
 * property block is asked first, then the material in its slot, then the global value, and zero is
 * left when none has it. Materials are loaded from JSON assets registered in SetUp, so loading and
 * its error texts are tested on the same path. Most tests change one level and then read both
 * DrawnFloat and the shared material, which must keep its loaded values. Globals and fog look
 * static but last only as long as the engine, so one test replaces the engine.
 */
#include <gtest/gtest.h>

#include "engine/render/render.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

// Holds a four-number colour, a three-number colour, plain numbers and a texture with an offset.
// _DissolveValue is declared with the value 0 rather than left out, and the global test depends on
// that: a declared 0 still hides a global.
json BodyMaterial() {
  return {{"format", "zolt-asset/1"},
          {"type", "engine.Material"},
          {"shader", "Zolt/Body"},
          {"properties",
           {{"_Color", {1, 0.5, 0.25, 1}},
            {"_DissolveValue", 0},
            {"_Stencil", 3},
            {"_Tint", {0.2, 0.4, 0.6}},
            {"_MainTex", {{"texture", {{"$asset", "textures/indicator"}}}, {"offset", {0.25, 0}}}}}}};
}

class MaterialTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The path must match the one _MainTex names in BodyMaterial, or loading the body fails with
    // the "not found" error that the bad property cases expect.
    AddAsset("textures/indicator",
             {{"format", "zolt-asset/1"}, {"type", "engine.Texture2D"}, {"width", 64}, {"height", 16}});
    AddAsset("materials/body", BodyMaterial());
  }
  Material* Body() { return engine().Assets().Load<Material>("materials/body"); }
  // m may be null, which leaves an empty slot; the global test uses this to get past the material.
  MeshRenderer* MakeRenderer(const char* name, Material* m) {
    auto* r = SpawnObject(name)->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
  }
  // Set when the test object is constructed, so before SetUp runs. The id can be kept this way
  // because it belongs to the name and not to an engine.
  const int dissolve = Shader::PropertyToID("_DissolveValue");
};

TEST_F(MaterialTest, AssetDeclaresItsPropertiesAndValues) {
  Material* m = Body();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader, "Zolt/Body");
  EXPECT_TRUE(m->HasProperty("_DissolveValue"));
  EXPECT_TRUE(m->HasProperty(Shader::PropertyToID("_MainTex")));
  EXPECT_FALSE(m->HasProperty("_RimBlur"));
  // color() stands for _Color, as mainTexture() and mainTextureOffset() below stand for _MainTex.
  EXPECT_EQ(m->color(), Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(m->GetColor("_Tint"), Color(0.2f, 0.4f, 0.6f, 1));  // three numbers: opaque colour
  EXPECT_EQ(m->GetInt("_Stencil"), 3);
  ASSERT_NE(m->mainTexture(), nullptr);
  EXPECT_EQ(m->mainTexture()->width(), 64);
  EXPECT_EQ(m->mainTextureOffset(), Vec2(0.25f, 0));
  // a value set later is kept and drawn, but the shader still does not declare it
  m->SetFloat("_RimBlur", 2);
  EXPECT_FLOAT_EQ(m->GetFloat("_RimBlur"), 2);
  EXPECT_FALSE(m->HasProperty("_RimBlur"));
  // reading a property as another type gives zero rather than reinterpreting it
  EXPECT_FLOAT_EQ(m->GetFloat("_Color"), 0);
}

TEST_F(MaterialTest, BadPropertiesNameTheFileAndProperty) {
  struct Case {
    const char* what;
    json properties;
    const char* message;
  } cases[] = {
      {"text value", {{"_Mode", "fast"}}, "properties._Mode: expected a number, a vector, a texture or a flag"},
      {"long vector", {{"_V", {1, 2, 3, 4, 5}}}, "properties._V: a vector needs 2 to 4 numbers, found 5"},
      {"missing texture",
       {{"_MainTex", {{"$asset", "textures/none"}}}},
       "properties._MainTex: texture textures/none not found"},
      {"not a texture",
       {{"_MainTex", {{"$asset", "materials/body"}}}},
       "properties._MainTex: asset materials/body is not a texture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses one path, so a case sees its own error only if AddAsset replaces the
    // previous content and a failed load leaves nothing behind to be returned again.
    AddAsset("materials/bad", {{"format", "zolt-asset/1"}, {"type", "engine.Material"}, {"properties", c.properties}});
    // A plain EXPECT_THROW would not give access to the text, so the exception is caught by hand
    // and ADD_FAILURE reports a load that wrongly succeeds.
    try {
      engine().Assets().Load("materials/bad");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("materials/bad.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// material() copies the shared material on its first call and puts the copy into the renderer's
// slot. From then on sharedMaterial() returns the copy too, so the original has to be held
// separately, as it is here.
TEST_F(MaterialTest, MaterialCopyChangedPerRendererLeavesTheSharedOneAlone) {
  Material* shared = Body();
  MeshRenderer* a = MakeRenderer("A", shared);
  MeshRenderer* b = MakeRenderer("B", shared);

  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);        // made once
  EXPECT_EQ(a->sharedMaterial(), own);  // the copy took the slot
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(own->Name(), "body (Instance)");
  EXPECT_TRUE(own->HasProperty(dissolve));  // declared properties travel with the copy

  own->SetFloat(dissolve, 0.75f);
  EXPECT_FLOAT_EQ(a->DrawnFloat(dissolve), 0.75f);
  EXPECT_FLOAT_EQ(b->DrawnFloat(dissolve), 0);
  EXPECT_FLOAT_EQ(shared->GetFloat(dissolve), 0);

  // B's own copy starts from the asset, not from A's copy
  b->material()->SetColor(Color::Red());
  EXPECT_EQ(shared->color(), Color(1, 0.5f, 0.25f, 1));
  // A already has its copy, so this call reads it and makes no new one.
  EXPECT_EQ(a->material()->color(), Color(1, 0.5f, 0.25f, 1));
  EXPECT_FLOAT_EQ(b->material()->GetFloat(dissolve), 0);
}

// Copies are made per slot, not per distinct material: slots 0 and 2 hold the same material and
// still get two copies. The null slot stays null, so the indices do not shift.
TEST_F(MaterialTest, EveryMaterialSlotGetsItsOwnCopy) {
  Material* shared = Body();
  MeshRenderer* r = MakeRenderer("R", shared);
  r->SetSharedMaterials({shared, nullptr, shared});
  auto mats = r->materials();
  ASSERT_EQ(mats.size(), 3u);
  EXPECT_NE(mats[0], shared);
  EXPECT_EQ(mats[1], nullptr);
  EXPECT_NE(mats[2], shared);
  EXPECT_NE(mats[0], mats[2]);
  EXPECT_EQ(r->materials(), mats);
}

// Follows two properties through the lookup. _DissolveValue draws the material's 0 under a global
// of 0.9, then 0.3 from the block, then 0 again once the block is removed. _GlobalShadeValueR is
// in no material, so it goes from 0 to the global 0.4.
TEST_F(MaterialTest, GlobalValueIsReadWhereNeitherBlockNorMaterialSetsIt) {
  Material* shared = Body();
  MeshRenderer* r = MakeRenderer("R", shared);
  const int shade = Shader::PropertyToID("_GlobalShadeValueR");
  EXPECT_FLOAT_EQ(r->DrawnFloat(shade), 0);  // nothing anywhere: zero
  Shader::SetGlobalFloat("_GlobalShadeValueR", 0.4f);
  Shader::SetGlobalFloat(dissolve, 0.9f);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(shade), 0.4f);
  EXPECT_FLOAT_EQ(r->DrawnFloat(shade), 0.4f);  // neither sets it: global
  EXPECT_FLOAT_EQ(r->DrawnFloat(dissolve), 0);  // the material's declared 0 wins over the global 0.9

  MaterialPropertyBlock block;
  block.SetFloat(dissolve, 0.3f);
  block.SetColor("_GlobalShadeValueR", Color::Red());  // a colour does not stand in for a float
  r->SetPropertyBlock(block);
  EXPECT_FLOAT_EQ(r->DrawnFloat(dissolve), 0.3f);  // the block wins over the material
  EXPECT_FLOAT_EQ(r->DrawnFloat(shade), 0.4f);
  EXPECT_FLOAT_EQ(shared->GetFloat(dissolve), 0);  // and changes no material

  MaterialPropertyBlock readBack;
  r->GetPropertyBlock(readBack);
  EXPECT_TRUE(readBack.HasProperty(dissolve));
  EXPECT_FLOAT_EQ(readBack.GetFloat(dissolve), 0.3f);
  // Null removes the block altogether, and the lookup falls back to the material's 0, not on to
  // the global 0.9.
  r->SetPropertyBlock(nullptr);
  EXPECT_FALSE(r->HasPropertyBlock());
  EXPECT_FLOAT_EQ(r->DrawnFloat(dissolve), 0);

  // an empty slot falls through to the global
  MeshRenderer* bare = MakeRenderer("Bare", nullptr);
  EXPECT_FLOAT_EQ(bare->DrawnFloat(dissolve), 0.9f);
}

TEST_F(MaterialTest, GlobalValuesAndFogBelongToOneEngine) {
  Shader::SetGlobalFloat("_VerticalCutoff0", 2);
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  // The old engine is destroyed first because assigning the new one directly would construct it
  // while the old one was still alive.
  engine_.reset();
  EngineConfig config;
  config.assets = engine::testing::AssetsRoot();
  engine_ = std::make_unique<Engine>(config);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_VerticalCutoff0"), 0);
  EXPECT_FALSE(RenderSettings::fog);
  // The value set above was Linear, so reading the default here shows a real reset.
  EXPECT_EQ(RenderSettings::fogMode, FogMode::ExponentialSquared);
  // the same name keeps its id across engines, since game code keeps ids in statics
  EXPECT_EQ(Shader::PropertyToID("_DissolveValue"), dissolve);
  EXPECT_EQ(Shader::PropertyName(dissolve), "_DissolveValue");
}

TEST_F(MaterialTest, InstantiatedRendererKeepsTheCopyAliveAndThenCopiesForItself) {
  Material* shared = Body();
  MeshRenderer* original = MakeRenderer("Original", shared);
  original->material()->SetFloat(dissolve, 0.5f);
  // Instantiate copies the reference in the slot and not the material, so both renderers now draw
  // with the copy that holds 0.5.
  MeshRenderer* clone = Object::Instantiate(*original);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->sharedMaterial(), original->sharedMaterial());  // drawn with the same copy
  Object::Destroy(&original->gameObject());
  // Destroy takes effect only as the frame runs, so the original is not gone until this has
  // passed.
  Frames(1);
  // the copy outlives the renderer that made it
  EXPECT_FLOAT_EQ(clone->DrawnFloat(dissolve), 0.5f);
  Material* cloneOwn = clone->material();
  EXPECT_EQ(clone->material(), cloneOwn);
  // The clone's material starts from the copy's 0.5, not from the asset's 0.
  EXPECT_FLOAT_EQ(cloneOwn->GetFloat(dissolve), 0.5f);
  cloneOwn->SetFloat(dissolve, 1);
  EXPECT_FLOAT_EQ(clone->DrawnFloat(dissolve), 1);
  EXPECT_FLOAT_EQ(shared->GetFloat(dissolve), 0);
}

// Linear fog gives (end - distance) / (end - start), clamped to 0..1. With start -1 and end 10,
// distance 4.5 gives 5.5 / 11 = 0.5, and 20 would be negative, so it gives 0. Exponential fog
// gives exp(-density * distance), here exp(-0.1 * 10).
TEST_F(MaterialTest, FogFactorFollowsTheMode) {
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogStartDistance = -1;
  RenderSettings::fogEndDistance = 10;
  EXPECT_FLOAT_EQ(RenderSettings::FogFactor(-1), 1);
  EXPECT_FLOAT_EQ(RenderSettings::FogFactor(4.5f), 0.5f);
  EXPECT_FLOAT_EQ(RenderSettings::FogFactor(20), 0);
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 0.1f;
  EXPECT_NEAR(RenderSettings::FogFactor(10), std::exp(-1.0f), 1e-6f);
  RenderSettings::fog = false;
  // Exponential fog would be almost 0 at this distance, so a result of 1 shows that the switch
  // overrides the mode.
  EXPECT_FLOAT_EQ(RenderSettings::FogFactor(1000), 1);
}

}  // namespace
