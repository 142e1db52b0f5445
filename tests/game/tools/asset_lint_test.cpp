// The asset check on a small tree with one fault at a time, and the real tool on a copy of the shipped assets.
#include "tools/asset_lint/asset_lint.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "bootstrap.hpp"
#include "engine/engine.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::json;
using zolt::tools::LintItem;

// Checks that the asset lint gives one line for each broken item and none for a sound tree.
// CleanTree builds the tree in memory as path to JSON, a test breaks an entry, the fixture writes
// the result below its own temporary directory, and Lint runs the check in process and collects
// each item as text. The expected lines begin with the full path that File builds, so they hold
// only for the root the tree was written to. The last test leaves the fixture and starts the real
// tool on a copy of the shipped assets, reading its exit code and output.
json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}
// The path goes in without ".json": the fixture adds the extension when it writes a file, and
// references leave it out.
json Ref(const char* path) { return json{{"$asset", path}}; }
// A scene document of one object with one component. Given another registered type than the
// service, it stays well formed and only breaks the rule that the template holds its service.
json Service(const char* type) {
  return json{
      {"format", "zolt-scene/1"},
      {"objects", json::array({json{{"id", 1}, {"components", json::array({json{{"id", 2}, {"type", type}}})}}})}};
}

// A tree in which every check holds: a scene with an in-file reference and a template instance, a template, engine
// assets, a game table and the resources the game loads by name.
std::map<std::string, json> CleanTree() {
  // The keys are paths below the root without ".json", the same form that references use.
  std::map<std::string, json> t;
  // Build scenes are named relative to scenes/, so "Main" stands for the entry scenes/Main.
  t["project"] = {{"format", "zolt-project/1"}, {"buildScenes", {"Main"}}};
  // The faults below find their place in this scene by index: components[0] is the MeshFilter,
  // components[1] the renderer whose rootBone refers to object 1 by its id, and objects[1] (id 4)
  // the placed template with its override.
  t["scenes/Main"] = {
      {"format", "zolt-scene/1"},
      {"objects",
       json::array({json{{"id", 1},
                         {"name", "Root"},
                         {"components", json::array({json{{"id", 2},
                                                          {"type", "engine.MeshFilter"},
                                                          {"fields", {{"sharedMesh", Ref("meshes/box")}}}},
                                                     json{{"id", 3},
                                                          {"type", "engine.SkinnedMeshRenderer"},
                                                          {"fields", {{"rootBone", {{"$ref", 1}}}}}}})}},
                    json{{"id", 4},
                         {"template", "templates/thing"},
                         {"parent", 1},
                         {"overrides", json::array({json{{"path", ""},
                                                         {"component", "engine.MeshFilter"},
                                                         {"fields", {{"sharedMesh", Ref("meshes/box")}}}}})}}})}};
  // The ids start at 1 again although scenes/Main uses 1 to 4: an id has to be unique only within
  // its file.
  t["templates/thing"] = {
      {"format", "zolt-scene/1"},
      {"objects",
       json::array({json{{"id", 1},
                         {"name", "Thing"},
                         {"components", json::array({json{{"id", 2},
                                                          {"type", "engine.MeshFilter"},
                                                          {"fields", {{"sharedMesh", Ref("meshes/box")}}}}})}}})}};
  t["meshes/box"] = {{"format", "zolt-asset/1"}, {"type", "engine.Mesh"}, {"shape", "box"}};
  // Nothing in the clean tree refers to this material. It gives the tests an asset that exists but
  // does not fit a mesh field, so the fault is the type and not a missing file.
  t["materials/red"] = {{"format", "zolt-asset/1"}, {"type", "engine.Material"}, {"shader", "Zolt/Body"}};
  t["data/locations"] = Asset("Zolt.Data.TableLocations",
                              {{"items", json::array({json{{"itemId", 0}, {"world", Ref("templates/thing")}}})}});
  // The commands are polymorphic values whose class is named by "$type", three arrays deep; a
  // fault there has to be reported as fields.levels[0].waves[0].commands[0].
  t["data/progression"] = Asset(
      "Zolt.Data.TableProgression",
      {{"levels",
        json::array({json{
            {"waves", json::array({json{{"commands", json::array({json{{"$type", "Zolt.RuntimeFlow.NodeBeginWave"},
                                                                       {"$id", 1},
                                                                       {"command", 0}}})}}})}}})}});
  t["resources/Services/[DB]"] = Service("Zolt.Data.DB");
  t["resources/Services/[Drop]"] = Service("Zolt.RuntimeFlow.Drop");
  // No entry of the tree refers to this sprite, so if it is erased only the check for resources
  // needed by name can notice.
  t["resources/UI/icon_not_found"] = {{"format", "zolt-asset/1"}, {"type", "engine.Sprite"}};
  return t;
}

