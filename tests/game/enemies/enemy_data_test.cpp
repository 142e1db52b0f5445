// Authored enemy data: the shipped templates and controllers, and the check that refuses values a brain would divide
// by or index with mid-fight.
#include "data/db.hpp"
#include "data/tables_world.hpp"
#include "enemy_kit.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace {

using enemykit::EnemyKit;
using engine::json;

// Loads shipped assets by path and checks what comes back, so a test here fails when the authored
// data drifts from what the enemy code expects. ThugWith supplies the broken variants that
// BadTemplate tries to load.
class EnemyData : public EnemyKit {
 protected:
  // The shipped thug template with one brain field replaced, registered under a path of its own.
  std::string ThugWith(const std::string& field, json value) {
    // This is a copy of the document, so the edit below stays out of the shipped thug that other
    // loads read.
    json doc = *engine().Assets().Document("templates/enemies/thug");
    // Only the first object is searched. If no ThugAI were found, the document would stay as
    // shipped and load without error, which BadTemplate reports as "loaded".
    for (auto& component : doc["objects"][0]["components"])
      if (component["type"] == "ThugAI") component["fields"][field] = value;
    // The field is part of the path because BadTemplate looks for it in the error text:
    // "_durationAttack" gives "test/enemies/thug__durationAttack", with two underscores.
    const std::string path = "test/enemies/thug_" + field;
    AddAsset(path, doc);
    return path;
  }
};

TEST_F(EnemyData, TheShippedMeleeTemplatesLoadWithTheirBrainsAndBodies) {
  for (const enemykit::Kind& kind : {enemykit::kThug, enemykit::kBandit, enemykit::kPunk}) {
    auto* root = engine().Assets().Load<engine::GameObject>(kind.path);
    ASSERT_NE(root, nullptr) << kind.path;
    auto* enemy = root->GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr) << kind.path;
    // The lookup goes by the base type AI, so the cast is what tells a melee brain from some other
    // brain.
    EXPECT_NE(dynamic_cast<MeleeAI*>(root->GetComponent<AI>()), nullptr) << kind.path;
    ASSERT_NE(enemy->Ragdoll(), nullptr);
    for (BoneType b : {BoneType::Pelvis, BoneType::Body, BoneType::Head})
      EXPECT_NE(enemy->Ragdoll()->GetBone(b), nullptr) << kind.path << " " << engine::EnumText(b);
    ASSERT_NE(enemy->Animator(), nullptr);
  }
}

// The brain's, the animator's and the bodies' hand-written fields reach a copy without their text: whatever they hold,
// a copy holds.
TEST_F(EnemyData, ACopyHoldsTheBrainsAndBodiesAuthoredFields) {
  for (const enemykit::Kind& kind : {enemykit::kThug, enemykit::kBandit, enemykit::kPunk}) {
    SCOPED_TRACE(kind.path);
    auto* root = engine().Assets().Load<engine::GameObject>(kind.path);
    ASSERT_NE(root, nullptr);
    // These edits go to the loaded object and not to its document, so a copy rebuilt from the
    // authored text would not carry them.
    root->GetComponent<AI>()->invulnerabilityTypes = {"Zolt.RuntimeFlow.AffectorStun"};
    auto* pelvis = root->GetComponent<Enemy>()->Ragdoll()->GetBone(BoneType::Pelvis);
    ASSERT_NE(pelvis, nullptr);
    ASSERT_NE(pelvis->Rigidbody(), nullptr);
    pelvis->Rigidbody()->SetMass(2.5f);  // kinematic or not is the body's to say once awake
    pelvis->Rigidbody()->drag = 0.25f;
    auto* animator = root->GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller(), nullptr);
    animator->speed = 1.5f;
    animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    // The copy is made after all the edits above, since only values already on the root can show
    // up in it.
    engine::GameObject* copy = engine::Object::Instantiate(*root);
    // Turns an object into one string of its brain, animator and rigidbody fields, so a single
    // comparison covers them all, including the number and order of the bodies.
    auto fields = [](const engine::GameObject& go) {
      json out = json::array();
      engine::WriteContext w;
      json brain = json::object();
      // The qualified call runs AI's own WriteFields and not an override in the melee brain, so
      // only the fields the base class writes are compared.
      go.GetComponent<AI>()->AI::WriteFields(brain, w);
      out.push_back(brain);
      json animator = json::object();
      go.GetComponentInChildren<engine::Animator>(true)->WriteFields(animator, w);
      out.push_back(animator);
      for (auto* body : go.GetComponentsInChildren<engine::Rigidbody>(true)) {
        json b = json::object();
        body->WriteFields(b, w);
        out.push_back(b);
      }
      return out.dump();
    };
    EXPECT_EQ(fields(*copy), fields(*root));
  }
}

