// Templates: a placed instance's overrides win over the template's own references, and cached templates and data
// assets outlive a Destroy aimed at them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/probe.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace templates {

// A list of references, which lets the tests tell an override that replaces a whole list from one
// that merges into the template's entries.
class Roster : public Behaviour {
  ENGINE_TYPE(Roster, Behaviour, "Test.Roster")
 public:
  std::vector<Ref<GameObject>> members;
  ENGINE_FIELDS(members)
};

// A data asset with no object behind it, so that refusing Destroy is tested for plain assets as
// well as for templates.
class Sheet : public Asset {
  ENGINE_TYPE(Sheet, Asset, "Test.Sheet")
 public:
  int rows = 0;
  ENGINE_FIELDS(rows)
};

}  // namespace templates

namespace {

using templates::Roster;

json Scene(json objects) { return json{{"format", "zolt-scene/1"}, {"objects", std::move(objects)}}; }

class Templates : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    // The engine must be up before types are registered, and the types must be known before t/pair
    // is loaded.
    EngineFixture::SetUp();
    probe::Register();
    Engine::Types().Register<Roster>();
    Engine::Types().Register<templates::Sheet>();
    // A pair whose root probe points at the child's and whose roster lists the root and the child twice.
    AddAsset(
        "t/pair",
        Scene(json::array(
            {json{
                 {"id", 1},
                 {"name", "Pair"},
                 {"components",
                  json::array({json{{"id", 2},
                                    {"type", "Test.Probe"},
                                    {"fields", {{"label", "root"}, {"peer", {{"$ref", 4}}}, {"other", {{"$ref", 3}}}}}},
                               json{{"id", 5},
                                    {"type", "Test.Roster"},
                                    {"fields",
                                     {{"members",
                                       json::array({json{{"$ref", 1}}, json{{"$ref", 3}}, json{{"$ref", 3}}})}}}}})}},
             json{{"id", 3},
                  {"name", "Second"},
                  {"parent", 1},
                  {"components",
                   json::array({json{{"id", 4}, {"type", "Test.Probe"}, {"fields", {{"label", "child"}}}}})}}})));
  }
};

