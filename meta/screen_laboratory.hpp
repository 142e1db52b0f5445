/*
 * Declares the parts through which a tap on an invest button can become an item level. A shared
 * button base carries the invest calls and leaves what differs to virtual hooks: the unlock and
 * upgrade buttons supply their own texts and rings, and route a level gain to Unlock or Upgrade.
 * The main screen keeps both sets of buttons along with references to the level bar and the
 * rewards bar, while each button refers back to that screen as its owner. Members named in
 * ENGINE_FIELDS are kept apart from the run-time ones declared after them.
 */
#pragma once
// The laboratory's screens: one invest button pair per item placed over the room, the level bar, the rewards bar and
// the get-tokens button. Tokens are spent one by one; when the invested count reaches the current step's threshold
// the item gains a level.
#include <functional>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/core/event.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/video.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/counter.hpp"
#include "ui/popup.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

// The buttons refer to the screen and the screen refers to the buttons, so one side has to be
// declared ahead. Until the full class appears further down, inline code here can pass the owner
// around but cannot call anything on it.
class ScreenLaboratory;

using LaboratoryID = Zolt::Data::LaboratoryItemID;

// The values are explicit and none of them is 0, so a zeroed integer cast to this type matches no
// enumerator, not even None.
enum class LaboratoryItemState : int32_t { Locked = 10, Unlocked = 20, None = 1000 };

// What both invest buttons share: the owner, the two looks and the ring and text of each look.
class LaboratoryButtonItem : public engine::Behaviour {
  ENGINE_TYPE(LaboratoryButtonItem, engine::Behaviour, "Zolt.UI.LaboratoryButtonItem")

 public:
  engine::Ref<engine::Transform> _fxRoot;
  engine::Ref<engine::GameObject> _lockedState;
  engine::Ref<engine::GameObject> _unlockedState;
  engine::Ref<engine::GameObject> _lockedTokenIndicatorRoot;
  engine::Ref<engine::GameObject> _unlockedTokenIndicatorRoot;
  engine::Ref<engine::Button> _investButton;     // on the unlocked look
  engine::Ref<engine::Button> _tryInvestButton;  // on the locked look

  // _itemId, _owner and _state are deliberately absent from this list: the ID and the owner arrive
  // as arguments of Init, and the state through SetState.
  ENGINE_FIELDS(_fxRoot, _lockedState, _unlockedState, _lockedTokenIndicatorRoot, _unlockedTokenIndicatorRoot,
                _investButton, _tryInvestButton)

 public:
  LaboratoryID _itemId = LaboratoryID::NONE;
  engine::Ref<ScreenLaboratory> _owner;
  LaboratoryItemState _state = LaboratoryItemState::Locked;

  virtual void Init(LaboratoryID itemId, ScreenLaboratory* owner);
  virtual void Show();
  // Not virtual, unlike Show: a Hide declared in a derived button would not run when called
  // through a LaboratoryButtonItem pointer.
  void Hide();
  virtual void SetState(LaboratoryItemState state);
  // Neither invest call is virtual, so both kinds of button share one body for each. Behaviour
  // that depends on the kind belongs in the BeforeInvest and LevelUp hooks below.
  void InvestToken();
  void TryInvestToken();
  engine::CanvasGroup* Group();
  bool IsShown() const;

 protected:
  // The four getters let base code reach widgets that only the derived classes hold. They return
  // null here, and an override also returns null while its reference is empty, so a result has to
  // be tested before use.
  virtual engine::Text* LockedText() const { return nullptr; }
  virtual engine::Text* UnlockedText() const { return nullptr; }
  virtual RadialProgress* LockedProgress() const { return nullptr; }
  virtual RadialProgress* UnlockedProgress() const { return nullptr; }
  virtual void LevelUp() {}
  virtual void BeforeInvest() {}
  void SetTexts(int invested, int threshold);
  void SetRings(float progress);
  int Threshold() const;
  // Returns a reference to the stored count, not a copy: assigning to the result changes the count
  // itself, even though the method is const. The reference must therefore name storage that
  // outlives the call, never a local.
  int& Invested() const;
  void RaiseLevel();

