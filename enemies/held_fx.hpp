#pragma once
// A pooled effect a brain started and may end early. The item can return to the pool by itself and be handed to
// someone else; it counts as held only while its activation is the one the brain saw, so ending it never stops or
// returns an item now in use elsewhere.
#include <cstdint>

#include "fx/fx_item.hpp"

class HeldFx {
 public:
  HeldFx() = default;
  explicit HeldFx(Zolt::FX::FXItem* item) : _item(item), _activation(item ? item->Activation() : 0) {}
  Zolt::FX::FXItem* Live() const {
    Zolt::FX::FXItem* item = _item.Get();
    return item && item->gameObject().activeSelf() && item->Activation() == _activation ? item : nullptr;
  }
  explicit operator bool() const { return Live() != nullptr; }
  void Forget() { _item = nullptr; }

 private:
  engine::Ref<Zolt::FX::FXItem> _item;
  uint64_t _activation = 0;
};