TEST_F(Templates, OverridesReplaceTheTemplatesOwnReferences) {
  // The fields to override on the probe and on the roster, followed by what to expect: whether
  // peer ends up null and how long the roster is. The template's roster has three entries; the
  // first case shrinks it to one and the second stretches it to four.
  struct Case {
    const char* name;
    json fields;
    json rosterFields;
    bool peerNull;
    size_t members;
  } cases[] = {
      {"cleared", {{"peer", nullptr}, {"other", nullptr}}, {{"members", json::array({nullptr})}}, true, 1},
      {"to the scene",
       {{"other", {{"$ref", 10}}}},
       {{"members", json::array({json{{"$ref", 10}}, json{{"$ref", 10}}, nullptr, json{{"$ref", 10}}})}},
       false,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty path in both overrides means the root of the placed instance, which carries the
    // probe and the roster.
    json instance{
        {"id", 20},
        {"template", "t/pair"},
        {"name", "Placed"},
        {"overrides", json::array({json{{"path", ""}, {"component", "Test.Probe"}, {"fields", c.fields}},
                                   json{{"path", ""}, {"component", "Test.Roster"}, {"fields", c.rosterFields}}})}};
    // Id 10 belongs to the scene's Anchor, so a $ref in an override counts in the ids of the scene
    // and not in those of the template.
    LoadTestScene("Overrides", Scene(json::array({json{{"id", 10}, {"name", "Anchor"}}, instance})));
    GameObject* anchor = GameObject::Find("Anchor");
    GameObject* placed = GameObject::Find("Placed");
    ASSERT_NE(placed, nullptr);
    auto* p = placed->GetComponent<probe::Probe>();
    auto* roster = placed->GetComponent<Roster>();
    EXPECT_EQ(p->peer == nullptr, c.peerNull);
    // The second case does not mention peer, so the template's own reference must stay, pointing
    // at the probe on the child of this instance and not at the one in the template.
    if (!c.peerNull) {
      EXPECT_EQ(p->peer.Get(), placed->transform().GetChild(0)->GetComponent<probe::Probe>()) << "kept, into the copy";
    }
    EXPECT_EQ(p->other.Get(), c.peerNull ? nullptr : anchor);
    ASSERT_EQ(roster->members.size(), c.members);
    for (size_t i = 0; i < c.members; ++i) {
      // The expected value comes from the override itself. For the second case this gives Anchor,
      // Anchor, null, Anchor, so a null in the middle must keep its place.
      GameObject* want = c.rosterFields["members"][i].is_null() ? nullptr : anchor;
      EXPECT_EQ(roster->members[i].Get(), want) << i;
    }
    // the template keeps its own
    auto* tpl = engine().Assets().Load<Roster>("t/pair");
    // Overrides apply to the placed instance alone; the cached template still lists its root once
    // and its child twice.
    ASSERT_EQ(tpl->members.size(), 3u);
    EXPECT_EQ(tpl->members[0].Get(), &tpl->gameObject());
  }
}

TEST_F(Templates, DestroyRefusesCachedTemplatesAndDataAssets) {
  AddAsset("d/sheet", json{{"format", "zolt-asset/1"}, {"type", "Test.Sheet"}, {"fields", {{"rows", 3}}}});
  auto* tpl = engine().Assets().Load<GameObject>("t/pair");
  auto* sheet = engine().Assets().Load<templates::Sheet>("d/sheet");
  ASSERT_NE(tpl, nullptr);
  ASSERT_NE(sheet, nullptr);
  // These references turn false once their target is destroyed, so they can be tested without
  // touching an object that may be gone.
  Ref<GameObject> tplRef(tpl);
  Ref<Object> sheetRef(sheet);
  Ref<GameObject> childRef(&tpl->transform().GetChild(0)->gameObject());
  Ref<probe::Probe> probeRef(tpl->GetComponent<probe::Probe>());
  log().Clear();
  // Four attempts by different routes: the template's root, a data asset with a delay, a
  // component, and a child at once. Each must log one error, which makes the four counted below.
  Object::Destroy(tpl);
  Object::Destroy(sheet, 0.5f);
  Object::Destroy(probeRef.Get());
  Object::DestroyImmediate(childRef.Get());
  // Runs past the delay of 0.5 seconds, so a destruction that was only postponed would have
  // happened by now.
  Seconds(1);
  // Asserted rather than expected, because the checks further down use tpl and sheet as plain
  // pointers.
  ASSERT_TRUE(tplRef) << "the template survives";
  ASSERT_TRUE(sheetRef) << "the data asset survives";
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(probeRef);
  EXPECT_FALSE(tpl->IsDestroying());
  EXPECT_FALSE(sheet->IsDestroying());
  EXPECT_EQ(log().Count(LogLevel::Error), 4);
  EXPECT_TRUE(log().Contains("Destroying assets is not permitted to avoid data loss: t/pair"));
  EXPECT_TRUE(log().Contains("Destroying assets is not permitted to avoid data loss: d/sheet"));
  // The cache still answers with the same object, so nothing was dropped and loaded anew.
  EXPECT_EQ(engine().Assets().Load("t/pair"), tpl);
  EXPECT_EQ(engine().Assets().Load("d/sheet"), sheet);
  // copies are ordinary objects
  GameObject* copy = Object::Instantiate(*tpl);
  auto* sheetCopy = Object::Instantiate(*sheet);
  EXPECT_EQ(sheetCopy->rows, 3);
  Ref<GameObject> copyRef(copy);
  Ref<Object> sheetCopyRef(sheetCopy);
  Object::Destroy(copy);
  Object::Destroy(sheetCopy);
  Frames(1);
  EXPECT_FALSE(copyRef);
  EXPECT_FALSE(sheetCopyRef);
  // Still the four errors from before: destroying the copies was allowed and logged none.
  EXPECT_EQ(log().Count(LogLevel::Error), 4);
}

}  // namespace
