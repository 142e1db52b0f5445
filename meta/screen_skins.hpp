#pragma once
// The skins screen: one tab per rarity with a card per skin of the table. A card shows whether its skin is hidden
// (the completion level has not reached it), on sale for coins, waiting for videos, owned or worn; tapping it tries
// the skin on the preview hero, and its buttons buy, claim or equip it. The manager reaches it through
// FakeScreenSkins, which also keeps the older single-list screen switched off. WidgetSkinsButton is the menu's way in.
#include <map>
#include <string>
#include <vector>

#include "data/tables_powers.hpp"
#include "engine/core/event.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/buttons.hpp"
#include "ui/layout.hpp"
#include "ui/screen.hpp"

struct RewardedRequest;
struct RuntimeSkinStatus;
class OldScreenSkins;

namespace Zolt::UI {

class NewScreenSkins;
class SkinsTab;
class NewSkinScrollingMan;

class AbilitiesPreviewScene;

// The order of the tabs; a rarity outside it has none (-1).
int SkinRarityTabIndex(Zolt::Data::SkinRarity rarity);
// The hero preview stage of the scene, never one made by asking for it; null without one.
AbilitiesPreviewScene* PreviewStage();
// Dresses the preview hero; without a stage in the scene it only logs.
void DressPreviewHero(const Zolt::Data::SkinData& data, const std::string& who);
// Switches the stage's camera and shows its texture in the image.
void SetPreviewCamera(engine::RawImage* image, bool on);
// A card's reach-level label: the format with "{level}" filled; a format that cannot be filled is logged for `who`
// and the bare number shown.
std::string ReachLevelText(const std::string& format, int level, const std::string& who);

class NewSkinScreenItem : public engine::Behaviour {
  ENGINE_TYPE(NewSkinScreenItem, engine::Behaviour, "Zolt.UI.NewSkinScreenItem")

 public:
  struct RarityWidgets {
    engine::Ref<engine::GameObject> _frame;
    engine::Ref<engine::GameObject> _hiddenStateCard;
    engine::Ref<engine::Text> _reachLevelText;
    engine::Ref<engine::Image> _selectionGlow;
    ENGINE_STRUCT_FIELDS(_frame, _hiddenStateCard, _reachLevelText, _selectionGlow)
  };

  engine::Ref<engine::Button> _hiddenState;
  engine::Ref<engine::GameObject> _foundState;
  engine::Ref<engine::Button> _cardFace;
  engine::Ref<engine::Image> _skinLockedImg;
  engine::Ref<engine::Image> _skinUnlockedImg;
  engine::Ref<NotificationMark> _notification;
  engine::Ref<engine::Button> _selectBtn;
  engine::Ref<engine::GameObject> _selectedFrame;
  engine::Ref<engine::GameObject> _selectionIndicator;
  engine::Ref<engine::Button> _claimBtn;
  engine::Ref<engine::Text> _claimBtnText;
  engine::Ref<engine::GameObject> _claimBtnVideoIcon;
  engine::Ref<engine::HorizontalLayoutGroup> _claimButtonGroupRoot;
  engine::Ref<engine::Button> _watchAdBtn;
  engine::Ref<engine::Text> _watchAdBtnText;
  engine::Ref<engine::Button> _buyBtn;
  engine::Ref<engine::GameObject> _buyBtnEnabled;
  engine::Ref<engine::GameObject> _buyBtnDisabled;
  engine::Ref<engine::Text> _buyBtnEnabledText;
  engine::Ref<engine::Text> _buyBtnDisabledText;
  std::map<Zolt::Data::SkinRarity, RarityWidgets> _rarityWidgets;

  ENGINE_FIELDS(_hiddenState, _foundState, _cardFace, _skinLockedImg, _skinUnlockedImg, _notification, _selectBtn,
                _selectedFrame, _selectionIndicator, _claimBtn, _claimBtnText, _claimBtnVideoIcon,
                _claimButtonGroupRoot, _watchAdBtn, _watchAdBtnText, _buyBtn, _buyBtnEnabled, _buyBtnDisabled,
                _buyBtnEnabledText, _buyBtnDisabledText, _rarityWidgets)

 public:
  static constexpr const char* kRewardKind = "Skin";
  static constexpr const char* kVipReachText = "通过活动获得";

  void Setup(const Zolt::Data::SkinData& data, NewScreenSkins* screenSkins, SkinsTab* skinsTab,
             SlideScroller* scroller);
  void ScreenShown();
  void ScreenHidden();
  void UpdateSelectedState();
  void UpdateBuyBtnState();
  void AddAppropriateRarityVfx();
  void UpdateInAppSkin();
  void HideNotification();

  void Preview();
  void Unpreview();
  void Select();
  void PreviewOrSelect();
  void Buy();
  void ClaimByRewardedVideo();
  void SelectHidden() {}
  void onReward(const RewardedRequest& request);

  const Zolt::Data::SkinData& Data() const { return _data; }
  // The saved status, looked up afresh: the list may be replaced under the card by a load.
  RuntimeSkinStatus* Status() const;
  engine::Image* SelectionGlow() const;
  engine::GameObject* HiddenStateCard() const;
  engine::Text* ReachLevelText() const;
  const std::string& ReachLevelTextFormat() const { return _reachLevelTextFormat; }

 protected:
  void OnDestroy() override;

 private:
  void UnlockSkin();
  void ShowVideoCount(const RuntimeSkinStatus& status);
  void SetSelectionVisible(bool on);
  void SaveStatuses() const;

