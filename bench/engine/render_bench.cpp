// View-volume culling of 2,000 renderers and one effects step of 100 particle systems, each against a bare loop
// over the same data in the same binary.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/fx/fx.hpp"
#include "engine/render/render.hpp"
#include "engine/scene/scene_system.hpp"

namespace {

using namespace engine;

// Measures view culling and particle stepping, each beside a plain loop over equivalent data.
// Every benchmark builds its own scene struct, which starts an engine with an empty scene and then
// fills it. The culling pair gets its boxes either from the renderers during the loop or from a
// vector copied beforehand. The particle pair steps the systems through EffectsWorld or steps a
// flat copy of their live particles. The particle benchmarks report systems, not particles, as
// items.
std::unique_ptr<Engine> MakeEngine() {
  EngineConfig config;
#ifdef ZOLT_SOURCE_DIR
  config.assets = std::filesystem::path(ZOLT_SOURCE_DIR) / "assets";
#endif
  auto e = std::make_unique<Engine>(config);
  e->Scenes().CreateEmpty("Bench");
  return e;
}

struct CullScene {
  // Members are initialised in declaration order, so the engine is running before the mesh and the
  // objects made in the constructor body.
  std::unique_ptr<Engine> engine = MakeEngine();
  Camera* camera = nullptr;
  std::vector<MeshRenderer*> renderers;
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  CullScene() {
    mesh->SetBounds(Bounds(Vec3(0, 1, 0), Vec3(1, 2, 1)));
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetPosition({0, 5, -20});
    camera = cam->AddComponent<Camera>();
    for (int i = 0; i < 2000; ++i) {
      GameObject* go = GameObject::Create("Prop");
      // A grid of 50 columns and 40 rows, 2 apart: i = 0 stands at x -50, z 0 and i = 1999 at x
      // 48, z 78. The changing yaw gives neighbours different world boxes.
      go->transform().SetPositionAndRotation({static_cast<float>(i % 50) * 2 - 50, 0, static_cast<float>(i / 50) * 2},
                                             math::Euler(0, static_cast<float>(i % 360), 0));
      go->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
      renderers.push_back(go->AddComponent<MeshRenderer>());
    }
  }
};

void render_CullRenderers(benchmark::State& state) {
  CullScene s;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    // Computed inside the loop here and in the baseline, so its cost weighs on both and the
    // difference comes from bounds().
    auto planes = GeometryUtility::CalculateFrustumPlanes(*s.camera);
    int visible = 0;
    for (MeshRenderer* r : s.renderers) visible += GeometryUtility::TestPlanesAABB(planes, r->bounds());
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(render_CullRenderers);

// Baseline: the same boxes already in world space.
void render_CullBareBoxes(benchmark::State& state) {
  CullScene s;
  std::vector<Bounds> boxes;
  // Nothing moves during the loop, so boxes read once stay valid.
  for (MeshRenderer* r : s.renderers) boxes.push_back(r->bounds());
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    auto planes = GeometryUtility::CalculateFrustumPlanes(*s.camera);
    int visible = 0;
    for (const Bounds& b : boxes) visible += GeometryUtility::TestPlanesAABB(planes, b);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(render_CullBareBoxes);

struct EffectsScene {
  std::unique_ptr<Engine> engine = MakeEngine();
  std::vector<ParticleSystem*> systems;
  EffectsScene() {
    for (int i = 0; i < 100; ++i) {
      auto* ps = GameObject::Create("FX")->AddComponent<ParticleSystem>();
      ps->main().startLifetime = 1;
      ps->main().gravityModifier = 0.5f;
      ps->emission().rateOverTime = 60;
      systems.push_back(ps);
    }
    // At 60 particles a second and a lifetime of one second, deaths balance emission only after a
    // full lifetime has passed.
    engine->RunFrames(90);  // about 60 particles each
  }
};

void fx_StepParticleSystems(benchmark::State& state) {
  EffectsScene s;
  // Step() takes no time step, so the shared delta is set to the same 1/60 s as the baseline's dt.
  Time::deltaTime = 1.0f / 60;
  auto& world = EffectsWorld::Get();
  bench::AllocCounter allocs(state);
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(fx_StepParticleSystems);

// Baseline: ageing and moving the same number of particles in one flat array, plus the emission.
void fx_StepBareParticles(benchmark::State& state) {
  EffectsScene s;
  std::vector<Particle> all;
  for (auto* ps : s.systems) all.insert(all.end(), ps->particles().begin(), ps->particles().end());
  const float dt = 1.0f / 60;
  // Half gravity, to match the systems' gravityModifier of 0.5.
  const Vec3 g(0, -9.81f * 0.5f, 0);
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    // The predicate also ages the particle, which works because erase_if calls it exactly once per
    // element.
    std::erase_if(all, [dt](Particle& p) {
      p.remainingLifetime -= dt;
      return p.remainingLifetime <= 0;
    });
    for (Particle& p : all) {
      p.velocity += g * dt;
      p.position += p.velocity * dt;
    }
    // 60 particles a second over 1/60 s is one per system, so 100 per step. With a lifetime of
    // about 60 steps the array stays near 6,000.
    for (int i = 0; i < 100; ++i) {
      Particle p;
      p.startLifetime = p.remainingLifetime = 1;
      all.push_back(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(fx_StepBareParticles);

}  // namespace