 private:
  // Private, so derived buttons get at the canvas group only through Group().
  engine::Ref<engine::CanvasGroup> _canvasGroup;
};

class LaboratoryUnlockItem : public LaboratoryButtonItem {
  ENGINE_TYPE(LaboratoryUnlockItem, LaboratoryButtonItem, "Zolt.UI.LaboratoryUnlockItem")

 public:
  engine::Ref<engine::Text> _lockedUnlockText;
  engine::Ref<engine::Text> _unlockedUnlockText;
  engine::Ref<RadialProgress> _lockedUnlockProgress;
  engine::Ref<RadialProgress> _unlockedUnlockProgress;
  float _infoPopupDelay = 1;

  ENGINE_FIELDS(_lockedUnlockText, _unlockedUnlockText, _lockedUnlockProgress, _unlockedUnlockProgress, _infoPopupDelay)

 public:
  void Show() override;
  void Unlock();
  void ShowFTUE();
  void HideFTUE();
  void ShowInfoPopup();

 protected:
  engine::Text* LockedText() const override { return _lockedUnlockText.Get(); }
  engine::Text* UnlockedText() const override { return _unlockedUnlockText.Get(); }
  RadialProgress* LockedProgress() const override { return _lockedUnlockProgress.Get(); }
  RadialProgress* UnlockedProgress() const override { return _unlockedUnlockProgress.Get(); }
  // Connects the shared invest code to this kind of button. Unlock is also public, so an item can
  // be unlocked directly, without passing through the hook.
  void LevelUp() override { Unlock(); }
  // Only the unlock button overrides this hook; for an upgrade button the empty base version runs.
  void BeforeInvest() override;

 private:
  bool IsFirstItem() const;
};

class LaboratoryUpgradeItem : public LaboratoryButtonItem {
  ENGINE_TYPE(LaboratoryUpgradeItem, LaboratoryButtonItem, "Zolt.UI.LaboratoryUpgradeItem")

 public:
  engine::Ref<engine::Text> _lockedUpgradeText;
  engine::Ref<engine::Text> _unlockedUpgradeText;
  engine::Ref<RadialProgress> _lockedUpgradeProgress;
  engine::Ref<RadialProgress> _unlockedUpgradeProgress;
  engine::Ref<engine::GameObject> _descriptionRoot;
  engine::Ref<engine::Text> _descriptionText;
  engine::Ref<engine::Button> _infoButton;

  ENGINE_FIELDS(_lockedUpgradeText, _unlockedUpgradeText, _lockedUpgradeProgress, _unlockedUpgradeProgress,
                _descriptionRoot, _descriptionText, _infoButton)

 public:
  // Belongs to this one button and starts false, so each upgrade button tracks its own info
  // separately.
  bool _infoShown = false;

  // This class replaces Init, Show and SetState, while the unlock button replaces only Show. A
  // change to the base Init or SetState therefore reaches unlock buttons directly, but reaches
  // upgrade buttons only as far as these overrides call the base.
  void Init(LaboratoryID itemId, ScreenLaboratory* owner) override;
  void Show() override;
  void SetState(LaboratoryItemState state) override;
  void Upgrade();
  void ShowInfoButton();
  void SetInfo();
  void ShowInfo();
  bool AtMaximum() const;

 protected:
  engine::Text* LockedText() const override { return _lockedUpgradeText.Get(); }
  engine::Text* UnlockedText() const override { return _unlockedUpgradeText.Get(); }
  RadialProgress* LockedProgress() const override { return _lockedUpgradeProgress.Get(); }
  RadialProgress* UnlockedProgress() const override { return _unlockedUpgradeProgress.Get(); }
  // The counterpart of the unlock button's hook: the same base call ends in Upgrade here, so the
  // base needs no knowledge of which kind it is.
  void LevelUp() override { Upgrade(); }
};