  Zolt::Data::SkinData _data;
  engine::Ref<NewScreenSkins> _screenSkins;
  engine::Ref<SkinsTab> _skinsTab;
  std::string _reachLevelTextFormat;
  engine::Subscription coinsChanged_{};
  bool listening_ = false;
};

class SkinsTab : public engine::Behaviour {
  ENGINE_TYPE(SkinsTab, engine::Behaviour, "Zolt.UI.SkinsTab")

 public:
  engine::Ref<SlideScroller> _itemsSpace;
  engine::Ref<engine::RectTransform> _pagesRoot;
  engine::Ref<engine::RectTransform> _dotsRoot;
  engine::Ref<engine::RectTransform> _pageTemplate;
  engine::Ref<engine::Image> _dotTemplate;

  ENGINE_FIELDS(_itemsSpace, _pagesRoot, _dotsRoot, _pageTemplate, _dotTemplate)

 public:
  static constexpr int kCardsInRow = 3;
  static constexpr float kRowHeight = 400;

  void Init(const Zolt::Data::SkinRarityData& rarity, TabToggle* tabToggle, NewScreenSkins* parent);
  static void SortSkins(std::vector<const Zolt::Data::SkinData*>& list);
  void SortCards();
  static int ComparisonSkinData(const Zolt::Data::SkinData& x, const Zolt::Data::SkinData& y);
  void CheckUnseenSkins();
  // Fits the tab to the view and its pages root to its rows.
  void Fit();

  const std::vector<engine::Ref<NewSkinScreenItem>>& Items() const { return _items; }
  const Zolt::Data::SkinRarityData& Rarity() const { return _rarity; }
  TabToggle* Toggle() const { return _tabToggle.Get(); }

 protected:
  void OnEnable() override { Fit(); }

 private:
  std::vector<engine::Ref<NewSkinScreenItem>> _items;
  Zolt::Data::SkinRarityData _rarity;
  int _pagesCount = 1;
  engine::Ref<NewScreenSkins> _parent;
  engine::Ref<TabToggle> _tabToggle;
};

class NewScreenSkins : public Screen {
  ENGINE_TYPE(NewScreenSkins, Screen, "Zolt.UI.NewScreenSkins")

 public:
  engine::Ref<engine::RawImage> _preview;
  std::map<Zolt::Data::SkinRarity, engine::Ref<engine::GameObject>> _vfxes;
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::ToggleGroup> _tabToggleRoot;
  engine::Ref<engine::RectTransform> _contentRoot;
  engine::Ref<NewSkinScreenItem> _cardTemplate;
  engine::Ref<SkinsTab> _tabTemplate;
  engine::Ref<TabToggle> _tabToggleTemplate;

  ENGINE_FIELDS(_preview, _vfxes, _backBtn, _tabToggleRoot, _contentRoot, _cardTemplate, _tabTemplate,
                _tabToggleTemplate)

 public:
  // Some found skin is not yet seen: set while the tabs are built, cleared when the screen hides.
  static inline bool _notification = false;

  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;

  // A bundle or the sign-in granted the skin: its cards show it found and owned at once.
  void UpdateInAppSkinItem(Zolt::Data::SkinItemID skinId);
  int FindRow(const SkinsTab& tab) const;
  void ShowRarityVfx(Zolt::Data::SkinRarity rarity);
  // Dresses the preview hero; without a stage in the scene it only logs.
  void PreviewSkin(const Zolt::Data::SkinData& data);

  const std::vector<engine::Ref<SkinsTab>>& Tabs() const { return _tabs; }
  const std::vector<engine::Ref<TabToggle>>& TabToggles() const { return _tabToggles; }
  NewSkinScreenItem* SelectedItem() const { return _selectedItem.Get(); }
  void SetSelectedItem(NewSkinScreenItem* item) { _selectedItem = item; }
  int LastTabShowing() const { return _lastTabShowing; }
  NewSkinScreenItem* Card(Zolt::Data::SkinItemID skinId) const;

 private:
  void OnTabChanged(int index, bool on);
  void SetPreviewCamera(bool on);
  NewSkinScrollingMan* Scrolling();

  engine::Ref<NewSkinScreenItem> _selectedItem;
  std::vector<engine::Ref<SkinsTab>> _tabs;
  std::vector<engine::Ref<TabToggle>> _tabToggles;
  std::vector<engine::Subscription> tabListeners_;
  int _lastTabShowing = 0;
  bool built_ = false;
};

class FakeScreenSkins : public Screen {
  ENGINE_TYPE(FakeScreenSkins, Screen, "Zolt.UI.FakeScreenSkins")

 public:
  engine::Ref<OldScreenSkins> _oldSkinsScreen;
  engine::Ref<NewScreenSkins> _newSkinsScreen;

  ENGINE_FIELDS(_oldSkinsScreen, _newSkinsScreen)

 public:
  static bool Notification() { return NewScreenSkins::_notification; }

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_SKINS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
};

class WidgetSkinsButton : public Screen {
  ENGINE_TYPE(WidgetSkinsButton, Screen, "Zolt.UI.WidgetSkinsButton")

 public:
  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::Button> _btn;
  engine::Ref<NotificationMark> _notificationMark;

  ENGINE_FIELDS(_root, _btn, _notificationMark)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_SKINS_BTN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void OnShow();

  // Whether the table's unlock levels let the button show at this completion level.
  static bool Reachable(const std::vector<int>& unlockLevels, int completionLevel);

 private:
  bool listening_ = false;
};

}  // namespace Zolt::UI
