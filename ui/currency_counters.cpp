/*
 * A change to a saved currency reaches the listener set by Follow, which hands it to AddAnimated;
 * that moves the number, punches the counter, restarts the effect and ends with the virtual Sound,
 * where the kinds differ. Each Start first follows its saved value and then writes the current
 * number plainly, so opening a scene plays no animation. Showing and hiding go through four
 * overrides that cancel a pending delayed hide, run the base screen call and then tell the
 * manager. The energy counter stands apart: it has its own subscription, and its Update compares
 * the clock with the next restore time.
 */
#include "ui/currency_counters.hpp"

#include <cmath>

#include "data/settings_assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/rect_utility.hpp"
#include "fx/eye.hpp"
#include "save/energy.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

void CurrencyCounter::Awake() { Zolt::RuntimeFlow::IDropCounter::Announce(*this); }

// The listener is removed first, so no change can start new tweens while the counter is being torn
// down. followed_ is a plain pointer, so the followed event has to outlive the counter.
void CurrencyCounter::OnDestroy() {
  if (followed_) followed_->Remove(subscription_);
  followed_ = nullptr;
  if (punchTween) punchTween->Kill();
  if (accuralTween) accuralTween->Kill();
  if (_hide) _hide->Kill();
  Counter::OnDestroy();
}

// Dropping the earlier subscription keeps one listener per counter; two would animate a change
// twice. Adding the listener does not report the present value, which is why the callers set the
// label themselves.
void CurrencyCounter::Follow(engine::Event<const int&>& saved) {
  if (followed_) followed_->Remove(subscription_);
  followed_ = &saved;
  subscription_ = saved.Add(engine::Ref<engine::Object>(this), [this](const int& v) { AddAnimated(v, v); });
}

void CurrencyCounter::Announce(bool shown) {
  if (UIManager::HasInstance()) UIManager::Instance()->OnCounterShown(this, shown);
}

// A hide still waiting from ScheduleHide is killed first, otherwise it would close the counter
// that was just asked for. wantShown_ changes before the base call, so IsShown already answers
// true while the screen is opening.
void CurrencyCounter::Show(Callback onComplete) {
  if (_hide) _hide->Kill();
  _hide.reset();
  wantShown_ = true;
  Counter::Show(std::move(onComplete));
  Announce(true);
}

void CurrencyCounter::ShowInstant() {
  if (_hide) _hide->Kill();
  _hide.reset();
  wantShown_ = true;
  Counter::ShowInstant();
  Announce(true);
}

void CurrencyCounter::Hide(Callback onComplete) {
  if (_hide) _hide->Kill();
  _hide.reset();
  wantShown_ = false;
  Counter::Hide(std::move(onComplete));
  Announce(false);
}

void CurrencyCounter::HideInstant() {
  if (_hide) _hide->Kill();
  _hide.reset();
  wantShown_ = false;
  Counter::HideInstant();
  Announce(false);
}

void CurrencyCounter::ScheduleHide() {
  if (HidePending()) return;
  float delay = counterHideDelay;
  if (delay < 0) delay = UIManager::HasInstance() ? UIManager::Instance()->counterHideDelay : 1.0f;
  engine::Ref<CurrencyCounter> self(this);
  _hide = engine::tw::Delay(
      delay,
      [self] {
        if (CurrencyCounter* c = self.Get()) c->Hide();
      },
      true);
}

// The root canvas is cached on first success; while none is found, each call searches the parents
// again.
engine::Canvas* CurrencyCounter::RootCanvas() const {
  if (!_rootCanvas) {
    if (auto* c = gameObject().GetComponentInParent<engine::Canvas>()) _rootCanvas = c->rootCanvas();
  }
  return _rootCanvas.Get();
}