class LaboratoryRewardItem : public engine::Behaviour {
  ENGINE_TYPE(LaboratoryRewardItem, engine::Behaviour, "Zolt.UI.LaboratoryRewardItem")

 public:
  // Unlike on the invest buttons, the ID is part of ENGINE_FIELDS here, and Init takes one as
  // well.
  LaboratoryID _itemId = LaboratoryID::NONE;
  engine::Ref<engine::ParticleSystem> _fx;
  engine::Ref<engine::GameObject> _hiddenState;
  engine::Ref<engine::GameObject> _unlockedState;
  engine::Ref<engine::Text> _itemLevel;
  engine::Ref<engine::Image> _itemIcon;

  ENGINE_FIELDS(_itemId, _fx, _hiddenState, _unlockedState, _itemLevel, _itemIcon)

 public:
  // The text is Chinese for "max level", so the file has to stay in an encoding the compiler reads
  // correctly. As a constexpr static member it needs no separate definition.
  static constexpr const char* kMaxLevelText = "满级";
  void Init(LaboratoryID itemId);
  void SetLevel(int level);
  void PlayUpgradeFx();
  // Takes the general engine::Object, so a caller can hand over an asset reference as it is; it
  // has to be cast to a sprite before an Image can show it.
  void SetIcon(engine::Object* sprite);
};

class WidgetLaboratoryRewardsBar : public Screen {
  ENGINE_TYPE(WidgetLaboratoryRewardsBar, Screen, "Zolt.UI.WidgetLaboratoryRewardsBar")

 public:
  engine::Ref<engine::Transform> _rewardsRoot;
  engine::Ref<engine::GameObject> _rewardItemPfb;

  ENGINE_FIELDS(_rewardsRoot, _rewardItemPfb)

 public:
  std::vector<engine::Ref<LaboratoryRewardItem>> _roomRewards;

  // The return type is written in full because the method has the same name as the enum. Inside
  // the body the short ScreenType:: still finds the enum, since lookup before :: ignores
  // functions.
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LABORATORY_REWARD_BAR; }
  void InitializeScreen() override;
  // Default arguments of a virtual method come from the static type of the caller's pointer, not
  // from the override that runs. Keep this default equal to the one on the other Show
  // declarations.
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  LaboratoryRewardItem* GetItem(LaboratoryID id) const;
  // Each visible row's level and the icon of its step at that level.
  void Refresh();
};

class WidgetLaboratoryLevelProgressBar : public Screen {
  ENGINE_TYPE(WidgetLaboratoryLevelProgressBar, Screen, "Zolt.UI.WidgetLaboratoryLevelProgressBar")

 public:
  engine::Ref<engine::Text> _levelNum;
  engine::Ref<LinearProgress> _progress;

  ENGINE_FIELDS(_levelNum, _progress)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LABORATORY_LEVEL_PROGRESS_BAR; }
  void SetLevel(int level);
  void SetLevelAnimated(int level, std::function<void()> onComplete);

 private:
  // Static, so the fill depends on the level passed in and not on what this bar currently shows.
  // Both the instant and the animated setter can use it and agree on the end value.
  static float Ratio(int level);
};

class ScreenLaboratory : public Screen, public engine::IPointerDownHandler {
  ENGINE_TYPE(ScreenLaboratory, Screen, "Zolt.UI.ScreenLaboratory")

 public:
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Transform> _contentRoot;
  engine::Ref<engine::GameObject> _unlockItemPfb;
  engine::Ref<engine::GameObject> _upgradeItemPfb;
  engine::Ref<engine::Text> _notEnoughText;

  ENGINE_FIELDS(_backBtn, _contentRoot, _unlockItemPfb, _upgradeItemPfb, _notEnoughText)

 public:
  // This and the three members below are filled at run time and stay out of ENGINE_FIELDS. An item
  // can have an entry in both vectors, which is why lookup by ID comes as two separate methods.
  engine::Ref<WidgetLaboratoryLevelProgressBar> _levelProgress;
  engine::Ref<WidgetLaboratoryRewardsBar> _rewardsBar;
  std::vector<engine::Ref<LaboratoryUnlockItem>> _unlockItems;
  std::vector<engine::Ref<LaboratoryUpgradeItem>> _upgradeItems;

