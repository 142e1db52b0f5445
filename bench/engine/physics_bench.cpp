// One physics step through our components (transform sync, write-back and contact callbacks included) against a
// bare btDiscreteDynamicsWorld stepping the same 48 bodies on the same ground with the same Bullet settings.
// An episode drops the bodies from rest and steps 150 times (3 s: falling, landing, piling, resting), so the figure
// covers every phase of a ragdoll's or a drop's life. physics_StepRatio prints ours / bare.
// physics_QueryStill: one ray cast in a world of N still enemies (a kinematic root and eight kinematic bones with
// capsules each, as an animated fighter has), against the same ray in bare Bullet with the same bodies.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_system.hpp"

namespace {

constexpr int kBodies = 48;
constexpr int kSteps = 150;
constexpr float kDt = 0.02f;

enum class Kind { Box, Sphere, Capsule };

struct Spawn {
  Kind kind;
  btVector3 position;
};

std::vector<Spawn> Layout() {
  std::vector<Spawn> out;
  for (int i = 0; i < kBodies; ++i) {
    int x = i % 4, z = (i / 4) % 4, y = i / 16;
    float jitter = 0.05f * static_cast<float>(i % 5);  // so the stacks topple instead of balancing
    out.push_back({static_cast<Kind>(i % 3), btVector3(x * 1.2f - 1.8f + jitter, 1.0f + y * 1.5f, z * 1.2f - 1.8f)});
  }
  return out;
}

// ---------------------------------------------------------------- bare Bullet

struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BareWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    Add(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)), btVector3(0, -0.5f, 0), 0);
    for (const Spawn& s : Layout()) {
      std::unique_ptr<btCollisionShape> shape;
      if (s.kind == Kind::Box)
        shape = std::make_unique<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f));
      else if (s.kind == Kind::Sphere)
        shape = std::make_unique<btSphereShape>(0.4f);
      else
        shape = std::make_unique<btCapsuleShape>(0.3f, 0.6f);
      Add(std::move(shape), s.position, 1);
    }
  }
  ~BareWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  void Add(std::unique_ptr<btCollisionShape> shape, btVector3 at, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_friction = 0.6f;
    info.m_startWorldTransform.setOrigin(at);
    auto body = std::make_unique<btRigidBody>(info);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    shapes.push_back(std::move(shape));
  }
};

// ---------------------------------------------------------------- our components

class ContactCounter : public engine::Behaviour {
  ENGINE_TYPE(ContactCounter, engine::Behaviour, "bench.ContactCounter")
 public:
  int contacts = 0;
  void OnCollisionEnter(const engine::Collision& c) override { contacts += c.contactCount(); }
  void OnCollisionStay(const engine::Collision& c) override { contacts += c.contactCount(); }
  void OnCollisionExit(const engine::Collision&) override { ++contacts; }
};

struct ComponentWorld {
  std::unique_ptr<engine::Engine> engine;
  std::vector<engine::GameObject*> objects;

  ComponentWorld() {
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    engine->Scenes().CreateEmpty("Bench");
    engine::Physics::autoSimulation = false;
  }
  void Build() {
    using namespace engine;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    objects.push_back(ground);
    for (const Spawn& s : Layout()) {
      GameObject* go = GameObject::Create("Body");
      go->transform().SetPosition({s.position.x(), s.position.y(), s.position.z()});
      if (s.kind == Kind::Box)
        go->AddComponent<BoxCollider>()->SetSize(Vec3(0.8f));
      else if (s.kind == Kind::Sphere)
        go->AddComponent<SphereCollider>()->SetRadius(0.4f);
      else {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->SetRadius(0.3f);
        c->SetHeight(1.2f);
      }
      auto* rb = go->AddComponent<Rigidbody>();
      rb->angularDrag = 0;  // Bullet's bare bodies have none either
      go->AddComponent<ContactCounter>();
      objects.push_back(go);
    }
    Physics::SyncTransforms();  // the bodies enter the world here, outside the timed steps
  }
  void Clear() {
    for (auto* go : objects) engine::Object::DestroyImmediate(go);
    objects.clear();
  }
};

using Clock = std::chrono::steady_clock;

void physics_StepBareBullet(benchmark::State& state) {
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<BareWorld>();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) world->world.stepSimulation(kDt, 0, kDt);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(physics_StepBareBullet)->Unit(benchmark::kMillisecond);

