#include "flow/ftue_utility.hpp"

#include <algorithm>

void FTUEUtility::ShowTap(engine::Transform& target, engine::Vec2 offset) {
  tapTarget_ = &target;
  tapOffset_ = offset;
  isTapActive = true;
}

void FTUEUtility::HideTap() {
  tapTarget_ = nullptr;
  isTapActive = false;
}

void FTUEUtility::BeginHighlight(engine::Transform& target, FTUEType) {
  if (!Highlighted(target)) highlighted_.emplace_back(&target);
}

void FTUEUtility::EndHighlight(engine::Transform& target) {
  std::erase_if(highlighted_, [&](const auto& t) { return !t || t.Get() == &target; });
}

bool FTUEUtility::Highlighted(const engine::Transform& target) const {
  return std::any_of(highlighted_.begin(), highlighted_.end(), [&](const auto& t) { return t.Get() == &target; });
}
