// Copies made field by field must say exactly what writing the original and reading it back says: authored fields
// of every kind of value, references into the copy remapped, references out of it kept, run-time fields and unlisted
// struct members at their defaults. A template's copies follow the template's current shape, and a copy that fails
// leaves nothing behind.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../core/probe.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/serial/level_copy.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/rect_transform.hpp"

using namespace engine;

namespace copies {

// The values have a gap, so a path that kept an enumerator's position instead of its value would
// turn On (3) into something else.
enum class Mode { Off = 0, On = 3 };

struct Stats {
  int hp = 5;
  float speed = 1;
  int scratch = 7;  // not listed: copies start at the default
  // BuildRichTree fills a Stats with {9, 2.5, 99}; the copy must come out as {9, 2.5, 7}, with
  // scratch back at its initialiser.
  ENGINE_STRUCT_FIELDS(hp, speed)
};

struct Mark {
  int at = 0;
  std::string tag;
};
// Lists the fields from outside the struct, where Stats lists them inside; both ways of listing
// have to copy alike.
ENGINE_RECORD(Mark, at, tag)

class Step : public Serializable {
  ENGINE_TYPE(Step, Serializable, "Test.Step")
 public:
  int n = 0;
  // Points at another step without owning it; the owner is the Poly in Rich::steps. The rich tree
  // links two steps in a ring, so a copy has to translate this pointer rather than follow it.
  Step* next = nullptr;
  Ref<GameObject> where;
  ENGINE_FIELDS(n, next, where)
};

// Holds many kinds of value side by side: enum, nested struct, containers, optional, pair, owned
// polymorphic objects, raw pointer, event and rotation. A kind that copies wrongly shows as a
// difference between two Describe texts. A new kind of field belongs here, in ENGINE_FIELDS and in
// BuildRichTree, or the comparison will not exercise it.
class Rich : public Behaviour {
  ENGINE_TYPE(Rich, Behaviour, "Test.Rich")
 public:
  Mode mode = Mode::Off;
  Stats stats;
  std::vector<Ref<GameObject>> links;
  std::map<std::string, std::vector<int>> table;
  std::optional<Ref<Transform>> anchor;
  std::array<Vec3, 2> points{};
  std::set<int> tags;
  std::pair<int, std::string> label{0, ""};
  std::vector<Poly<Step>> steps;
  // A raw pointer to a component, possibly on another object. In the rich tree root's buddy points
  // down to a and the leaf's points back up to root, so remapping has to work whichever of the two
  // objects comes first.
  Rich* buddy = nullptr;
  Mark mark;
  UiEvent<> onHit;
  Quat turn{1, 0, 0, 0};
  // Missing from ENGINE_FIELDS below: the tree sets it to 6 and the copy is expected to read 0.
  int runtime = 0;
  ENGINE_FIELDS(mode, stats, links, table, anchor, points, tags, label, steps, buddy, mark, onHit, turn)
};

// Hand-written fields over a listed base, the way components with a layout of their own do it.
class Tagged : public Rich {
  ENGINE_TYPE(Tagged, Rich, "Test.Tagged")
 public:
  Ref<GameObject> extra;
  int code = 0;
  void WriteFields(json& out, WriteContext& ctx) const override {
    // The base level goes first and adds its keys to the same json object, so the keys of this
    // level must not repeat a name that Rich lists.
    Rich::WriteFields(out, ctx);
    WriteField(out, "extra", extra, ctx);
    WriteField(out, "code", code, ctx);
  }
  void ReadFields(const json& in, ReadContext& ctx) override {
    // Mirrors WriteFields: the base level fills its fields, then this level reads its own two
    // keys.
    Rich::ReadFields(in, ctx);
    ReadField(in, "extra", extra, ctx);
    ReadField(in, "code", code, ctx);
    // Only the reader refuses a negative code; WriteFields puts it out without complaint. When
    // this throws, the component exists and its other fields are already filled, which is the
    // half-built state that ACopyThatFailsLeavesNothingBehind needs.
    if (code < 0) throw SerializationError("negative code");
  }
};

// Listed fields over a hand-written level.
class Leaf : public Tagged {
  ENGINE_TYPE(Leaf, Tagged, "Test.Leaf")
 public:
  float weight = 0;
  // An instance crosses three levels: Rich with listed fields, Tagged with functions written by
  // hand, and this one listed again. Dropping any of them would lose keys from the text.
  ENGINE_FIELDS(weight)
};

// Counts its living instances: the constructor adds one and the destructor takes one away. A copy
// that is abandoned half way without destroying its components leaves the number higher than
// before.
class Counted : public Behaviour {
  ENGINE_TYPE(Counted, Behaviour, "Test.CopyCounted")
 public:
  Counted() { ++Live(); }
  ~Counted() override { --Live(); }
  static int& Live() {
    // The count lives as long as the process, across tests, so a test should compare with a
    // reading taken at its start instead of assuming zero.
    static int n = 0;
    return n;
  }
};

// Has listed fields like the others, but SetUp does not register it. The last test relies on that,
// so registering it there would break the test.
class Unlisted : public Behaviour {
  ENGINE_TYPE(Unlisted, Behaviour, "Test.Unlisted")
 public:
  int value = 0;
  ENGINE_FIELDS(value)
};

// Hand-written fields with a hand copy registered: a copy must not read its text.
class ByHand : public Behaviour {
  ENGINE_TYPE(ByHand, Behaviour, "Test.ByHand")
 public:
  Ref<GameObject> extra;
  int code = 0;
  // Number of calls to ReadFields in this process. Writing does not change it, so Describe can run
  // freely between two readings.
  static int& Reads() {
    static int n = 0;
    return n;
  }
  void WriteFields(json& out, WriteContext& ctx) const override {
    WriteField(out, "extra", extra, ctx);
    WriteField(out, "code", code, ctx);
  }
  void ReadFields(const json& in, ReadContext& ctx) override {
    ++Reads();
    ReadField(in, "extra", extra, ctx);
    ReadField(in, "code", code, ctx);
  }
};
// Copies this level straight from one instance to the other. The casts are unchecked, so both
// arguments must really be ByHand objects; registering the function under that type is what ties
// the two together.
void CopyByHand(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  auto& d = static_cast<ByHand&>(dst);
  const auto& s = static_cast<const ByHand&>(src);
  // Goes through CopyValue with the context so that a reference into the copied tree ends up at
  // the matching object of the copy. A plain assignment would leave it pointing into the original.
  CopyValue(d.extra, s.extra, ctx);
  d.code = s.code;
}
// The constant exists for the side effect of its initialiser, which registers the function during
// static initialisation, before the tests run.
[[maybe_unused]] const bool kByHandRegistered = RegisterLevelCopy<ByHand>(&CopyByHand);

}  // namespace copies

