// Skins: placing accessories on bones, wearing the selected skin on the menu hero, the test arena's skin choice, the
// face cycler and renderer sets.
#include "combat/skin.hpp"

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/render/mesh.hpp"
#include "engine/serial/serial.hpp"
#include "save/inventory.hpp"

namespace {

using engine::json;
using engine::Vec3;
using Zolt::Data::SkinItemID;
using Zolt::RuntimeFlow::CharacterHeroBase;
using Zolt::RuntimeFlow::HeroSkin;

// Tests how skins are put on a body, using small assets and a HITMAN row that the fixture
// registers before each test. Rig builds a ragdoll with three bones, PlaceAttachedObject copies
// accessory templates onto it, and MenuHero adds the hero component that does the same when it is
// enabled. HeroSkin decides which row is worn, from the inventory or from a stored preference. The
// last tests drive the face cycler and the renderer sets by hand, without a hero.
class Skins : public kit::CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    // The tests look these layers up by name, so the names have to be registered before anything
    // is placed.
    engine().Project().layers[9] = "Character";
    engine().Project().layers[10] = "TalentsHeroPreview";
    // A cap on the head with a smoke trail simulated in the pelvis' space, and a chain on the body.
    AddAsset(
        "test/skins/cap",
        json{{"format", "zolt-scene/1"},
             {"objects",
              json::array({json{{"id", 1},
                                {"name", "Cap"},
                                {"components",
                                 json::array({json{{"id", 2},
                                                   {"type", "SkinAttachedObject"},
                                                   {"fields",
                                                    {{"bone", 0},
                                                     {"offset", {0, 0.2, 0}},
                                                     {"angleOffset", {0, 90, 0}},
                                                     {"spaceRoot", 2},
                                                     {"systemsToOverride", json::array({json{{"$ref", 4}}})}}}}})}},
                           json{{"id", 3},
                                {"name", "Smoke"},
                                {"parent", 1},
                                {"components", json::array({json{{"id", 4}, {"type", "engine.ParticleSystem"}}})}}})}});
    // The chain sets nothing but its bone. With the cap it makes a pair whose bones differ, so a
    // mix-up between templates would show in the parents.
    AddAsset("test/skins/chain",
             json{{"format", "zolt-scene/1"},
                  {"objects", json::array({json{{"id", 1},
                                                {"name", "Chain"},
                                                {"components", json::array({json{{"id", 2},
                                                                                 {"type", "SkinAttachedObject"},
                                                                                 {"fields", {{"bone", 1}}}}})}}})}});
    AddAsset("test/meshes/hitman", json{{"format", "zolt-asset/1"},
                                        {"type", "engine.Mesh"},
                                        {"bounds", {{"center", {0, 1, 0}}, {"size", {1, 2, 1}}}}});
    AddAsset("test/materials/hitman", json{{"format", "zolt-asset/1"},
                                           {"type", "engine.Material"},
                                           {"shader", "Zolt/Body"},
                                           {"properties", {{"_DissolveValue", 0}}}});
    // The row goes into the table that the database hands out, which is where the skin lookups
    // find it. The assets it loads by path must already be registered, so this part comes last.
    auto* skins = Zolt::Data::DB::Instance()->skins();
    Zolt::Data::SkinData hitman;
    hitman.itemId = SkinItemID::HITMAN;
    hitman.mesh = engine().Assets().Load<engine::Mesh>("test/meshes/hitman");
    hitman.materials = {engine().Assets().Load<engine::Material>("test/materials/hitman")};
    hitman.attachedObjects = {Template("test/skins/cap"), Template("test/skins/chain")};
    skins->items.push_back(hitman);
  }

  engine::GameObject* Template(const std::string& path) { return engine().Assets().Load<engine::GameObject>(path); }

  // A body with a head, a body and a pelvis bone.
  Ragdoll* Rig(const std::string& name = "Rig") {
    engine::GameObject* go = SpawnObject(name);
    auto* r = go->AddComponent<Ragdoll>();
    const std::pair<BoneType, float> bones[] = {
        {BoneType::Head, 1.8f}, {BoneType::Body, 1.2f}, {BoneType::Pelvis, 0.9f}};
    // Each bone is a child object at its own height, entered straight into the ragdoll's list. The
    // head comes first, and the missing-bone test relies on that order.
    for (auto [type, y] : bones) {
      engine::GameObject* b = engine::GameObject::Create(engine::EnumText(type), &go->transform());
      b->transform().SetLocalPosition(Vec3(0, y, 0));
      Ragdoll::Bone bone;
      bone._key = type;
      bone._transform = &b->transform();
      r->_bones.push_back(bone);
    }
    return r;
  }
};