// Carries the anchor from canvas space into the game world: to a screen point, then along the game
// camera's ray to the plane z = 0, then 2 units back toward the camera. A ray running straight
// along +z therefore gives a point at z = -2. A ray that misses the plane falls back to the
// anchor's own position.
engine::Vec3 CurrencyCounter::WorldPosition() const {
  const engine::Transform& anchor = CounterT() ? static_cast<const engine::Transform&>(*CounterT()) : transform();
  engine::Canvas* canvas = RootCanvas();
  engine::Camera* game = Eye::HasInstance() ? Eye::Instance()->Camera() : nullptr;
  if (!canvas || !game) return anchor.position();
  // An overlay canvas is already in screen coordinates, so it is projected with no camera.
  const engine::Camera* uiCamera =
      canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay ? nullptr : canvas->worldCamera.Get();
  const engine::Vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(uiCamera, anchor.position());
  const engine::Ray ray = game->ScreenPointToRay(engine::Vec3(screen, 0));
  float hit = 0;
  if (!engine::Plane(engine::Vec3(0, 0, -1), engine::Vec3(0)).Raycast(ray, hit)) return anchor.position();
  return ray.GetPoint(hit - 2);
}

// The comparison is strict and on game time; the far negative start value of lastPlayTime lets the
// first change through.
bool CurrencyCounter::SoundDue() const { return engine::Time::time - lastPlayTime > playSoundDelay; }

void CurrencyCounter::Sound(int) {
  if (SoundDue()) lastPlayTime = engine::Time::time;
}

void CurrencyCounter::AddAnimated(int value, int) {
  // The start is read back from the label, so a change arriving in the middle of a count continues
  // from the number on screen and does not jump to the earlier target.
  prevValue = Value();
  const int from = prevValue;
  engine::Ref<CurrencyCounter> self(this);
  const float total = animatedAccrualTime;
  if (total <= 0) {
    SetValue(value);
  } else {
    // an earlier count-up still running goes on; this one writes after it in each step
    accuralTween = engine::tw::Float(0, total, total, [self, from, value, total](float t) {
      // The handle keeps just the newest count-up, so OnDestroy cannot kill an older one; this
      // check stops such a tween from writing to a destroyed counter.
      if (!self) return;
      // Going from 10 to 15 over 0.5 s, t = 0.25 gives 12.5 and shows 12; at t = total the result
      // is exactly the new value. The subtraction is done in double, so distant ints cannot
      // overflow.
      const double shown = from + (static_cast<double>(value) - from) * (t / total);
      self->SetValue(static_cast<int>(std::trunc(shown)));
    });
    accuralTween->SetUpdate(true).SetEase(engine::Ease::Linear).SetTarget(self);
  }
  // The running punch is completed, not killed, so the scale is back at rest before the next one
  // starts; punching from a half-swung scale would leave the counter at the wrong size.
  if (punchTween) punchTween->Complete();
  punchTween.reset();
  if (engine::RectTransform* rect = CounterT()) {
    punchTween = engine::tw::Punch(*rect, engine::PunchKind::Scale, engine::Vec3(punch), punchDuration, 10, 1);
    punchTween->SetUpdate(true).OnComplete([self] {
      if (self) self->punchTween.reset();
    });
  }
  if (auto* effect = fx.Get()) {
    if (effect->isPlaying()) effect->Stop();
    effect->Play();
  }
  Sound(value);
}

// ---- coins

void CoinsCounter::Start() {
  // An unlinked counter neither follows the saved coins nor takes their number; its label is left
  // to whoever drives it.
  if (!inventoryLinked) return;
  auto* inventory = ::Inventory::Instance();
  Follow(inventory->Coins.OnChange);
  SetValue(inventory->Coins.Value());
}

void CoinsCounter::Sound(int) {
  if (!SoundDue()) return;
  lastPlayTime = engine::Time::time;
  engine::AudioSystem::PlaySound("add_money");
}

// The first argument is ignored. lastBurst is shared with the tween's callback and holds the time
// of the last replay, so gaps are measured from the frame that really played: a 0.5 s run plays
// first at or just after 0.2 s, not at 0.
engine::TweenRef CoinsCounter::DOValue(int, float duration, float delay) {
  engine::Ref<CoinsCounter> self(this);
  auto lastBurst = std::make_shared<float>(0.0f);
  auto tween = engine::tw::Float(0, duration, duration, [self, lastBurst](float t) {
    if (!self || t - *lastBurst < 0.2f) return;
    *lastBurst = t;
    if (auto* effect = self->fx.Get()) {
      if (effect->isPlaying()) effect->Stop();
      effect->Play();
    }
  });
  tween->SetDelay(delay).SetEase(engine::Ease::Linear).SetUpdate(true).SetTarget(self);
  // With neither duration nor delay the tween is finished here, so the caller receives one that
  // has already ended.
  if (duration <= 0 && delay <= 0) tween->Complete();
  return tween;
}