namespace {

using copies::Leaf;
using copies::Rich;
using copies::Step;
using copies::Tagged;

// Appends a parent before its children and siblings in their order. Trees of the same shape
// therefore give lists that match index by index, which is what makes the ids in Describe
// comparable.
void PreOrder(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (auto* c : go.transform().children()) PreOrder(c->gameObject(), out);
}

// The tree as the text path writes it, with ids given in pre-order; the root's name and pose left out, since a copy
// changes them. Two trees with equal texts and equal outside lists are copies of each other.
struct Text {
  std::string text;
  // Objects referred to from inside the tree that are not part of it, collected by the
  // WriteContext. They are compared as pointers, so an outward reference has to reach the very
  // same object and not merely a similar one.
  std::vector<Object*> outside;
};
// Works in two passes. The first marks every object and component as inside and gives it its id;
// the second writes them. With a single pass, a reference to something later in the tree, such as
// root's buddy on a, would be met before its target was known as inside.
Text Describe(GameObject& root) {
  std::vector<GameObject*> all;
  PreOrder(root, all);
  Text out;
  WriteContext w;
  // Must be set before anything is written, since the references that lead out of the tree are
  // gathered during writing.
  w.external = &out.outside;
  for (auto* g : all) {
    w.inside.insert(g);
    w.IdOf(g);
    for (auto& c : g->components()) {
      w.inside.insert(c.get());
      w.IdOf(c.get());
    }
  }
  json doc = json::array();
  for (auto* g : all) {
    json o{{"name", g == &root ? std::string() : g->Name()},
           {"active", g->activeSelf()},
           {"layer", g->layer()},
           {"tag", g->tag()},
           {"transformType", g->transform().GetType().name}};
    // For the root this stays an empty object, but the key is still written, so every entry has
    // the same layout.
    json tf = json::object();
    if (g != &root) g->transform().WriteFields(tf, w);
    o["transform"] = tf;
    // Slot 0 holds the transform, which was written just above under its own key.
    for (size_t i = 1; i < g->components().size(); ++i) {
      Component* c = g->components()[i].get();
      json f = json::object();
      c->WriteFields(f, w);
      json cj{{"type", c->GetType().name}, {"fields", f}};
      // The flag is a property of Behaviour and not one of the written fields, so it is added
      // here. Without it a copy that lost a disabled state would still give equal text. Components
      // that are not Behaviours get no such key.
      if (auto* b = dynamic_cast<Behaviour*>(c)) cj["enabled"] = b->enabled();
      o["components"].push_back(cj);
    }
    doc.push_back(o);
  }
  out.text = doc.dump();
  return out;
}

class Copies : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the registrations below go to the type registry
    // of the running engine.
    EngineFixture::SetUp();
    probe::Register();
    auto& t = Engine::Types();
    t.Register<Step>();
    t.Register<Rich>();
    t.Register<Tagged>();
    t.Register<Leaf>();
    t.Register<copies::Counted>();
    t.Register<copies::ByHand>();
  }

  // root (Rich) > a (Tagged, a RectTransform) > c (Probe); root > b (Leaf, inactive); plus an outside object and a
  // destroyed one, referred to from inside.
  GameObject* BuildRichTree() {
    outside = SpawnObject("outside");
    // Kept alive while the references are made and destroyed at the end, so that links holds a
    // reference to something that once existed, which is a different case from one that was null
    // from the start.
    GameObject* dead = SpawnObject("dead");
    root = SpawnObject("root");
    // A transform of another type than the default: the copy has to create the same type before
    // its fields, here the size delta, can be carried over.
    GameObject* a = GameObject::CreateWithTransform("a", "engine.RectTransform", &root->transform());
    GameObject* b = GameObject::Create("b", &root->transform());
    GameObject* c = GameObject::Create("c", &a->transform());
    a->SetLayer(5);
    a->SetTag("Player");
    b->SetActive(false);
    static_cast<RectTransform&>(a->transform()).SetSizeDelta({30, 40});
    c->transform().SetLocalPosition({1, 2, 3});
    c->transform().SetLocalScale({2, 2, 2});
    auto* r = root->AddComponent<Rich>();
    auto* t = a->AddComponent<Tagged>();
    auto* leaf = b->AddComponent<Leaf>();
    auto* p = c->AddComponent<probe::Probe>();
    p->label = "c";
    p->authored = 4;
    p->runtime = 8;
    // A component that refers to itself; in the copy this must be the copied probe.
    p->peer = p;
    p->other = outside;
    r->mode = copies::Mode::On;
    // The third value lands in scratch, which is not listed, so 99 must not appear in the copy.
    r->stats = {9, 2.5f, 99};
    // One entry for each fate of a reference: a child, an object outside, a dead object and a
    // grandchild.
    r->links = {a, outside, dead, c};
    // The empty list under "b" must survive as an entry with no elements and not vanish from the
    // map.
    r->table = {{"a", {1, 2}}, {"b", {}}};
    r->anchor = Ref<Transform>(&c->transform());
    r->points = {Vec3(1, 0, 0), Vec3(0, 0.3f, 0)};
    r->tags = {3, 1};
    r->label = {4, "four"};
    r->steps.emplace_back(std::make_unique<Step>());
    r->steps.emplace_back(std::make_unique<Step>());
    r->steps[0]->n = 1;
    // Together with the link back from step 1, this forms a ring inside the copied value.
    r->steps[0]->next = r->steps[1].get();
    r->steps[0]->where = a;
    r->steps[1]->n = 2;
    r->steps[1]->next = r->steps[0].get();
    r->steps[1]->where = outside;
    r->buddy = t;
    r->mark = {5, "m"};
    // The event's target is the probe on c, so remapping also has to reach references buried
    // inside an event's list of calls.
    r->onHit.persistent.push_back(PersistentCall{Ref<Object>(p), "Ping", MessageArg(3)});
    r->turn = math::Euler({0, 30, 0});
    r->runtime = 6;
    t->extra = root;
    t->code = 9;
    t->links = {outside, b};
    leaf->weight = 0.7f;
    leaf->buddy = r;
    leaf->extra = outside;
    leaf->SetEnabled(false);
    Object::Destroy(dead);
    // Destroy takes effect with the frame, so one frame runs before the tree is handed out;
    // otherwise the reference to dead would still be alive.
    Frames(1);
    return root;
  }

  // Both pointers are null until BuildRichTree has run.
  GameObject* root = nullptr;
  GameObject* outside = nullptr;
};

