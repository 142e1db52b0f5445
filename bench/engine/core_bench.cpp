// Core loop costs against hand-written baselines in the same binary:
//  - resuming 10,000 routines (one engine frame) vs raw coroutine_handle::resume over 10,000 coroutines, and the
//    same frame with no routines;
//  - one frame's Update dispatch over 10,000 behaviours vs a plain virtual-call loop.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstddef>
#include <memory>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_system.hpp"

namespace {

struct BenchEngine {
  std::unique_ptr<engine::Engine> e;
  BenchEngine() {
    engine::EngineConfig c;
    c.assets = ZOLT_SOURCE_DIR "/assets";
    e = std::make_unique<engine::Engine>(c);
    e->Scenes().CreateEmpty("Bench");
  }
};

class Looper : public engine::Behaviour {
  ENGINE_TYPE(Looper, engine::Behaviour, "Bench.Looper")
 public:
  int64_t n = 0;
  engine::Routine Loop() {
    for (;;) {
      ++n;
      co_await engine::Wait::NextFrame();
    }
  }
};

void CoreRoutines10k(benchmark::State& state) {
  BenchEngine b;
  auto* host = engine::GameObject::Create("host")->AddComponent<Looper>();
  for (int i = 0; i < 10000; ++i) host->StartRoutine(host->Loop());
  b.e->Step();
  bench::AllocCounter allocs(state);
  for (auto _ : state) b.e->Step();
  benchmark::DoNotOptimize(host->n);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(CoreRoutines10k);

// The same frame with no routines: the step's own cost, to take out of CoreRoutines10k for a per-resume figure.
void CoreRoutines10kBaselineEmptyStep(benchmark::State& state) {
  BenchEngine b;
  engine::GameObject::Create("host")->AddComponent<Looper>();
  b.e->Step();
  bench::AllocCounter allocs(state);
  for (auto _ : state) b.e->Step();
}
BENCHMARK(CoreRoutines10kBaselineEmptyStep);

// Raw frames one after another at a 64-byte stride, the layout the routine pool gives the routine frames (a
// 64-byte frame each, consecutive in a block). From malloc they would sit between chunks that earlier benchmarks
// freed: scattered, and not as the routines' are.
class RawFrames {
 public:
  static constexpr std::size_t kStride = 64;
  explicit RawFrames(std::size_t count) : block_(count * kStride) { current = this; }
  ~RawFrames() { current = nullptr; }
  RawFrames(const RawFrames&) = delete;
  RawFrames& operator=(const RawFrames&) = delete;
  void* Take(std::size_t size) {
    if (size > kStride || used_ + kStride > block_.size()) return ::operator new(size);
    void* frame = block_.data() + used_;
    used_ += kStride;
    return frame;
  }
  bool Holds(const void* frame) const {
    const auto* p = static_cast<const std::byte*>(frame);
    return p >= block_.data() && p < block_.data() + block_.size();
  }
  static inline RawFrames* current = nullptr;

 private:
  std::vector<std::byte> block_;
  std::size_t used_ = 0;
};

struct RawTask {
  struct promise_type {
    static void* operator new(std::size_t size) {
      return RawFrames::current ? RawFrames::current->Take(size) : ::operator new(size);
    }
    static void operator delete(void* frame) noexcept {
      if (!RawFrames::current || !RawFrames::current->Holds(frame)) ::operator delete(frame);
    }
    RawTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};
RawTask RawLoop(int64_t* n) {
  for (;;) {
    ++*n;
    co_await std::suspend_always{};
  }
}

// In the routine frame's conditions: the same frame layout, and each frame resumed once before the timing, as the
// routines' first steps and warm-up frame do.
void CoreRoutines10kBaselineRawResume(benchmark::State& state) {
  int64_t n = 0;
  RawFrames frames(10000);
  std::vector<RawTask> tasks;
  tasks.reserve(10000);
  for (int i = 0; i < 10000; ++i) tasks.push_back(RawLoop(&n));
  for (auto& t : tasks) t.h.resume();
  bench::AllocCounter allocs(state);
  for (auto _ : state)
    for (auto& t : tasks) t.h.resume();
  benchmark::DoNotOptimize(n);
  for (auto& t : tasks) t.h.destroy();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(CoreRoutines10kBaselineRawResume);

// 100 routines looping on one kind of wait, one engine frame per iteration; allocs/iter is the scheduler's share.
class Waiter : public engine::Behaviour {
  ENGINE_TYPE(Waiter, engine::Behaviour, "Bench.Waiter")
 public:
  int64_t n = 0;
  engine::Routine Loop(int kind) {
    for (;;) {
      ++n;
      switch (kind) {
        case 0:
          co_await engine::Wait::NextFrame();
          break;
        case 1:
          co_await engine::Wait::FixedStep();
          break;
        case 2:
          co_await engine::Wait::EndOfFrame();
          break;
        default:
          co_await engine::Wait::Seconds(0);
          break;
      }
    }
  }
};

void CoreRoutineWaits100(benchmark::State& state) {
  BenchEngine b;
  auto* host = engine::GameObject::Create("host")->AddComponent<Waiter>();
  for (int i = 0; i < 100; ++i) host->StartRoutine(host->Loop(static_cast<int>(state.range(0))));
  b.e->RunFrames(3);
  bench::AllocCounter allocs(state);
  for (auto _ : state) b.e->Step();
  benchmark::DoNotOptimize(host->n);
  state.SetLabel(state.range(0) == 0   ? "NextFrame"
                 : state.range(0) == 1 ? "FixedStep"
                 : state.range(0) == 2 ? "EndOfFrame"
                                       : "Seconds");
}
BENCHMARK(CoreRoutineWaits100)->DenseRange(0, 3);

class Ticker : public engine::Behaviour {
  ENGINE_TYPE(Ticker, engine::Behaviour, "Bench.Ticker")
 public:
  int64_t n = 0;
  void Update() override { ++n; }
};

void CoreUpdate10k(benchmark::State& state) {
  BenchEngine b;
  std::vector<Ticker*> all;
  for (int i = 0; i < 10000; ++i) all.push_back(engine::GameObject::Create("t")->AddComponent<Ticker>());
  b.e->Step();
  bench::AllocCounter allocs(state);
  for (auto _ : state) b.e->Step();
  benchmark::DoNotOptimize(all[0]->n);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(CoreUpdate10k);

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
  int64_t n = 0;
  void Update() override { ++n; }
};

void CoreUpdate10kBaselineVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> all;
  for (int i = 0; i < 10000; ++i) all.push_back(std::make_unique<PlainTicker>());
  bench::AllocCounter allocs(state);
  for (auto _ : state)
    for (auto& p : all) p->Update();
  benchmark::DoNotOptimize(all[0].get());
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(CoreUpdate10kBaselineVirtualLoop);

}  // namespace

namespace {
void CoreEmptyFrame(benchmark::State& state) {
  BenchEngine b;
  b.e->Step();
  bench::AllocCounter allocs(state);
  for (auto _ : state) b.e->Step();
}
BENCHMARK(CoreEmptyFrame);
}  // namespace