  // The item the description popup shows next; set before it opens.
  static inline LaboratoryID descriptionItem = LaboratoryID::NONE;
  // Raised with the item whose description is asked for (an unlock, a tap on the room).
  static engine::Event<LaboratoryID> OnDescriptionRequested;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LABORATORY_SCREEN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void Back();
  void TokenNotEnough();
  void LockButtons();
  void UnlockButtons();
  LaboratoryUnlockItem* GetUnlockItem(LaboratoryID id) const;
  LaboratoryUpgradeItem* GetUpgradeItem(LaboratoryID id) const;
  void ItemLevelChanged(LaboratoryID itemId, int level, std::function<void()> onComplete);
  void SetItemUIPos(LaboratoryID itemId, engine::Vec2 canvasPoint);
  void ShowBuidlingFTUE();
  // Opens the description popup of an item.
  void OpenDescription(LaboratoryID itemId);

 private:
  void Showing();
  void OnTokens(int tokens);
  void SetAllStates(LaboratoryItemState state);
  engine::Subscription tokens_{};
  // Held as a member so the tween can still be reached after the call that started it has
  // returned.
  engine::TweenRef notEnough_;
};

// Tokens for the laboratory: once for free (the tutorial's), then for rewarded videos.
class WidgetLaboratoryGetTokensButton : public Screen {
  ENGINE_TYPE(WidgetLaboratoryGetTokensButton, Screen, "Zolt.UI.WidgetLaboratoryGetTokensButton")

 public:
  engine::Ref<engine::Button> noADS;
  engine::Ref<engine::Button> ADS;
  engine::Ref<engine::Text> noADSPrice;
  engine::Ref<engine::Text> ADSPrice;
  engine::Ref<engine::Transform> noADSTapPivot;
  // With these defaults the free grant is worth five rewarded ones: 50 / 10 = 5.
  int firstTimeTokens = 50;
  int tokensReward = 10;

  ENGINE_FIELDS(noADS, ADS, noADSPrice, ADSPrice, noADSTapPivot, firstTimeTokens, tokensReward)

 public:
  engine::Ref<engine::Button> _btn;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LABORATORY_GET_TOKENS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void GetTokens();
  void FinishGetTokens();
  void onReward();
  void FTUECheck();

 private:
  void FlyTokens(int count);
  void SwitchButtons();
};

// The description of one item, with its demonstration clip; Back and Claim both close it.
class WidgetLaboratoryItemDescriptionPopup : public Popup<bool> {
  ENGINE_TYPE(WidgetLaboratoryItemDescriptionPopup, Popup<bool>, "Zolt.UI.WidgetLaboratoryItemDescriptionPopup")

 public:
  engine::Ref<engine::Text> _captionText;
  engine::Ref<engine::Text> _descriptionText;
  engine::Ref<engine::Text> _nextLevelDescriptionText;
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Button> _claimBtn;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::RawImage> videoImage;

  ENGINE_FIELDS(_captionText, _descriptionText, _nextLevelDescriptionText, _backBtn, _claimBtn, videoPlayer, videoImage)

 public:
  // The popup's own ID, separate from the static ScreenLaboratory::descriptionItem. Changing the
  // static while a popup is open does not change this member by itself.
  LaboratoryID _itemId = LaboratoryID::NONE;
  engine::Ref<engine::RenderTexture> renderTexture;
  engine::TweenRef videoImageTweener;
  bool requestedPlay = false;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LABORATORY_ITEM_DESCRIPTION_POPUP; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void Back();
  void Claim();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void FadeVideo(float to);
};

// Returns the menu hero to its idle after the hero base closes (shared by the laboratory and the door).
void RestoreMenuHeroIdle();

}  // namespace Zolt::UI