TEST_F(EnemyData, TheEnemiesTablePointsItsMeleeRowsAtTheTemplates) {
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  ASSERT_NE(table, nullptr);
  for (const enemykit::Kind& kind : {enemykit::kThug, enemykit::kBandit, enemykit::kPunk}) {
    ASSERT_TRUE(table->HasItem(kind.key)) << kind.name;
    const auto& row = table->GetItem(kind.key);
    ASSERT_TRUE(row.Template) << kind.name;
    // Comparing paths ties the table to the Kind constants: an enemy spawned through its row and
    // one spawned by SpawnKind come from the same template.
    EXPECT_EQ(row.Template->AssetPath(), kind.path);
    EXPECT_EQ(row.hpBarType, Zolt::UI::WorldUIKey::EnemyBar);
  }
}

TEST_F(EnemyData, EachControllerHoldsTheStatesAndParametersItsBrainDrives) {
  struct Need {
    const char* path;
    bool chargeTrigger;
  };
  for (const Need& n : {Need{"animators/enemies/thug", true}, Need{"animators/enemies/bandit", false},
                        Need{"animators/enemies/punk", false}}) {
    // The animator sits on a bare object, so the controller is tested apart from the enemy
    // template. The path doubles as the object's name.
    engine::GameObject* go = SpawnObject(n.path);
    auto* a = go->AddComponent<engine::Animator>();
    a->SetController(engine().Assets().Load<engine::AnimatorController>(n.path));
    // The "Charge" state is asked of all three controllers, although only the thug's has a trigger
    // of that name.
    for (const char* state : {"State", "Damage", "Charge", "Attack", "JumpToHighObject", "JumpToGround"})
      EXPECT_TRUE(a->HasState(0, engine::Animator::StringToHash(state))) << n.path << " " << state;
    // A parameter counts only if both name and type match, so a "Velocity" that is not a Float
    // leaves the flag false.
    bool velocity = false, charge = false;
    for (const auto& p : a->parameters()) {
      velocity |= p.name == "Velocity" && p.type == engine::AnimatorParameterType::Float;
      charge |= p.name == "Charge" && p.type == engine::AnimatorParameterType::Trigger;
    }
    EXPECT_TRUE(velocity) << n.path;
    // The equality works both ways: the thug fails without the trigger, and the bandit or punk
    // fails with it.
    EXPECT_EQ(charge, n.chargeTrigger) << n.path;
    for (const auto* clip : a->clips()) EXPECT_GT(clip->length, 0) << n.path << " " << clip->Name();
  }
}

TEST_F(EnemyData, TheShippedAudioHoldsEverySoundTheBodyAndTheMeleeBrainsPlay) {
  for (const char* group : {"man_hammer_up", "man_hammer_hit", "enemy_hurt", "big_enemy_hurt"})
    EXPECT_TRUE(engine::AudioSystem::SoundGroupExists(group)) << group;
}

TEST_F(EnemyData, EverySkinOfTheMeleeKindsNamesAMeshAndAMaterialThatExist) {
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemySkins>("data/group0/enemy_skins");
  ASSERT_NE(table, nullptr);
  using Skins = std::vector<Zolt::Data::EnemiesData::SkinData>;
  for (const enemykit::Kind& kind : {enemykit::kThug, enemykit::kBandit, enemykit::kPunk}) {
    ASSERT_TRUE(table->HasItem(kind.key)) << kind.name;
    const auto& row = table->GetItem(kind.key);
    ASSERT_FALSE(row.Settings.empty()) << kind.name;
    // Counts the parts looked at, so a row whose skin lists are all absent or empty fails at the
    // end instead of passing with nothing checked.
    int parts = 0;
    // The cast gives null both for a missing asset and for one of the wrong type, so either fails
    // the check.
    auto check = [&](const Skins& skins) {
      for (const auto& skin : skins)
        for (const auto& part : skin.containers) {
          ++parts;
          EXPECT_NE(dynamic_cast<engine::Mesh*>(part.mesh.Get()), nullptr) << kind.name;
          EXPECT_NE(dynamic_cast<engine::Material*>(part.material.Get()), nullptr) << kind.name;
        }
    };
    // Each range may leave out any of its four sets. The overrides lie one level deeper, since
    // every entry carries a skin list of its own.
    for (const auto& range : row.Settings) {
      if (range.defaultSkins) check(*range.defaultSkins);
      if (range.goldenSkins) check(*range.goldenSkins);
      if (range.hardSkins) check(*range.hardSkins);
      if (range.overrideSkins)
        for (const auto& o : *range.overrideSkins) check(o.skins);
    }
    EXPECT_GT(parts, 0) << kind.name;
  }
}

