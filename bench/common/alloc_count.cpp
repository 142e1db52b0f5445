/*
 * Replaces the global operator new and delete of the binary it is linked into, so that allocations
 * through them raise one counter, read by Allocations. The throwing forms share two helpers, and
 * the nothrow ones count for themselves and return null on failure. Memory comes from malloc or
 * aligned_alloc, both of which pair with free, so the deletes can all be alike. The counter is not
 * atomic and relies on a single allocating thread.
 */
#include "alloc_count.hpp"

#include <cstdlib>
#include <new>

// The C name is easy to break on, and noinline with the empty asm keeps the call and its argument
// from being optimised away.
extern "C" [[gnu::noinline]] void bench_traced_allocation(std::size_t n) { asm volatile("" ::"r"(n)); }

namespace {
// One thread runs the engine; Bullet and the benchmark library allocate on it too.
uint64_t g_allocations = 0;
bool g_trace = false;

void* Allocate(std::size_t n) {
  ++g_allocations;
  if (g_trace) bench_traced_allocation(n);
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t align) {
  ++g_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at 32 become 64.
  // Zero stays zero and is replaced by one alignment unit below.
  const std::size_t size = (n + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, size ? size : a)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace bench {
uint64_t Allocations() { return g_allocations; }
void TraceAllocations(bool on) { g_trace = on; }
}  // namespace bench

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
