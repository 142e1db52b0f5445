// The ragdoll: switching between animation and physics, mass spreading, bone pushes and items, the shader effects
// (layer and stencil, damage flash, dissolve, rim light) and the random enemy skin with its weapon choice.
#include "combat/ragdoll.hpp"

#include <cmath>

#include "../kit/combat_kit.hpp"
#include "combat/drop.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/mesh.hpp"
#include "engine/serial/serial.hpp"

namespace {

using engine::json;
using engine::Vec3;

// A brain that takes the weapon a skin hands it.
class WeaponBrain : public kit::StandInBrain, public IWeaponSkinReceiver {
  ENGINE_TYPE(WeaponBrain, kit::StandInBrain, "Test.WeaponBrain")

 public:
  // Both a crowbar and no call at all would leave `bat` false, so `told` is set as well to tell
  // the two apart.
  void OnWeaponSkin(bool isBat) override {
    told = true;
    bat = isBat;
  }
  bool told = false;
  bool bat = false;
};

// Builds ragdolls by hand for the tests, without the hero or enemies of the combat kit. Tests
// reach into the ragdoll's own lists, so whatever a test adds later, such as an animator or skin
// slots, it must also enter there itself.
class Ragdolls : public kit::CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    engine::Engine::Types().Register<WeaponBrain>();
    // The two materials differ in what their shaders expose: this one has a stencil, a flash
    // colour and a dissolve value, the plain one has no properties. The flash colour starts with
    // alpha 0, so a rise in alpha can only come from a flash.
    AddAsset("test/materials/body",
             json{{"format", "zolt-asset/1"},
                  {"type", "engine.Material"},
                  {"shader", "Zolt/Body"},
                  {"properties", {{"_Stencil", 0}, {"_DColor", {1, 1, 1, 0}}, {"_DissolveValue", 0}}}});
    AddAsset("test/materials/plain", json{{"format", "zolt-asset/1"},
                                          {"type", "engine.Material"},
                                          {"shader", "Zolt/Plain"},
                                          {"properties", json::object()}});
    // These are the shared assets. Tests hand them to renderers with SetSharedMaterial and read
    // effects back through material(), which leaves the asset itself unchanged.
    body = engine().Assets().Load<engine::Material>("test/materials/body");
    plain = engine().Assets().Load<engine::Material>("test/materials/plain");
  }

  // A body under a root: typed bones with rigid bodies (Body and Pelvis optional), plus `others` untyped bodies.
  Ragdoll* Body(bool withBody, bool withPelvis, int others) {
    // The ragdoll sits one level below its root because SetLayer searches from the ragdoll's
    // parent. Tests hang skins on that parent as siblings of the ragdoll.
    engine::GameObject* root = SpawnObject("Fighter");
    engine::GameObject* go = engine::GameObject::Create("Ragdoll", &root->transform());
    auto* ragdoll = go->AddComponent<Ragdoll>();
    auto bone = [&](BoneType type, const char* name) {
      engine::GameObject* b = engine::GameObject::Create(name, &go->transform());
      auto* rb = b->AddComponent<engine::Rigidbody>();
      // Every body joins the list that mass and kinematic switching work on, but only typed ones
      // also become bones. GetBone therefore cannot find a "Limb", while SetTotalMass still gives
      // it a share.
      ragdoll->_rigidbodys.emplace_back(rb);
      if (type != BoneType::None) {
        Ragdoll::Bone typed;
        typed._key = type;
        typed._transform = &b->transform();
        typed._rigidbody = rb;
        ragdoll->_bones.push_back(typed);
      }
      return b;
    };
    if (withBody) bone(BoneType::Body, "Spine");
    if (withPelvis) bone(BoneType::Pelvis, "Hips");
    for (int i = 0; i < others; ++i) bone(BoneType::None, "Limb");
    return ragdoll;
  }

  engine::Material* body = nullptr;
  engine::Material* plain = nullptr;
};

// `core` is compared only when both body and pelvis exist; the cases lacking either put 0 there as
// a filler.
struct MassCase {
  bool withBody, withPelvis;
  int others;
  float total;
  float core;   // each of body and pelvis
  float other;  // each of the rest
};

class MassSpread : public Ragdolls, public ::testing::WithParamInterface<MassCase> {};

