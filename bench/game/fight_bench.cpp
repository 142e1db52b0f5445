// The fight: 4, 8, 16 and 24 melee enemies from the shipped templates against a hero who taps every few frames.
// "steady": nobody dies (the enemies cannot be hurt, the hero is healed every frame); "deaths": every enemy that
// dies is replaced by a new spawn at once. In "deaths" the enemies cannot be hurt either until, every
// --death-every frames, the one nearest the hero can: the hero's hits then kill it through the game's own damage
// path (ragdoll, drops, death effects), so every count dies at the same pace, about one enemy in 2.7 s (the pace
// the 24-enemy case had before its replacements stood in reach). --death-every 0 makes every enemy mortal, and the
// hero kills as fast as it can.
// Each case runs on a fresh engine several times; it prints the median over the runs of the frame's p50 and p99,
// the multiple of real time, and the heap allocations per frame, with the runs' spread, beside bare Bullet stepping
// the same bodies in the same run. It also prints how much of the mean frame Bullet's own step takes inside the fight.
//
// Usage: fight_bench [--runs R] [--frames F] [--kit-fx] [--warmup F] [--counts 4,8,...] [--every-ability]
//                    [--only steady|deaths] [--death-every F] [--trace-frames N] [--trace-spawn]
//   --warmup F sets the frames played before the measure (180). The first few hundred frames make what a fight
//   needs once: the effect pool's instances, taken on first demand, and lists growing to their high-water marks.
//   --kit-fx plays the kit's one-shot effects instead of the shipped effect pool.
//   --trace-frames N runs N frames of each case with bench_traced_allocation called per allocation (for gdb).
//   --trace-spawn traces the allocations of the first measured spawn of each case the same way.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/src/physics/physics_world.hpp"
#include "../../tests/game/kit/combat_kit.hpp"
#include "../common/alloc_count.hpp"
#include "combat/character.hpp"
#include "data/settings_assets.hpp"
#include "data/tables_powers.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vec3;

struct Kind {
  const char* path;
  Zolt::Data::EnemyItemID key;
};
const Kind kKinds[] = {{"templates/enemies/thug", Zolt::Data::EnemyItemID::Fighter},
                       {"templates/enemies/bandit", Zolt::Data::EnemyItemID::MiddleFighter},
                       {"templates/enemies/punk", Zolt::Data::EnemyItemID::BigFighter}};

struct Options {
  int runs = 5;
  int frames = 1800;  // measured frames per run (30 s of game time)
  int warmup = 180;
  bool kitFx = false;
  int traceFrames = 0;        // steady frames after the warm-up with allocation tracing on, then stop
  bool traceSpawn = false;    // tracing on during the first measured spawn
  bool everyAbility = false;  // the hero holds every power of the shipped abilities table
  int only = -1;              // -1 both cases, 0 steady only, 1 deaths only
  int deathEvery = 160;       // frames between two enemies made mortal; 0: all are
  std::vector<int> counts{4, 8, 16, 24};
};

// One run's figures.
struct Sample {
  double p50 = 0, p99 = 0, mean = 0;  // microseconds per frame
  double allocMedian = 0, allocMean = 0, allocMax = 0;
  double allocPerSpawn = 0;  // mean over the run's spawns
  double spawnUs = 0;        // the median time of the run's spawns (instantiate and setup), microseconds
  int spawns = 0;
  int poolWarnings = 0;
  double bulletMean = 0;  // Bullet's own solving and collision pass, microseconds per frame
};

// Bullet's internal step, timed from its pre-tick to its post-tick callback: the part of a frame no engine or game
// change can cut while the bodies stay as they are.
struct BulletClock {
  Clock::time_point start;
  double total = 0;
  static void Pre(btDynamicsWorld* w, btScalar) {
    static_cast<BulletClock*>(w->getWorldUserInfo())->start = Clock::now();
  }
  static void Post(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<BulletClock*>(w->getWorldUserInfo());
    c->total += std::chrono::duration<double, std::micro>(Clock::now() - c->start).count();
  }
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

class Fight : public kit::CombatKit {
 public:
  Fight(int count, bool deaths, const Options& o) : count_(count), deaths_(deaths), opt_(o) {}
  ~Fight() override {
    if (sink_) engine::Log::RemoveSink(sink_);
    TearDown();
  }
  void TestBody() override {}

