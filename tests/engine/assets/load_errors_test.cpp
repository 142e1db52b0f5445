// Malformed scenes, templates and data assets are load errors that name the file, the place and the reason, and a
// load that fails leaves nothing of what it built behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/probe.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace loaderrors {

// Counts live instances, so a failed load that leaks what it built shows.
class Counted : public Behaviour {
  ENGINE_TYPE(Counted, Behaviour, "Test.Counted")
 public:
  Counted() { ++Live(); }
  ~Counted() override { --Live(); }
  static int& Live() {
    // The tests below expect exactly 0 here, so an instance still held from an earlier test in the
    // same process, such as a cached template, would make them fail.
    static int n = 0;
    return n;
  }
  // One byte wide, so it holds 0 to 255. The "range" case writes 300, which must be refused rather
  // than wrapped round to 44.
  uint8_t level = 0;
  ENGINE_FIELDS(level)
};

// A data asset, not a component. It serves as the wrong kind of type in a component list and as
// the document type for the data asset tests, with a reference to an object, one to a component
// and a plain integer to spoil.
class Holder : public Asset {
  ENGINE_TYPE(Holder, Asset, "Test.Holder")
 public:
  Ref<GameObject> prefab;
  Ref<probe::Probe> probe;
  int count = 0;
  ENGINE_FIELDS(prefab, probe, count)
};

}  // namespace loaderrors

namespace {

using loaderrors::Counted;

json Scene(json objects) { return json{{"format", "zolt-scene/1"}, {"objects", std::move(objects)}}; }

// Root (id 1) with a counted component, then a child (id 3) with a probe: the cases spoil the child or add a third.
json GoodObjects() {
  // Builds a new document at each call, so a case can damage its own without touching the next.
  // The root is objects[0] and the child objects[1]; an entry pushed by a case becomes objects[2].
  // Objects and components share one set of ids, here 1 to 4.
  return json::array(
      {json{{"id", 1}, {"name", "Root"}, {"components", json::array({json{{"id", 2}, {"type", "Test.Counted"}}})}},
       json{{"id", 3},
            {"name", "Child"},
            {"parent", 1},
            {"components", json::array({json{{"id", 4}, {"type", "Test.Probe"}, {"fields", json::object()}}})}}});
}

class LoadErrors : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    probe::Register();
    Engine::Types().Register<Counted>();
    Engine::Types().Register<loaderrors::Holder>();
    // With strict references a missing asset is an error. Without them it is only a warning and
    // the reference reads as none, so the cases with missing assets would load.
    engine().Assets().SetStrictReferences(true);
  }

  // Loads doc as an asset and returns the error; fails the test when it loads.
  AssetError LoadFails(const std::string& path, const json& doc) {
    // Adds the document under the given path and loads it at once. The path should be a new one
    // for each call, since an asset that has already loaded is answered from the cache.
    AddAsset(path, doc);
    try {
      engine().Assets().Load(path);
    } catch (const AssetError& e) {
      return e;
    } catch (const std::exception& e) {
      // A failure with any other exception type also fails the test: the caller is promised an
      // AssetError with file, place and reason. The blank error returned here lets the test go on
      // to its other checks.
      ADD_FAILURE() << "not a load error: " << e.what();
      return AssetError("", "", "");
    }
    // Reached only when the load succeeded.
    ADD_FAILURE() << path << " loaded";
    return AssetError("", "", "");
  }
};

