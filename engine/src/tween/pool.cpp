#include "engine/tween/pool.hpp"

#include <new>

namespace engine::detail {

constexpr std::size_t kBlock = 64;

// Under AddressSanitizer every tween gets its own allocation, so use-after-free stays visible.
#if defined(__SANITIZE_ADDRESS__)
void* TweenPoolAllocate(std::size_t bytes) { return ::operator new(bytes, std::align_val_t(kBlock)); }
void TweenPoolFree(void* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(kBlock)); }
#else
namespace {
constexpr std::size_t kClasses = 16;  // up to 1 KiB; larger ones go to the system
constexpr std::size_t kChunk = 64 * 1024;

struct Pool {
  void* free[kClasses] = {};
  char* bump = nullptr;
  std::size_t left = 0;
};

// Never destroyed: tween handles may outlive every static.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 1 : (bytes + kBlock - 1) / kBlock; }
}  // namespace

void* TweenPoolAllocate(std::size_t bytes) {
  std::size_t c = ClassOf(bytes);
  if (c > kClasses) return ::operator new(bytes, std::align_val_t(kBlock));
  Pool& pool = ThePool();
  if (void* f = pool.free[c - 1]) {
    pool.free[c - 1] = *static_cast<void**>(f);
    return f;
  }
  std::size_t need = c * kBlock;
  if (pool.left < need) {
    pool.bump = static_cast<char*>(::operator new(kChunk, std::align_val_t(kBlock)));
    pool.left = kChunk;
  }
  void* out = pool.bump;
  pool.bump += need;
  pool.left -= need;
  return out;
}

void TweenPoolFree(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  std::size_t c = ClassOf(bytes);
  if (c > kClasses) {
    ::operator delete(p, std::align_val_t(kBlock));
    return;
  }
  Pool& pool = ThePool();
  *static_cast<void**>(p) = pool.free[c - 1];
  pool.free[c - 1] = p;
}
#endif

}  // namespace engine::detail
