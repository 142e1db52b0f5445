#pragma once
// The currency counters: coins, keys and tokens follow their saved values and animate every change (count-up on real
// time, punch, effect, a spaced sound); they give the world point that flying pickups and reward flyers head for and
// tell the manager when they show or hide, so that the shown ones stack in slots. The energy counter shows
// "energy/max" with the time to the next point and grants that point while it runs.
//
// Whoever credits a currency writes the saved value; the counters only display.
#include <string>

#include "combat/drop.hpp"
#include "engine/core/event.hpp"
#include "engine/core/find.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "ui/counter.hpp"

namespace Zolt::UI {

class CurrencyCounter : public Counter, public Zolt::RuntimeFlow::IDropCounter {
  ENGINE_TYPE(CurrencyCounter, Counter, "Zolt.UI.CurrencyCounter")

 public:
  float animatedAccrualTime = 0.5f;
  float punch = 0.2f;
  float punchDuration = 0.2f;
  engine::Ref<engine::ParticleSystem> fx;  // restarted on each change; may be absent
  float playSoundDelay = 2.5f;
  // Seconds of real time a counter shown for arriving drops stays after the last one; below 0 the manager's.
  float counterHideDelay = -1;

  ENGINE_FIELDS(animatedAccrualTime, punch, punchDuration, fx, playSoundDelay, counterHideDelay)

 public:
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Coin; }

  // As a screen, then the manager's slot layout hears of it.
  void Show(Callback onComplete) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;

  // The drops' view: show without a callback, hide a little later, and whether the counter is (becoming) visible.
  void Show() override { Show(Callback{}); }
  void ScheduleHide() override;
  bool IsShown() const override { return wantShown_; }
  bool HidePending() const { return _hide && _hide->IsActive(); }

  // The world point in front of the counter on the game camera's ray through it, read every frame of a flight.
  // Without a canvas or game camera, the counter's own world position.
  engine::Vec3 WorldPosition() const override;

  // Shows a change to `value` (minValue is not used).
  void AddAnimated(int value, int minValue = 0);

  int prevValue = 0;
  float lastPlayTime = -1e9f;  // game time of the last change sound; none yet
  engine::TweenRef punchTween;
  engine::TweenRef accuralTween;

 protected:
  // What the change plays; the coins sound on every spaced change, tokens only on increases, keys never.
  virtual void Sound(int value);
  bool SoundDue() const;
  void Follow(engine::Event<const int&>& saved);
  void Awake() override;
  void OnDestroy() override;

 private:
  void Announce(bool shown);
  engine::Canvas* RootCanvas() const;
  mutable engine::Ref<engine::Canvas> _rootCanvas;
  engine::TweenRef _hide;
  bool wantShown_ = false;
  engine::Event<const int&>* followed_ = nullptr;
  engine::Subscription subscription_;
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
    CurrencyCounter::Awake();
  }

 private:
  static inline engine::Ref<Self> _instance;
};

class CoinsCounter : public CurrencyCounterOf<CoinsCounter> {
  ENGINE_TYPE(CoinsCounter, CurrencyCounter, "Zolt.UI.CoinsCounter")

 public:
  bool inventoryLinked = true;  // follow the saved coins
  ENGINE_FIELDS(inventoryLinked)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::COINS_COUNTER; }
  void AddCoinsAnimated(int value, int minValue = 0) { AddAnimated(value, minValue); }
  void OnInventoryValueChange(int value) { AddCoinsAnimated(value, value); }
  // A tween of `duration` real seconds after `delay` that replays the coin effect every 0.2 s; the number stays.
  engine::TweenRef DOValue(int value, float duration, float delay);

 protected:
  void Start() override;
  void Sound(int value) override;
};

class KeysCounter : public CurrencyCounterOf<KeysCounter> {
  ENGINE_TYPE(KeysCounter, CurrencyCounter, "Zolt.UI.KeysCounter")

 public:
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Key; }
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::KEYS_COUNTER; }
  void AddKeysAnimated(int value, int minValue = 0) { AddAnimated(value, minValue); }
  void OnInventoryKeysChanged(int value) { AddKeysAnimated(value, value); }

 protected:
  void Start() override;
  void Sound(int value) override;
};

class TokensCounter : public CurrencyCounterOf<TokensCounter> {
  ENGINE_TYPE(TokensCounter, CurrencyCounter, "Zolt.UI.TokensCounter")

 public:
  Zolt::RuntimeFlow::DropType Counts() const override { return Zolt::RuntimeFlow::DropType::Token; }
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::TOKENS_COUNTER; }
  void AddTokensAnimated(int value, int minValue = 0) { AddAnimated(value, minValue); }
  void OnInventoryTokensChanged(int value) { AddTokensAnimated(value, value); }

  int prevValue2 = 0;  // the token count of the previous change: only increases sound

 protected:
  void Start() override;
  void Sound(int value) override;
};

// "energy/max", the countdown to the next point below the maximum, and the in-play grant of that point.
class EnergyCounter : public Counter {
  ENGINE_TYPE(EnergyCounter, Counter, "Zolt.UI.EnergyCounter")

 public:
  engine::Ref<engine::Text> refreshCounter;
  ENGINE_FIELDS(refreshCounter)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::ENERGY_COUNTER; }
  void OnInventoryValueChange(int newValue);

  int currentValue = 0;
  int64_t lastSeconds = 0;  // the Unix second of the last countdown write; 0 forces one

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int MaxEnergy() const;
  engine::Subscription subscription_;
  bool subscribed_ = false;
  mutable bool tableMissing_ = false;
};

}  // namespace Zolt::UI

using Zolt::UI::CoinsCounter;
using Zolt::UI::KeysCounter;
using Zolt::UI::TokensCounter;