TEST_F(LoadErrors, MalformedTemplatesNameTheFileThePlaceAndTheReasonAndLeaveNothingBehind) {
  // A sound template made of one bare object. The "wrong asset", "template no id" and "override"
  // cases refer to it, so their errors come from the reference or the entry and not from a missing
  // file.
  AddAsset("t/other", Scene(json::array({json{{"id", 1}, {"name", "Other"}}})));
  struct Case {
    const char* name;
    // Receives a good document and introduces a single fault in it.
    std::function<void(json&)> spoil;
    // Compared exactly. The id appears in the place only once it has been read and is valid as an
    // id: a missing id gives objects[1], one of the wrong type objects[1].id, and a duplicate
    // objects[1] (id 1).id.
    const char* where;
    // Only has to occur within the reason, so a message may say more around it.
    const char* reason;
  } cases[] = {
      {"format", [](json& d) { d["format"] = "zolt-scene/2"; }, "format", "unknown format zolt-scene/2"},
      {"no format", [](json& d) { d.erase("format"); }, "format", "missing format"},
      {"objects", [](json& d) { d["objects"] = json::object(); }, "objects", "missing objects array"},
      {"entry", [](json& d) { d["objects"].push_back(5); }, "objects[2]", "expected an object"},
      {"no id", [](json& d) { d["objects"][1].erase("id"); }, "objects[1]", "missing id"},
      {"id type", [](json& d) { d["objects"][1]["id"] = "three"; }, "objects[1].id", "expected an integer id"},
      {"duplicate", [](json& d) { d["objects"][1]["id"] = 1; }, "objects[1] (id 1).id", "duplicate id 1"},
      {"component id", [](json& d) { d["objects"][1]["components"][0]["id"] = 2; },
       "objects[1] (id 3).components[0].id", "duplicate id 2"},
      {"parent", [](json& d) { d["objects"][1]["parent"] = 7; }, "objects[1] (id 3).parent", "not an earlier object"},
      {"name", [](json& d) { d["objects"][1]["name"] = 12; }, "objects[1] (id 3).name", "expected a text"},
      {"active", [](json& d) { d["objects"][1]["active"] = "yes"; }, "objects[1] (id 3).active",
       "expected true or false"},
      {"layer", [](json& d) { d["objects"][1]["layer"] = 40; }, "objects[1] (id 3).layer", "outside 0..31"},
      {"layer name", [](json& d) { d["objects"][1]["layer"] = "Lava"; }, "objects[1] (id 3).layer",
       "unknown layer Lava"},
      {"transform",
       [](json& d) {
         d["objects"][1]["transform"] = json::array({1, 2});
       },
       "objects[1] (id 3).transform", "expected an object"},
      {"pose",
       [](json& d) {
         d["objects"][1]["transform"] = {{"p", "up"}};
       },
       "objects[1] (id 3).transform.p", "expected array of 3 numbers"},
      {"components", [](json& d) { d["objects"][1]["components"] = json::object(); }, "objects[1] (id 3).components",
       "expected an array"},
      {"no type", [](json& d) { d["objects"][1]["components"][0].erase("type"); }, "objects[1] (id 3).components[0]",
       "component without type"},
      {"type type", [](json& d) { d["objects"][1]["components"][0]["type"] = 5; },
       "objects[1] (id 3).components[0].type", "expected a text"},
      {"unknown type", [](json& d) { d["objects"][1]["components"][0]["type"] = "Test.Nope"; },
       "objects[1] (id 3).components[0].type", "unknown component type Test.Nope"},
      {"not a component", [](json& d) { d["objects"][1]["components"][0]["type"] = "Test.Holder"; },
       "objects[1] (id 3).components[0].type", "is not a component"},
      {"fields", [](json& d) { d["objects"][1]["components"][0]["fields"] = 3; },
       "objects[1] (id 3).components[0].fields", "expected an object"},
      {"field type", [](json& d) { d["objects"][1]["components"][0]["fields"]["authored"] = "x"; },
       "objects[1] (id 3).components[0].fields.authored", "expected integer"},
      {"range",
       [](json& d) {
         // Spoils the root rather than the child, because the field of limited range sits on the
         // counted component there.
         d["objects"][0]["components"][0]["fields"] = {{"level", 300}};
       },
       "objects[0] (id 1).components[0].fields.level", "integer out of range"},
      {"missing asset",
       [](json& d) {
         d["objects"][1]["components"][0]["fields"]["other"] = {{"$asset", "t/none"}};
       },
       "objects[1] (id 3).components[0].fields.other", "asset t/none not found"},
      {"missing id",
       [](json& d) {
         // The document holds ids 1 to 4, so 9 leads nowhere.
         d["objects"][1]["components"][0]["fields"]["peer"] = {{"$ref", 9}};
       },
       "objects[1] (id 3).components[0].fields.peer", "no object with id 9"},
      {"wrong kind",
       [](json& d) {
         // Id 2 exists, but it is the counted component, while peer wants a Test.Probe. The
         // reference resolves and still has to be refused.
         d["objects"][1]["components"][0]["fields"]["peer"] = {{"$ref", 2}};
       },
       "objects[1] (id 3).components[0].fields.peer", "object 2 is not a Test.Probe"},
      {"wrong asset",
       [](json& d) {
         // The asset loads, but its object carries no probe that peer could refer to.
         d["objects"][1]["components"][0]["fields"]["peer"] = {{"$asset", "t/other"}};
       },
       "objects[1] (id 3).components[0].fields.peer", "asset t/other is not a Test.Probe"},
      {"template type",
       [](json& d) {
         d["objects"].push_back(json{{"id", 5}, {"template", 5}, {"parent", 1}});
       },
       "objects[2] (id 5).template", "expected a template path"},
      {"template missing",
       [](json& d) {
         d["objects"].push_back(json{{"id", 5}, {"template", "t/none"}, {"parent", 1}});
       },
       "objects[2] (id 5).template", "template t/none not found"},
      {"template no id",
       [](json& d) {
         // The entry is sound apart from its id, so the place can name only the index.
         d["objects"].push_back(json{{"template", "t/other"}, {"parent", 1}});
       },
       "objects[2]", "missing id"},
      {"override",
       [](json& d) {
         // Names an object that t/other does not contain. The place leads to the path inside the
         // override, while the reason names the template that was searched.
         d["objects"].push_back(json{{"id", 5},
                                     {"template", "t/other"},
                                     {"parent", 1},
                                     {"overrides", json::array({json{{"path", "Nowhere"}}})}});
       },
       "objects[2] (id 5).overrides[0].path", "path Nowhere not found in t/other"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = Scene(GoodObjects());
    c.spoil(doc);
    // Each case gets a path of its own, t/case0 for the first, t/case1 for the second, so no case
    // meets the document of another.
    std::string path = "t/case" + std::to_string(i++);
    AssetError e = LoadFails(path, doc);
    // The extension is part of the search so that t/case1 is not taken for found in t/case10.json.
    EXPECT_NE(e.file.find(path + ".json"), std::string::npos) << e.what();
    EXPECT_EQ(e.where, c.where) << e.what();
    EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.what();
    // The counted component belongs to the root, which comes before the child that most cases
    // spoil. A loader that had built the root when it met the fault, and did not clean up, would
    // show here.
    EXPECT_EQ(Counted::Live(), 0) << "a failed load leaves no object behind";
  }
  // the same document without the fault loads
  EXPECT_NE(engine().Assets().Load("t/other"), nullptr);
  AddAsset("t/good", Scene(GoodObjects()));
  EXPECT_NE(engine().Assets().Load("t/good"), nullptr);
  // The one instance is the component inside the cached template t/good.
  EXPECT_EQ(Counted::Live(), 1);
}

TEST_F(LoadErrors, ASceneThatFailsLeavesNoObjectInTheEngine) {
  json doc = Scene(GoodObjects());
  // No object has id 42. The error concerns a reference, not the shape of the document, so the
  // objects themselves are all well formed.
  doc["objects"][1]["components"][0]["fields"]["peer"] = {{"$ref", 42}};
  try {
    LoadTestScene("Broken", doc);
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(e.file.find("scenes/Broken.json"), std::string::npos) << e.what();
    EXPECT_EQ(e.where, "objects[1] (id 3).components[0].fields.peer");
  }
  EXPECT_EQ(Counted::Live(), 0);
  // A half-loaded scene could also leave its objects findable by name, so this looks for the root
  // as well as counting components.
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  json other = Scene(GoodObjects());
  // A format that is known, but for data assets. The objects are sound, so the refusal must come
  // from the format alone.
  other["format"] = "zolt-asset/1";
  EXPECT_THROW(LoadTestScene("NotAScene", other), AssetError);
}

TEST_F(LoadErrors, MalformedDataAssetsAreRefused) {
  // Wraps fields in an otherwise correct Holder document, so a case built with it can fail only
  // within the fields.
  auto asset = [](json fields) {
    return json{{"format", "zolt-asset/1"}, {"type", "Test.Holder"}, {"fields", std::move(fields)}};
  };
  // Each case brings a whole document, since many of the faults lie outside the fields. An empty
  // place stands for the document as a whole. The "count" case uses 1e20, a whole number far
  // beyond what an int can hold.
  struct Case {
    const char* name;
    json doc;
    const char* where;
    const char* reason;
  } cases[] = {
      {"not an object", json::array({1}), "", "expected an asset document"},
      {"format type", json{{"format", 1}}, "format", "expected a text"},
      {"unknown format", json{{"format", "zolt-asset/9"}}, "format", "unknown format zolt-asset/9"},
      {"no type", json{{"format", "zolt-asset/1"}}, "type", "missing type"},
      {"type type", json{{"format", "zolt-asset/1"}, {"type", json::array()}}, "type", "expected a type name"},
      {"not an asset", json{{"format", "zolt-asset/1"}, {"type", "Test.Probe"}}, "type", "is not an asset"},
      {"fields", json{{"format", "zolt-asset/1"}, {"type", "Test.Holder"}, {"fields", json::array()}}, "fields",
       "expected object"},
      {"count", asset({{"count", 1e20}}), "fields.count", "not an integer of the field's range"},
      {"prefab", asset({{"prefab", {{"$asset", "t/gone"}}}}), "fields.prefab", "asset t/gone not found"},
      {"prefab kind", asset({{"prefab", {{"$asset", "d/self"}}}}), "fields.prefab",
       "asset d/self is not a engine.GameObject"},
  };
  // A valid Holder, added before the loop because the "prefab kind" case refers to it: the asset
  // is found but is not a GameObject.
  AddAsset("d/self", asset(json::object()));
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = "d/case" + std::to_string(i++);
    AssetError e = LoadFails(path, c.doc);
    EXPECT_NE(e.file.find(path + ".json"), std::string::npos) << e.what();
    EXPECT_EQ(e.where, c.where) << e.what();
    EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.what();
    // Loading again must throw again. If the failed attempt had left an entry in the cache, the
    // second call would return it instead.
    EXPECT_THROW(engine().Assets().Load(path), AssetError) << "a failed asset is not cached";
  }
  // a missing path is the documented probe: nullptr and no log
  log().Clear();
  // Strict references are still on here. They govern references written inside documents, while
  // asking directly for a path that does not exist is an ordinary question with nullptr as its
  // answer.
  EXPECT_EQ(engine().Assets().Load("d/none"), nullptr);
  EXPECT_EQ(Resources::Load<GameObject>("none/here"), nullptr);
  EXPECT_TRUE(log().Entries().empty());
}

