/*
 * Checks how values, assets and object graphs pass through the serializer, from plain structs up
 * to copies of live objects. Sample types declare their members through the engine's macros;
 * records are tested as JSON text alone, while the fixture registers the polymorphic types so that
 * files can name them. Asset files are built in place, loaded, and checked for links between
 * values ($id and $ref) and to other assets ($asset). Instantiate is held to one rule: a reference
 * into the copied graph moves to the copy, and one leading out of it stays.
 */
#include "engine/serial/serial.hpp"

#include <gtest/gtest.h>

#include "../core/probe.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace demo {
// Big is 7 rather than 1, so JSON holding the enum's value can be told from its position.
enum class Kind { None = 0, Big = 7 };
struct Completion {
  int level = 0;
  int wave = 0;
  float superPunchFill = 0;
  Kind kind = Kind::None;
  int64_t stamp = 0;
  std::vector<float> fills;
  std::map<std::string, int> counts;
  std::optional<int> maybe;
};
// The order of this list is the order of the members in the JSON text, which the first test
// compares as a whole.
ENGINE_RECORD(Completion, level, wave, superPunchFill, kind, stamp, fills, counts, maybe)

struct Inner {
  // The table file sets only a, to 4, so b shows that a nested struct keeps defaults for absent
  // members.
  int a = 1;
  std::string b = "x";
  ENGINE_STRUCT_FIELDS(a, b)
};

struct Command : Serializable {
  ENGINE_TYPE(Command, Serializable, "Test.Command")
 public:
  int power = 0;
  // Does not own its target. In a file it is a $ref to another command's $id, and the Table's list
  // holds both commands.
  Command* next = nullptr;
  ENGINE_FIELDS(power, next)
};
struct Spawn : Command {
  ENGINE_TYPE(Spawn, Command, "Test.Spawn")
 public:
  std::vector<int> directions;
  // Lists only what Spawn adds; the inherited members are still read for a Spawn, as the table
  // test shows with next.
  ENGINE_FIELDS(directions)
};

// Fails only when the file's references are bound, after every object is built.
struct LateFailure : Behaviour {
  ENGINE_TYPE(LateFailure, Behaviour, "Test.LateFailure")
 public:
  void ReadFields(const json& in, ReadContext& ctx) override {
    Behaviour::ReadFields(in, ctx);
    ctx.Defer([] { throw SerializationError("late binding failed"); });
  }
};

class Table : public Asset {
  ENGINE_TYPE(Table, Asset, "Test.Table")
 public:
  // Each element's $type picks the class to create, so Commands and Spawns can share the list.
  std::vector<Poly<Command>> commands;
  Inner inner;
  Vec3 offset{0};
  Ref<GameObject> prefab;
  ENGINE_FIELDS(commands, inner, offset, prefab)
};
}  // namespace demo

namespace demo {
// Bones are referenced by their transforms, the way rigs and effect anchors are.
struct Rig : engine::Component {
  ENGINE_TYPE(Rig, engine::Component, "Test.Rig")

 public:
  engine::Ref<engine::Transform> bone;
  engine::Ref<engine::Transform> self;
  std::vector<engine::Ref<engine::Transform>> chain;
  ENGINE_FIELDS(bone, self, chain)
};
}  // namespace demo

namespace {

// Floats are written with the fewest digits that read back as the same float: 0.3f widened to
// double would print as 0.30000001192092896. The map comes out sorted by key whatever the
// insertion order, and an empty optional is written as null, not left out.
TEST(Serial, RecordsAreCompactInDeclarationOrderWithShortFloatsAndEnumIntegers) {
  demo::Completion c;
  c.level = 12;
  c.wave = 3;
  c.superPunchFill = 0.3f;
  c.kind = demo::Kind::Big;
  c.stamp = 1700000000123;
  c.fills = {0.1f, 1.5f};
  c.counts = {{"b", 2}, {"a", 1}};
  EXPECT_EQ(Json::ToJson(c),
            R"({"level":12,"wave":3,"superPunchFill":0.3,"kind":7,"stamp":1700000000123,"fills":[0.1,1.5],)"
            R"("counts":{"a":1,"b":2},"maybe":null})");
  auto back = Json::FromJson<demo::Completion>(Json::ToJson(c));
  EXPECT_EQ(back.superPunchFill, 0.3f);
  EXPECT_EQ(back.kind, demo::Kind::Big);
  EXPECT_EQ(back.stamp, 1700000000123);
  EXPECT_EQ(back.counts.at("b"), 2);
}

TEST(Serial, MissingMembersKeepDefaultsAndMismatchesThrow) {
  demo::Completion c;
  c.wave = 9;
  // Overwriting starts from the object as it is: level becomes 4, wave stays 9, and the member
  // without a matching field is ignored.
  Json::FromJsonOverwrite(R"({"level":4,"unknown":true})", c);
  EXPECT_EQ(c.level, 4);
  EXPECT_EQ(c.wave, 9);
  EXPECT_THROW(Json::FromJson<demo::Completion>(R"({"level":"four"})"), SerializationError);
  EXPECT_THROW(Json::FromJson<demo::Completion>(R"({"level":)"), SerializationError);
  try {
    Json::FromJson<demo::Completion>(R"({"fills":[1,"x"]})");
    FAIL();
  } catch (const SerializationError& e) {
    EXPECT_NE(std::string(e.what()).find("fills"), std::string::npos) << e.what();
  }
}

class SerialWithEngine : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Types must be registered before a file naming them is loaded; an unknown type is an error,
    // as data/unknown shows below.
    auto& t = Engine::Types();
    t.Register<demo::Command>();
    t.Register<demo::Spawn>();
    t.Register<demo::Table>();
    t.Register<demo::LateFailure>();
    probe::Register();
  }
};