void physics_StepComponents(benchmark::State& state) {
  ComponentWorld w;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    state.PauseTiming();
    w.Build();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) engine::Physics::Simulate(kDt);
    state.PauseTiming();
    w.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(physics_StepComponents)->Unit(benchmark::kMillisecond);

// Both in one loop, alternating, so machine noise hits both alike; reports the per-step times and their ratio.
void physics_StepRatio(benchmark::State& state) {
  ComponentWorld w;
  double ours = 0, bare = 0;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    auto world = std::make_unique<BareWorld>();
    auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) world->world.stepSimulation(kDt, 0, kDt);
    auto t1 = Clock::now();
    world.reset();
    w.Build();
    auto t2 = Clock::now();
    for (int i = 0; i < kSteps; ++i) engine::Physics::Simulate(kDt);
    auto t3 = Clock::now();
    w.Clear();
    bare += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t3 - t2).count();
  }
  const double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["bare_us_per_step"] = bare / steps * 1e6;
  state.counters["ours_us_per_step"] = ours / steps * 1e6;
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(physics_StepRatio)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- queries in a still world

constexpr int kBones = 8;

engine::Vec3 BonePosition(int enemy, int bone) {
  return {static_cast<float>(enemy) * 1.5f, 0.4f + 0.2f * static_cast<float>(bone),
          0.1f * static_cast<float>(bone % 3)};
}

void physics_QueryStill(benchmark::State& state) {
  using namespace engine;
  const int enemies = static_cast<int>(state.range(0));
  ComponentWorld w;
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({200, 1, 40});
  for (int e = 0; e < enemies; ++e) {
    GameObject* root = GameObject::Create("Enemy");
    root->transform().SetPosition({static_cast<float>(e) * 1.5f, 0, 0});
    root->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* body = root->AddComponent<CapsuleCollider>();
    body->SetRadius(0.3f);
    body->SetHeight(1.8f);
    body->SetCenter({0, 0.9f, 0});
    for (int b = 0; b < kBones; ++b) {
      GameObject* bone = GameObject::Create("Bone");
      bone->transform().SetParent(&root->transform(), false);
      bone->transform().SetPosition(BonePosition(e, b));
      bone->AddComponent<Rigidbody>()->SetKinematic(true);
      auto* c = bone->AddComponent<CapsuleCollider>();
      c->SetRadius(0.08f);
      c->SetHeight(0.3f);
    }
  }
  Physics::Simulate(kDt);  // everything in the world and placed; nothing moves after this
  // A ray down onto the ground beside the fighters: it meets nothing but the ground.
  const Vec3 from(-5, 5, 0), dir(0, -1, 0);
  bench::AllocCounter allocs(state);
  int hits = 0;
  for (auto _ : state) hits += Physics::Raycast(from, dir, 10.0f) ? 1 : 0;
  benchmark::DoNotOptimize(hits);
  state.counters["colliders"] = static_cast<double>(1 + enemies * (1 + kBones));
}
BENCHMARK(physics_QueryStill)->Arg(4)->Arg(24);

void physics_QueryStillBareBullet(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  BareWorld w;  // its 48 falling bodies are not needed: only their shapes' count matters for a ray, so drop them
  for (auto& b : w.bodies) w.world.removeRigidBody(b.get());
  w.bodies.clear();
  w.Add(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 20)), btVector3(0, -0.5f, 0), 0);
  for (int e = 0; e < enemies; ++e) {
    w.Add(std::make_unique<btCapsuleShape>(0.3f, 1.2f), btVector3(e * 1.5f, 0.9f, 0), 0);
    for (int b = 0; b < kBones; ++b) {
      const engine::Vec3 p = BonePosition(e, b);
      w.Add(std::make_unique<btCapsuleShape>(0.08f, 0.14f), btVector3(p.x, p.y, p.z), 0);
    }
  }
  w.world.updateAabbs();
  const btVector3 from(-5, 5, 0), to(-5, -5, 0);
  bench::AllocCounter allocs(state);
  int hits = 0;
  for (auto _ : state) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    w.world.rayTest(from, to, cb);
    hits += cb.hasHit() ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(physics_QueryStillBareBullet)->Arg(4)->Arg(24);

}  // namespace