TEST_F(EnemyData, AMeleeEnemyIsDressedFromTheSkinTableAndItsBodyGivesItsBorders) {
  // The table has to be in place before the enemies spawn: the mesh is checked straight after
  // SpawnKind, with no frame run in between.
  Zolt::Data::DB::Instance()->A_B_Groups[0].enemySkins =
      engine().Assets().Load<Zolt::Data::TableEnemySkins>("data/group0/enemy_skins");
  SpawnHero();
  for (const enemykit::Kind& kind : {enemykit::kThug, enemykit::kBandit, enemykit::kPunk}) {
    Enemy* e = SpawnKind(kind, 5);
    engine::SkinnedMeshRenderer* body = e->Ragdoll()->bodyMeshRenderer.Get();
    ASSERT_NE(body, nullptr) << kind.name;
    ASSERT_NE(body->sharedMesh, nullptr) << kind.name;
    const std::string mesh = body->sharedMesh->AssetPath();
    // rfind with position 0 matches only at the start, so this is a prefix test: for Bandit the
    // path must begin with "meshes/enemies/bandit_body", and whatever follows is accepted.
    EXPECT_EQ(mesh.rfind("meshes/enemies/" + engine::text::ToLower(kind.name) + "_body", 0), 0u) << mesh;
    EXPECT_NE(body->sharedMaterial(), nullptr) << kind.name;
    // The right border lies on the lower x side. For an enemy standing at x = 5 it must be below
    // 4.9, and the left border above 5.1.
    EXPECT_LT(e->RightBorder(), e->Position().x - 0.1f) << kind.name;
    EXPECT_GT(e->LeftBorder(), e->Position().x + 0.1f) << kind.name;
  }
}

TEST_F(EnemyData, ASceneMayNameTheHudWaveRow) {
  // The document names the component only by its type string, so the load has to resolve that
  // string to WidgetWave.
  AddAsset("test/ui/wave_row", Template("Wave row", "Zolt.UI.WidgetWave", json::object()));
  auto* row = engine().Assets().Load<engine::GameObject>("test/ui/wave_row");
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row->GetComponent<Zolt::UI::WidgetWave>(), nullptr);
}

// One case for BadTemplate. The field must be spelled as in the thug's document, because an
// unknown name would be added as a new key and leave the real field at its shipped value.
struct BadValue {
  const char* field;
  json value;
  const char* named;  // a part of the error text
};

class BadTemplate : public EnemyData, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadTemplate, FailsToLoadWithAnErrorNamingTheTemplate) {
  const BadValue& c = GetParam();
  const std::string path = ThugWith(c.field, c.value);
  // The exception is caught by hand because its text is checked too. FAIL is reached only when the
  // load did not throw, and it leaves the test at once.
  try {
    engine().Assets().Load<engine::GameObject>(path);
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("thug_" + std::string(c.field)), std::string::npos) << text;
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
  }
}

// The cases cover a zero, a negative and an out-of-range value; _normalizeDamage is already
// refused at exactly 1.
INSTANTIATE_TEST_SUITE_P(Cases, BadTemplate,
                         ::testing::Values(BadValue{"_durationAttack", 0, "_durationAttack is 0"},
                                           BadValue{"_normalizeDamage", 1, "_normalizeDamage is 1"},
                                           BadValue{"_durationCharger", -1, "_durationCharger is -1"},
                                           BadValue{"_durationCharger", 0, "_durationCharger is 0"},
                                           BadValue{"jumpToGroundAnimationPercent", 2, "outside [0, 1]"}),
                         [](const auto& info) {
                           // Test names must be unique within the suite, and _durationCharger
                           // appears twice. The index keeps them apart as "_durationCharger_2" and
                           // "_durationCharger_3".
                           return std::string(info.param.field) + "_" + std::to_string(info.index);
                         });

// The check guards files; a copy of a template that passed it is not checked again, even after a run-time change.
TEST_F(EnemyData, CopiesAreNotCheckedAgain) {
  auto* root = engine().Assets().Load<engine::GameObject>("templates/enemies/thug");
  ASSERT_NE(root, nullptr);
  // The cast is unchecked and relies on the thug's document naming ThugAI as its brain.
  auto* brain = static_cast<ThugAI*>(root->GetComponent<AI>());
  // The same 0 is refused when it comes from a file, as the cases above show; here it is set after
  // the load.
  brain->_durationCharger = 0;
  // With a zero duration the brain must report 1, the end of its progress, since the result of
  // dividing by zero would not compare equal.
  EXPECT_FLOAT_EQ(brain->NormalizedTime(), 1);
  engine::GameObject* copy = engine::Object::Instantiate(*root);
  EXPECT_NE(copy->GetComponent<ThugAI>(), nullptr);
}

}  // namespace