  Sample Run() {
    SetUp();
    // The fixture's capture keeps every line; a game keeps none, so the fight counts only what it reports.
    log_.reset();
    sink_ = engine::Log::AddSink([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning &&
          e.text.find("returned while already in the pool") != std::string::npos)
        ++poolWarnings_;
    });
    if (!opt_.kitFx) UseShippedEffects();
    jumps_.AnimationJumpSpeed = 1;
    jumps_.AnimationToGroundSpeed = 1;
    jumps_.AnimationJumpCurve = engine::Curve::Linear(0, 0, 1, 1);
    jumps_.AnimationToGroundCurve = engine::Curve::Linear(0, 0, 1, 1);
    jumps_.enemyDistForWaitAtBorder = 3;
    SpawnHero(0);
    if (opt_.everyAbility) GiveEveryAbility();
    for (int i = 0; i < count_; ++i) Spawn(i);
    btDiscreteDynamicsWorld& bt = engine::PhysicsWorld::Get().bt();
    bt.setInternalTickCallback(&BulletClock::Pre, &bullet_, true);
    bt.setInternalTickCallback(&BulletClock::Post, &bullet_, false);
    for (int i = 0; i < opt_.warmup; ++i) Frame();
    if (opt_.traceFrames > 0) {
      bench::TraceAllocations(true);
      for (int i = 0; i < opt_.traceFrames; ++i) Frame();
      bench::TraceAllocations(false);
      return {};
    }

    std::vector<double> times, allocs, spawnAllocs, spawnTimes;
    times.reserve(static_cast<size_t>(opt_.frames));
    allocs.reserve(static_cast<size_t>(opt_.frames));
    spawnAllocs.reserve(static_cast<size_t>(opt_.frames) * 4);
    spawnTimes.reserve(static_cast<size_t>(opt_.frames) * 4);
    spawnAllocs_ = &spawnAllocs;
    spawnTimes_ = &spawnTimes;
    const size_t warningsBefore = PoolWarnings();
    bullet_.total = 0;
    for (int i = 0; i < opt_.frames; ++i) {
      const uint64_t a0 = bench::Allocations();
      const auto t0 = Clock::now();
      Frame();
      const auto t1 = Clock::now();
      allocs.push_back(static_cast<double>(bench::Allocations() - a0));
      times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    spawnAllocs_ = nullptr;
    spawnTimes_ = nullptr;
    Sample s;
    s.bulletMean = bullet_.total / static_cast<double>(opt_.frames);
    s.spawnUs = Percentile(spawnTimes, 0.5);
    s.p50 = Percentile(times, 0.5);
    s.p99 = Percentile(times, 0.99);
    for (double t : times) s.mean += t / static_cast<double>(times.size());
    s.allocMedian = Percentile(allocs, 0.5);
    s.allocMax = Percentile(allocs, 1.0);
    for (double a : allocs) s.allocMean += a / static_cast<double>(allocs.size());
    s.spawns = static_cast<int>(spawnAllocs.size());
    for (double a : spawnAllocs) s.allocPerSpawn += a / static_cast<double>(spawnAllocs.size());
    s.poolWarnings = static_cast<int>(PoolWarnings() - warningsBefore);
    return s;
  }

 protected:
  void Tune(kit::KitOptions& o) override {
    o.ground = true;
    o.oneShotEffects = true;
  }

 private:
  // The shipped effect templates, type by type, in place of the kit's stand-ins.
  void UseShippedEffects() {
    auto* shipped = engine().Assets().Load<engine::GameObject>("templates/fx/[FXPool]");
    auto* source = shipped ? shipped->GetComponent<Zolt::FX::FXPool>() : nullptr;
    if (!source) {
      std::fprintf(stderr, "fight_bench: templates/fx/[FXPool] has no effect pool\n");
      std::exit(2);
    }
    Zolt::FX::FXPool::Instance()->_continers = source->_continers;
  }

  size_t PoolWarnings() const { return poolWarnings_; }

  void GiveEveryAbility() {
    auto* table = engine().Assets().Load<Zolt::Data::TableAbilities>("data/group0/abilities");
    if (!table) {
      std::fprintf(stderr, "fight_bench: data/group0/abilities is no abilities table\n");
      std::exit(2);
    }
    for (const auto& row : table->items)
      if (auto* asset = dynamic_cast<Ability*>(row.so.Get())) hero->AddAbility(*asset, row.itemId, false, -1);
    location->SetIsWaveActive(true);
  }

  // Enemies stand on both sides of the hero, in three lanes. A replacement takes a place of the first line-up
  // around where the hero stands now, so it is in reach at once (a place in the line-up's order past the count
  // would be out of reach for the rest of the run, and the case would have no deaths).
  void Spawn(int i) {
    const Kind& kind = kKinds[i % 3];
    const float side = (i % 2) ? 1.0f : -1.0f;
    const int place = i % count_;
    const float centre = i < count_ ? 0.0f : hero->Position().x;
    const float x = centre + side * (2.5f + 0.6f * static_cast<float>(place / 2));
    const bool trace = opt_.traceSpawn && spawnAllocs_ && spawnAllocs_->empty();
    if (trace) bench::TraceAllocations(true);
    const uint64_t a0 = bench::Allocations();
    const auto t0 = Clock::now();
    auto* tmpl = engine().Assets().Load<engine::GameObject>(kind.path);
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
    go->transform().SetPosition(Vec3(x, 0, 0));
    auto* enemy = go->GetComponent<Enemy>();
    location->Enemies().emplace_back(enemy);
    enemy->Setup(location, kind.key, (place / 2) % 3, nullptr);
    enemy->IsGod = !deaths_ || opt_.deathEvery > 0;
    runtime->CurrentEnemies += 1;
    if (AI* brain = enemy->AI()) brain->enemySpotJumpSettings = &jumps_;
    if (spawnAllocs_) spawnAllocs_->push_back(static_cast<double>(bench::Allocations() - a0));
    if (spawnTimes_) spawnTimes_->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (trace) bench::TraceAllocations(false);
  }

