/*
 * Checks when the engine calls a component's callbacks and what becomes of objects as they are
 * activated, copied, searched for, carried across scenes and destroyed. Most tests attach a probe
 * component that appends "label.Callback" to a shared list, do something, step a frame and compare
 * the list with the expected order. Others define small components of their own that count, throw
 * or act from inside a callback. Destroy takes effect only in a later frame step, so tests step
 * once before they look for the result, while DestroyImmediate works at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "probe.hpp"

using namespace engine;
using probe::Calls;
using probe::Probe;

namespace {

class LifecycleOrder : public engine::testing::EngineFixture {
 protected:
  // The call list is shared by all tests of the process, so it is emptied here to drop entries
  // left by an earlier one.
  void SetUp() override {
    EngineFixture::SetUp();
    probe::Register();
    Calls().clear();
  }
  // A parent of 0 means a root object, and the key is then left out. The component's id is ten
  // times the object's, so ids 1 to 5 give components 10 to 50 and no number is used twice in a
  // scene.
  static json ProbeObject(int id, const char* label, int parent = 0, bool active = true, bool enabled = true) {
    json o = {{"id", id},
              {"name", label},
              {"active", active},
              {"components",
               json::array(
                   {{{"id", id * 10}, {"type", "Test.Probe"}, {"enabled", enabled}, {"fields", {{"label", label}}}}})}};
    if (parent) o["parent"] = parent;
    return o;
  }
};

// Awake and OnEnable come as a pair for one object before the next object's turn, and a child
// follows its parent. A disabled component still gets Awake, while one on an inactive object gets
// nothing. Start waits for the first frame and goes to enabled components only.
TEST_F(LifecycleOrder, SceneLoadAwakesEveryObjectBeforeStartInPreOrder) {
  json doc = {{"format", "zolt-scene/1"},
              {"objects", json::array({ProbeObject(1, "A"), ProbeObject(2, "A1", 1), ProbeObject(3, "B"),
                                       ProbeObject(4, "Off", 0, false), ProbeObject(5, "Disabled", 0, true, false)})}};
  LoadTestScene("Probe", doc);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake",
                                               "B.OnEnable", "Disabled.Awake"}));
  Calls().clear();
  Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Start", "A1.Start", "B.Start"}));
}

TEST_F(LifecycleOrder, AddComponentSetActiveAndDestroyFollowTheDocumentedOrder) {
  GameObject* go = SpawnObject("go");
  auto* p = go->AddComponent<Probe>();  // Awake and OnEnable run inside the call on an active object
  p->label = "P";
  // The label is set only after AddComponent has returned, so callbacks made inside that call
  // still show the probe's default "?".
  EXPECT_EQ(Calls(), (std::vector<std::string>{"?.Awake", "?.OnEnable"}));
  Calls().clear();
  Frames(1);
  go->SetActive(false);
  go->SetActive(true);
  p->SetEnabled(false);
  p->SetEnabled(true);
  Object::Destroy(go);
  // Start appears once, from the frame above, and is not repeated by the later toggles. Destroy
  // has been called but has added nothing yet; its callbacks arrive in the next frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"P.Start", "P.OnDisable", "P.OnEnable", "P.OnDisable", "P.OnEnable"}));
  Calls().clear();
  Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"P.OnDisable", "P.OnDestroy"}));
}

TEST_F(LifecycleOrder, InactiveObjectAwakesOnFirstActivationOnly) {
  GameObject* go = SpawnObject("go");
  // The object is switched off before the component is added. In the other order, Awake would
  // already have run inside AddComponent.
  go->SetActive(false);
  auto* p = go->AddComponent<Probe>();
  p->label = "P";
  EXPECT_TRUE(Calls().empty());
  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"P.Awake", "P.OnEnable", "P.OnDisable", "P.OnEnable"}));
}

TEST_F(LifecycleOrder, InstantiateBuildsTheWholeCopyBeforeAnyCallback) {
  GameObject* root = SpawnObject("root");
  // An inactive original holds back the callbacks of the copy, so the test can tell building the
  // copy apart from waking it.
  root->SetActive(false);
  auto* a = root->AddComponent<Probe>();
  a->label = "R";
  GameObject* child = GameObject::Create("child", &root->transform());
  auto* b = child->AddComponent<Probe>();
  b->label = "C";
  a->peer = b;  // inside the copy: remapped
  Calls().clear();
  GameObject* copy = Object::Instantiate(*root);
  EXPECT_TRUE(Calls().empty()) << "inactive original gives an inactive copy";
  copy->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Awake", "R.OnEnable", "C.Awake", "C.OnEnable"}));
  // Awake of the root already sees the remapped reference to the copied child's component
  EXPECT_EQ(copy->GetComponent<Probe>()->peer.Get(), copy->transform().GetChild(0)->gameObject().GetComponent<Probe>());
}

TEST_F(LifecycleOrder, DestroyedObjectTestsPresentUntilTheDestructionPass) {
  auto* p = Spawn<Probe>("x");
  Ref<Probe> ref(p);
  Ref<GameObject> goRef(&p->gameObject());
  p->logUpdates = true;
  Frames(1);
  Calls().clear();
  Object::Destroy(&p->gameObject());
  EXPECT_TRUE(ref) << "still present in the frame of the call";
  EXPECT_TRUE(goRef);
  EXPECT_EQ(GameObject::Find("x"), nullptr) << "but no longer found";
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(ref, nullptr);
  EXPECT_THROW((void)ref->label, MissingReference);
  // The label was never set, "x" being the name of the game object, so an Update would have been
  // recorded as "?.Update".
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "?.Update"), 0) << "no Update after Destroy";
}

TEST_F(LifecycleOrder, DelayedDestroyCountsScaledTime) {
  GameObject* go = SpawnObject("late");
  Ref<GameObject> r(go);
  Object::Destroy(go, 1.0f);
  SetTimeScale(0.5f);
  // Seconds has to count scaled time here: 0.9 falls short of the delay of 1.0, and 0.9 + 0.2 =
  // 1.1 passes it. In real seconds at half speed, 1.1 would amount to only 0.55 and the object
  // would still be there.
  Seconds(0.9);
  EXPECT_TRUE(r);
  Seconds(0.2);
  EXPECT_FALSE(r);
}

// What OnDisable makes on its own dying object goes with it: no callbacks, no survivors.
TEST_F(LifecycleOrder, ObjectsMadeDuringDestructionGoWithTheDestroyedObject) {
  struct Made {
    Ref<Probe> component;
    Ref<GameObject> child;
  };
  struct Maker : Behaviour {
    ENGINE_TYPE(Maker, Behaviour, "Test.DestructionMaker")
   public:
    bool makeChild = false;
    Made* out = nullptr;
    void OnDisable() override {
      // OnDisable also runs when a component is merely switched off, and nothing is to be made
      // then.
      if (!IsDestroying()) return;
      GameObject* on = &gameObject();
      if (makeChild) {
        on = GameObject::Create("late child", &transform());
        out->child = on;
      }
      out->component = on->AddComponent<Probe>();
    }
  };
  for (bool makeChild : {false, true}) {
    SCOPED_TRACE(makeChild ? "child made in OnDisable" : "component added in OnDisable");
    Made made;
    GameObject* go = SpawnObject("dying");
    auto* m = go->AddComponent<Maker>();  // the component list is full: adding one moves it
    m->makeChild = makeChild;
    m->out = &made;
    go->AddComponent<Probe>()->label = "P";
    Frames(1);
    Calls().clear();
    Object::Destroy(go);
    Frames(1);
    // A probe records every callback it gets, and the late one carries no label. Any "?" entry in
    // this list would mean that it had been woken on a dying object.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"P.OnDisable", "P.OnDestroy"}));
    EXPECT_TRUE(made.component.Get() == nullptr) << "the late component outlived its object";
    EXPECT_TRUE(made.child.Get() == nullptr) << "the late child outlived its parent";
  }
}

TEST_F(LifecycleOrder, ExceptionInCallbackIsLoggedAndLoopGoesOn) {
  struct Thrower : Behaviour {
    ENGINE_TYPE(Thrower, Behaviour, "Test.Thrower")
   public:
    int updates = 0;
    void Update() override {
      ++updates;
      throw std::runtime_error("boom");
    }
  };
  auto* t = Spawn<Thrower>();
  Frames(3);
  // An exception must not switch the behaviour off: it is updated, and logged, in each of the
  // three frames.
  EXPECT_EQ(t->updates, 3);
  EXPECT_EQ(log().Count(LogLevel::Exception), 3);
  EXPECT_TRUE(log().Contains("Update of Test.Thrower 'Spawned': boom")) << "the log says where it came from";
}

// Update order with execution orders when a behaviour is re-enabled in the middle of the Update pass.
class Ordered : public Behaviour {
  ENGINE_TYPE(Ordered, Behaviour, "Test.OrderedEarly")
 public:
  std::string label;
  std::vector<std::string>* trace = nullptr;
  std::function<void()> once;  // runs after this Update's record, one time
  void Update() override {
    trace->push_back(label);
    // The function is moved out before it is called, so it runs only once and stays alive in f
    // even if it assigns to once again.
    if (auto f = std::exchange(once, nullptr)) f();
  }
};
class OrderedLate : public Ordered {
  ENGINE_TYPE(OrderedLate, Ordered, "Test.OrderedLate")
  ENGINE_EXECUTION_ORDER(10)
};

TEST_F(LifecycleOrder, ReEnablingMidUpdateKeepsEveryOtherUpdateInOrder) {
  struct Case {
    const char* what;
    char actor;
    bool actorDisablesItself;
    std::vector<std::string> sameFrame, nextFrame;
  };
  // B is off when the frame begins and is re-enabled by the actor. It must wait for the next frame
  // even when A is the actor and B's place in the order is still to come. In the last case D has
  // already recorded its update when it switches itself off, so it drops out only in the next
  // frame.
  const Case cases[] = {
      {"an earlier one re-enables", 'A', false, {"A", "C", "D"}, {"A", "B", "C", "D"}},
      {"a later-ordered one re-enables", 'C', false, {"A", "C", "D"}, {"A", "B", "C", "D"}},
      {"the last one disables itself and re-enables", 'D', true, {"A", "C", "D"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> trace;
    std::map<char, Ordered*> by;
    for (char l : {'A', 'B', 'C', 'D'}) {  // A and B at order 0, C and D at order 10
      Ordered* b = l < 'C' ? Spawn<Ordered>() : Spawn<OrderedLate>();
      b->label = std::string(1, l);
      b->trace = &trace;
      by[l] = b;
    }
    Frames(1);
    by['B']->SetEnabled(false);
    Frames(1);
    Ordered* actor = by[c.actor];
    actor->once = [&, actor] {
      if (c.actorDisablesItself) actor->SetEnabled(false);
      by['B']->SetEnabled(true);
    };
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, c.sameFrame);
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, c.nextFrame);
    // The behaviours hold a pointer to this iteration's trace, so they have to be gone before it
    // is. Destroy only schedules that, and the frame after it carries it out.
    for (auto& [l, b] : by) Object::Destroy(&b->gameObject());
    Frames(1);
  }
}

TEST_F(LifecycleOrder, EmptyUpdateIsNotDispatched) {
  struct Plain : Behaviour {
    ENGINE_TYPE(Plain, Behaviour, "Test.Plain")
  };
  struct Ticks : Plain {
    ENGINE_TYPE(Ticks, Plain, "Test.Ticks")
   public:
    int n = 0;
    void Update() override { ++n; }
  };
  // The hook belongs to the type, not to the instance: it is set only where a class overrides
  // Update, even if the base class has none.
  EXPECT_EQ(Plain::StaticType().hooks & kHookUpdate, 0u);
  EXPECT_NE(Ticks::StaticType().hooks & kHookUpdate, 0u);
  auto* t = Spawn<Ticks>();
  Frames(2);
  EXPECT_EQ(t->n, 2);
}

TEST_F(LifecycleOrder, FindFamilyWalksActiveObjectsInPreOrder) {
  GameObject* a = SpawnObject("a");
  GameObject* b = GameObject::Create("b", &a->transform());
  GameObject* c = GameObject::Create("c", &b->transform());
  // The deeper object gets its probe first, so a search in order of creation would return pc. Only
  // a walk from the root down finds pa first.
  auto* pc = c->AddComponent<Probe>();
  auto* pa = a->AddComponent<Probe>();
  EXPECT_EQ(GameObject::Find("c"), c);
  EXPECT_EQ(GameObject::Find("a/b/c"), c);
  EXPECT_EQ(GameObject::Find("/b"), nullptr) << "rooted path must start at a root";
  EXPECT_EQ(Object::FindObjectOfType<Probe>(), pa) << "pre-order: the root's component first";
  EXPECT_EQ(a->GetComponentInChildren<Probe>(), pa);
  EXPECT_EQ(b->GetComponentInChildren<Probe>(), pc);
  EXPECT_EQ(c->GetComponentInParent<Probe>(), pc);
  // The search starts at the object itself, which is why c finds its own probe, and climbs only
  // when there is none, as from b to a.
  EXPECT_EQ(b->GetComponentInParent<Probe>(), pa);
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("c"), nullptr);
  EXPECT_EQ(Object::FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(Object::FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(a->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(&a->transform().Find("b/c")->gameObject(), c) << "Transform::Find sees inactive children";
}

TEST_F(LifecycleOrder, DontDestroyOnLoadSurvivesSingleLoad) {
  json empty = {{"format", "zolt-scene/1"}, {"objects", json::array()}};
  LoadTestScene("One", empty);
  GameObject* keep = SpawnObject("keep");
  GameObject* lose = SpawnObject("lose");
  Object::DontDestroyOnLoad(keep);
  // The references are taken before the load, because the raw pointer to the lost object must not
  // be used afterwards.
  Ref<GameObject> k(keep), l(lose);
  engine().Assets().AddDocument("scenes/Two", empty);
  SceneManager::LoadScene("Two");
  Frames(1);
  EXPECT_TRUE(k);
  EXPECT_FALSE(l);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Two");
  EXPECT_EQ(GameObject::Find("keep"), keep);
}

// Counts its live instances, so that a test sees each object of a big batch deleted exactly once.
class Tally : public Component {
  ENGINE_TYPE(Tally, Component, "Test.Tally")
 public:
  // The count goes up in the constructor and down in the destructor, so an object that leaks or is
  // deleted twice shifts the total.
  Tally() { ++Live(); }
  ~Tally() override { --Live(); }
  static int& Live() {
    static int n = 0;
    return n;
  }
};

// The engine's table of the objects it owns grows past its first size and closes the holes destruction leaves, and
// liveness tokens are reused: whatever the order, every object goes exactly once, and a reference to one that went
// stays dead while new objects take the room it left.
TEST_F(LifecycleOrder, ThousandsOfObjectsMadeAndDestroyedInAnyOrderEachGoOnce) {
  const int before = Tally::Live();
  std::vector<GameObject*> made;
  for (int i = 0; i < 3000; ++i) {
    GameObject* go = SpawnObject("n");
    go->AddComponent<Tally>();
    // Every fifth object gets a child with a tally of its own: 3000 + 600 = 3600.
    if (i % 5 == 0) GameObject::Create("kid", &go->transform())->AddComponent<Tally>();
    made.push_back(go);
  }
  EXPECT_EQ(Tally::Live(), before + 3600);
  std::vector<Ref<GameObject>> gone;
  // Every third object goes at once, 1000 in all. Those whose index is also a multiple of 5 take a
  // child along, which is every fifteenth of 3000, or 200.
  for (size_t i = 0; i < made.size(); i += 3) {
    gone.emplace_back(made[i]);
    Object::DestroyImmediate(made[i]);
  }
  EXPECT_EQ(Tally::Live(), before + 3600 - 1000 - 200);
  for (int i = 0; i < 1000; ++i) SpawnObject("m")->AddComponent<Tally>();
  for (const auto& r : gone) EXPECT_FALSE(r);
  // Goes backwards, so the order differs from that of creation, and the test before the decrement
  // keeps the unsigned index from wrapping. Multiples of 3 are skipped because those pointers
  // already refer to deleted objects. This removes the other 2000 objects with their 400 children,
  // leaving just the 1000 made in between.
  for (size_t i = made.size(); i-- > 0;)
    if (i % 3) Object::Destroy(made[i]);
  Frames(1);
  EXPECT_EQ(Tally::Live(), before + 1000);
  for (const auto& r : gone) EXPECT_FALSE(r);
}

}  // namespace
