#pragma once
// The secret-box popup at the end of an ability level: three closed boxes under the machine's best reward. The first
// box opens for free and writes the level's completion; each further box costs one rewarded video; the boxes reveal
// the offer's rewards in the order they are opened, whatever their position. The popup only reveals: the ability
// sequence of the level grants what it reports.
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "save/prefs_property.hpp"
#include "ui/screen.hpp"

struct RewardedRequest;

namespace Zolt::UI {

class PopupAbility;

class SecretItem : public engine::Behaviour {
  ENGINE_TYPE(SecretItem, engine::Behaviour, "Zolt.UI.SecretItem")

 public:
  engine::Ref<engine::Button> button;  // the box itself
  engine::Ref<engine::CanvasGroup> _group;
  engine::Ref<engine::GameObject> _abilityRoot;
  engine::Ref<engine::Text> _abilityLabel;
  engine::Ref<engine::Image> _abilityIcon;
  engine::Ref<engine::GameObject> _moneyRoot;
  engine::Ref<engine::Text> _moneyLabel;
  engine::Ref<engine::GameObject> _tokenRoot;
  engine::Ref<engine::Text> _tokenLabel;
  engine::Ref<engine::GameObject> _check;
  engine::Ref<engine::GameObject> _fxOpen;
  engine::Ref<engine::Transform> _question;  // also where the tutorial finger points
  engine::Ref<engine::Button> adsButton;
  ENGINE_FIELDS(button, _group, _abilityRoot, _abilityLabel, _abilityIcon, _moneyRoot, _moneyLabel, _tokenRoot,
                _tokenLabel, _check, _fxOpen, _question, adsButton)

 public:
  void Prepare();
  void Setup(PopupAbility& popup);
  void Show();
  void ShowAdsButton();
  void ActiveAsAbility(const std::string& title);
  void ActiveAsMoney(int amount);
  void ActiveAsTokens(int amount);
  void onReward(const RewardedRequest& request);
  void OnClick();
  bool IsOpen() const { return _isOpen; }
  bool AdsRequested() const { return adsBtnClicked; }

 private:
  void OnAdsClick();
  void MarkOpen();
  engine::Ref<PopupAbility> _popupAbility;
  bool adsBtnAppear = false;
  bool adsBtnClicked = false;
  bool _isOpen = false;
};

class PopupAbility : public Screen {
  ENGINE_TYPE(PopupAbility, Screen, "Zolt.UI.PopupAbility")

 public:
  engine::Ref<engine::Transform> _content;
  engine::Ref<SecretItem> _boxTemplate;
  engine::Ref<engine::GameObject> _choiceAbilityRoot;
  engine::Ref<engine::GameObject> chooseText;
  engine::Ref<engine::GameObject> noThanksText;
  engine::Ref<engine::Button> _tapToContinueButton;
  engine::Ref<engine::GameObject> bestRewardAbilityRoot;
  engine::Ref<engine::Text> bestRewardAbilityText;
  engine::Ref<engine::GameObject> bestRewardMoneyRoot;
  engine::Ref<engine::Text> bestRewardMoneyText;
  engine::Ref<engine::GameObject> bestRewardTokenRoot;
  engine::Ref<engine::Text> bestRewardTokenText;
  float _tapDelay = 1;
  float inputDelay = 1;
  ENGINE_FIELDS(_content, _boxTemplate, _choiceAbilityRoot, chooseText, noThanksText, _tapToContinueButton,
                bestRewardAbilityRoot, bestRewardAbilityText, bestRewardMoneyRoot, bestRewardMoneyText,
                bestRewardTokenRoot, bestRewardTokenText, _tapDelay, inputDelay)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_CHOOSE_ABILITIES; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;

  void Fill();
  void SelectSecret(SecretItem& box, bool withAd);
  void OnTap();
  // The box tapped: the free pick while none is open, else its video.
  void OnBoxClick(SecretItem& box);

  int SelectedCount() const { return selectedCount; }
  int ThirdReward() const { return thirdReward; }
  const std::vector<engine::Ref<SecretItem>>& Boxes() const { return boxes; }

 private:
  engine::Routine ShowAnimate();
  bool InputAllowed() const;
  int selectedCount = 0;
  int thirdReward = 0;
  std::vector<engine::Ref<SecretItem>> boxes;
  std::unique_ptr<PrefsProperty<bool>> FTUEAbilityPopup;
  engine::TweenRef tapLater_;
};

}  // namespace Zolt::UI