TEST_F(Skins, AccessoriesSitOnTheirBonesInTheirLayerAndReplaceTheOldOnes) {
  Ragdoll* rig = Rig();
  const std::vector<engine::Ref<engine::GameObject>> templates{Template("test/skins/cap"),
                                                               Template("test/skins/chain")};
  // The empty first argument means there are no old copies to replace. The result follows the
  // order of the templates, so index 0 is the cap and index 1 the chain.
  auto placed = SkinAttachedObject::PlaceAttachedObject({}, templates, *rig, "TalentsHeroPreview");
  ASSERT_EQ(placed.size(), 2u);
  engine::Transform* cap = placed[0].Get();
  EXPECT_EQ(cap->parent(), rig->GetBone(BoneType::Head)->Transform());
  EXPECT_EQ(cap->localPosition(), Vec3(0, 0.2f, 0));
  EXPECT_NEAR(cap->localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(placed[1]->parent(), rig->GetBone(BoneType::Body)->Transform());
  // The copy and everything below it moved to the layer.
  const int layer = engine::LayerMask::NameToLayer("TalentsHeroPreview");
  EXPECT_EQ(cap->gameObject().layer(), layer);
  engine::Transform* smoke = cap->Find("Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->gameObject().layer(), layer);
  auto* ps = smoke->gameObject().GetComponent<engine::ParticleSystem>();
  EXPECT_EQ(ps->main().simulationSpace, engine::ParticleSystemSimulationSpace::Custom);
  // The simulation space must be the pelvis of this rig. A template can't hold that reference, so
  // it is resolved from the bone type during placing.
  EXPECT_EQ(ps->main().customSimulationSpace.Get(), rig->GetBone(BoneType::Pelvis)->Transform());
  // The template itself is untouched.
  auto* tmplPs =
      Template("test/skins/cap")->transform().Find("Smoke")->gameObject().GetComponent<engine::ParticleSystem>();
  // The cap's data sets no simulation space, so Local is the default. Writing the override into
  // the template instead of the copy would tie later placements to this rig's pelvis.
  EXPECT_EQ(tmplPs->main().simulationSpace, engine::ParticleSystemSimulationSpace::Local);

  // Placing the same set again destroys the old copies and makes new ones.
  engine::Ref<engine::Transform> oldCap(cap);
  auto again = SkinAttachedObject::PlaceAttachedObject(placed, templates, *rig, "Character");
  // One frame is run so that a destruction put off to the end of the frame has happened before the
  // check.
  Frames(1);
  EXPECT_FALSE(oldCap);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0]->gameObject().layer(), engine::LayerMask::NameToLayer("Character"));
}

TEST_F(Skins, ABoneTheBodyLacksHoldsTheAccessoryOnTheBodyItself) {
  Ragdoll* rig = Rig();
  // Erases the head, which Rig enters first; the cap asks for exactly that bone.
  rig->_bones.erase(rig->_bones.begin());  // no head
  auto placed = SkinAttachedObject::PlaceAttachedObject({}, {Template("test/skins/cap")}, *rig, "Character");
  // The accessory must still be placed, not dropped: one template gives one copy, parented to the
  // ragdoll's own transform.
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->parent(), &rig->transform());
}

// Adds a menu hero to the skin fixture. The tests choose the skin in the inventory first and then
// activate the hero, because enabling is what puts the skin on.
class MenuHero : public Skins {
 protected:
  CharacterHeroBase* MakeHero() {
    Ragdoll* rig = Rig("MenuHero");
    // The object is switched off before the hero component is added, so that enabling waits until
    // the ragdoll and the renderer are assigned. On an active object it would run with both still
    // empty.
    rig->gameObject().SetActive(false);
    auto* hero = rig->gameObject().AddComponent<CharacterHeroBase>();
    hero->ragdoll = rig;
    mesh = rig->gameObject().AddComponent<engine::SkinnedMeshRenderer>();
    hero->_skin = mesh;
    return hero;
  }
  // Set by MakeHero and owned by the hero's object; it is null until then.
  engine::SkinnedMeshRenderer* mesh = nullptr;
};

