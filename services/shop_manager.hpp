#pragma once
// The shop service, as far as the loading screen starts it: the loading screen allows the set-up once "Menu" is
// active and asks for it; the set-up itself belongs to the purchases.
#include "engine/core/event.hpp"
#include "foundation/singleton.hpp"

class ShopManager : public Zolt::Singleton<ShopManager> {
  ENGINE_TYPE(ShopManager, Zolt::Singleton<ShopManager>, "ShopManager")

 public:
  bool canBeInitialized = false;
  bool IsInitialized() const { return _initialized; }
  bool IsInitializing() const { return _initializing; }
  // Marks the shop initialising unless it is initialised or initialising already.
  void Initialize() {
    if (_initialized || _initializing) return;
    _initializing = true;
  }
  // The store's earlier purchases asked for again (the settings page's restore button); the purchases answer it.
  void RestorePurchases() { OnRestorePurchases.Invoke(); }
  static inline engine::Event<> OnRestorePurchases;

 protected:
  void Setup() override { engine::Object::DontDestroyOnLoad(&gameObject()); }

 private:
  bool _initialized = false;
  bool _initializing = false;
};
