/*
 * Runs a popup of three boxes from the moment it is shown until the tap that continues. Each show
 * runs Fill, which reads SecretBoxHooks::offer, clones the box template three times and starts the
 * appear routine. A tap travels from SecretItem::OnClick to PopupAbility::OnBoxClick; the free
 * pick and the box paid with a video both end in SelectSecret. There selectedCount picks the
 * reward, the box draws it and a SecretBoxHooks event reports it. The offer is read again at each
 * pick, so it has to stay the same while the popup is open.
 */
#include "ui/popup_ability.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "data/tables_world.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/ability_sequence.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

using Zolt::Data::AbilityItemID;
using Zolt::RuntimeFlow::SecretBoxHooks;
using Reward = Zolt::Data::ContainerAbility::Reward;
using RewardType = Zolt::Data::ContainerAbility::RewardType;

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

// Falls back to the enum's own text when the table is missing or has no such row, so a box and the
// best-reward label still get something to show.
std::string AbilityTitle(AbilityItemID id) {
  const Zolt::Data::TableAbilities* table = Zolt::Data::DB::Instance()->abilities();
  return table && table->HasItem(id) ? table->GetItem(id).Title : std::string(engine::EnumText(id));
}

// Answers 0 when the runtime, the location, the hero or the meter is missing, so the completion
// can be written outside a full level too.
float MeterFill() {
  ::Location* location = ::Runtime::HasInstance() ? ::Runtime::Instance()->CurrentLocation() : nullptr;
  auto* hero = location ? location->Character() : nullptr;
  return hero && hero->_superPunchMeter ? hero->_superPunchMeter->fill : 0;
}

}  // namespace

// ------------------------------------------------------------------------------------------------------- SecretItem

void SecretItem::Prepare() {
  // Clones copy this closed, inactive and transparent state; Setup then activates them and Show
  // makes them visible.
  gameObject().SetActive(false);
  if (_group) _group->alpha = 0;
  SetActive(_abilityRoot, false);
  SetActive(_moneyRoot, false);
  SetActive(_tokenRoot, false);
  SetActive(_fxOpen, false);
  SetActive(_check, false);
}

// Expects a fresh clone of the prepared template. The box becomes active here but stays at alpha 0
// until ShowAnimate reaches it.
void SecretItem::Setup(PopupAbility& popup) {
  // A name of its own, so that the host's reward message finds this very box.
  gameObject().SetName("SecretItem" + std::to_string(GetInstanceID()));
  _popupAbility = engine::Ref<PopupAbility>(&popup);
  gameObject().SetActive(true);
  if (button) button->onClick.AddListener([this] { OnClick(); });
  // The video button starts at scale 0 and dead to taps; ShowAdsButton brings it out once another
  // box has been opened.
  if (engine::Button* ad = adsButton.Get()) {
    ad->interactable = false;
    ad->transform().SetLocalScale(engine::Vec3(0));
    ad->onClick.AddListener([this] { OnAdsClick(); });
    Screen::SetVideoBtnPlace(ad, "secret");
  }
}

void SecretItem::Show() {
  if (_group) _group->alpha = 1;
}

void SecretItem::ShowAdsButton() {
  engine::Button* ad = adsButton.Get();
  if (!ad || _isOpen) return;
  adsBtnAppear = true;
  engine::Ref<SecretItem> self(this);
  engine::tw::Scale(ad->transform(), engine::Vec3(1), 0.5f)->SetUpdate(true).OnComplete([self] {
    // Fill may destroy the box while the tween still runs, so the reference is tested before use.
    // The button turns interactable only at the end of the growth, and OnBoxClick relies on that
    // flag too.
    if (!self) return;
    self->adsBtnAppear = false;
    if (self->adsButton) self->adsButton->interactable = true;
  });
}

void SecretItem::OnClick() {
  PopupAbility* popup = _popupAbility.Get();
  if (!popup || _isOpen) return;
  popup->OnBoxClick(*this);
}

void SecretItem::OnAdsClick() {
  // One request per box: a video that never pays leaves this box closed.
  if (adsBtnClicked) return;
  adsBtnClicked = true;
  engine::Log::Info("click ads btn");
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) {
    // The callback holds a checked reference instead of a bare pointer, since the box can be gone
    // by the time the video ends.
    engine::Ref<SecretItem> self(this);
    bridge->ShowRewarded(
        [self](const RewardedRequest& request) {
          if (self) self->onReward(request);
        },
        gameObject(), "secret");
  }
}

void SecretItem::onReward(const RewardedRequest&) {
  PopupAbility* popup = _popupAbility.Get();
  // A reward that arrives for an open box is dropped, so one box can't use up two rewards of the
  // offer.
  if (!popup || _isOpen) return;
  if (engine::Button* ad = adsButton.Get()) {
    ad->interactable = false;
    engine::tw::Scale(ad->transform(), engine::Vec3(0), 0.5f)->SetUpdate(true);
    ad->onClick.RemoveAllListeners();
  }
  // Goes straight to SelectSecret: the input gate isn't asked again, and the completion, written
  // at the free pick, isn't written a second time.
  popup->SelectSecret(*this, true);
}

