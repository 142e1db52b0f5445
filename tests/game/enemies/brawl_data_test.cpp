// The shipped data of the ninja, roller and thrower kinds: each table row points at its template, the template holds
// its brain and a full body, its controller holds every state and parameter the brain drives, its skins resolve and
// the sounds its brain plays exist.
#include <string>
#include <vector>

#include "brawl_fixture.hpp"
#include "data/tables_world.hpp"
#include "engine/anim/controller.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace {

using brawl::BrawlKit;

// What one kind's brain expects of its data. An empty sounds list means that no sound is checked
// for that kind.
struct KindData {
  enemykit::Kind kind;
  const char* brain;
  std::vector<const char*> states;
  std::vector<std::pair<const char*, engine::AnimatorParameterType>> parameters;
  std::vector<const char*> sounds;
};

using P = engine::AnimatorParameterType;

// A name may stand both as a state and as a trigger, as Charge does for the roller; the two are
// looked up separately. Every row lists State, and states needed by all kinds alike are checked in
// the test instead.
const KindData kKinds[] = {
    {brawl::kNinja, "NinjaAI", {"State", "Charge", "Attack"}, {{"Velocity", P::Float}}, {}},
    {brawl::kNinjaArmed,
     "NinjaArmedAI",
     {"State", "Charge", "Chain0", "Chain1", "Chain2"},
     {{"Velocity", P::Float}, {"Charge", P::Trigger}},
     {}},
    {brawl::kSuperNinja,
     "SuperNinjaAI",
     {"State", "Run", "Attack", "Smoke"},
     {{"Idle", P::Trigger}, {"Run", P::Trigger}},
     {}},
    {brawl::kRoller,
     "RollerAI",
     {"State", "Charge", "Combo"},
     {{"Velocity", P::Float}, {"speedMP", P::Float}, {"Charge", P::Trigger}, {"Attack", P::Trigger}},
     {"roller"}},
    {brawl::kGrenadeThug1,
     "GrenadeThugAI",
     {"State", "Attack"},
     {{"Velocity", P::Float}},
     {"grenade_launcher", "launcher_grenade", "launcher_explosion"}},
    {brawl::kGrenadeThug3,
     "GrenadeThugAI",
     {"State", "Attack"},
     {{"Velocity", P::Float}},
     {"grenade_launcher", "launcher_grenade", "launcher_explosion"}},
    {brawl::kRocketThug1,
     "RocketThugAI",
     {"State", "Attack"},
     {{"Velocity", P::Float}},
     {"launcher_rocket", "launcher_explosion"}},
    {brawl::kRocketThug3,
     "RocketThugAI",
     {"State", "Attack"},
     {{"Velocity", P::Float}},
     {"launcher_rocket", "launcher_explosion"}},
    {brawl::kPunkMolotov,
     "MolotovPunkAI",
     {"State", "ThrowCharge", "Throw", "Charge", "Attack"},
     {{"Velocity", P::Float}},
     {"molotov"}},
};

class BrawlData : public BrawlKit, public ::testing::WithParamInterface<KindData> {};

// Follows the data the way the game uses it, from table row to template, then body, controller,
// skins and sounds. Checks that later lines depend on stop the test, while the others let it go on
// and report everything wrong with a kind at once.
TEST_P(BrawlData, TheRowTemplateBodyControllerSkinsAndSoundsFitTheBrain) {
  const KindData& k = GetParam();
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  ASSERT_TRUE(table->HasItem(k.kind.key));
  const auto& row = table->GetItem(k.kind.key);
  ASSERT_TRUE(row.Template);
  EXPECT_EQ(row.Template->AssetPath(), k.kind.path);

  auto* root = engine().Assets().Load<engine::GameObject>(k.kind.path);
  ASSERT_NE(root, nullptr);
  auto* enemy = root->GetComponent<Enemy>();
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(root->GetComponent<AI>(), nullptr);
  // The component is fetched by its base class, so its type name is what tells one brain from
  // another.
  EXPECT_EQ(root->GetComponent<AI>()->GetType().ShortName(), k.brain);
  ASSERT_NE(enemy->Ragdoll(), nullptr);
  // All seven bones must be present, each with a rigid body. The bone is in the message, so a
  // failure says which one is missing.
  for (BoneType b : {BoneType::Pelvis, BoneType::Body, BoneType::Head, BoneType::LeftHand, BoneType::RightHand,
                     BoneType::LeftLeg, BoneType::RightLeg}) {
    const Ragdoll::Bone* bone = enemy->Ragdoll()->GetBone(b);
    ASSERT_NE(bone, nullptr) << engine::EnumText(b);
    EXPECT_NE(bone->_rigidbody.Get(), nullptr) << engine::EnumText(b);
  }

  // The template is only loaded, not spawned, so its controller is put on an animator of a fresh
  // object and the questions are asked there.
  engine::GameObject* go = SpawnObject(k.kind.name);
  auto* a = go->AddComponent<engine::Animator>();
  a->SetController(enemy->Animator()->controller());
  for (const char* state : k.states) EXPECT_TRUE(a->HasState(0, engine::Animator::StringToHash(state))) << state;
  // Needed by every kind, whatever its brain: being hurt, and getting onto and off high objects.
  for (const char* state : {"Damage", "JumpToHighObject", "JumpToGround"})
    EXPECT_TRUE(a->HasState(0, engine::Animator::StringToHash(state))) << state;
  for (const auto& [name, type] : k.parameters) {
    bool found = false;
    // Name and type must both match; a Charge that is a float instead of a trigger does not count.
    for (const auto& p : a->parameters()) found |= p.name == name && p.type == type;
    EXPECT_TRUE(found) << name;
  }
  // A clip of no length would end the moment it starts.
  for (const auto* clip : a->clips()) EXPECT_GT(clip->length, 0) << clip->Name();

  auto* skins = engine().Assets().Load<Zolt::Data::TableEnemySkins>("data/group0/enemy_skins");
  ASSERT_TRUE(skins->HasItem(k.kind.key));
  int parts = 0;
  // Each range may lack any of its three skin lists; a missing one becomes null and is passed
  // over.
  for (const auto& range : skins->GetItem(k.kind.key).Settings)
    for (const auto* list :
         {range.defaultSkins ? &*range.defaultSkins : nullptr, range.goldenSkins ? &*range.goldenSkins : nullptr,
          range.hardSkins ? &*range.hardSkins : nullptr})
      if (list)
        for (const auto& skin : *list)
          for (const auto& part : skin.containers) {
            ++parts;
            // The cast fails both for a reference that leads nowhere and for one that leads to an
            // asset of another type.
            EXPECT_NE(dynamic_cast<engine::Mesh*>(part.mesh.Get()), nullptr);
            EXPECT_NE(dynamic_cast<engine::Material*>(part.material.Get()), nullptr);
          }
  // Without this, a kind whose ranges hold no skins would pass, because the loops above would
  // check nothing.
  EXPECT_GT(parts, 0);
  for (const char* sound : k.sounds) EXPECT_TRUE(engine::AudioSystem::SoundGroupExists(sound)) << sound;
}

// One test for each row, named after its kind, so a new kind needs only a new row in the table.
INSTANTIATE_TEST_SUITE_P(Kinds, BrawlData, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.kind.name); });

}  // namespace