TEST_F(Copies, ACopySaysWhatTheTextPathSays) {
  BuildRichTree();
  // Taken before copying, so that it can be held against the copy and, once more, against the
  // original afterwards.
  Text before = Describe(*root);
  GameObject* copy = Object::Instantiate(*root);
  Text after = Describe(*copy);
  EXPECT_EQ(after.text, before.text);
  // Equal texts alone would not show that outward references kept their exact targets; the pointer
  // lists do.
  EXPECT_EQ(after.outside, before.outside);
  EXPECT_EQ(Describe(*root).text, before.text) << "the original is untouched";

  // the same facts, spelled out
  auto* r = copy->GetComponent<Rich>();
  GameObject& a = copy->transform().GetChild(0)->gameObject();
  GameObject& c = a.transform().GetChild(0)->gameObject();
  EXPECT_EQ(r->links[0].Get(), &a);
  EXPECT_EQ(r->links[1].Get(), outside);
  EXPECT_EQ(r->links[2].Get(), nullptr) << "a dead reference stays dead";
  EXPECT_EQ(r->links[3].Get(), &c);
  EXPECT_EQ(r->anchor->Get(), &c.transform());
  EXPECT_EQ(r->stats.scratch, 7) << "unlisted members start at their defaults";
  EXPECT_EQ(r->runtime, 0);
  ASSERT_EQ(r->steps.size(), 2u);
  // The copy must own new steps. Sharing them with the original would leave two owners for one
  // object.
  EXPECT_NE(r->steps[0].get(), root->GetComponent<Rich>()->steps[0].get());
  // Step 0 of the copy points at step 1 of the copy; the original's step 1 has to be translated on
  // the way.
  EXPECT_EQ(r->steps[0]->next, r->steps[1].get()) << "a pointer into the copied value";
  EXPECT_EQ(r->steps[1]->next, r->steps[0].get());
  EXPECT_EQ(r->steps[0]->where.Get(), &a);
  EXPECT_EQ(r->buddy, a.GetComponent<Tagged>());
  EXPECT_EQ(r->onHit.persistent.at(0).target.Get(), c.GetComponent<probe::Probe>());
  EXPECT_EQ(a.GetComponent<Tagged>()->extra.Get(), copy) << "through the hand-written level";
  EXPECT_EQ(static_cast<RectTransform&>(a.transform()).sizeDelta(), Vec2(30, 40));
  // Child 1 is b, created after a. Its Leaf refers upwards, to the Rich on the copied root.
  auto* leaf = copy->transform().GetChild(1)->GetComponent<Leaf>();
  EXPECT_EQ(leaf->buddy, r);
  EXPECT_FLOAT_EQ(leaf->weight, 0.7f);
  EXPECT_FALSE(leaf->enabled());
  EXPECT_EQ(c.GetComponent<probe::Probe>()->runtime, 0);
}