TEST_F(SerialWithEngine, DataAssetsReadPolymorphicListsInternalRefsAndAssetRefs) {
  AddAsset("templates/thing", {{"format", "zolt-scene/1"}, {"objects", json::array({{{"id", 1}, {"name", "Thing"}}})}});
  // The first command refers to id 6 before that command has been read, so the link can be bound
  // only once the second one exists.
  AddAsset(
      "data/table",
      {{"format", "zolt-asset/1"},
       {"type", "Test.Table"},
       {"fields",
        {{"commands",
          json::array(
              {{{"$type", "Test.Spawn"}, {"$id", 5}, {"power", 2}, {"directions", {0, 1}}, {"next", {{"$ref", 6}}}},
               {{"$type", "Test.Command"}, {"$id", 6}, {"power", 3}}})},
         {"inner", {{"a", 4}}},
         {"offset", {1, 2, 3}},
         {"prefab", {{"$asset", "templates/thing"}}}}}});
  auto* t = engine().Assets().Load<demo::Table>("data/table");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->commands.size(), 2u);
  auto* s = dynamic_cast<demo::Spawn*>(t->commands[0].get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->directions, (std::vector<int>{0, 1}));
  EXPECT_EQ(s->next, t->commands[1].get()) << "a forward $ref to a $id value";
  EXPECT_EQ(t->inner.a, 4);
  EXPECT_EQ(t->inner.b, "x");
  ASSERT_TRUE(t->prefab);
  EXPECT_EQ(t->prefab->Name(), "Thing");
  EXPECT_TRUE(t->prefab->IsTemplate());
  EXPECT_EQ(engine().Assets().Load("data/table"), t) << "one shared instance";

  // A copied asset gets new commands. The copied Spawn's next must lead to the second command of
  // the copy, or it would point into the original's list, while the prefab lies outside the table
  // and stays shared.
  auto* copy = Object::Instantiate(*t);
  ASSERT_NE(copy, t);
  ASSERT_EQ(copy->commands.size(), 2u);
  EXPECT_NE(copy->commands[0].get(), t->commands[0].get());
  EXPECT_EQ(static_cast<demo::Command*>(copy->commands[0].get())->next, copy->commands[1].get())
      << "references inside the copy point into the copy";
  EXPECT_EQ(copy->prefab.Get(), t->prefab.Get()) << "references outside are kept";
}

