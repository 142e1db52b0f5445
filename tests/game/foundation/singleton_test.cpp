// Lazy singletons: found, made or copied from a resource template, set up exactly once per registration.
#include "foundation/singleton.hpp"

#include <gtest/gtest.h>

#include "engine/scene/scene_system.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace probe {

// Counts how often registration ran Setup, which is how the tests tell a single set-up from a
// repeated or skipped one.
class Manager : public Zolt::Singleton<Manager> {
  ENGINE_TYPE(Manager, Zolt::Singleton<Manager>, "Zolt.Probe.Manager")

 public:
  int setups = 0;

 protected:
  void Setup() override { ++setups; }
};

class Service : public Zolt::ResourcesSingleton<Service> {
  ENGINE_TYPE(Service, Zolt::ResourcesSingleton<Service>, "Zolt.Probe.Service")

 public:
  int setups = 0;
  int authored = 0;
  // Only authored is listed as a field, so a template can supply it, while setups starts at 0 in a
  // new copy and counts Setup calls alone.
  ENGINE_FIELDS(authored)

 protected:
  void Setup() override {
    ++setups;
    // Keeps the copy alive across scene loads; the test below relies on this when it reads the
    // same pointer after loading another scene.
    engine::Object::DontDestroyOnLoad(&gameObject());
  }
};

// No test adds a template for this type, so Instance must throw before it gets as far as Setup.
class Unlisted : public Zolt::ResourcesSingleton<Unlisted> {
  ENGINE_TYPE(Unlisted, Zolt::ResourcesSingleton<Unlisted>, "Zolt.Probe.Unlisted")

 protected:
  void Setup() override { FAIL() << "no template, no set-up"; }
};

}  // namespace probe

namespace {

using engine::json;

// Object i gets id 10 + 2i and its component 11 + 2i, so two managers use 10, 11 and 12, 13
// without a clash. Ids below 10 stay free for objects a test adds itself.
json SceneWith(int managers) {
  json objects = json::array();
  for (int i = 0; i < managers; ++i)
    objects.push_back({{"id", 10 + 2 * i},
                       {"name", "Holder" + std::to_string(i)},
                       {"components", json::array({{{"id", 11 + 2 * i}, {"type", "Zolt.Probe.Manager"}}})}});
  return {{"format", "zolt-scene/1"}, {"objects", objects}};
}

class SingletonTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Scene and template data refer to components by type name, so the types are registered before
    // a test loads either.
    engine::Engine::Types().Register<probe::Manager>();
    engine::Engine::Types().Register<probe::Service>();
    // The registration is static and outlives a single test. Without the reset, Instance could
    // start from what an earlier test registered instead of searching.
    probe::Manager::ResetInstance();
  }
};

TEST_F(SingletonTest, FirstAccessWithoutOneInTheScenesMakesOneNamedObjectSetUpOnce) {
  probe::Manager* m = probe::Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().Name(), "[Zolt.Probe.Manager]");
  EXPECT_EQ(m->setups, 1);
  // A second access returns the registered object; the counts below show that it neither makes
  // another one nor runs Setup again.
  EXPECT_EQ(probe::Manager::Instance(), m);
  EXPECT_EQ(engine::Object::FindObjectsOfType<probe::Manager>().size(), 1u);
  EXPECT_EQ(m->setups, 1);
}

TEST_F(SingletonTest, OneFoundInTheSceneIsRegisteredAndTheSecondIsLeftAlone) {
  LoadTestScene("Two", SceneWith(2));
  probe::Manager* m = probe::Manager::Instance();
  EXPECT_EQ(m->gameObject().Name(), "Holder0") << "the first component of the scene, awakened before any access";
  EXPECT_EQ(m->setups, 1);
  auto all = engine::Object::FindObjectsOfType<probe::Manager>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->setups, 0) << "a later copy is neither set up nor destroyed";
  // Gives a deferred destruction time to take effect, so the count of 2 shows that the extra
  // manager really stays.
  Frames(2);
  EXPECT_EQ(engine::Object::FindObjectsOfType<probe::Manager>().size(), 2u);
}