TEST_P(MassSpread, TheTotalIsSpreadOverTheBodies) {
  const MassCase& c = GetParam();
  Ragdoll* r = Body(c.withBody, c.withPelvis, c.others);
  // Starting every body at 3 makes an untouched mass recognisable, which the case with a near-zero
  // total relies on.
  for (const auto& rb : r->_rigidbodys) rb->SetMass(3);
  r->SetTotalMass(c.total);
  const Ragdoll::Bone* b = r->GetBone(BoneType::Body);
  const Ragdoll::Bone* p = r->GetBone(BoneType::Pelvis);
  if (b && p) {
    EXPECT_FLOAT_EQ(b->Mass(), c.core);
    EXPECT_FLOAT_EQ(p->Mass(), c.core);
  }
  for (const auto& rb : r->_rigidbodys) {
    const bool core = (b && rb.Get() == b->Rigidbody()) || (p && rb.Get() == p->Rigidbody());
    // With only one of the two core bones present there is no special share: that bone is held to
    // the same mass as the rest, so it is checked here too.
    if (!core || !(b && p)) {
      EXPECT_FLOAT_EQ(rb->mass(), c.other);
    }
  }
}

// For 64 over six bodies, body and pelvis take 10 each and the four others (64 - 20) / 4 = 11. A
// negative total gives the same split, so its sign is dropped. Without both core bones the split
// is even, 60 / 5 = 12. A total of 1e-9 is too small to spread and leaves every mass at 3.
INSTANTIATE_TEST_SUITE_P(Totals, MassSpread,
                         ::testing::Values(MassCase{true, true, 4, 64, 10, 11}, MassCase{true, true, 4, -64, 10, 11},
                                           MassCase{false, false, 5, 60, 0, 12}, MassCase{true, false, 4, 60, 0, 12},
                                           MassCase{true, true, 2, 1e-9f, 3, 3}));

TEST_F(Ragdolls, TotalMassSumsEveryBody) {
  Ragdoll* r = Body(true, true, 2);
  // Whatever the split between core and limbs, the parts must add up to the total that was set.
  r->SetTotalMass(32);
  EXPECT_FLOAT_EQ(r->TotalMass(), 32);
}

TEST_F(Ragdolls, TheAnimatorRunsExactlyWhileTheBodiesAreKinematic) {
  Ragdoll* r = Body(true, true, 1);
  auto* anim = r->gameObject().AddComponent<engine::Animator>();
  // The animator is added after the ragdoll, so the test links it by hand.
  r->_animator = anim;
  // Going on, off and on again shows that the switch works in both directions and can be repeated.
  // Animator and physics must never drive the same bones together, so the animator's state is the
  // opposite of the ragdoll's at each step.
  for (bool active : {true, false, true}) {
    r->SetActiveRagdoll(active);
    EXPECT_EQ(r->ActiveRagdoll(), active);
    EXPECT_EQ(anim->enabled(), !active);
    for (const auto& rb : r->_rigidbodys) EXPECT_EQ(rb->isKinematic(), !active);
  }
}

TEST_F(Ragdolls, ATorqueCapsTheAngularSpeedAtItsSquaredLength) {
  Ragdoll* r = Body(true, false, 0);
  Ragdoll::Bone* b = r->GetBone(BoneType::Body);
  b->AddTorque(Vec3(3, 0, 4), engine::ForceMode::Impulse);
  // The cap is the squared length, 3*3 + 4*4 = 25, and not the length 5.
  EXPECT_FLOAT_EQ(b->Rigidbody()->maxAngularVelocity, 25);
  // Asking for a bone the ragdoll was not given returns null, so callers must check before using
  // it.
  EXPECT_EQ(r->GetBone(BoneType::Head), nullptr);
}

TEST_F(Ragdolls, BonesThatOverlapWhenMadeIgnoreEachOtherOnceTheBodyFalls) {
  // Made inactive so the ragdoll wakes with its bones in place: chest and spine overlap, the hand is apart.
  engine::GameObject* root = SpawnObject("Fighter");
  root->SetActive(false);
  auto* ragdoll = root->AddComponent<Ragdoll>();
  auto bone = [&](const char* name, Vec3 at, float radius) {
    engine::GameObject* b = engine::GameObject::Create(name, &root->transform());
    b->transform().SetPosition(at);
    b->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    auto* rb = b->AddComponent<engine::Rigidbody>();
    ragdoll->_rigidbodys.emplace_back(rb);
    return rb;
  };
  // Chest and spine are 0.2 apart with radii adding up to 0.45, so they overlap. The hand is about
  // 0.49 from the chest against 0.35, and about 0.6 from the spine against 0.3, so it touches
  // neither.
  engine::Rigidbody* chest = bone("Chest", {0, 1.45f, 0}, 0.25f);
  engine::Rigidbody* spine = bone("Spine", {0, 1.65f, 0}, 0.2f);
  engine::Rigidbody* hand = bone("Hand", {0.45f, 1.25f, 0}, 0.1f);
  root->SetActive(true);
  EXPECT_FALSE(engine::Physics::GetIgnoreBodyCollision(*chest, *spine)) << "animated bones meet nothing anyway";
  // The overlapping pair is excluded only on the switch to physics; waking alone leaves the pair
  // colliding, as the check above shows.
  ragdoll->SetActiveRagdoll(true);
  EXPECT_TRUE(engine::Physics::GetIgnoreBodyCollision(*chest, *spine));
  EXPECT_FALSE(engine::Physics::GetIgnoreBodyCollision(*chest, *hand)) << "bones apart still collide";
  EXPECT_FALSE(engine::Physics::GetIgnoreBodyCollision(*spine, *hand));
}