TEST_F(MenuHero, TheSelectedSkinIsWornEachTimeTheHeroIsEnabled) {
  inventory().selectedSkin = SkinItemID::HITMAN;
  CharacterHeroBase* hero = MakeHero();
  hero->gameObject().SetActive(true);
  EXPECT_EQ(mesh->sharedMesh->Name(), "hitman");
  ASSERT_EQ(mesh->sharedMaterials().size(), 1u);
  EXPECT_EQ(mesh->sharedMaterial()->Name(), "hitman");
  ASSERT_EQ(hero->attachedObjects.size(), 2u);
  EXPECT_EQ(hero->attachedObjects[0]->gameObject().layer(), engine::LayerMask::NameToLayer("Character"));
  // Keeps hold of the first cap across the switch, to prove that it is destroyed and not just
  // moved.
  engine::Ref<engine::Transform> first = hero->attachedObjects[0];
  hero->gameObject().SetActive(false);
  hero->gameObject().SetActive(true);
  Frames(1);
  EXPECT_FALSE(first);
  // Still two: enabling again replaces the accessories. If it only added them, the list would have
  // grown to four.
  EXPECT_EQ(hero->attachedObjects.size(), 2u);
  EXPECT_EQ(hero->Animator(), nullptr);  // the rig has no animator
}

TEST_F(MenuHero, ASkinWithoutARowLeavesTheLookAsItWas) {
  inventory().selectedSkin = SkinItemID::HITMAN;
  CharacterHeroBase* hero = MakeHero();
  hero->gameObject().SetActive(true);
  inventory().selectedSkin = SkinItemID::COWBOY;  // no row in the table
  // The cap is watched through a Ref because the update must not destroy the old accessories
  // before it knows that the new skin has a row.
  engine::Ref<engine::Transform> cap = hero->attachedObjects[0];
  hero->UpdateSkin();
  // Without this frame a destruction that was merely scheduled would go unseen and the next check
  // would pass wrongly.
  Frames(1);
  EXPECT_TRUE(cap);
  EXPECT_EQ(mesh->sharedMesh->Name(), "hitman");
}

TEST_F(MenuHero, TheMenuHeroDissolvesWithItsAccessories) {
  inventory().selectedSkin = SkinItemID::HITMAN;
  CharacterHeroBase* hero = MakeHero();
  hero->gameObject().SetActive(true);
  // The test cap has no mesh of its own, so it gets a renderer here. It starts from the same
  // material as the body, which has the dissolve property at 0.
  auto* capMesh = hero->attachedObjects[0]->gameObject().AddComponent<engine::MeshRenderer>();
  capMesh->SetSharedMaterial(engine().Assets().Load<engine::Material>("test/materials/hitman"));
  auto* smoke = hero->attachedObjects[0]->Find("Smoke")->gameObject().GetComponent<engine::ParticleSystem>();
  smoke->Play();
  hero->Ragdoll()->SetLayer(0);
  hero->Ragdoll()->DissolveHeroBaseCharacter(1, 0.3f, *hero);
  // Waits 0.4 s for a dissolve of 0.3 s, so the values are read after it has reached its end.
  Seconds(0.4);
  EXPECT_FLOAT_EQ(capMesh->material()->GetFloat("_DissolveValue"), 1);
  EXPECT_FLOAT_EQ(mesh->material()->GetFloat("_DissolveValue"), 1);
  EXPECT_FALSE(smoke->isPlaying());
  // Running back to 0 must also restart the smoke. The test does not call Play again, so the
  // dissolve itself has to do it.
  hero->Ragdoll()->DissolveHeroBaseCharacter(0, 0.3f, *hero);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(capMesh->material()->GetFloat("_DissolveValue"), 0);
  EXPECT_TRUE(smoke->isPlaying());
}

TEST_F(Skins, TheTestArenaWearsItsOwnSkinOnlyWhenOneIsStored) {
  inventory().selectedSkin = SkinItemID::STANDARD;
  // The argument tells whether the test arena is asking. With nothing stored, the arena falls back
  // to the skin selected in the inventory.
  EXPECT_EQ(HeroSkin::Selected(true)->itemId, SkinItemID::STANDARD);
  engine::Prefs::SetString("POLYGON_SKIN", "HITMAN");
  EXPECT_EQ(HeroSkin::Selected(true)->itemId, SkinItemID::HITMAN);
  // The stored choice must not leak out of the arena: with false the inventory still decides,
  // although HITMAN is stored.
  EXPECT_EQ(HeroSkin::Selected(false)->itemId, SkinItemID::STANDARD);
  // A stored text that names no skin is treated like a missing one, so the inventory's STANDARD is
  // used again.
  engine::Prefs::SetString("POLYGON_SKIN", "NO_SUCH_SKIN");
  EXPECT_EQ(HeroSkin::Selected(true)->itemId, SkinItemID::STANDARD);
}

