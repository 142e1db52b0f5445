// Tween runner cost: 10,000 float tweens stepped per tick, against a hand-written lerp plus ease loop over the same
// targets, and the heap allocations of a steady-state tick (counted by the benchmarks' global allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/tween/flat.hpp"
#include "engine/tween/tw.hpp"

namespace {

// Times stepping 10,000 endless float tweens through TweenRunner, through FlatTweens and inside
// whole engine frames. A hand-written loop over Item records is the yardstick: it runs as a
// benchmark of its own and again inside the two runner benchmarks, so that each ratio compares
// times taken in the same run. Tweens are created and stepped at least once before counting
// starts, which keeps start-up work out of the figures. They write into a vector of floats that
// must not be resized while they are stepped.
constexpr int kTweens = 10000;
constexpr float kDt = 1.0f / 60.0f;

// Takes a snapshot of the global allocation count when constructed, so the place of its
// declaration marks where counting begins. Stop() only reads the difference and can be called
// again.
struct Counting {
  long long start;
  Counting() : start(static_cast<long long>(bench::Allocations())) {}
  long long Stop() { return static_cast<long long>(bench::Allocations()) - start; }
};

engine::EngineConfig BenchConfig() {
  engine::EngineConfig c;
  c.assets = "/nonexistent-assets";  // built-in project defaults: OutQuad
  return c;
}

// Infinite Restart loops of 0..1 over two seconds, so every tick is steady-state work.
void MakeTweens(std::vector<float>& values) {
  for (int i = 0; i < kTweens; ++i) {
    // The lambdas keep this raw pointer, so values must already hold kTweens elements and keep its
    // storage while the tweens run.
    float* p = &values[i];
    // Durations run from 2.0 to 2.9999 s, so the tweens do not all restart on the same tick: the
    // first wraps after about 120 ticks, the last after about 180.
    engine::tw::Value([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, 2.0f + 0.0001f * static_cast<float>(i))
        ->SetLoops(-1);
  }
}

// What a hand-written animation loop does for the same targets: advance, wrap, ease (OutQuad), lerp, store.
struct Item {
  float from, to, duration, elapsed;
  float* target;
};

void BaselineTick(std::vector<Item>& items, float dt) {
  for (Item& it : items) {
    it.elapsed += dt;
    // Subtracting keeps the overshoot: with a duration of 2, an elapsed time of 2.01 becomes 0.01.
    // One subtraction is enough because dt is far below the shortest duration, so t stays below 1.
    if (it.elapsed >= it.duration) it.elapsed -= it.duration;
    float t = it.elapsed / it.duration;
    // OutQuad without a branch: t = 0.5 gives 0.75, and the ends 0 and 1 map to themselves.
    float e = t * (2 - t);
    *it.target = it.from + (it.to - it.from) * e;
  }
}

std::vector<Item> MakeItems(std::vector<float>& values) {
  std::vector<Item> items;
  items.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) items.push_back({0, 1, 2.0f + 0.0001f * static_cast<float>(i), 0, &values[i]});
  return items;
}

// Returns the mean time of a tick, so ticks must be above zero. The items keep their elapsed time
// between calls, and a second call carries on where the first stopped.
double NanosPerTick(std::vector<Item>& items, int ticks) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < ticks; ++i) {
    BaselineTick(items, kDt);
    // Makes the compiler treat the stored values as read, so that no tick's writes can be dropped.
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / ticks;
}

void tween_baseline_lerp_10k(benchmark::State& state) {
  std::vector<float> values(kTweens);
  auto items = MakeItems(values);
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    BaselineTick(items, kDt);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(tween_baseline_lerp_10k);

void tween_update_10k(benchmark::State& state) {
  engine::Engine e(BenchConfig());
  std::vector<float> values(kTweens);
  MakeTweens(values);
  auto& runner = engine::TweenRunner::Current();
  runner.Update(engine::UpdateType::Normal, kDt, kDt);  // start values read, lists settled
  runner.Update(engine::UpdateType::Normal, kDt, kDt);

  Counting counting;
  auto t0 = std::chrono::steady_clock::now();
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    runner.Update(engine::UpdateType::Normal, kDt, kDt);
    benchmark::ClobberMemory();
  }
  double tweenNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  // Read before the baseline's vectors are created below, or their allocations would count as the
  // runner's.
  long long allocations = counting.Stop();

  std::vector<float> baselineValues(kTweens);
  auto items = MakeItems(baselineValues);
  // The result is dropped; this pass only brings the items and their targets into the caches.
  NanosPerTick(items, 50);  // warm
  // 500 ticks are about 8.3 s of animation, so every item wraps at least twice and the wrap branch
  // is part of the baseline.
  double baselineNs = NanosPerTick(items, 500);

  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["baseline_us"] = baselineNs / 1000;
  state.counters["tween_us"] = tweenNs / 1000;
  // Both times are nanoseconds per tick over the same number of targets, so 30,000 against 10,000
  // would show as 3.
  state.counters["ratio_vs_loop"] = tweenNs / baselineNs;
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(tween_update_10k)->Unit(benchmark::kMicrosecond);

// The flat kind over the same targets: plain float tweens stepped from one array.
void tween_flat_update_10k(benchmark::State& state) {
  engine::Engine e(BenchConfig());
  std::vector<float> values(kTweens);
  auto& flat = engine::FlatTweens::Current();
  engine::FlatTweens::Settings s;
  // Set explicitly here, while MakeTweens relies on the project default. Both must match the curve
  // in BaselineTick, or the ratio compares different work.
  s.ease = engine::Ease::OutQuad;
  s.loops = -1;
  for (int i = 0; i < kTweens; ++i) flat.To(values[i], 1.0f, 2.0f + 0.0001f * static_cast<float>(i), s);
  flat.Update(engine::UpdateType::Normal, kDt, kDt);

  Counting counting;
  auto t0 = std::chrono::steady_clock::now();
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    flat.Update(engine::UpdateType::Normal, kDt, kDt);
    benchmark::ClobberMemory();
  }
  double tweenNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  long long allocations = counting.Stop();

  std::vector<float> baselineValues(kTweens);
  auto items = MakeItems(baselineValues);
  NanosPerTick(items, 50);
  double baselineNs = NanosPerTick(items, 500);

  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["baseline_us"] = baselineNs / 1000;
  state.counters["tween_us"] = tweenNs / 1000;
  state.counters["ratio_vs_loop"] = tweenNs / baselineNs;
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(tween_flat_update_10k)->Unit(benchmark::kMicrosecond);

// The same tweens inside whole engine frames, for the share of the frame loop around the runner.
void tween_engine_frame_10k(benchmark::State& state) {
  engine::Engine e(BenchConfig());
  e.Scenes().CreateEmpty("Bench");
  std::vector<float> values(kTweens);
  MakeTweens(values);
  e.RunFrames(2);
  Counting counting;
  bench::AllocCounter allocs(state);
  // A step covers the whole frame, so allocs_per_frame includes whatever the engine allocates
  // outside the tweens.
  for (auto _ : state) e.Step();
  long long allocations = counting.Stop();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(tween_engine_frame_10k)->Unit(benchmark::kMicrosecond);

}  // namespace