TEST_F(SerialWithEngine, BadAssetsNameTheFileThePlaceAndTheReason) {
  AddAsset("data/bad", {{"format", "zolt-asset/1"}, {"type", "Test.Table"}, {"fields", {{"offset", "up"}}}});
  try {
    engine().Assets().Load("data/bad");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(e.file.find("data/bad.json"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
  }
  // a template whose reference cannot bind fails on every load, not only the first
  AddAsset("templates/badref",
           {{"format", "zolt-scene/1"},
            {"objects", json::array({{{"id", 1},
                                      {"name", "B"},
                                      {"components", json::array({{{"type", "Test.Probe"},
                                                                   {"fields", {{"peer", {{"$ref", "x"}}}}}}})}}})}});
  EXPECT_THROW(engine().Assets().Load("templates/badref"), AssetError);
  AddAsset(
      "templates/late",
      {{"format", "zolt-scene/1"},
       {"objects",
        json::array({{{"id", 1},
                      {"name", "L"},
                      {"components", json::array({{{"type", "Test.LateFailure"}, {"fields", json::object()}}})}}})}});
  // This failure comes after the objects are built. If the template were cached before its
  // references are bound, the first load would throw and the second would return a half-bound
  // object.
  EXPECT_THROW(engine().Assets().Load("templates/late"), AssetError);
  EXPECT_THROW(engine().Assets().Load("templates/late"), AssetError) << "a failed template is not cached";
  AddAsset("data/unknown", {{"format", "zolt-asset/1"}, {"type", "Nope"}});
  EXPECT_THROW(engine().Assets().Load("data/unknown"), AssetError);
  // A missing file gives null, while one that exists but cannot be read throws.
  EXPECT_EQ(engine().Assets().Load("data/missing"), nullptr);
}

TEST_F(SerialWithEngine, InstantiateRemapsTransformReferencesToTheCopysTransforms) {
  engine::Engine::Types().Register<demo::Rig>();
  GameObject* outside = SpawnObject("outside");
  GameObject* root = SpawnObject("root");
  GameObject* hand = GameObject::Create("hand", &root->transform());
  GameObject* finger = GameObject::Create("finger", &hand->transform());
  auto* rig = root->AddComponent<demo::Rig>();
  rig->bone = &finger->transform();
  rig->self = &root->transform();
  // One target lies inside the copied tree and one outside it, so a single list needs both
  // outcomes: hand is swapped for its copy, outside is kept.
  rig->chain = {&hand->transform(), &outside->transform()};
  auto* copy = Object::Instantiate(*root);
  auto* copyRig = copy->GetComponent<demo::Rig>();
  ASSERT_NE(copyRig, nullptr);
  Transform* copyHand = copy->transform().GetChild(0);
  EXPECT_EQ(copyRig->bone.Get(), copyHand->GetChild(0));
  EXPECT_EQ(copyRig->self.Get(), &copy->transform());
  ASSERT_EQ(copyRig->chain.size(), 2u);
  EXPECT_EQ(copyRig->chain[0].Get(), copyHand);
  EXPECT_EQ(copyRig->chain[1].Get(), &outside->transform());
}

TEST_F(SerialWithEngine, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
  GameObject* outside = SpawnObject("outside");
  GameObject* root = SpawnObject("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  auto* rp = root->AddComponent<probe::Probe>();
  auto* cp = child->AddComponent<probe::Probe>();
  // The probes point at each other, so whichever is copied first refers to one not yet copied.
  rp->peer = cp;
  rp->other = child;
  cp->other = outside;
  cp->peer = rp;
  rp->authored = 5;
  rp->runtime = 9;
  root->transform().SetPosition({1, 2, 3});
  // Copying a component copies its whole object with children, and returns the matching component
  // of the copy.
  auto* copyProbe = Object::Instantiate(*rp);
  GameObject& copy = copyProbe->gameObject();
  EXPECT_EQ(copy.Name(), "root(Clone)");
  auto* copyChild = &copy.transform().GetChild(0)->gameObject();
  auto* copyChildProbe = copyChild->GetComponent<probe::Probe>();
  EXPECT_EQ(copyProbe->peer.Get(), copyChildProbe);
  EXPECT_EQ(copyProbe->other.Get(), copyChild);
  EXPECT_EQ(copyChildProbe->peer.Get(), copyProbe);
  EXPECT_EQ(copyChildProbe->other.Get(), outside);
  EXPECT_EQ(copyProbe->authored, 5);
  EXPECT_EQ(copyProbe->runtime, 0) << "run-time fields start at their defaults";
  EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));

  GameObject* under = Object::Instantiate(*root, &outside->transform(), false);
  EXPECT_EQ(under->transform().parent(), &outside->transform());
  EXPECT_EQ(under->transform().localPosition(), Vec3(1, 2, 3)) << "without world position stays: local pose kept";
  Vec3 at{5, 0, 0};
  // The given position is in world space and replaces root's own (1, 2, 3).
  GameObject* placed = Object::Instantiate(*root, at, math::Identity());
  EXPECT_EQ(placed->transform().position(), at);
}

TEST_F(SerialWithEngine, TemplatesAreNeverAwakenedAndCopiesAre) {
  probe::Calls().clear();
  AddAsset("templates/probe",
           {{"format", "zolt-scene/1"},
            {"objects",
             json::array({{{"id", 1},
                           {"name", "P"},
                           {"components", json::array({{{"type", "Test.Probe"}, {"fields", {{"label", "T"}}}}})}}})}});
  auto* tpl = engine().Assets().Load<GameObject>("templates/probe");
  ASSERT_NE(tpl, nullptr);
  EXPECT_TRUE(probe::Calls().empty());
  EXPECT_EQ(GameObject::Find("P"), nullptr) << "templates are not in any scene";
  auto* p = Resources::Load<GameObject>("nothing/here");
  EXPECT_EQ(p, nullptr);
  GameObject* copy = Object::Instantiate(*tpl);
  // Waking happens inside Instantiate itself. Start is absent because no frame has run since.
  EXPECT_EQ(probe::Calls(), (std::vector<std::string>{"T.Awake", "T.OnEnable"}));
  EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
}

}  // namespace
