/*
 * Declares a skin card and the screen that owns the cards, two classes that refer to each other.
 * The screen creates each card, hands it a row through Setup and later tells it when the screen is
 * shown or hidden; the card reports back which card is worn and which rarity effect to show.
 * Progress is kept outside both, in the RuntimeSkinStatus that Status returns.
 */
#pragma once
// The earlier skins screen: every skin of the table on pages of eight cards in one paged scroller, without rarity
// tabs. Selecting a card is previewing it. It is reached only where a composition lists it; the current skins
// screen switches its object off.
#include <map>
#include <string>
#include <vector>

#include "data/tables_powers.hpp"
#include "engine/core/event.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "meta/screen_skins.hpp"
#include "ui/screen.hpp"

struct RuntimeSkinStatus;
class OldScreenSkins;

// The card takes pointer events itself and passes them to the scroller, whose record of the
// gesture tells it a tap from a swipe.
class OldSkinScreenItem : public engine::Behaviour,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler,
                          public engine::IPointerUpHandler {
  ENGINE_TYPE(OldSkinScreenItem, engine::Behaviour, "OldSkinScreenItem")

 public:
  using RarityWidgets = Zolt::UI::NewSkinScreenItem::RarityWidgets;

  engine::Ref<engine::Button> _hiddenState;
  engine::Ref<engine::GameObject> _foundState;
  engine::Ref<engine::Image> _skinLockedImg;
  engine::Ref<engine::Image> _skinUnlockedImg;
  engine::Ref<Zolt::UI::NotificationMark> _notification;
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
  // Widgets that differ by rarity; a rarity may be missing, so lookups go through find.
  std::map<Zolt::Data::SkinRarity, RarityWidgets> _rarityWidgets;
  engine::Ref<OldScreenSkins> _parent;
  engine::Ref<OldSlideScroller> _scroller;

  ENGINE_FIELDS(_hiddenState, _foundState, _skinLockedImg, _skinUnlockedImg, _notification, _selectBtn, _selectedFrame,
                _selectionIndicator, _claimBtn, _claimBtnText, _claimBtnVideoIcon, _claimButtonGroupRoot, _watchAdBtn,
                _watchAdBtnText, _buyBtn, _buyBtnEnabled, _buyBtnDisabled, _buyBtnEnabledText, _buyBtnDisabledText,
                _rarityWidgets, _parent, _scroller)

 public:
  static constexpr const char* kClaimText = "GET";

  // Must come before the card is shown or tapped, as those paths work on the row stored here. It
  // may be repeated: the button listeners are added only once.
  void Setup(const Zolt::Data::SkinData& data, OldScreenSkins* parent, OldSlideScroller* scroller);
  // Paired with ScreenHidden: the coin subscription that keeps the buy button current lives
  // between the two calls.
  void ScreenShown();
  void ScreenHidden();
  void UpdateBuyBtnState();
  void Select();
  void Deselect();
  void Buy();
  void ClaimByRewardedVideo();
  // One watched video: counted, and the skin unlocked by the last one.
  void OnVideoWatched();

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  const Zolt::Data::SkinData& Data() const { return _data; }
  // Null without an inventory or an entry for the skin, so callers test it before use.
  RuntimeSkinStatus* Status() const;
  const std::string& ReachLevelTextFormat() const { return _reachLevelTextFormat; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool LastGestureWasDrag() const;
  void ReadReachLevelFormat();
  void UnlockSkin();
  void ShowVideoCount(const RuntimeSkinStatus& status);
  void SetSelectionVisible(bool on);
  engine::Image* SelectionGlow() const;
  engine::GameObject* HiddenStateCard() const;

  // A copy of the row, so the card does not depend on the table staying in place.
  Zolt::Data::SkinData _data;
  // The COMMON label's text as authored, read before Setup first overwrites it; empty until then.
  std::string _reachLevelTextFormat;
  engine::Subscription coinsChanged_{};
  bool listening_ = false;
};

class OldScreenSkins : public Zolt::UI::Screen {
  ENGINE_TYPE(OldScreenSkins, Zolt::UI::Screen, "OldScreenSkins")

 public:
  engine::Ref<engine::RawImage> _preview;
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<OldSkinScreenItem> _cardTemplate;
  engine::Ref<OldSlideScroller> _itemsSpace;
  // Must be above zero, or InitUI logs an error and builds no cards.
  int _itemsOnPage = 8;
  std::map<Zolt::Data::SkinRarity, engine::Ref<engine::GameObject>> _vfxes;

  ENGINE_FIELDS(_preview, _backBtn, _cardTemplate, _itemsSpace, _itemsOnPage, _vfxes)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return Zolt::UI::ScreenType::OLD_SCREEN_SKINS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void ShowRarityVfx(Zolt::Data::SkinRarity rarity);

  OldSkinScreenItem* SelectedItem() const { return _selectedItem.Get(); }
  void SetSelectedItem(OldSkinScreenItem* item) { _selectedItem = item; }
  const std::vector<engine::Ref<OldSkinScreenItem>>& Items() const { return _items; }
  // The table's rows in the order of the cards.
  static std::vector<const Zolt::Data::SkinData*> SortedRows(const std::vector<Zolt::Data::SkinData>& rows);

 private:
  void InitUI();
  void SetPreviewCamera(bool on);

  // The card currently worn, or null before one is known; Select reads it to find the card to
  // deselect.
  engine::Ref<OldSkinScreenItem> _selectedItem;
  std::vector<engine::Ref<OldSkinScreenItem>> _items;
  // Set at the first InitializeScreen, so the cards and the back button's listener are not added
  // twice.
  bool built_ = false;
};