TEST_F(Ragdolls, ABoneHoldsACopyOfAnItemAndLetsGoWhereItIs) {
  Ragdoll* r = Body(true, false, 0);
  Ragdoll::Bone* b = r->GetBone(BoneType::Body);
  b->Transform()->SetPosition(Vec3(2, 1, 0));
  engine::GameObject* sword = SpawnObject("Sword");
  // The offset is relative to the bone: with the bone at (2, 1, 0), an offset of 0.5 up puts the
  // copy at (2, 1.5, 0). The original sword stays a separate object.
  engine::GameObject* held = b->TakeItem(*sword, Vec3(0, 0.5f, 0), engine::math::Identity());
  ASSERT_NE(held, sword);
  EXPECT_EQ(held->transform().parent(), b->Transform());
  EXPECT_EQ(held->transform().position(), Vec3(2, 1.5f, 0));
  // Moving the bone before the drop proves that the copy follows it. Letting go must then keep the
  // world position, (5, 1.5, 0), and not fall back to the place where the item was taken.
  b->Transform()->SetPosition(Vec3(5, 1, 0));
  EXPECT_EQ(b->DropItem(), held);
  EXPECT_EQ(held->transform().parent(), nullptr);
  EXPECT_EQ(held->transform().position(), Vec3(5, 1.5f, 0));
}

TEST_F(Ragdolls, TheLayerSetsSortingAndTheStencilWhereTheShaderHasOne) {
  Ragdoll* r = Body(true, false, 0);
  engine::Transform& root = *r->transform().parent();
  // One renderer hangs beside the ragdoll and the other inside it, so both are reached only if the
  // search starts at the parent.
  auto* withStencil = engine::GameObject::Create("Skin", &root)->AddComponent<engine::MeshRenderer>();
  withStencil->SetSharedMaterial(body);
  auto* without = engine::GameObject::Create("Plain", &r->transform())->AddComponent<engine::MeshRenderer>();
  without->SetSharedMaterial(plain);
  r->SetLayer(3);
  EXPECT_EQ(r->Layer(), 3);
  EXPECT_EQ(withStencil->sortingOrder, 3);
  EXPECT_EQ(without->sortingOrder, 3);
  EXPECT_EQ(withStencil->material()->GetInt("_Stencil"), 7);
  // Setting a layer must not add a stencil to a material whose shader has none; such a renderer
  // gets the sorting order alone.
  EXPECT_FALSE(without->material()->HasProperty("_Stencil"));
  EXPECT_EQ(body->GetInt("_Stencil"), 0);  // the shared asset is left alone
}

// The layer walks the whole of the ragdoll's parent: inactive and deep objects, every kind of renderer, in order,
// and none that is on its way out.
TEST_F(Ragdolls, TheLayerGathersEveryLiveRendererBelowTheParent) {
  Ragdoll* r = Body(true, false, 0);
  engine::Transform& root = *r->transform().parent();
  engine::GameObject* asleep = engine::GameObject::Create("Asleep", &root);
  asleep->SetActive(false);
  auto* deep = engine::GameObject::Create("Deep", &asleep->transform())->AddComponent<engine::SkinnedMeshRenderer>();
  auto* sprite = engine::GameObject::Create("Sprite", &r->transform())->AddComponent<engine::SpriteRenderer>();
  engine::GameObject* going = engine::GameObject::Create("Going", &root);
  auto* dying = going->AddComponent<engine::MeshRenderer>();
  engine::Object::Destroy(going);  // destroyed at the end of the frame: still present, never gathered
  r->SetLayer(4);
  EXPECT_EQ(deep->sortingOrder, 4);
  EXPECT_EQ(sprite->sortingOrder, 4);
  EXPECT_EQ(dying->sortingOrder, 0);
  std::vector<engine::Renderer*> gathered;
  for (const auto& ref : r->Renderers()) gathered.push_back(ref.Get());
  // The sprite comes first although it was made after the deep mesh: the ragdoll is the parent's
  // first child, so its whole branch is walked before "Asleep".
  EXPECT_EQ(gathered, (std::vector<engine::Renderer*>{sprite, deep})) << "pre-order below the parent";
}