// ---- keys and tokens

void KeysCounter::Start() {
  auto* inventory = ::Inventory::Instance();
  Follow(inventory->Keys.OnChange);
  SetValue(inventory->Keys.Value());
}

void KeysCounter::Sound(int) {
  // the spacing stamp is kept like the others', but keys make no sound
  if (SoundDue()) lastPlayTime = engine::Time::time;
}

void TokensCounter::Start() {
  auto* inventory = ::Inventory::Instance();
  Follow(inventory->Tokens.OnChange);
  SetValue(inventory->Tokens.Value());
  // Seeds the comparison in Sound. Left at 0, a first change from 5 tokens down to 3 would count
  // as an increase and sound.
  prevValue2 = inventory->Tokens.Value();
}

void TokensCounter::Sound(int value) {
  if (SoundDue() && value > prevValue2) {
    lastPlayTime = engine::Time::time;
    engine::AudioSystem::PlaySound("add_money");
  }
  // Updated even when nothing played, so an increase silenced by the spacing is not mistaken for a
  // new one at the next change.
  prevValue2 = value;
}

// ---- energy

int EnergyCounter::MaxEnergy() const {
  // Returning 0 on failure also keeps Update away from the table: currentValue is then not below
  // the maximum, and it leaves before its own unguarded lookup.
  try {
    return EnergyHelper::Table().maxEnergy;
  } catch (const std::exception& e) {
    // without an energy table there is nothing to count toward; said once
    if (!tableMissing_) engine::Log::Error(engine::text::Format("EnergyCounter '{0}': {1}", Name(), e.what()));
    tableMissing_ = true;
    return 0;
  }
}

void EnergyCounter::Start() {
  auto* inventory = ::Inventory::Instance();
  subscription_ = inventory->Energy.OnChange.Add([ref = engine::Ref<EnergyCounter>(this)](const int& n) {
    if (EnergyCounter* self = ref.Get()) self->OnInventoryValueChange(n);
  });
  // Set before the first refresh, because that refresh may unsubscribe again when there is no
  // countdown label.
  subscribed_ = true;
  OnInventoryValueChange(inventory->Energy.Value());
}

void EnergyCounter::OnDestroy() {
  // the saved value outlives the scene: the counter's listener goes with it
  if (subscribed_ && ::Inventory::HasInstance()) ::Inventory::Instance()->Energy.OnChange.Remove(subscription_);
  subscribed_ = false;
  Counter::OnDestroy();
}

void EnergyCounter::OnInventoryValueChange(int n) {
  // Without a countdown label the counter gives up its subscription and leaves the energy text
  // unwritten.
  if (!refreshCounter) {
    if (subscribed_ && ::Inventory::HasInstance()) ::Inventory::Instance()->Energy.OnChange.Remove(subscription_);
    subscribed_ = false;
    return;
  }
  currentValue = n;
  const int max = MaxEnergy();
  SetValue(engine::text::Format("{0}/{1}", n, max));
  refreshCounter->gameObject().SetActive(n < max);
}

// Works at most once per Unix second and only below the maximum. With the last use at 1000 and 300
// s per point, next is 1300: at 1240 the label gets 60 s, and from 1300 on the point is granted.
void EnergyCounter::Update() {
  const int max = MaxEnergy();
  if (currentValue >= max) return;
  const int64_t now = EnergyHelper::UnixTimeSeconds();
  if (now == lastSeconds) return;
  lastSeconds = now;
  auto* inventory = ::Inventory::Instance();
  const int64_t next = inventory->lastEnergyUse.Value() + EnergyHelper::Table().restoreOneEnergySeconds;
  if (auto* label = refreshCounter.Get()) label->text = EnergyHelper::TimeToMMSS(next - now);
  if (now >= next) {
    inventory->EnergyAdd();
    // Lets the next Update run within the same second, so the countdown is rewritten from the new
    // state without waiting for the clock to tick.
    lastSeconds = 0;
  }
}

}  // namespace Zolt::UI
