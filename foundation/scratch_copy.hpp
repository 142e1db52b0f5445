#pragma once
// A copy of a list for a walk that may change the list, made into storage kept between calls, so a walk that runs
// every frame allocates nothing once the storage has grown. Each call site owns its storage (one per Site type); a
// walk started while another of the same site is running copies into a list of its own.
#include <type_traits>
#include <vector>

namespace Zolt {

template <class Site, class T>
class ScratchCopy {
 public:
  template <class Range>
  explicit ScratchCopy(const Range& source) : list_(busy_ ? own_ : shared_), outer_(!busy_) {
    busy_ = true;
    list_.assign(source.begin(), source.end());
  }
  // A list gathered from several: fill(std::vector<T>&) appends to the empty storage.
  template <class Fill, class = std::enable_if_t<std::is_invocable_v<Fill&, std::vector<T>&>>>
  explicit ScratchCopy(Fill&& fill) : list_(busy_ ? own_ : shared_), outer_(!busy_) {
    busy_ = true;
    list_.clear();
    fill(list_);
  }
  ~ScratchCopy() {
    list_.clear();
    if (outer_) busy_ = false;
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;

  auto begin() const { return list_.cbegin(); }
  auto end() const { return list_.cend(); }

 private:
  static inline std::vector<T> shared_;
  static inline bool busy_ = false;
  std::vector<T> own_;
  std::vector<T>& list_;
  bool outer_;
};

}  // namespace Zolt