// The common end of the three ActiveAs methods. Nothing sets _isOpen back to false; the next Fill
// builds new boxes instead.
void SecretItem::MarkOpen() {
  _isOpen = true;
  SetActive(_fxOpen, true);
  SetActive(_check, true);
}

void SecretItem::ActiveAsAbility(const std::string& title) {
  SetActive(_abilityRoot, true);
  if (_abilityLabel) _abilityLabel->text = title;
  MarkOpen();
}

void SecretItem::ActiveAsMoney(int amount) {
  SetActive(_moneyRoot, true);
  if (_moneyLabel) _moneyLabel->text = "+" + std::to_string(amount);
  MarkOpen();
}

void SecretItem::ActiveAsTokens(int amount) {
  SetActive(_tokenRoot, true);
  if (_tokenLabel) _tokenLabel->text = "+" + std::to_string(amount);
  MarkOpen();
}

// ----------------------------------------------------------------------------------------------------- PopupAbility

void PopupAbility::InitializeScreen() {
  if (SecretItem* tmpl = _boxTemplate.Get()) tmpl->Prepare();
  if (_tapToContinueButton) _tapToContinueButton->onClick.AddListener([this] { OnTap(); });
  SetActive(noThanksText, false);
  // Created here and not in the constructor, which is why its users test the pointer before they
  // read the flag.
  FTUEAbilityPopup = std::make_unique<PrefsProperty<bool>>("FTUE_ABILITY_POPUP");
}

// Fill comes after the base call and runs at every show, so a popup that is shown again starts
// with new boxes and the offer of that moment.
void PopupAbility::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Fill();
}

void PopupAbility::ShowInstant() {
  Screen::ShowInstant();
  Fill();
}

// Without a manager there is nobody to block input, so taps count as allowed.
bool PopupAbility::InputAllowed() const { return !UIManager::HasInstance() || UIManager::Instance()->inputAllowed; }

void PopupAbility::Fill() {
  const Zolt::RuntimeFlow::ArcadeOffer& offer = SecretBoxHooks::offer;
  SetActive(_choiceAbilityRoot, true);
  SetActive(chooseText, true);
  SetActive(noThanksText, false);
  if (_tapToContinueButton) _tapToContinueButton->interactable = false;
  selectedCount = 0;

  // Just one of the three best-reward roots is active: the ability wins, then tokens, then money.
  // With no ability and 50 tokens, only the token root shows.
  const bool ability = offer.RewardAbility != AbilityItemID::NONE;
  SetActive(bestRewardAbilityRoot, ability);
  SetActive(bestRewardTokenRoot, !ability && offer.RewardTokens != 0);
  SetActive(bestRewardMoneyRoot, !ability && offer.RewardTokens == 0);
  if (ability && bestRewardAbilityText) bestRewardAbilityText->text = AbilityTitle(offer.RewardAbility);
  if (bestRewardTokenText) bestRewardTokenText->text = std::to_string(offer.RewardTokens);
  thirdReward = 0;
  if (!ability) {
    // The largest money reward times the location's multiplier, cut to a whole number: amounts 100
    // and 250 with a multiplier of 1.25 give 312.5, stored as 312. Without money rewards it is 0.
    // SelectSecret pays it out in place of an ability that isn't on offer.
    int most = 0;
    for (const Reward& r : offer.OrderedRewards)
      if (r.type == RewardType::Money) most = std::max(most, r.amount);
    const float multiplier = ::Runtime::HasInstance() ? ::Runtime::Instance()->locationData.thirdArcadeMultiplier : 1;
    thirdReward = static_cast<int>(multiplier * static_cast<float>(most));
    engine::Log::Info(engine::text::Format("Third reward - {0}", thirdReward));
    if (bestRewardMoneyText) bestRewardMoneyText->text = std::to_string(thirdReward);
  }

  // The old boxes go before the template is checked, so a popup without a template doesn't keep
  // boxes from an earlier show.
  for (auto& old : boxes)
    if (SecretItem* b = old.Get()) engine::Object::Destroy(&b->gameObject());
  boxes.clear();
  SecretItem* tmpl = _boxTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("PopupAbility: no box template; the popup shows no boxes");
    return;
  }
  tmpl->Prepare();
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* made =
        engine::Object::Instantiate(tmpl->gameObject(), _content ? _content.Get() : &transform(), false);
    SecretItem* box = made->GetComponent<SecretItem>();
    box->Setup(*this);
    boxes.emplace_back(box);
  }
  // Started last, because the routine walks the boxes made above.
  StartRoutine(ShowAnimate());
}