  void MakeNearestMortal() {
    Enemy* nearest = nullptr;
    const float x = hero->Position().x;
    for (const auto& ref : location->Enemies())
      if (Enemy* e = ref.Get(); e && !e->IsDead() && e->IsGod)
        if (!nearest || std::fabs(e->Position().x - x) < std::fabs(nearest->Position().x - x)) nearest = e;
    if (nearest) nearest->IsGod = false;
  }

  void Frame() {
    hero->Health().SetToMaximum();
    if (frame_ % 7 == 0) Tap((frame_ / 7) % 2 ? 1 : -1);
    ++frame_;
    if (deaths_ && opt_.deathEvery > 0 && frame_ % opt_.deathEvery == 0) MakeNearestMortal();
    if (deaths_) {
      int alive = 0;
      for (const auto& ref : location->Enemies())
        if (const Enemy* e = ref.Get(); e && !e->IsDead()) ++alive;
      for (; alive < count_; ++alive) Spawn(next_++);
    }
    Frames(1);
  }

  int count_;
  bool deaths_;
  Options opt_;
  int frame_ = 0;
  int next_ = 1000;
  EnemySpotJumpSettings jumps_;
  std::vector<double>* spawnAllocs_ = nullptr;
  std::vector<double>* spawnTimes_ = nullptr;
  int sink_ = 0;
  size_t poolWarnings_ = 0;
  BulletClock bullet_;
};

// Bare Bullet with the bodies of the fight: eight small kinematic spheres per fighter moved a little every step,
// one static ground, stepped at the engine's fixed step within 1/60 s frames.
Sample BareBullet(int count, const Options& o) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape groundShape(btVector3(2000, 0.5f, 20));
  btCollisionObject ground;
  ground.setCollisionShape(&groundShape);
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addCollisionObject(&ground);
  btSphereShape sphere(0.12f);
  const int fighters = count + 1;
  std::vector<std::unique_ptr<btRigidBody>> bones;
  for (int f = 0; f < fighters; ++f)
    for (int b = 0; b < 8; ++b) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &sphere);
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      bones.push_back(std::move(body));
    }
  std::vector<double> times;
  times.reserve(static_cast<size_t>(o.frames));
  const float fixed = 0.02f, frameDt = 1.0f / 60;
  float acc = 0, t = 0;
  const int total = o.warmup + o.frames;
  for (int i = 0; i < total; ++i) {
    const auto t0 = Clock::now();
    acc += frameDt;
    while (acc >= fixed - 1e-7f) {
      acc -= fixed;
      t += fixed;
      for (size_t k = 0; k < bones.size(); ++k) {
        const float fx = static_cast<float>(k / 8) * 0.6f - 7;
        const float y = 0.3f + 0.2f * static_cast<float>(k % 8) + 0.01f * std::sin(t * 9 + static_cast<float>(k));
        bones[k]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(fx, y, 0)));
      }
      world.stepSimulation(fixed, 0, fixed);
    }
    const auto t1 = Clock::now();
    if (i >= o.warmup) times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  for (auto& b : bones) world.removeRigidBody(b.get());
  world.removeCollisionObject(&ground);
  Sample s;
  s.p50 = Percentile(times, 0.5);
  s.p99 = Percentile(times, 0.99);
  for (double x : times) s.mean += x / static_cast<double>(times.size());
  return s;
}

// The median over runs of one figure, with the runs' lowest and highest.
struct Spread {
  double median, lo, hi;
};
template <class F>
Spread Over(const std::vector<Sample>& runs, F figure) {
  std::vector<double> v;
  for (const auto& s : runs) v.push_back(figure(s));
  std::sort(v.begin(), v.end());
  return {Percentile(v, 0.5), v.front(), v.back()};
}

