// Copy costs against a hand-built baseline in the same binary:
//  - Instantiate of a 200-object template (a root, a tail and 9 groups of 21 parts, each object with a part
//    behaviour and the groups with a list of references to their parts) vs making the same objects with
//    GameObject::Create and AddComponent and setting the same fields by hand;
//  - Instantiate of a live copy of that template (the same tree, placed in the scene).
// Destroying the copies is left out of the timed part in all three.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace engine;

// The behaviour on each object of the tree, with a number, text, vector, flag and reference to
// copy. The names in ENGINE_FIELDS are also the keys that PartFields writes, so a renamed field
// has to change in both places.
class Part : public Behaviour {
  ENGINE_TYPE(Part, Behaviour, "Bench.Part")
 public:
  float speed = 1;
  int hp = 10;
  std::string label;
  Vec3 offset{0};
  bool armed = false;
  Ref<GameObject> link;
  int hits = 0;  // run-time state, not copied
  ENGINE_FIELDS(speed, hp, label, offset, armed, link)
};

class Group : public Behaviour {
  ENGINE_TYPE(Group, Behaviour, "Bench.Group")
 public:
  std::vector<Ref<Part>> parts;
  float spacing = 0.5f;
  ENGINE_FIELDS(parts, spacing)
};

constexpr int kGroups = 9;
constexpr int kPartsPerGroup = 21;
// The root and the tail, then nine groups of 1 + 21 objects: 2 + 9 * 22 = 200.
constexpr int kObjects = 2 + kGroups * (1 + kPartsPerGroup);

// Has to give the same values as SetPart, or the template and the hand-built tree are no longer
// the same work. For i = 3 both give speed 4.5, hp 103, label "part3", offset (1.5, 1, 0) and
// armed false.
json PartFields(int i, int linkId) {
  return json{{"speed", 1.5f + i},          {"hp", 100 + i},       {"label", "part" + std::to_string(i)},
              {"offset", {0.5f * i, 1, 0}}, {"armed", i % 2 == 0}, {"link", {{"$ref", linkId}}}};
}

json Pose(float x, float y) { return json{{"p", {x, y, 0}}, {"r", {0, 15, 0}}, {"s", {1, 1, 1}}}; }

// Ids: object 2k+1 carries part 2k+2; groups carry their Group at a separate id.
json TemplateDocument() {
  json objects = json::array();
  int next = 1;
  // Adds one object and returns its id. Ids rise by ten, leaving room for the components at id + 1
  // and id + 2: the root is 1, Tail 11, Group0 21, its parts 31 to 231, and Group1 241.
  auto add = [&](const std::string& name, int parent, json pose, json comps) {
    int id = next;
    next += 10;
    json o{{"id", id}, {"name", name}, {"transform", std::move(pose)}, {"components", std::move(comps)}};
    // Parent 0 stands for none; it can't clash with an object, as ids start at 1.
    if (parent) o["parent"] = parent;
    objects.push_back(std::move(o));
    return id;
  };
  // The component id 2 and the link to 1 are written out, which holds only while the root is the
  // first object added.
  int root =
      add("Squad", 0, Pose(0, 0), json::array({json{{"id", 2}, {"type", "Bench.Part"}, {"fields", PartFields(0, 1)}}}));
  // next + 1 is worked out before add moves next on, so it belongs to the object being added: Tail
  // is 11 and its Part 12.
  add("Tail", root, Pose(0, -1),
      json::array({json{{"id", next + 1}, {"type", "Bench.Part"}, {"fields", PartFields(1, root)}}}));
  for (int g = 0; g < kGroups; ++g) {
    int groupId = next;
    json refs = json::array();
    // These references are written before the parts exist, so their ids are predicted: in group 21
    // the first part will be object 31 with its Part at 32, and 21 + 10 * 1 + 1 = 32. Adding
    // anything between a group and its parts would break this.
    for (int p = 0; p < kPartsPerGroup; ++p) refs.push_back(json{{"$ref", groupId + 10 * (p + 1) + 1}});
    add("Group" + std::to_string(g), root, Pose(static_cast<float>(g), 0),
        json::array(
            {json{{"id", groupId + 1}, {"type", "Bench.Part"}, {"fields", PartFields(g, root)}},
             json{{"id", groupId + 2}, {"type", "Bench.Group"}, {"fields", {{"parts", refs}, {"spacing", 0.25f}}}}}));
    for (int p = 0; p < kPartsPerGroup; ++p)
      add("Part" + std::to_string(p), groupId, Pose(0, static_cast<float>(p)),
          json::array({json{{"id", next + 1}, {"type", "Bench.Part"}, {"fields", PartFields(p, groupId)}}}));
  }
  return json{{"format", "zolt-scene/1"}, {"objects", std::move(objects)}};
}

