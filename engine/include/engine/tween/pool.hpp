#pragma once
// Memory for tweens: blocks in 64-byte size classes carved from large chunks, so tweens made together lie together
// and the runner streams through them. Blocks are reused, never handed back to the system. Main thread only,
// like the rest of the engine.
#include <cstddef>

namespace engine::detail {

void* TweenPoolAllocate(std::size_t bytes);
void TweenPoolFree(void* p, std::size_t bytes) noexcept;

// Stateless, so std::allocate_shared stores nothing extra beside each tween.
template <class T>
struct TweenAllocator {
  using value_type = T;
  TweenAllocator() = default;
  template <class U>
  TweenAllocator(const TweenAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(TweenPoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { TweenPoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TweenAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::detail