class AssetLintTest : public ::testing::Test {
 protected:
  // Registration comes before any Lint call, because the clean tree names Zolt types and a type
  // that is not registered is reported as unknown.
  void SetUp() override {
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    root = fs::temp_directory_path() / ("asset_lint_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Replaces the whole tree on disk. Clearing the root first matters for a case that erases an
  // entry, since a file left from an earlier Write would hide the fault. Extra files therefore
  // have to be added with WriteText after this call.
  void Write(const std::map<std::string, json>& tree) {
    fs::remove_all(root);
    for (const auto& [path, doc] : tree) WriteText(path, doc.dump(1));
  }
  void WriteText(const std::string& path, const std::string& text) {
    // An output stream does not create directories, and after Write has cleared the root even the
    // root itself is missing here.
    fs::create_directories((root / (path + ".json")).parent_path());
    std::ofstream(root / (path + ".json"), std::ios::binary) << text;
  }
  // Keeps the items in the order in which the check returns them; the test with three faults
  // relies on that order.
  std::vector<std::string> Lint() {
    std::vector<std::string> lines;
    for (const LintItem& item : zolt::tools::LintAssets(root)) lines.push_back(item.Line());
    return lines;
  }
  // The file need not exist: the case of the erased sprite expects a line that names a path with
  // nothing there.
  std::string File(const std::string& path) const { return (root / (path + ".json")).string(); }

  fs::path root;
};

// Used for failure messages only, so that a wrong number of lines shows what was reported.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// The ground for the other fixture tests: one reported line can be put down to the one broken
// entry only while the unbroken tree gives none.
TEST_F(AssetLintTest, ACleanTreeHasNothingToReport) {
  Write(CleanTree());
  EXPECT_EQ(Lint(), std::vector<std::string>{});
}

// Each case breaks one thing; the check reports that one item, naming the file, the place and the reason.
TEST_F(AssetLintTest, EachBrokenItemIsOneLineWithFilePlaceAndReason) {
  // A case is checked in one of two ways. With `field` null, `line` is the whole text after the
  // file name; with `field` set, `line` is only its beginning and the field's name has to appear
  // somewhere in the reported line.
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, json>&)> Break;
    const char* file;
    std::string line;  // after "<file>: "
    // Only the place and the field are fixed: the loader may name a value of the wrong type in its own words.
    const char* field = nullptr;
  };
  // The explicit json& return type is needed: without it the lambda would return a copy and the
  // faults would be written to that copy instead of the tree.
  auto mainFields = [](std::map<std::string, json>& t, size_t k) -> json& {
    return t["scenes/Main"]["objects"][0]["components"][k]["fields"];
  };
  const Case cases[] = {
      {"an asset that does not exist", [&](auto& t) { mainFields(t, 0)["sharedMesh"] = Ref("meshes/none"); },
       "scenes/Main", "objects[0] (id 1).components[0].fields.sharedMesh: asset meshes/none not found"},
      {"a reference of the wrong type",
       [&](auto& t) {
         // Id 2 is in the file, but it is the MeshFilter component itself, so the reference
         // resolves and fails on its type alone.
         mainFields(t, 0)["sharedMesh"] = {{"$ref", 2}};
       },
       "scenes/Main", "objects[0] (id 1).components[0]", "sharedMesh"},
      {"an id that the file does not hold",
       [&](auto& t) {
         // The ids of this scene are 1 to 4, so 99 fails at the lookup.
         mainFields(t, 1)["rootBone"] = {{"$ref", 99}};
       },
       "scenes/Main", "objects[0] (id 1).components[1].fields.rootBone: $ref 99 names no id of this file"},
      {"a misspelt field",
       [&](auto& t) {
         // Assigns the whole fields object, which also takes the correct sharedMesh away. The
         // single expected line shows that a field left out is no fault, only one that the type
         // does not have.
         mainFields(t, 0) = {{"sharedMsh", Ref("meshes/box")}};
       },
       "scenes/Main", "objects[0] (id 1).components[0].fields.sharedMsh: no field of that name"},
      {"an overridden field of the wrong type",
       [](auto& t) { t["scenes/Main"]["objects"][1]["overrides"][0]["fields"]["sharedMesh"] = Ref("materials/red"); },
       "scenes/Main", "objects[1] (id 4).overrides", "sharedMesh"},
      {"a template that does not exist", [](auto& t) { t["scenes/Main"]["objects"][1]["template"] = "templates/none"; },
       "scenes/Main", "objects[1] (id 4).template: template templates/none not found"},
      {"a component type that is not registered",
       [](auto& t) { t["templates/thing"]["objects"][0]["components"][0]["type"] = "engine.MeshFilta"; },
       "templates/thing", "objects[0] (id 1).components[0].type: unknown type engine.MeshFilta"},
      {"an id used twice", [](auto& t) { t["templates/thing"]["objects"][0]["components"][0]["id"] = 1; },
       "templates/thing", "objects[0] (id 1).components[0].id: id 1 is used twice in this file"},
      {"a template reference to a scene",
       [](auto& t) { t["data/locations"]["fields"]["items"][0]["world"] = Ref("scenes/Main"); }, "data/locations",
       "fields.items[0].world: scenes/Main is a scene, not a template"},
      {"an asset type that is not registered", [](auto& t) { t["data/locations"]["type"] = "Zolt.Data.TableLocation"; },
       "data/locations", "type: unknown type Zolt.Data.TableLocation"},
      {"a polymorphic value of an unknown type",
       [](auto& t) {
         t["data/progression"]["fields"]["levels"][0]["waves"][0]["commands"][0]["$type"] = "NodeBeginWav";
       },
       "data/progression", "fields.levels[0].waves[0].commands[0].$type: unknown type NodeBeginWav"},
      {"a build scene that does not exist",
       [](auto& t) {
         // "Main" stays in the list and is valid, so the report has to name index 1, the entry
         // that fails.
         t["project"]["buildScenes"] = {"Main", "Lobby"};
       },
       "project", "buildScenes[1]: scene Lobby not found"},
      {"the sprite shown for a missing icon", [](auto& t) { t.erase("resources/UI/icon_not_found"); },
       "resources/UI/icon_not_found", "missing: the game shows this sprite for every icon not set"},
      {"a service template without its service",
       [](auto& t) { t["resources/Services/[Drop]"] = Service("engine.MeshFilter"); }, "resources/Services/[Drop]",
       "the service template has no Zolt.RuntimeFlow.Drop on its root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh tree for every case, so that faults do not add up from one case to the next.
    auto tree = CleanTree();
    c.Break(tree);
    Write(tree);
    const std::vector<std::string> lines = Lint();
    if (!c.field) {
      // Comparing the whole vector checks the text and also that there is no second line.
      EXPECT_EQ(lines, std::vector<std::string>{File(c.file) + ": " + c.line});
      continue;
    }
    // Guards the access to lines[0] below. A failure here ends the whole test, so the cases after
    // it do not run.
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(lines[0].rfind(File(c.file) + ": " + c.line, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.field), std::string::npos) << lines[0];
  }
}

// The loader refuses such a value (a loader that left the field empty would meet the check that compares the
// fields written back); either way one line names the field and the value that did not fit.
TEST_F(AssetLintTest, AValueOfTheWrongTypeIsNamedWithTheFieldItMissed) {
  auto tree = CleanTree();
  // The material exists and the field exists; only the two do not fit. The line must therefore
  // name the override's field and the path of the value.
  tree["scenes/Main"]["objects"][1]["overrides"][0]["fields"]["sharedMesh"] = Ref("materials/red");
  Write(tree);
  const std::vector<std::string> lines = Lint();
  ASSERT_EQ(lines.size(), 1u) << Joined(lines);
  const std::string place = File("scenes/Main") + ": objects[1] (id 4).overrides[0].fields.sharedMesh: ";
  EXPECT_EQ(lines[0].rfind(place, 0), 0u) << lines[0];
  // The search starts after the place, so the value has to appear in the reason itself.
  EXPECT_NE(lines[0].find("materials/red", place.size()), std::string::npos) << lines[0];
}

// Three faults in three files: text cut off in the middle of an object, valid JSON of an unknown
// format, and a template with a lost reference. Text that cannot be parsed must not end the run
// before the other two are found.
TEST_F(AssetLintTest, TextThatIsNotAnAssetIsReportedAndDoesNotHideTheRest) {
  auto tree = CleanTree();
  tree["templates/thing"]["objects"][0]["components"][0]["fields"]["sharedMesh"] = Ref("meshes/gone");
  Write(tree);
  WriteText("meshes/broken", "{ \"format\": \"zolt-asset/1\", ");
  WriteText("notes/readme", "{ \"format\": \"notes/1\" }");
  const std::vector<std::string> lines = Lint();
  ASSERT_EQ(lines.size(), 3u) << Joined(lines);
  EXPECT_EQ(lines[0].rfind(File("meshes/broken") + ": ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("syntax error"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], File("notes/readme") + ": format: unknown format notes/1");
  // The template is broken and the scene that places it is not: one line, in the template's file.
  EXPECT_EQ(lines[2], File("templates/thing") +
                          ": objects[0] (id 1).components[0].fields.sharedMesh: asset meshes/gone not found");
}

// The tool itself, on the shipped assets with one reference broken.
TEST(AssetLintToolTest, ACopyOfTheShippedAssetsWithOneBrokenReferenceFailsNamingIt) {
  // The process id alone is enough for the name here, as only this test uses the prefix.
  const fs::path dir = fs::temp_directory_path() / ("asset_lint_copy_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The fault is put into a copy, so the shipped assets stay as they are. The recursive copy needs
  // its parent directory to exist already.
  fs::copy(engine::testing::AssetsRoot(), dir / "assets", fs::copy_options::recursive);
  const fs::path locations = dir / "assets/data/group0/locations.json";
  std::string text;
  {
    // The inner block closes the reader before the same file is opened again for writing.
    std::ifstream in(locations, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The quotes belong to the search text, so a longer path that merely begins this way does not
  // match. Only the first occurrence is replaced, the one in items[0] that the expected line
  // names.
  const std::string from = "\"templates/world/location_1/world\"";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "\"templates/world/location_9/world\"");
  std::ofstream(locations, std::ios::binary) << text;

  // Runs the tool through the shell and returns its exit code with what it wrote to standard
  // output. Standard error goes to a file of its own and so cannot mix into the compared text.
  auto run = [&](const fs::path& assets) {
    const std::string cmd = "'" + std::string(ZOLT_ASSET_LINT) + "' '" + assets.string() + "' > '" +
                            (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt", std::ios::binary);
    // std::system returns a wait status, not the exit code. A process ended by a signal has no
    // exit code and becomes -1, which matches neither 1 nor 2.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  };
  const auto [code, out] = run(dir / "assets");
  EXPECT_EQ(code, 1);
  // The whole output is compared, so the rest of the shipped assets must give no line and the tool
  // must print no summary on this stream.
  EXPECT_EQ(out, (dir / "assets/data/group0/locations.json").string() +
                     ": fields.items[0].world: asset templates/world/location_9/world not found\n");
  // A directory that does not exist gives 2, apart from the 1 for faults found in the assets.
  EXPECT_EQ(run(dir / "nowhere").first, 2);
  fs::remove_all(dir);
}

}  // namespace