TEST_F(LoadErrors, AMissingAssetIsAWarningAndNoneUnlessReferencesAreStrict) {
  engine().Assets().SetStrictReferences(false);
  // Pairs the missing prefab with a sound count, so the test can tell whether the rest of the
  // fields are still read after the warning.
  AddAsset("d/holder", json{{"format", "zolt-asset/1"},
                            {"type", "Test.Holder"},
                            {"fields", {{"prefab", {{"$asset", "t/later"}}}, {"count", 2}}}});
  log().Clear();
  auto* h = engine().Assets().Load<loaderrors::Holder>("d/holder");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->prefab.Get(), nullptr);
  EXPECT_EQ(h->count, 2);
  ASSERT_EQ(log().Count(LogLevel::Warning), 1);
  // The warning carries the same file, place and reason as the strict error, followed by what was
  // done instead.
  EXPECT_TRUE(log().ContainsSubstring("d/holder.json: fields.prefab: asset t/later not found, read as none"));
  // a strict load of the same text refuses it
  engine().Assets().SetStrictReferences(true);
  // Uses a new path, because d/holder has already been loaded and would come from the cache.
  AssetError e = LoadFails(
      "d/strict",
      json{{"format", "zolt-asset/1"}, {"type", "Test.Holder"}, {"fields", {{"prefab", {{"$asset", "t/later"}}}}}});
  EXPECT_EQ(e.where, "fields.prefab");
  EXPECT_EQ(e.reason, "asset t/later not found");
}

TEST_F(LoadErrors, ATemplateThatRefersToItselfWhileLoadingIsAnError) {
  json doc = Scene(GoodObjects());
  // The probe in t/self refers to the asset t/self, so resolving it asks for a template whose own
  // load has not finished. This has to end in an error rather than in loading the same document
  // over and over.
  doc["objects"][1]["components"][0]["fields"]["other"] = {{"$asset", "t/self"}};
  AssetError e = LoadFails("t/self", doc);
  EXPECT_NE(e.reason.find("refers to itself"), std::string::npos) << e.what();
  EXPECT_EQ(Counted::Live(), 0);
}

}  // namespace
