/*
 * Drives scene loading through whole frames and checks what a game would see: which objects exist,
 * which scene is active and in what order callbacks arrive. Scenes A and B each hold one probe
 * that logs its lifecycle calls, while the fixture logs the scene events. Requests made through
 * SceneManager take effect only when Frames runs, so tests ask, step and then look. LoadNow on the
 * engine's scene system loads inside the call instead and throws AssetError on a broken file.
 */
#include <gtest/gtest.h>

#include "../core/probe.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

// Builds a scene of one object with one probe. The name is also the probe's label, so
// SceneWith("a") gives an object found as a whose calls are logged as a.Awake. json::array is
// spelled out because a braced list of string-first pairs would become a JSON object.
json SceneWith(const std::string& objName) {
  return {{"format", "zolt-scene/1"},
          {"objects",
           json::array({{{"id", 1},
                         {"name", objName},
                         {"components", json::array({{{"type", "Test.Probe"}, {"fields", {{"label", objName}}}}})}}})}};
}

class Scenes : public engine::testing::EngineFixture {
 protected:
  std::vector<std::string> events;
  void SetUp() override {
    EngineFixture::SetUp();
    probe::Register();
    AddAsset("scenes/A", SceneWith("a"));
    AddAsset("scenes/B", SceneWith("b"));
    SceneManager::sceneLoaded().Add([this](Scene s, LoadSceneMode) { events.push_back("loaded " + s.name()); });
    SceneManager::sceneUnloaded().Add([this](Scene s) { events.push_back("unloaded"); });
    SceneManager::activeSceneChanged().Add([this](Scene, Scene to) { events.push_back("active " + to.name()); });
  }
};

