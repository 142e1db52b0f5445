/*
 * Declares one superpower card and the paged screen that holds a row of them. A card is bound to
 * its table row through Init, which also hands it the screen and the IScreenAbility it works with.
 * From then on the two sides meet through ISelectableItem on the card and the AbilityPagesScreen
 * overrides on the screen, which take a plain int id.
 */
#pragma once
// The superpower screen: equips one of the superpowers already owned (they are won or bought elsewhere) on pages of
// eight cards, with a still picture of the selected one. The choice is saved at once.
#include <vector>

#include "data/tables_powers.hpp"
#include "meta/ability_cards.hpp"

namespace Zolt::UI {

class ScreenSuperpowersSuperpowerScrollItem : public engine::Behaviour, public ISelectableItem {
  ENGINE_TYPE(ScreenSuperpowersSuperpowerScrollItem, engine::Behaviour, "Zolt.UI.ScreenSuperpowersSuperpowerScrollItem")

 public:
  engine::Ref<engine::Image> unlockedIcon;
  engine::Ref<engine::Button> selectBtn;
  engine::Ref<engine::GameObject> notification;
  engine::Ref<engine::GameObject> selectedShine;
  ENGINE_FIELDS(unlockedIcon, selectBtn, notification, selectedShine)

 public:
  void Init(const Zolt::Data::SuperpowerData& row, Screen& screen, IScreenAbility& screenAbilities);
  engine::Transform& Transform() override { return transform(); }
  bool Selected() const override { return selected; }
  // Setter half of an overloaded pair: the const Selected() above only reads the flag, so a call
  // with an argument is the one that changes state.
  void Selected(bool value) override;
  void Refresh() override;
  void SetUsed();

  const Zolt::Data::SuperpowerData* Data() const { return data; }
  Zolt::Data::SuperpowerItemID Id() const;
  bool Unlocked() const { return unlocked; }
  bool Used() const { return used; }
  void OnTap();

 private:
  void ShowNotification(bool show);

  // Borrowed pointer to the table row, null until it is set, so Data() can return null and the row
  // has to outlive the card.
  const Zolt::Data::SuperpowerData* data = nullptr;
  bool unlocked = false;
  bool selected = false;
  bool used = false;
  CardScreen screenAbilities;
};

class ScreenSuperpowers : public AbilityPagesScreen {
  ENGINE_TYPE(ScreenSuperpowers, AbilityPagesScreen, "Zolt.UI.ScreenSuperpowers")

 public:
  engine::Ref<engine::ScrollRect> superpowerScroll;
  engine::Ref<engine::GameObject> superpowerTemplate;
  engine::Ref<engine::GameObject> emptyTemplate;  // authored, never used: this screen has no none card
  engine::Ref<engine::Image> preview;
  Zolt::Data::SuperpowerData noneData;
  int columnsCount = 4;
  int rowsCount = 2;
  ENGINE_FIELDS(superpowerScroll, superpowerTemplate, emptyTemplate, preview, noneData, columnsCount, rowsCount)

 public:
  // Equals the default grid, 4 columns x 2 rows = 8, but is not computed from columnsCount and
  // rowsCount: change them together.
  static constexpr int ItemsPerPage = 8;

  // The return type is written in full because inside the class this method's own name hides the
  // enum's.
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_SUPERPOWERS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void TrueLayout(float canvasWidth) override;

  void SetDescription(int id) override;
  void PlaySelectedAbilityFX(int id) override;
  void Unselect() override;

  // Hands out the screen's own vector by reference, so copy it before doing anything that could
  // rebuild the cards.
  const std::vector<engine::Ref<ScreenSuperpowersSuperpowerScrollItem>>& Abilities() const { return abilities; }
  Zolt::Data::SuperpowerItemID SelectedId() const;

 private:
  void RunTutorial();
  void OnBack();
  void ShowNone();

  std::vector<engine::Ref<ScreenSuperpowersSuperpowerScrollItem>> abilities;
};

}  // namespace Zolt::UI