TEST_F(Ragdolls, TheDamageFlashFadesTheSharedColourOut) {
  Ragdoll* r = Body(true, false, 0);
  auto* skin = engine::GameObject::Create("Skin", r->transform().parent())->AddComponent<engine::MeshRenderer>();
  skin->SetSharedMaterial(body);
  // SetLayer is what gathers the renderers, so it has to follow the creation of the skin.
  r->SetLayer(0);
  r->Blink();
  Frames(1);
  EXPECT_GT(skin->material()->GetColor("_DColor").a, 0.5f);
  Seconds(0.25);  // damageColorDuration 0.2
  EXPECT_FLOAT_EQ(skin->material()->GetColor("_DColor").a, 0);
  // A second flash replaces a running one.
  r->Blink();
  // Three frames use up about 0.05 s of the 0.2 s fade. Had the first flash simply gone on, a
  // linear fade would be near 0.67 one frame later; a value above 0.9 shows that the second flash
  // started afresh.
  Frames(3);
  r->Blink();
  Frames(1);
  EXPECT_GT(skin->material()->GetColor("_DColor").a, 0.9f);
}

TEST_F(Ragdolls, DissolveReachesEverythingOrOnlyTheTaggedSkinSlots) {
  Ragdoll* r = Body(true, false, 0);
  engine::Transform& root = *r->transform().parent();
  // Each slot is entered in the ragdoll's skin list and also hangs below the parent, so both the
  // dissolve over slots and the one over gathered renderers can reach it.
  auto slot = [&](const char* name, const char* tag) {
    engine::GameObject* go = engine::GameObject::Create(name, &root);
    go->SetTag(tag);
    auto* mesh = go->AddComponent<engine::SkinnedMeshRenderer>();
    mesh->SetSharedMaterial(body);
    r->skinMeshDatas.push_back({Zolt::Data::EnemySkinPart::Body, mesh});
    return mesh;
  };
  // The tag joins the project's list before the first slot is given it.
  engine::Engine::Current().Project().tags.push_back("Item");
  auto* hat = slot("Hat", "Item");
  auto* torso = slot("Torso", "Untagged");
  r->SetLayer(0);
  r->Dissolve(1, 0.5f, std::string("Item"));
  // Each wait is a little longer than the dissolve before it, so the end value is compared and not
  // one on the way.
  Seconds(0.6);
  EXPECT_FLOAT_EQ(hat->material()->GetFloat("_DissolveValue"), 1);
  EXPECT_FLOAT_EQ(torso->material()->GetFloat("_DissolveValue"), 0);
  r->Dissolve(0, 0.5f, std::string());  // every slot
  Seconds(0.6);
  EXPECT_FLOAT_EQ(hat->material()->GetFloat("_DissolveValue"), 0);
  r->Dissolve(0.5f, 0.2f);  // every gathered renderer
  Seconds(0.3);
  EXPECT_FLOAT_EQ(torso->material()->GetFloat("_DissolveValue"), 0.5f);
  EXPECT_FLOAT_EQ(r->DissolveAmount(), 0.5f);
  // Hard enemies glow at the rim; others not.
  r->SetRimAndOffset(true);
  EXPECT_FLOAT_EQ(torso->material()->GetFloat(Ragdoll::RimBlur), 0.8f);
  EXPECT_FLOAT_EQ(torso->material()->GetFloat(Ragdoll::RimOffset), 2.5f);
  r->SetRimAndOffset(false);
  EXPECT_FLOAT_EQ(hat->material()->GetFloat(Ragdoll::RimOffset), 0);
  // Hiding switches off the renderers themselves, so the enabled flag of each mesh is what
  // changes.
  r->SetVisualActive(false);
  EXPECT_FALSE(hat->enabled());
  EXPECT_FALSE(torso->enabled());
}

