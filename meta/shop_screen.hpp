/*
 * Declares the cards that present offers and the screens that hold them. A BundleCard receives one
 * offer and its owning screen through Init, keeps its own state, and announces a purchase through
 * two events that carry the card itself, so one listener can serve several cards and still tell
 * them apart. ShopScreen keeps a list of such cards and finds one by purchase key, while
 * BundleScreen keeps a single card along with its subscriptions and a waiter.
 */
#pragma once
// The shop: a card per active offer, each buying its product through the shop service and applying its effect once
// per purchase key. A card completes only on the answer for its own product id, so one card's purchase never
// completes another card that is waiting. The bundle offer screen shows the starter pack alone with the hero preview.
#include <cstdint>
#include <string>
#include <vector>

#include "data/purchase_object.hpp"
#include "engine/core/event.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

// Takes nothing but an item id, so it knows no offer, price or purchase state; those stay with the
// BundleCard that refers to it.
class AbilityPurchaseInfoCard : public engine::Behaviour {
  ENGINE_TYPE(AbilityPurchaseInfoCard, engine::Behaviour, "Zolt.UI.AbilityPurchaseInfoCard")

 public:
  engine::Ref<engine::Image> ability;
  engine::Ref<engine::Text> abilityName;

  ENGINE_FIELDS(ability, abilityName)

 public:
  void Init(Data::AbilityItemID id);
};

class AbilityPackPurchaseInfoCard : public engine::Behaviour {
  ENGINE_TYPE(AbilityPackPurchaseInfoCard, engine::Behaviour, "Zolt.UI.AbilityPackPurchaseInfoCard")

 public:
  engine::Ref<engine::Transform> abilityPackRoot;  // one child image per ability slot

  ENGINE_FIELDS(abilityPackRoot)

 public:
  void Init(const std::vector<Data::AbilityItemID>& ids);
};

class SuperpowerPurchaseInfoCard : public engine::Behaviour {
  ENGINE_TYPE(SuperpowerPurchaseInfoCard, engine::Behaviour, "Zolt.UI.SuperpowerPurchaseInfoCard")

 public:
  engine::Ref<engine::Image> superpower;
  engine::Ref<engine::Text> superpowerName;

  ENGINE_FIELDS(superpower, superpowerName)

 public:
  void Init(Data::SuperpowerItemID id);
};

class BundleCard : public engine::Behaviour {
  ENGINE_TYPE(BundleCard, engine::Behaviour, "Zolt.UI.BundleCard")

 public:
  // The numbers are explicit and repeated in ENGINE_ENUM at the end of the header, so a new or
  // renumbered state has to be entered in both places.
  enum class State : int32_t { Enabled = 0, Disabled = 10, Purchased = 20, None = 1000 };

  engine::Ref<engine::GameObject> enabledState;
  engine::Ref<engine::GameObject> disabledState;
  engine::Ref<engine::GameObject> purchasedState;
  engine::Ref<engine::GameObject> noAds;
  engine::Ref<engine::Text> bundleName;
  engine::Ref<engine::Text> price;
  engine::Ref<engine::Text> coins;
  engine::Ref<engine::Text> tokens;
  engine::Ref<AbilityPurchaseInfoCard> abilityCard;
  engine::Ref<AbilityPackPurchaseInfoCard> abilityPackCard;
  engine::Ref<SuperpowerPurchaseInfoCard> superpowerCard;
  engine::Ref<engine::Button> buyBtn;

  ENGINE_FIELDS(enabledState, disabledState, purchasedState, noAds, bundleName, price, coins, tokens, abilityCard,
                abilityPackCard, superpowerCard, buyBtn)

 public:
  engine::Event<BundleCard*> onPurchaseInitiated;
  engine::Event<BundleCard*, bool> onPurchaseComplete;

  // The compiler picks the overload from the pointer's declared type, not from the object behind
  // it: a bundle held as a plain PurchaseObject* goes to the first one.
  void Init(Purchasing::PurchaseObject* bundle, Screen* owner);
  void Init(Purchasing::BundlePurchaseObject* bundle, Screen* owner);
  void Purchase();
  void PurchaseComplete(bool success, const std::string& id);
  void SetState(State state);
  void UpdateState();
  void UpdateNoADsIcon();
  // The state is worked out again on show, so a change that came while the card was hidden is
  // picked up here.
  void OnShow() { UpdateState(); }
  void OnHide() {}

  Purchasing::PurchaseObject* Offer() const { return _offer.Get(); }
  State CurrentState() const { return _state; }

 private:
  void InitCommon(Purchasing::PurchaseObject* bundle, Screen* owner);
  engine::Ref<Screen> _screen;
  engine::Ref<Purchasing::PurchaseObject> _offer;
  // None matches none of the three state roots, so it marks a card whose state was not set yet.
  State _state = State::None;
  engine::Subscription _completion{};
};

class ShopScreen : public Screen {
  ENGINE_TYPE(ShopScreen, Screen, "Zolt.UI.ShopScreen")

 public:
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Transform> _contentRoot;

  ENGINE_FIELDS(_backBtn, _contentRoot)

 public:
  std::vector<engine::Ref<BundleCard>> _offers;

  // The method shares its name with the enum and hides it inside the class, so the return type has
  // to be qualified; before :: the lookup skips functions, which is why the short form works in
  // the body.
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_SHOP; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Back();
  void OnPurchaseComplete() {}
  // The card selling the key; nullptr when the shop lists none.
  BundleCard* CardOf(Data::PurchaseKey key) const;

 private:
  void AfterShow();
};

class BundleScreen : public Screen {
  ENGINE_TYPE(BundleScreen, Screen, "Zolt.UI.BundleScreen")

 public:
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Transform> _offerRoot;
  engine::Ref<engine::RawImage> _preview;
  float _closeAfterPurchaseDelay = 3;

  ENGINE_FIELDS(_backBtn, _offerRoot, _preview, _closeAfterPurchaseDelay)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_BUNDLE_OFFER; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void Back();
  BundleCard* OfferCard() const { return _offerCard.Get(); }

 private:
  void AfterShow();
  void BeforeHide();
  engine::Ref<Purchasing::StarterPackPurchaseObject> _bundle;
  engine::Ref<BundleCard> _offerCard;
  // One handle per listener, so each can be removed without touching the other.
  engine::Subscription _initiated{}, _completed{};
  Zolt::Waiter _close;
};

// A shop button on a screen of its own type; it is never faded in by the manager.
class WidgetShopBtn : public Screen {
  ENGINE_TYPE(WidgetShopBtn, Screen, "Zolt.UI.WidgetShopBtn")

 public:
  engine::Ref<engine::Button> btn;

  ENGINE_FIELDS(btn)

 public:
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  // The empty override shuts off the base class's instant show, so this call changes nothing on
  // the button; Show has a body of its own.
  void ShowInstant() override {}
  void OnClick();
};

}  // namespace Zolt::UI

ENGINE_ENUM(Zolt::UI::BundleCard::State, (Enabled, 0), (Disabled, 10), (Purchased, 20), (None, 1000));
