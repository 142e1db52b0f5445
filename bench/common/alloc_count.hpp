#pragma once
// Heap allocations counted by a replaced global operator new, linked into the benchmark binaries only.
#include <cstdint>

namespace bench {

// Allocations made by this thread's program so far (every operator new and new[]).
uint64_t Allocations();
// While on, every allocation also calls bench_traced_allocation, for a debugger's breakpoint.
void TraceAllocations(bool on);

}  // namespace bench

#ifdef BENCHMARK_BENCHMARK_H_
namespace bench {
// Reports the allocations made between its construction and its end as "allocs/iter".
class AllocCounter {
 public:
  explicit AllocCounter(benchmark::State& state) : state_(state), start_(Allocations()) {}
  ~AllocCounter() {
    const double n = static_cast<double>(Allocations() - start_);
    const double iterations = state_.iterations() > 0 ? static_cast<double>(state_.iterations()) : 1.0;
    state_.counters["allocs/iter"] = n / iterations;
  }
  AllocCounter(const AllocCounter&) = delete;
  AllocCounter& operator=(const AllocCounter&) = delete;

 private:
  benchmark::State& state_;
  uint64_t start_;
};
}  // namespace bench
#endif