// With the default inputDelay the boxes appear at about 0.5, 0.7 and 0.9 seconds, and input opens
// at about 2.1. The routine only turns input on; it doesn't turn it off first.
engine::Routine PopupAbility::ShowAnimate() {
  co_await engine::Wait::Seconds(0.3f);
  co_await engine::Wait::Seconds(0.2f);
  for (auto& ref : boxes) {
    if (SecretItem* b = ref.Get()) b->Show();
    co_await engine::Wait::Seconds(0.2f);
  }
  // The tutorial finger shows only until the first pick stores the flag. It points at the middle
  // box, so there must be more than one.
  if (FTUEAbilityPopup && !FTUEAbilityPopup->Value() && boxes.size() > 1)
    if (SecretItem* middle = boxes[1].Get())
      FTUEUtility::Instance()->ShowTap(middle->_question ? *middle->_question : middle->transform(), engine::Vec2(0));
  co_await engine::Wait::Seconds(inputDelay);
  if (UIManager::HasInstance()) UIManager::Instance()->inputAllowed = true;
}

void PopupAbility::OnBoxClick(SecretItem& box) {
  if (!InputAllowed() || box.IsOpen()) return;
  // The free pick also writes the completion, so the level counts even if no other box is opened:
  // CurrentLevel 4 is stored as 5, with 0 and the meter's fill.
  if (selectedCount == 0) {
    SelectSecret(box, false);
    Inventory* inv = Inventory::Instance();
    inv->ClearLevelTime();
    const int level = ::Runtime::HasInstance() ? ::Runtime::Instance()->CurrentLevel : inv->completion.Value().level;
    inv->SetCompletion(level + 1, 0, MeterFill());
    return;
  }
  // Later taps on the box body act as taps on its video button, and do nothing until that button
  // has finished growing.
  if (engine::Button* ad = box.adsButton.Get(); ad && ad->interactable) ad->onClick.Invoke();
}

void PopupAbility::SelectSecret(SecretItem& box, bool withAd) {
  if (FTUEAbilityPopup && !FTUEAbilityPopup->Value()) {
    FTUEUtility::Instance()->HideTap();
    FTUEAbilityPopup->SetValue(true);
  }
  const Zolt::RuntimeFlow::ArcadeOffer& offer = SecretBoxHooks::offer;
  // Orders count from 1: with no box open yet, the reward of order 1 is taken, whichever box was
  // tapped.
  auto it = std::find_if(offer.OrderedRewards.begin(), offer.OrderedRewards.end(),
                         [&](const Reward& r) { return r.order == selectedCount + 1; });
  if (it == offer.OrderedRewards.end()) {
    engine::Log::Error(engine::text::Format("PopupAbility: the offer has no reward of order {0}; the box stays shut",
                                            selectedCount + 1));
    return;
  }
  Reward reward = *it;
  const bool none = offer.RewardAbility == AbilityItemID::NONE;
  // An ability reward without the tokens mark turns into thirdReward money when the offer has no
  // ability. With the mark it stays as it is and reaches the token branch below.
  if (none && reward.type == RewardType::Ability && !reward.tokens)
    reward = Reward(RewardType::Money, thirdReward, reward.abilityID, reward.order, false);

  if (reward.type == RewardType::Money) {
    box.ActiveAsMoney(reward.amount);
    SecretBoxHooks::OpenMoney.Invoke(reward.amount);
  } else if (!none) {
    box.ActiveAsAbility(AbilityTitle(offer.RewardAbility));
    SecretBoxHooks::OpenAbility.Invoke(offer.RewardAbility, withAd);
  } else {
    SecretBoxHooks::OpenTokens.Invoke(&box.gameObject(), reward.amount, withAd);
    box.ActiveAsTokens(reward.amount);
  }

  // Counted only after a box has opened; the early return above leaves the count alone, so the
  // next tap looks for the same order.
  selectedCount += 1;
  if (selectedCount == 1) {
    // Only the first opening offers videos on the other boxes and, after _tapDelay, lets the
    // player leave without them.
    for (auto& ref : boxes)
      if (SecretItem* other = ref.Get(); other && other != &box) other->ShowAdsButton();
    SetActive(chooseText, false);
    engine::Ref<PopupAbility> self(this);
    engine::tw::Delay(
        _tapDelay,
        [self] {
          if (!self) return;
          SetActive(self->noThanksText, true);
          if (self->_tapToContinueButton) self->_tapToContinueButton->interactable = true;
        },
        true);
  }
  // With all three open there is nothing left to choose, so the popup continues by itself after a
  // delay of 1.
  if (selectedCount >= 3) {
    SetActive(_choiceAbilityRoot, false);
    engine::Ref<PopupAbility> self(this);
    tapLater_ = engine::tw::Delay(1, [self] {
      if (self) self->OnTap();
    });
  }
}

// Doesn't close the popup; it only tells the listeners of TapToContinue. While input is blocked
// the call has no effect.
void PopupAbility::OnTap() {
  if (!InputAllowed()) return;
  SetActive(noThanksText, true);
  if (_tapToContinueButton) _tapToContinueButton->interactable = false;
  SecretBoxHooks::TapToContinue.Invoke();
}

}  // namespace Zolt::UI
