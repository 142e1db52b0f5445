#pragma once
// The HUD's currency counters as the drops see them (combat/drop.hpp, IDropCounter): the world point a flying coin,
// key or token heads for, and the keys and tokens counters' own show and hide. The counters' labels and their
// subscriptions to the saved values belong to the HUD.
#include "combat/drop.hpp"
#include "engine/core/find.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"

class CurrencyCounter : public engine::Behaviour, public Zolt::RuntimeFlow::IDropCounter {
  ENGINE_TYPE(CurrencyCounter, engine::Behaviour, "CurrencyCounter")

 public:
  // Seconds a counter stays after the last key or token reached it (the UI manager's counter hide delay).
  float counterHideDelay = 1;

  ENGINE_FIELDS(counterHideDelay)

 public:
  // A counter of this base kind counts coins.
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Coin; }
  // Read every frame: where drops heading for this counter fly to.
  engine::Vec3 WorldPosition() const override { return transform().position(); }
  bool IsShown() const override { return gameObject().activeSelf(); }
  // Showing drops a hide that is still pending.
  void Show() override;
  void Hide();
  // Hides the counter counterHideDelay seconds of real time from now, unless a hide is pending already.
  void ScheduleHide() override;
  bool HidePending() const { return _hide && _hide->IsActive(); }

 private:
  engine::TweenRef _hide;
};

// Each kind has one live counter: the latest one awakened, else the first in the loaded scenes (hidden ones too).
template <class Self>
class CurrencyCounterOf : public CurrencyCounter {
 public:
  static Self* Instance() {
    if (Self* live = _instance.Get(); live && !live->IsDestroying()) return live;
    _instance = engine::Object::FindObjectOfType<Self>(true);
    return _instance.Get();
  }

 protected:
  void Awake() override {
    _instance = static_cast<Self*>(this);
    Zolt::RuntimeFlow::IDropCounter::Announce(*this);
  }

 private:
  static inline engine::Ref<Self> _instance;
};

class CoinsCounter : public CurrencyCounterOf<CoinsCounter> {
  ENGINE_TYPE(CoinsCounter, CurrencyCounter, "CoinsCounter")
};

class KeysCounter : public CurrencyCounterOf<KeysCounter> {
  ENGINE_TYPE(KeysCounter, CurrencyCounter, "KeysCounter")

 public:
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Key; }
};

class TokensCounter : public CurrencyCounterOf<TokensCounter> {
  ENGINE_TYPE(TokensCounter, CurrencyCounter, "TokensCounter")

 public:
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Token; }
};