// A fresh engine with an empty scene and the loaded template for each benchmark run. The two types
// are registered before the document is loaded, since it refers to them by type name.
struct BenchEngine {
  std::unique_ptr<Engine> e;
  GameObject* tpl = nullptr;
  BenchEngine() {
    EngineConfig c;
    c.assets = ZOLT_SOURCE_DIR "/assets";
    e = std::make_unique<Engine>(c);
    e->Scenes().CreateEmpty("Bench");
    Engine::Types().Register<Part>();
    Engine::Types().Register<Group>();
    e->Assets().AddDocument("bench/squad", TemplateDocument());
    tpl = e->Assets().Load<GameObject>("bench/squad");
  }
};

// The counterpart of PartFields in plain assignments; change the two together.
void SetPart(Part* part, int i, GameObject* link) {
  part->speed = 1.5f + static_cast<float>(i);
  part->hp = 100 + i;
  part->label = "part" + std::to_string(i);
  part->offset = Vec3(0.5f * static_cast<float>(i), 1, 0);
  part->armed = i % 2 == 0;
  part->link = link;
}

void Place(GameObject* go, float x, float y) {
  go->transform().SetLocalPosition(Vec3(x, y, 0));
  go->transform().SetLocalEulerAngles(Vec3(0, 15, 0));
}

// Makes the tree of TemplateDocument in the same order, with the same names below the root, the
// same poses and the same links. The group's list is filled as its parts are made, so no ids are
// needed.
GameObject* BuildByHand() {
  GameObject* root = GameObject::Create("Squad(Clone)");
  Place(root, 0, 0);
  SetPart(root->AddComponent<Part>(), 0, root);
  GameObject* tail = GameObject::Create("Tail", &root->transform());
  Place(tail, 0, -1);
  SetPart(tail->AddComponent<Part>(), 1, root);
  for (int g = 0; g < kGroups; ++g) {
    GameObject* group = GameObject::Create("Group" + std::to_string(g), &root->transform());
    Place(group, static_cast<float>(g), 0);
    SetPart(group->AddComponent<Part>(), g, root);
    auto* list = group->AddComponent<Group>();
    list->spacing = 0.25f;
    for (int p = 0; p < kPartsPerGroup; ++p) {
      GameObject* part = GameObject::Create("Part" + std::to_string(p), &group->transform());
      Place(part, 0, static_cast<float>(p));
      auto* behaviour = part->AddComponent<Part>();
      SetPart(behaviour, p, group);
      list->parts.emplace_back(behaviour);
    }
  }
  return root;
}

// The counter is created after the engine and destroyed before it, so setup and teardown stay out
// of allocs/iter. Pausing the timer does not pause the counter: whatever DestroyImmediate
// allocates is still counted.
void AssetsInstantiateTemplate200(benchmark::State& state) {
  BenchEngine b;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    GameObject* copy = Object::Instantiate(*b.tpl);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    Object::DestroyImmediate(copy);
    state.ResumeTiming();
  }
  // An item is one object, so the reported rate is objects per second, at 200 for each copy.
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(AssetsInstantiateTemplate200);

// Same loop and same destruction as the template benchmark, with only the way the tree is made
// changed, so the two times can be compared directly.
void AssetsInstantiateTemplate200BaselineByHand(benchmark::State& state) {
  BenchEngine b;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    GameObject* copy = BuildByHand();
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    Object::DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(AssetsInstantiateTemplate200BaselineByHand);

void AssetsInstantiateLive200(benchmark::State& state) {
  BenchEngine b;
  // Made before the counter starts, so its own allocations are left out. It stays alive through
  // the run as the source of each copy.
  GameObject* live = Object::Instantiate(*b.tpl);
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    GameObject* copy = Object::Instantiate(*live);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    Object::DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(AssetsInstantiateLive200);

}  // namespace