TEST_F(Scenes, LoadsAreAppliedAtTheNextFrameNeverInsideTheCall) {
  SceneManager::LoadScene("A");
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  EXPECT_TRUE(events.empty());
  probe::Calls().clear();
  Frames(1);
  ASSERT_NE(GameObject::Find("a"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
  // A single load replaces the running scene, so the old one's unload is reported first, then the
  // switch to A, then the finished load.
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded", "active A", "loaded A"}));
  // sceneLoaded comes after Awake/OnEnable and before Start, which runs in the same frame's start pass
  EXPECT_EQ(probe::Calls(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start"}));
}

TEST_F(Scenes, AdditiveKeepsTheActiveSceneAndAsyncUnloadCompletesLater) {
  SceneManager::LoadScene("A");
  Frames(1);
  auto op = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  bool completed = false;
  op->completed.Add([&](AsyncOperation&) { completed = true; });
  EXPECT_FALSE(op->isDone());
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // An additive load puts B beside A without activating it; only the SetActiveScene call below
  // does that.
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
  EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("B")));
  GameObject* made = SpawnObject("made");
  EXPECT_EQ(made->scene().name(), "B") << "new roots join the active scene";
  Ref<GameObject> madeRef(made);
  auto un = SceneManager::UnloadSceneAsync("B");
  // Zero frames must not complete the unload; the next full frame does.
  Frames(0);
  EXPECT_FALSE(un->isDone());
  Frames(1);
  EXPECT_TRUE(un->isDone());
  EXPECT_FALSE(madeRef);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A") << "unloading the active scene activates the first remaining";
  EXPECT_EQ(GameObject::Find("b"), nullptr);
}

TEST_F(Scenes, AsyncOperationOutlivesLaterLoads) {
  auto op = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  Frames(1);
  for (int i = 0; i < 3; ++i) {  // later loads let the scene system forget finished operations
    SceneManager::LoadScene("A");
    Frames(1);
  }
  // The handle kept by the test must still report its final state, although three single loads
  // have since replaced B.
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->progress(), 1.0f);
}

TEST_F(Scenes, SceneFilesWithTemplatesAndOverridesBuildFromTheProjectAssets) {
  // This scene is not added by the test, so the checks below depend on the World blocks in the
  // project's own file.
  engine().Scenes().LoadNow("Test", LoadSceneMode::Single);
  GameObject* a = GameObject::Find("World/Block A");
  GameObject* b = GameObject::Find("World/Block B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(GameObject::Find("World/Block A/Top"), nullptr);
  EXPECT_EQ(GameObject::Find("World/Block B/Top"), nullptr) << "override made it inactive";
  EXPECT_FLOAT_EQ(a->transform().position().x, -2);
  EXPECT_NEAR(a->transform().Find("Top")->position().y, 1, 1e-6);
}

TEST_F(Scenes, ABrokenSceneNamesTheFileAndPlaceAndLeavesNothingBehind) {
  // The first object is valid and the second is not, so a failure partway has something to leave
  // behind. The reported place is the zero-based position: the object with id 2 is objects[1].
  AddAsset(
      "scenes/Broken",
      {{"format", "zolt-scene/1"},
       {"objects", json::array({{{"id", 1}, {"name", "ok"}},
                                {{"id", 2}, {"name", "bad"}, {"components", json::array({{{"type", "No.Such"}}})}}})}});
  try {
    engine().Scenes().LoadNow("Broken", LoadSceneMode::Additive);
    FAIL();
  } catch (const AssetError& e) {
    std::string w = e.what();
    EXPECT_NE(w.find("Broken.json"), std::string::npos) << w;
    EXPECT_NE(w.find("objects[1]"), std::string::npos) << w;
    EXPECT_NE(w.find("No.Such"), std::string::npos) << w;
  }
  EXPECT_EQ(GameObject::Find("ok"), nullptr);
  EXPECT_FALSE(SceneManager::GetSceneByName("Broken").IsValid());
}

// Counts live instances, so a test sees whether a failed build left objects behind.
class Counted : public Behaviour {
  ENGINE_TYPE(Counted, Behaviour, "Test.Counted")
 public:
  static inline int live = 0;
  Counted() { ++live; }
  ~Counted() override { --live; }
};
// Its reference fails only when the file's references are resolved, after every object is built.
class BadLink : public Behaviour {
  ENGINE_TYPE(BadLink, Behaviour, "Test.BadLink")
 public:
  void ReadFields(const json&, ReadContext& ctx) override {
    // The file name is copied into the callback because it runs after ReadFields has returned.
    ctx.Defer([file = ctx.file] { throw SerializationError(file + ": objects[1]: link to a missing object"); });
  }
};

TEST_F(Scenes, AFailedSingleLoadKeepsTheOldSceneRunning) {
  Engine::Types().Register<Counted>();
  Engine::Types().Register<BadLink>();
  struct Case {
    const char* what;
    json badComponent;
    const char* reason;
  };
  // The two cases fail at different stages: the first while components are created, the second
  // once both objects exist and links are resolved. By then the Counted component of the first
  // object is alive and has to be destroyed again.
  const Case cases[] = {
      {"an unknown component type", {{"type", "No.Such"}}, "No.Such"},
      {"a reference that fails to resolve",
       {{"type", "Test.BadLink"}, {"fields", json::object()}},
       "link to a missing object"},
  };
  SceneManager::LoadScene("A");
  Frames(1);
  std::vector<std::string> failures;
  engine().Scenes().loadFailed.Add(
      [&failures](const std::string& name, const std::string& reason) { failures.push_back(name + ": " + reason); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddAsset("scenes/Broken",
             {{"format", "zolt-scene/1"},
              {"objects",
               json::array({{{"id", 1}, {"name", "half"}, {"components", json::array({{{"type", "Test.Counted"}}})}},
                            {{"id", 2}, {"name", "bad"}, {"components", json::array({c.badComponent})}}})}});
    const int liveBefore = Counted::live;
    SceneManager::LoadScene("Broken");
    // Cleared after the request but before the frames, so leftovers from loading A are gone and
    // anything logged later was caused by the failed load.
    events.clear();
    probe::Calls().clear();
    log().Clear();
    // The second frame would show a failed request being retried, which would add a second entry
    // to failures.
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_NE(GameObject::Find("a"), nullptr);
    EXPECT_TRUE(probe::Calls().empty()) << "the old scene's objects were disabled or destroyed";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Counted::live, liveBefore) << "half-built objects remain";
    EXPECT_FALSE(SceneManager::GetSceneByName("Broken").IsValid());
    EXPECT_TRUE(log().ContainsSubstring("loading scene 'Broken': ")) << ::testing::PrintToString(log().Texts());
    EXPECT_TRUE(log().ContainsSubstring("Broken.json"));
    EXPECT_TRUE(log().ContainsSubstring(c.reason));
    ASSERT_EQ(failures.size(), 1u) << "the front ends are told of the failed load once";
    EXPECT_EQ(failures[0].rfind("Broken: ", 0), 0u) << failures[0];
    EXPECT_NE(failures[0].find(c.reason), std::string::npos) << failures[0];
    // Both cases share this list, and each expects exactly one entry in it.
    failures.clear();
  }
}

}  // namespace
