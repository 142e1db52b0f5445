#include "ui/register_types.hpp"

#include "ui/ui_manager.hpp"
#include "ui/currency_counters.hpp"

void RegisterUiTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::UIManager>();
  r.Register<Zolt::UI::HPOverlay>();
  r.Register<Zolt::UI::HealthBar>();
  r.Register<UpBarCounter>();
  r.Register<ButtonSuperPunch>();
  r.Register<CurrencyCounter>();
  r.Register<CoinsCounter>();
  r.Register<KeysCounter>();
  r.Register<TokensCounter>();
}