TEST_F(Skins, HidingTheAccessoriesSwitchesTheirObjects) {
  Ragdoll* rig = Rig();
  auto placed = SkinAttachedObject::PlaceAttachedObject({}, {Template("test/skins/cap"), Template("test/skins/chain")},
                                                        *rig, "Character");
  // Hiding keeps the copies and just deactivates them, which is why the same list can switch them
  // on again afterwards.
  HeroSkin::SetAccessoriesActive(placed, false);
  for (const auto& t : placed) EXPECT_FALSE(t->gameObject().activeSelf());
  HeroSkin::SetAccessoriesActive(placed, true);
  for (const auto& t : placed) EXPECT_TRUE(t->gameObject().activeSelf());
}

// ---------------------------------------------------------------- faces and renderer sets

TEST_F(Skins, FacesTakeTurnsEachForItsOwnTime) {
  engine::GameObject* go = SpawnObject("TV");
  // The object is inactive while the component is added, so it can't start cycling before its
  // faces and times are filled in. Time then moves only through the Step calls below.
  go->SetActive(false);
  auto* tv = go->AddComponent<SkinAttachedVipTVMan>();
  for (int i = 0; i < 3; ++i)
    tv->faces.emplace_back(engine::GameObject::Create("Face", &go->transform())->AddComponent<engine::MeshRenderer>());
  // Times pair with faces by index: face 0 shows for 1 s, face 1 for 2 s and face 2 for 3 s.
  tv->timeToShow = {1, 2, 3};
  // Returns the index of the one enabled face, -1 if none is enabled and -2 if several are, so a
  // single comparison also proves that the other faces are off.
  auto shown = [&] {
    int on = -1;
    for (size_t i = 0; i < tv->faces.size(); ++i)
      if (tv->faces[i]->enabled()) on = on == -1 ? static_cast<int>(i) : -2;
    return on;
  };
  // With no time left the first step already turns to face 1.
  tv->Step(0.1f);
  EXPECT_EQ(shown(), 1);
  struct Step {
    float dt;
    int face;
  };
  // Face 1 for 2 s, face 2 for 3 s, face 0 for 1 s, then face 1 again.
  for (Step s : {Step{1.85f, 1}, Step{0.2f, 2}, Step{2.9f, 2}, Step{0.2f, 0}, Step{0.9f, 0}, Step{0.2f, 1}}) {
    // Time since the last turn runs 1.85 of 2 s, then 2.05 and a turn; 2.9 of 3 s, then 3.1 and a
    // turn; 0.9 of 1 s, then 1.1 and a turn. Time past a turn is dropped: carrying it from the
    // first step on would put face 2 at 0.15 + 2.9 = 3.05 s and turn it too early.
    tv->Step(s.dt);
    EXPECT_EQ(shown(), s.face) << "after " << s.dt;
  }
}

TEST_F(Skins, ShowingARendererSetDrawsEachRenderersMaterial) {
  engine::GameObject* go = SpawnObject("Set");
  auto* r = go->AddComponent<engine::MeshRenderer>();
  auto* m = engine().Assets().Load<engine::Material>("test/materials/hitman");
  Skin skin;
  // The set stores the material beside its renderer. The renderer is given none directly, so
  // finding it there later shows that the set assigned it.
  skin._renderers.push_back({r, {m}});
  // A second entry with a renderer but no materials covers the empty list.
  Skin::RendererContainer bare;
  bare._renderer = engine::GameObject::Create("Bare", &go->transform())->AddComponent<engine::MeshRenderer>();
  skin._renderers.push_back(bare);
  skin.SetActive(false);
  EXPECT_FALSE(go->activeSelf());
  skin.SetActive(true);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(r->sharedMaterial(), m);
  // An entry without materials must get through activation and leave its renderer with none, not
  // take over the material of the entry before it.
  EXPECT_EQ(skin._renderers[1].Renderer()->sharedMaterial(), nullptr);
  int visited = 0;
  // The visit includes the renderer without a material, hence two.
  skin.ForEach([&](engine::Renderer&) { ++visited; });
  EXPECT_EQ(visited, 2);
}

}  // namespace