// A component that reads Instance while the scene is still being awakened finds the manager placed after it, which
// then must not set itself up again in its own Awake.
class EarlyReader : public engine::Behaviour {
  ENGINE_TYPE(EarlyReader, engine::Behaviour, "Zolt.Probe.EarlyReader")

 public:
  probe::Manager* seen = nullptr;

 protected:
  // Runs during scene loading, when the manager placed later has not had its own Awake. Instance
  // has to find and set up that manager here, and its later Awake must recognise that it is
  // already registered.
  void Awake() override { seen = probe::Manager::Instance(); }
};

TEST_F(SingletonTest, AnInstanceFoundBeforeItsOwnAwakeIsNotSetUpTwice) {
  engine::Engine::Types().Register<EarlyReader>();
  json scene = SceneWith(1);
  // Put at the front because objects awaken in scene order: the reader's Awake must come before
  // that of Holder0 for this case to arise at all.
  scene["objects"].insert(scene["objects"].begin(),
                          json{{"id", 1},
                               {"name", "Reader"},
                               {"components", json::array({{{"id", 2}, {"type", "Zolt.Probe.EarlyReader"}}})}});
  LoadTestScene("Early", scene);
  auto* reader = engine::Object::FindObjectOfType<EarlyReader>();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->seen, nullptr);
  EXPECT_EQ(reader->seen->gameObject().Name(), "Holder0");
  EXPECT_EQ(reader->seen->setups, 1);
}

TEST_F(SingletonTest, AfterItsSceneIsGoneTheNextAccessRegistersAnotherWithItsOwnSetup) {
  LoadTestScene("First", SceneWith(1));
  probe::Manager* first = probe::Manager::Instance();
  EXPECT_EQ(first->gameObject().Name(), "Holder0");
  AddAsset("scenes/Empty", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
  engine::SceneManager::LoadScene("Empty");
  // Lets the scene change complete. After it, first points to a destroyed object and must not be
  // read; a new object could even share its address, so the name and the set-up count identify the
  // second one.
  Frames(2);
  probe::Manager* second = probe::Manager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject().Name(), "[Zolt.Probe.Manager]");
  EXPECT_EQ(second->setups, 1);
}

TEST_F(SingletonTest, ResetInstanceSearchesAgainAndSetsTheSameObjectUpOnceMore) {
  probe::Manager* m = probe::Manager::Instance();
  // Only the registration is dropped. The object lives on, so the next Instance finds it by search
  // and runs Setup again, which makes 2.
  probe::Manager::ResetInstance();
  EXPECT_EQ(probe::Manager::Instance(), m);
  EXPECT_EQ(m->setups, 2);
}

TEST_F(SingletonTest, ResourcesSingletonCopiesItsTemplateNamesTheCopyAndKeepsIt) {
  // The key ends in the type's short name in brackets, and the copy is named after that rather
  // than after the template's own object, ServiceTemplate. The authored value 42 differs from the
  // default 0, so it can only come from the template.
  AddAsset("resources/Services/[Service]",
           json{{"format", "zolt-scene/1"},
                {"objects", json::array({{{"id", 1},
                                          {"name", "ServiceTemplate"},
                                          {"components", json::array({{{"id", 2},
                                                                       {"type", "Zolt.Probe.Service"},
                                                                       {"fields", {{"authored", 42}}}}})}}})}});
  probe::Service* s = probe::Service::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().Name(), "[Service]");
  EXPECT_EQ(s->authored, 42);
  EXPECT_EQ(s->setups, 1);
  EXPECT_FALSE(s->gameObject().IsTemplate());
  AddAsset("scenes/Other", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
  engine::SceneManager::LoadScene("Other");
  Frames(2);
  EXPECT_EQ(probe::Service::Instance(), s) << "kept across scene loads by its Setup";
  EXPECT_EQ(s->setups, 1);
}

TEST_F(SingletonTest, AMissingTemplateFailsWithTheFullTypeNameAndRegistersNothing) {
  // Caught by hand because the text of the error is checked too. HasInstance afterwards shows that
  // the failed lookup left nothing registered.
  try {
    probe::Unlisted::Instance();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "service Zolt.Probe.Unlisted not found in resources");
  }
  EXPECT_FALSE(probe::Unlisted::HasInstance());
}

}  // namespace