TEST_F(Ragdolls, CollectingFindsTheBodiesAndNamesBonesWithoutATransform) {
  Ragdoll* r = Body(true, false, 2);
  // Emptying the list proves that collecting refills it: one body bone and two limbs make 3.
  r->_rigidbodys.clear();
  Ragdoll::Bone missing;
  missing._key = BoneType::LeftHand;
  r->_bones.push_back(missing);
  // The ragdoll is switched on first, so the inactive state checked below can only come from
  // collecting.
  r->SetActiveRagdoll(true);
  r->CollectRigidbody();
  EXPECT_EQ(r->_rigidbodys.size(), 3u);
  EXPECT_FALSE(r->ActiveRagdoll());
  EXPECT_TRUE(log().Contains("Has no bone transform at Ragdoll, LeftHand"));
}

// ---------------------------------------------------------------- enemy skins

class EnemySkins : public Ragdolls {
 protected:
  // The weapon meshes differ in name because the name decides between bat and crowbar; their
  // bounds are all alike.
  void SetUp() override {
    Ragdolls::SetUp();
    for (const char* m : {"BAT_01", "crowbar_02", "hat_a"})
      AddAsset(std::string("test/meshes/") + m, json{{"format", "zolt-asset/1"},
                                                     {"type", "engine.Mesh"},
                                                     {"bounds", {{"center", {0, 0, 0}}, {"size", {1, 1, 1}}}}});
  }

  // The enemy skin table gets one range for the kind whose only skin dresses the weapon and hat slots.
  void SkinFor(Zolt::Data::EnemyItemID kind, const char* weaponMesh) {
    // With a single skin in a single range, the random pick has one possible result, which keeps
    // the tests repeatable. The row goes into the shared table, so this must run before
    // SetRandomSkin.
    Zolt::Data::EnemiesData::SkinData skin;
    Zolt::Data::EnemiesData::SkinContainer weapon;
    weapon.part = Zolt::Data::EnemySkinPart::Weapon;
    weapon.mesh = engine().Assets().Load<engine::Mesh>(std::string("test/meshes/") + weaponMesh);
    weapon.material = plain;
    Zolt::Data::EnemiesData::SkinContainer hat;
    hat.part = Zolt::Data::EnemySkinPart::Hat;
    hat.mesh = engine().Assets().Load<engine::Mesh>("test/meshes/hat_a");
    hat.material = body;
    // The rig built in Dressed has a "Head" but no "Nowhere", so one name resolves and the other
    // does not.
    hat.bones = {"Head", "Nowhere"};
    hat.changeTransform = true;
    hat.offset = Vec3(0, 1, 0);
    hat.scale = Vec3(2, 1, 1);
    skin.containers = {weapon, hat};
    Zolt::Data::EnemySkinData row;
    row.itemID = kind;
    Zolt::Data::EnemiesData::HPRangeSetting range;
    range.defaultSkins = std::vector<Zolt::Data::EnemiesData::SkinData>{skin};
    row.Settings = {range};
    auto* table = Zolt::Data::DB::Instance()->enemySkins();
    table->items.push_back(row);
  }

  Enemy* Dressed(Zolt::Data::EnemyItemID kind) {
    engine::GameObject* go = SpawnObject("Bandit");
    // The object stays inactive while it is put together, so that the enemy wakes with its brain,
    // its ragdoll and all slots already in place.
    go->SetActive(false);
    auto* enemy = go->AddComponent<Enemy>();
    enemy->Key = kind;
    brain = go->AddComponent<WeaponBrain>();
    engine::GameObject* rig = engine::GameObject::Create("Rig", &go->transform());
    auto* ragdoll = rig->AddComponent<Ragdoll>();
    engine::GameObject::Create("Head", &rig->transform());
    engine::GameObject* root = engine::GameObject::Create("HatRoot", &rig->transform());
    // The order matters: tests read the slots by position, 0 for the weapon, 1 for the hat and 2
    // for the belt. The belt has no entry in the skin and stands for a slot that must stay
    // untouched.
    for (auto [part, name] :
         {std::pair{Zolt::Data::EnemySkinPart::Weapon, "Weapon"}, std::pair{Zolt::Data::EnemySkinPart::Hat, "Hat"},
          std::pair{Zolt::Data::EnemySkinPart::Belt, "Belt"}}) {
      auto* mesh = engine::GameObject::Create(name, &go->transform())->AddComponent<engine::SkinnedMeshRenderer>();
      // Only the hat's skin entry changes a transform, so only the hat needs a root bone to move.
      if (part == Zolt::Data::EnemySkinPart::Hat) mesh->rootBone = &root->transform();
      ragdoll->skinMeshDatas.push_back({part, mesh});
    }
    enemy->_ragdoll = ragdoll;
    go->SetActive(true);
    return enemy;
  }

