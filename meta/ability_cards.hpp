#pragma once
// The card framework of the ability and superpower screens: cards laid out on horizontally swiped pages with a dot per
// page. Cards know their screen only through IScreenAbility; the screens hold every slot (cards, the none card,
// fillers) as ISelectableItem. AbilityPagesScreen holds what both screens share: the pages, the dots and the snap.
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "ui/screen.hpp"

namespace Zolt::Data {
struct AbilityData;
}

namespace Zolt::UI {

class ISelectableItem {
 public:
  virtual ~ISelectableItem() = default;
  virtual engine::Transform& Transform() = 0;
  virtual bool Selected() const = 0;
  virtual void Selected(bool value) = 0;
  virtual void Refresh() = 0;
};

class IScreenAbility {
 public:
  virtual ~IScreenAbility() = default;
  virtual void SetDescription(int id) = 0;
  virtual void PlaySelectedAbilityFX(int id) = 0;
  virtual void Unselect() = 0;
  virtual void ManualSelect() = 0;
};

class ScreenAbilitiesDot : public engine::Behaviour {
  ENGINE_TYPE(ScreenAbilitiesDot, engine::Behaviour, "Zolt.UI.ScreenAbilitiesDot")

 public:
  engine::Color selectedColor{1, 1, 1, 1};
  engine::Color deselectedColor{0, 0, 1, 1};
  engine::Ref<engine::Image> image;
  ENGINE_FIELDS(selectedColor, deselectedColor, image)

 public:
  void Select();
  void Deselect();
};

class ScreenAbilitiesPageItem : public engine::Behaviour {
  ENGINE_TYPE(ScreenAbilitiesPageItem, engine::Behaviour, "Zolt.UI.ScreenAbilitiesPageItem")

 public:
  engine::Ref<engine::LayoutElement> layoutElement;
  engine::Ref<engine::GridLayoutGroup> gridLayout;
  float preferredWidth = 0;
  ENGINE_FIELDS(layoutElement, gridLayout, preferredWidth)

 public:
  void Init(int columnsCount, int rowsCount, float width);
};

// Fills the empty slots of the last page.
class FakeScrollItem : public engine::Behaviour, public ISelectableItem {
  ENGINE_TYPE(FakeScrollItem, engine::Behaviour, "Zolt.UI.FakeScrollItem")

 public:
  engine::Transform& Transform() override { return transform(); }
  bool Selected() const override { return false; }
  void Selected(bool value) override;
  void Refresh() override {}
};

// Whatever a card needs of its screen: the screen object (to know it still exists) and its interface.
struct CardScreen {
  engine::Ref<Screen> screen;
  IScreenAbility* screenAbilities = nullptr;
  IScreenAbility* Get() const { return screen ? screenAbilities : nullptr; }
};

// The none card: choosing it clears the selected ability (or, with `ability` off, the selected superpower).
class ScreenAbilitiesEmptyAbility : public engine::Behaviour, public ISelectableItem {
  ENGINE_TYPE(ScreenAbilitiesEmptyAbility, engine::Behaviour, "Zolt.UI.ScreenAbilitiesEmptyAbility")

 public:
  bool ability = true;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> selectedShine;
  ENGINE_FIELDS(ability, button, selectedShine)

 public:
  void Init(Screen& screen, IScreenAbility& screenAbilities);
  engine::Transform& Transform() override { return transform(); }
  bool Selected() const override { return selected; }
  void Selected(bool value) override;
  void Refresh() override {}
  void OnTap();

 private:
  bool selected = false;
  CardScreen screenAbilities;
};

class ScreenAbilitiesAbilityScrollItem : public engine::Behaviour, public ISelectableItem {
  ENGINE_TYPE(ScreenAbilitiesAbilityScrollItem, engine::Behaviour, "Zolt.UI.ScreenAbilitiesAbilityScrollItem")

 public:
  engine::Ref<engine::Image> unlockedIcon;
  engine::Ref<engine::Button> selectBtn;
  engine::Ref<engine::GameObject> notification;
  engine::Ref<engine::GameObject> selectedShine;
  engine::Ref<engine::Button> _watchAdBtn;
  engine::Ref<engine::Text> _watchAdBtnText;
  engine::Ref<engine::Button> _buyBtn;
  engine::Ref<engine::GameObject> _buyBtnEnabled;
  engine::Ref<engine::GameObject> _buyBtnDisabled;
  engine::Ref<engine::Text> _buyBtnEnabledText;
  engine::Ref<engine::Text> _buyBtnDisabledText;
  engine::Ref<engine::Button> _reachLvlBtn;
  engine::Ref<engine::Text> _reachLvlBtnText;
  ENGINE_FIELDS(unlockedIcon, selectBtn, notification, selectedShine, _watchAdBtn, _watchAdBtnText, _buyBtn,
                _buyBtnEnabled, _buyBtnDisabled, _buyBtnEnabledText, _buyBtnDisabledText, _reachLvlBtn,
                _reachLvlBtnText)