void Print(const char* name, int count, const std::vector<Sample>& runs, const std::vector<Sample>& bare, bool deaths) {
  const Spread p50 = Over(runs, [](const Sample& s) { return s.p50; });
  const Spread p99 = Over(runs, [](const Sample& s) { return s.p99; });
  const Spread mean = Over(runs, [](const Sample& s) { return s.mean; });
  const Spread allocMed = Over(runs, [](const Sample& s) { return s.allocMedian; });
  const Spread allocMean = Over(runs, [](const Sample& s) { return s.allocMean; });
  const Spread allocMax = Over(runs, [](const Sample& s) { return s.allocMax; });
  const Spread bareP50 = Over(bare, [](const Sample& s) { return s.p50; });
  const Spread bareP99 = Over(bare, [](const Sample& s) { return s.p99; });
  const double frameUs = 1e6 / 60;
  std::printf(
      "%-6s %2d enemies: p50 %7.1f us [%6.1f..%6.1f]  p99 %7.1f us [%6.1f..%6.1f] (%.2f %% of a frame)  "
      "x%.0f real time [%.0f..%.0f]  allocs/frame median %.0f [%.0f..%.0f] mean %.1f max %.0f  |  bare Bullet p50 %.1f "
      "p99 %.1f us (fight/bare p50 %.1f)",
      name, count, p50.median, p50.lo, p50.hi, p99.median, p99.lo, p99.hi, 100 * p99.median / frameUs,
      frameUs / mean.median, frameUs / mean.hi, frameUs / mean.lo, allocMed.median, allocMed.lo, allocMed.hi,
      allocMean.median, allocMax.median, bareP50.median, bareP99.median, p50.median / bareP50.median);
  const Spread bullet = Over(runs, [](const Sample& s) { return s.bulletMean; });
  std::printf("  mean %.1f us, Bullet's step %.1f us of it [%.1f..%.1f]", mean.median, bullet.median, bullet.lo,
              bullet.hi);
  if (deaths) {
    const Spread perSpawn = Over(runs, [](const Sample& s) { return s.allocPerSpawn; });
    const Spread spawns = Over(runs, [](const Sample& s) { return static_cast<double>(s.spawns); });
    const Spread spawnUs = Over(runs, [](const Sample& s) { return s.spawnUs; });
    std::printf("  spawns %.0f, allocs/spawn %.0f [%.0f..%.0f], spawn %.0f us [%.0f..%.0f]", spawns.median,
                perSpawn.median, perSpawn.lo, perSpawn.hi, spawnUs.median, spawnUs.lo, spawnUs.hi);
  }
  const Spread warnings = Over(runs, [](const Sample& s) { return static_cast<double>(s.poolWarnings); });
  std::printf("  pool double returns %.0f\n", warnings.median);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::max(10, std::atoi(argv[++i]));
    } else if (a == "--warmup" && i + 1 < argc) {
      o.warmup = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--trace-frames" && i + 1 < argc) {
      o.traceFrames = std::max(1, std::atoi(argv[++i]));
      o.runs = 1;
    } else if (a == "--trace-spawn") {
      o.traceSpawn = true;
      o.runs = 1;
    } else if (a == "--only" && i + 1 < argc &&
               (std::string(argv[i + 1]) == "steady" || std::string(argv[i + 1]) == "deaths")) {
      o.only = std::string(argv[++i]) == "deaths" ? 1 : 0;
    } else if (a == "--death-every" && i + 1 < argc) {
      o.deathEvery = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--every-ability") {
      o.everyAbility = true;
    } else if (a == "--kit-fx") {
      o.kitFx = true;
    } else if (a == "--counts" && i + 1 < argc) {
      o.counts.clear();
      for (const char* p = argv[++i]; *p;) {
        o.counts.push_back(std::max(1, std::atoi(p)));
        while (*p && *p != ',') ++p;
        if (*p) ++p;
      }
    } else {
      std::fprintf(stderr,
                   "usage: fight_bench [--runs R] [--frames F] [--warmup F] [--kit-fx] [--counts 4,8,16,24] "
                   "[--every-ability] [--only steady|deaths] [--death-every F] [--trace-frames N] [--trace-spawn]\n");
      return 2;
    }
  }
  std::printf("fight: %d runs of %d frames (1/60 s) after %d warm-up frames; %s effects%s\n", o.runs, o.frames,
              o.warmup, o.kitFx ? "kit one-shot" : "shipped", o.everyAbility ? "; the hero holds every ability" : "");
  for (bool deaths : {false, true})
    for (int count : o.counts) {
      if (o.only >= 0 && deaths != (o.only == 1)) continue;
      if (o.traceFrames > 0) {
        if (!deaths) Fight(count, false, o).Run();
        continue;
      }
      std::vector<Sample> runs, bare;
      for (int r = 0; r < o.runs; ++r) {
        Fight fight(count, deaths, o);
        runs.push_back(fight.Run());
        bare.push_back(BareBullet(count, o));
      }
      Print(deaths ? "deaths" : "steady", count, runs, bare, deaths);
    }
  return 0;
}