TEST_F(Copies, CopiesOfTemplatesFollowTheTemplatesCurrentShape) {
  AddAsset("t/shape",
           json{{"format", "zolt-scene/1"},
                {"objects",
                 json::array(
                     {json{{"id", 1},
                           {"name", "Shape"},
                           {"components", json::array({json{{"id", 2},
                                                            {"type", "Test.Probe"},
                                                            {"fields", {{"label", "a"}, {"other", {{"$ref", 3}}}}}}})}},
                      json{{"id", 3}, {"name", "Kid"}, {"parent", 1}},
                      json{{"id", 4}, {"name", "Other"}, {"parent", 1}}})}});
  // This is the cached template itself and not a copy, so the changes below alter what later
  // copies are made from.
  auto* tpl = engine().Assets().Load<GameObject>("t/shape");
  ASSERT_NE(tpl, nullptr);
  // Copied once before any change, so that anything remembered about the shape from this first
  // copy would be out of date in the cases that follow.
  Text first = Describe(*Object::Instantiate(*tpl));
  EXPECT_EQ(first.text, Describe(*tpl).text);

  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"a field", [&] { tpl->GetComponent<probe::Probe>()->label = "b"; }},
      {"a component",
       [&] { tpl->transform().GetChild(0)->gameObject().AddComponent<Rich>()->mode = copies::Mode::On; }},
      {"a child", [&] { Object::Instantiate(*SpawnObject("Extra"), &tpl->transform()); }},
      {"the child order", [&] { tpl->transform().GetChild(0)->SetAsLastSibling(); }},
      {"a grandchild", [&] { Object::Instantiate(*SpawnObject("Deep"), tpl->transform().GetChild(1)); }},
  };
  // The changes add up on one template, so the order of the cases matters. The children start as
  // Kid, Other; the third case makes them Kid, Other, Extra; the fourth moves Kid last, giving
  // Other, Extra, Kid; the last one then hangs its object under child 1, the copy of Extra.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    GameObject* copy = Object::Instantiate(*tpl);
    EXPECT_EQ(Describe(*copy).text, Describe(*tpl).text);
    EXPECT_FALSE(copy->IsTemplate());
    // Looked up by name because the fourth case moves Kid from index 0 to the end; the probe's
    // reference must still lead to the copy's own Kid.
    EXPECT_EQ(copy->GetComponent<probe::Probe>()->other.Get(), &copy->transform().Find("Kid")->gameObject());
  }
}