 public:
  // The unlock-level text of a video card: the level after L, as the level road numbers it.
  static constexpr const char* kReachLevelSuffix = "关解锁";

  void Init(const Zolt::Data::AbilityData& row, Screen& screen, IScreenAbility& screenAbilities);
  engine::Transform& Transform() override { return transform(); }
  bool Selected() const override { return selected; }
  void Selected(bool value) override;
  void Refresh() override;

  const Zolt::Data::AbilityData* Data() const { return data; }
  Zolt::Data::AbilityItemID Id() const;
  bool Unlocked() const { return unlocked; }
  bool Used() const { return used; }
  bool coinsCompare() const;

  void OnTap();
  void Buy();
  void WatchAd();

 private:
  void ButtonPressed();
  void EndTutorial();
  void ShowNotification(bool show);
  int Watched() const;

  const Zolt::Data::AbilityData* data = nullptr;
  bool unlocked = false;
  bool selected = false;
  bool used = false;
  CardScreen screenAbilities;
  engine::Subscription watchAdListener{};
  engine::Subscription buyListener{};
};

// The shared part of the two paged screens: the templates and roots of pages and dots, the snap, and the three drag
// handlers the scroll view's event trigger calls.
class AbilityPagesScreen : public Screen, public IScreenAbility {
  ENGINE_TYPE(AbilityPagesScreen, Screen, "Zolt.UI.AbilityPagesScreen")

 public:
  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::GameObject> pageTemplate;
  engine::Ref<engine::GameObject> fakeTemplate;
  engine::Ref<engine::GameObject> dotTemplate;
  engine::Ref<engine::RectTransform> pagesRoot;
  engine::Ref<engine::RectTransform> dotsRoot;
  engine::Ref<engine::Text> abilityTitle;
  engine::Ref<engine::Text> abilityDescription;
  float screenPercentToSnap = 0.25f;
  float ftueTapCloseDelay = 1;
  float snapTime = 0.5f;
  engine::Ease snapEase = engine::Ease::InBack;
  ENGINE_FIELDS(backBtn, pageTemplate, fakeTemplate, dotTemplate, pagesRoot, dotsRoot, abilityTitle, abilityDescription,
                screenPercentToSnap, ftueTapCloseDelay, snapTime, snapEase)

 public:
  float preferredWidth = 0;
  int abilitiesCount = 0;
  int pagesCount = 0;
  std::vector<engine::Ref<ScreenAbilitiesPageItem>> pages;
  std::vector<engine::Ref<ScreenAbilitiesDot>> dots;
  std::vector<float> positionsX;
  int index = 0;
  float prevPosX = 0;
  bool leftScroll = false;
  bool logManualEquip = false;

  // Every slot in display order, and the one at i (null when it is gone).
  const std::vector<engine::Ref<engine::Behaviour>>& AbilityItems() const { return abilityItems; }
  ISelectableItem* Item(size_t i) const;
  bool LaidOut() const { return laidOut; }

  void ManualSelect() override { logManualEquip = true; }
  // Every slot's Refresh: a purchase changes the coins that the other cards' price looks compare with.
  void RefreshAll();
  // The page that the dots mark after the last drag event.
  void BeginDrag();
  void Drag();
  void EndDrag();
  virtual void TrueLayout(float canvasWidth) { (void)canvasWidth; }

  ENGINE_MESSAGES(AbilityPagesScreen, BeginDrag, Drag, EndDrag)

 public:
  int ItemsPerPageOf() const { return itemsPerPage; }

 protected:
  // Subscribes the layout to the manager's one-time layout pass.
  void ListenForLayout();
  // Pages and dots for slotCount slots; the slots are added with AddSlot.
  void BuildPages(int slotCount, int perPage, int columnsCount, int rowsCount);
  void AddSlot(engine::Behaviour& item);
  engine::Behaviour* MakeFiller();
  // Detaches every slot to the screen, then fills the pages in the order given.
  void PlaceSlots(const std::vector<engine::Ref<engine::Behaviour>>& order);
  void ComputeIndex();
  void SetTexts(const std::string& title, const std::string& description);
  // The scroll view component holding a slot, for the tutorial's lock of the pages.
  engine::ScrollRect* ScrollOf(engine::Transform& slot) const;
  void LockScroll(engine::Transform& slot, bool locked) const;

  std::vector<engine::Ref<engine::Behaviour>> abilityItems;
  engine::TweenRef unselectTween;
  engine::TweenRef snapTween;
  bool laidOut = false;
  int itemsPerPage = 6;
};

}  // namespace Zolt::UI