  WeaponBrain* brain = nullptr;
};

TEST_F(EnemySkins, ASkinDressesItsSlotsAndLeavesTheOthers) {
  SkinFor(Zolt::Data::EnemyItemID::ArmedBandit, "crowbar_02");
  Enemy* e = Dressed(Zolt::Data::EnemyItemID::ArmedBandit);
  Ragdoll* r = e->Ragdoll();
  r->SetRandomSkin(*e);
  auto* weapon = r->skinMeshDatas[0].skinnedMeshRenderer.Get();
  auto* hat = r->skinMeshDatas[1].skinnedMeshRenderer.Get();
  auto* belt = r->skinMeshDatas[2].skinnedMeshRenderer.Get();
  EXPECT_EQ(weapon->sharedMesh->Name(), "crowbar_02");
  EXPECT_EQ(weapon->sharedMaterial(), plain);
  EXPECT_EQ(hat->sharedMaterial(), body);
  EXPECT_EQ(belt->sharedMesh, nullptr);
  // Bones by name, the missing one left empty; the root bone moved and stretched.
  EXPECT_EQ(hat->boneNames(), (std::vector<std::string>{"Head", ""}));
  EXPECT_EQ(hat->rootBone->position(), Vec3(0, 1, 0));
  EXPECT_EQ(hat->rootBone->localScale(), Vec3(2, 1, 1));
  EXPECT_TRUE(brain->told);
  EXPECT_FALSE(brain->bat);
}

// Where `told` is false, `bat` must be false too, since the brain then keeps its starting values.
struct WeaponCase {
  Zolt::Data::EnemyItemID kind;
  const char* mesh;
  bool told;
  bool bat;
};

class WeaponChoice : public EnemySkins, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponChoice, TheWeaponMeshsNameChoosesTheBrainsWeapon) {
  SkinFor(GetParam().kind, GetParam().mesh);
  Enemy* e = Dressed(GetParam().kind);
  e->Ragdoll()->SetRandomSkin(*e);
  EXPECT_EQ(brain->told, GetParam().told);
  EXPECT_EQ(brain->bat, GetParam().bat);
}

// The ninja wears the same bat mesh and has the same brain as the others, yet hears nothing: the
// enemy's kind is checked as well as the mesh name.
INSTANTIATE_TEST_SUITE_P(Kinds, WeaponChoice,
                         ::testing::Values(WeaponCase{Zolt::Data::EnemyItemID::ArmedBandit, "BAT_01", true, true},
                                           WeaponCase{Zolt::Data::EnemyItemID::ArmedBandit, "crowbar_02", true, false},
                                           WeaponCase{Zolt::Data::EnemyItemID::Gangster, "BAT_01", true, true},
                                           WeaponCase{Zolt::Data::EnemyItemID::Ninja, "BAT_01", false, false}));

// ---------------------------------------------------------------- loose weapon

TEST_F(Ragdolls, ALooseGunFallsAndDissolvesAway) {
  engine::GameObject* go = SpawnObject("Gun");
  auto* gun = go->AddComponent<Gun>();
  gun->_rigidbody = go->AddComponent<engine::Rigidbody>();
  // Starting kinematic makes it visible that Drop hands the gun over to physics.
  gun->_rigidbody->SetKinematic(true);
  auto* mesh = go->AddComponent<engine::MeshRenderer>();
  mesh->SetSharedMaterial(body);
  gun->_gun = mesh;
  gun->Drop(Vec3(0, 2, 0));
  EXPECT_FALSE(gun->_rigidbody->isKinematic());
  EXPECT_GT(gun->_rigidbody->velocity().y, 0);
  // The reference turns false once the gun is destroyed, which lets the test see the end without
  // touching a dead object.
  engine::Ref<Gun> ref(gun);
  gun->Disolve(0.5f);
  // After 1 s the gun still exists and is not fully dissolved; by 1.6 s it is gone. The 0.5 passed
  // in is therefore not the whole time until removal. The material is read before the second wait
  // because the mesh sits on the gun's object and goes with it.
  Seconds(1);
  EXPECT_TRUE(ref);
  EXPECT_LT(mesh->material()->GetFloat("_DissolveValue"), 1);
  Seconds(0.6);
  EXPECT_FALSE(ref);
}

}  // namespace