TEST_F(Copies, LevelsWithAHandCopySayWhatTheirTextSaysWithoutIt) {
  GameObject* src = SpawnObject("src");
  GameObject* kid = GameObject::Create("kid", &src->transform());
  auto* hand = src->AddComponent<copies::ByHand>();
  hand->extra = kid;
  hand->code = 4;
  // the bodies' reader applies mass and type through setters; each setting away from its default
  struct Body {
    float mass;
    bool kinematic;
  };
  // Gives kid two children named bone, one heavy and kinematic, one light and not, so both values
  // of the flag pass through the copy.
  for (Body b : {Body{3, true}, Body{0.5f, false}}) {
    auto* body = GameObject::Create("bone", &kid->transform())->AddComponent<Rigidbody>();
    body->SetMass(b.mass);
    body->SetKinematic(b.kinematic);
    body->drag = 0.1f;
    body->angularDrag = 0.5f;
    body->useGravity = false;
    body->constraints = RigidbodyConstraints::FreezeRotationZ;
  }
  // the colliders' own level is hand-written too: trigger and enabled flags away from their defaults, and each shape
  auto* box = kid->AddComponent<BoxCollider>();
  box->SetTrigger(true);
  box->SetCenter(Vec3(0, 1, 0));
  box->SetSize(Vec3(2, 3, 4));
  auto* ball = kid->AddComponent<SphereCollider>();
  ball->SetEnabled(false);
  ball->SetRadius(0.25f);
  auto* pill = kid->AddComponent<CapsuleCollider>();
  pill->SetTrigger(true);
  pill->SetEnabled(false);
  pill->SetHeight(3);
  pill->SetAxis(2);
  AddAsset("t/material",
           {{"format", "zolt-asset/1"}, {"type", "engine.Material"}, {"properties", {{"_Color", {1, 1, 1, 1}}}}});
  auto* material = engine().Assets().Load<Material>("t/material");
  ASSERT_NE(material, nullptr);
  auto* drawn = kid->AddComponent<MeshRenderer>();
  // The empty slot in the middle and the repeated material must both survive: three slots, in this
  // order.
  drawn->SetSharedMaterials({material, nullptr, material});
  drawn->sortingOrder = 3;
  drawn->shadowCastingMode = ShadowCastingMode::TwoSided;
  drawn->receiveShadows = false;
  drawn->SetEnabled(false);
  auto* sparks = kid->AddComponent<ParticleSystem>();
  sparks->main().loop = false;
  sparks->main().startSpeed = MinMaxCurve(2, 4);
  sparks->main().startLifetime = MinMaxCurve(0.5f);
  sparks->main().startColor = MinMaxGradient(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
  sparks->main().simulationSpace = ParticleSystemSimulationSpace::Custom;
  // Points back into the copied tree, so it must be remapped to the copy of kid; the check near
  // the end looks at exactly this.
  sparks->main().customSimulationSpace = Ref<Transform>(&kid->transform());
  sparks->emission().bursts.push_back(Burst{0.2f, MinMaxCurve(3, 6), 2, 0.1f, 0.5f});
  sparks->shape().radius = 0.3f;
  sparks->colorOverLifetime().enabled = true;
  sparks->colorOverLifetime().color = MinMaxGradient(Gradient::TwoColor(Color(0, 1, 0, 1), Color(1, 1, 1, 0)));
  sparks->colorOverLifetime().color.gradient.mode = GradientMode::Fixed;
  sparks->useAutoRandomSeed = false;
  sparks->randomSeed = 7;
  // Read just before copying. Describe only writes, so any increase afterwards can come only from
  // Instantiate going through ReadFields.
  const int reads = copies::ByHand::Reads();
  GameObject* copy = Object::Instantiate(*src);
  EXPECT_EQ(Describe(*copy).text, Describe(*src).text);
  EXPECT_EQ(copy->GetComponent<copies::ByHand>()->extra.Get(), &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(copies::ByHand::Reads(), reads) << "copied through its text";
  GameObject& copiedKid = copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copiedKid.GetComponent<ParticleSystem>()->main().customSimulationSpace.Get(), &copiedKid.transform());
  ASSERT_NE(copiedKid.GetComponent<BoxCollider>(), nullptr);
  EXPECT_TRUE(copiedKid.GetComponent<BoxCollider>()->isTrigger());
  // The box stayed enabled while the ball was switched off, so the two checks together show that
  // each collider keeps its own flag.
  EXPECT_TRUE(copiedKid.GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(copiedKid.GetComponent<SphereCollider>()->enabled());
}

TEST_F(Copies, ACopyThatFailsLeavesNothingBehind) {
  GameObject* src = SpawnObject("src");
  src->AddComponent<copies::Counted>();
  GameObject* kid = GameObject::Create("kid", &src->transform());
  kid->AddComponent<copies::Counted>();
  auto* t = kid->AddComponent<Tagged>();
  t->code = -1;  // the hand-written reader refuses it
  int live = copies::Counted::Live();
  // A copied root that stayed behind in the scene after the failure would raise this number even
  // if no Counted leaked.
  size_t roots = SceneManager::GetActiveScene().GetRootGameObjects().size();
  EXPECT_THROW(Object::Instantiate(*src), SerializationError);
  EXPECT_EQ(copies::Counted::Live(), live);
  EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), roots);
  t->code = 1;
  // The same tree copies once the code is valid, so the failure above came from the code alone and
  // did not spoil later copies.
  EXPECT_NE(Object::Instantiate(*src), nullptr);
  // Two more than before: one Counted on src and one on kid.
  EXPECT_EQ(copies::Counted::Live(), live + 2);
}

