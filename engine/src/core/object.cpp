/*
 * Gives engine objects their run-time type data, a registry that finds and creates types by name,
 * and a shared liveness token. The type descriptions here are built on first use and kept by
 * StoreTypeInfo, while the registry holds plain pointers to what it is given. An object takes its
 * token when constructed and marks it dead when destroyed, so whoever still shares the token can
 * tell that the object is gone.
 */
#include "engine/core/object.hpp"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "engine/core/messages.hpp"
#include "engine_internal.hpp"

namespace engine {

// Walks the parent chain and compares addresses, not names, so a type is also its own kind. Object
// reaches Serializable on the second step.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->parent)
    if (t == &other) return true;
  return false;
}

// "engine.Object" gives "Object", and a name without a dot comes back whole. The view points into
// name, so it must not outlive this TypeInfo.
std::string_view TypeInfo::ShortName() const {
  std::string_view n = name;
  auto dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

namespace detail {
// The vector may move its unique_ptrs as it grows, but each TypeInfo stays where it is, so the
// returned reference and parent pointers to it hold.
const TypeInfo& StoreTypeInfo(std::unique_ptr<TypeInfo> info) {
  static std::vector<std::unique_ptr<TypeInfo>> all;
  all.push_back(std::move(info));
  return *all.back();
}
}  // namespace detail

const TypeInfo& Serializable::StaticType() {
  static const TypeInfo& info = []() -> const TypeInfo& {
    auto t = std::make_unique<TypeInfo>();
    t->name = "engine.Serializable";
    t->cpp = typeid(Serializable);
    t->hooks = 0;
    return detail::StoreTypeInfo(std::move(t));
  }();
  return info;
}

const TypeInfo& Object::StaticType() {
  static const TypeInfo& info = []() -> const TypeInfo& {
    auto t = std::make_unique<TypeInfo>();
    t->name = "engine.Object";
    // Asking for the parent here also builds it first, whatever type is used first.
    t->parent = &Serializable::StaticType();
    t->cpp = typeid(Object);
    t->hooks = 0;
    return detail::StoreTypeInfo(std::move(t));
  }();
  return info;
}

const MethodTable& Object::StaticMethods() {
  static const MethodTable empty;
  return empty;
}
const MethodTable& Object::Methods() const { return StaticMethods(); }

namespace {

// Every object makes a liveness token, and a spawn makes dozens: their blocks come from a free list that keeps what
// it once took, so that spawning and dying in a fight does not go to the heap. Tokens may die on any thread.
class LifeBlocks {
 public:
  static constexpr size_t kBlock = 64;
  static constexpr size_t kChunk = 256;

  void* Take() {
    std::lock_guard lock(mutex_);
    if (!free_) Grow();
    Free* f = free_;
    free_ = f->next;
    return f;
  }
  void Give(void* p) {
    std::lock_guard lock(mutex_);
    auto* f = static_cast<Free*>(p);
    f->next = free_;
    free_ = f;
  }

 private:
  struct Free {
    Free* next;
  };
  // Called with mutex_ held and an empty list. It cuts 64 * 256 = 16384 bytes into blocks, going
  // backwards so that Take hands out the lowest address first.
  void Grow() {
    auto* chunk = static_cast<unsigned char*>(::operator new(kBlock* kChunk));
    chunks_.push_back(chunk);
    for (size_t i = kChunk; i-- > 0;) {
      auto* f = reinterpret_cast<Free*>(chunk + i * kBlock);
      f->next = free_;
      free_ = f;
    }
  }
  std::mutex mutex_;
  Free* free_ = nullptr;
  std::vector<unsigned char*> chunks_;  // kept for the program's life: tokens outlive any order of static teardown
};

LifeBlocks& Blocks() {
  // Never deleted, so a token released during static teardown still finds the mutex and the list.
  static auto* blocks = new LifeBlocks;
  return *blocks;
}

template <class T>
struct LifeAllocator {
  using value_type = T;
  LifeAllocator() = default;
  template <class U>
  LifeAllocator(const LifeAllocator<U>&) {}
  // Blocks lie 64 bytes apart in plain operator new memory, so a type that is larger or more
  // strictly aligned goes to the heap. deallocate must repeat the same test as allocate, or a
  // block would return to the wrong place.
  static constexpr bool kPooled = sizeof(T) <= LifeBlocks::kBlock && alignof(T) <= alignof(std::max_align_t);
  T* allocate(size_t n) {
    if (kPooled && n == 1) return static_cast<T*>(Blocks().Take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (kPooled && n == 1)
      Blocks().Give(p);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const LifeAllocator<U>&) const {
    return true;
  }
};

std::shared_ptr<detail::Life> NewLife() {
#if defined(__SANITIZE_ADDRESS__)
  // the sanitizer sees each token's own block, and a use after its end
  return std::make_shared<detail::Life>();
#else
  return std::allocate_shared<detail::Life>(LifeAllocator<detail::Life>());
#endif
}

}  // namespace

Object::Object() : life_(NewLife()) {
  life_->object = this;
  // Without a current engine the object is still built, but no id is assigned here.
  if (auto* e = Engine::CurrentOrNull()) instanceId_ = e->NextInstanceId();
}

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

// Keeps the address, so info must outlive the registry's use of it. A second type with the same
// name replaces the first.
void TypeRegistry::Add(const TypeInfo& info) { types_[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

// Returns null both for an unknown name and for a type without a factory.
std::unique_ptr<Serializable> TypeRegistry::Create(std::string_view name) const {
  auto* t = Find(name);
  if (!t || !t->factory) return nullptr;
  return t->factory();
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

void TypeRegistry::SetExecutionOrder(std::string_view name, int order) { orders_[std::string(name)] = order; }

// An order set by name wins over the type's own, and it may be set before the type is added.
int TypeRegistry::ExecutionOrder(const TypeInfo& info) const {
  if (auto it = orders_.find(info.name); it != orders_.end()) return it->second;
  return info.executionOrder;
}

}  // namespace engine
