#include "ui/currency_counters.hpp"

#include "engine/tween/verbs.hpp"

void CurrencyCounter::Show() {
  if (_hide) _hide->Kill();
  _hide.reset();
  gameObject().SetActive(true);
}

void CurrencyCounter::Hide() {
  if (_hide) _hide->Kill();
  _hide.reset();
  gameObject().SetActive(false);
}

void CurrencyCounter::ScheduleHide() {
  if (HidePending()) return;
  engine::Ref<CurrencyCounter> self(this);
  _hide = engine::tw::Delay(
      counterHideDelay,
      [self] {
        if (CurrencyCounter* c = self.Get()) c->gameObject().SetActive(false);
      },
      true);
}