TEST_F(Copies, AssetAndValueCopiesKeepOnlyReferencesToAssets) {
  AddAsset(
      "t/thing",
      json{{"format", "zolt-scene/1"},
           {"objects", json::array({json{{"id", 1},
                                         {"name", "Thing"},
                                         {"components", json::array({json{{"id", 2}, {"type", "Test.Probe"}}})}}})}});
  auto* thing = engine().Assets().Load<GameObject>("t/thing");
  GameObject* scene = SpawnObject("scene");
  std::vector<Poly<Step>> steps;
  steps.emplace_back(std::make_unique<Step>());
  steps.emplace_back(std::make_unique<Step>());
  steps[0]->next = steps[1].get();
  steps[0]->where = thing;
  steps[1]->next = steps[0].get();
  steps[1]->where = scene;
  // Copies a single owned value, without a tree around it. Step 0 points at step 1, which is not
  // part of what is copied, so there is nothing in the copy to remap the pointer to and it becomes
  // null.
  Poly<Step> one = steps[0];
  EXPECT_EQ(one->next, nullptr) << "the value alone: its pointer leads outside it";
  EXPECT_EQ(one->where.Get(), thing) << "an asset is kept";
  Poly<Step> two = steps[1];
  EXPECT_EQ(two->where.Get(), nullptr) << "a scene object is not";
}

TEST_F(Copies, AnUnregisteredTypesFieldsAreAnErrorNamingTheType) {
  auto* u = SpawnObject("u")->AddComponent<copies::Unlisted>();
  json out = json::object();
  WriteContext w;
  try {
    u->WriteFields(out, w);
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    ADD_FAILURE() << "written";
  } catch (const SerializationError& e) {
    EXPECT_NE(std::string(e.what()).find("Test.Unlisted is not registered"), std::string::npos) << e.what();
  }
  // Instantiate must refuse the type as well, so that it does not hand out a copy with fields
  // quietly missing.
  EXPECT_THROW(Object::Instantiate(u->gameObject()), SerializationError);
}

}  // namespace
