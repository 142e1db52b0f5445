/*
 * Builds the talent cards from the talents table, places them in two rows and keeps the shared
 * upgrade button in step with coins and levels. InitializeScreen creates the cards once, in UI
 * order, and hands each to TalentsLayout, which positions them in one pass at the end. Each Show
 * then refreshes the cards and recomputes the price from the sum of all talent levels in the
 * inventory. A level-up comes in through TalentListItem::Upgraded, which raises the saved level
 * before it redraws and plays its effects.
 */
#include "meta/screen_talents.hpp"

#include <algorithm>
#include <cmath>

#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/canvas.hpp"
#include "meta/ftue_menu.hpp"
#include "save/inventory.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI::Meta::UI::Components {

// Runs once, from whichever of AddItem, Layout or Update comes first, because the screen may add
// items before this component has had its first update.
void TalentsLayout::Begin() {
  if (begun_) return;
  begun_ = true;
  rt_ = dynamic_cast<engine::RectTransform*>(&transform());
}

// Only parents and records the item. The caller must run Layout after the last one, since Update
// reacts to changed spacing and not to new children.
void TalentsLayout::AddItem(engine::RectTransform& item) {
  Begin();
  item.SetParent(&transform(), false);
  children.emplace_back(&item);
}

// Takes the first child's width for all. With w 100 and spacing 10, the first row starts at -(400
// + 40) / 2 = -220 and its fifth card lands at 220; the second starts at -(300 + 30) / 2 = -165
// and its fourth card lands at 165. The 4 and 3 are the steps between five and four cards, so the
// rows balance at nine items.
void TalentsLayout::Layout() {
  Begin();
  if (children.empty() || !children.front()) return;
  const float w = children.front()->rect().width;
  for (size_t n = 0; n < children.size(); ++n) {
    engine::RectTransform* child = children[n].Get();
    // A destroyed child is skipped but its index still counts, so the other cards keep their
    // places.
    if (!child) continue;
    const float i = static_cast<float>(n);
    if (n < 5)
      child->SetAnchoredPosition(engine::Vec2(w * i + spacing * i - (4 * w + 4 * spacing) / 2, 0));
    else
      child->SetAnchoredPosition(
          engine::Vec2(w * (i - 5) + spacing * (i - 5) - (3 * w + 3 * spacing) / 2, -verticalStep));
  }
  // Remembered so that Update lays out again only when one of the two values moves.
  currentSpacing = spacing;
  currentVStep = verticalStep;
}

void TalentsLayout::Update() {
  Begin();
  if (std::abs(spacing - currentSpacing) > 1e-4f || std::abs(verticalStep - currentVStep) > 1e-4f) Layout();
}

}  // namespace Zolt::UI::Meta::UI::Components

namespace Zolt::UI {

void ScreenTalents::InitializeScreen() {
  screenType = ScreenType::META_UPGRADES_ROULETTE;
  auto* table = Zolt::Data::DB::Instance()->talents();
  // The empty check keeps a second initialization from adding the cards twice.
  if (items.empty() && table && itemTemplate && layout) {
    std::vector<const Zolt::Data::TalentData*> rows;
    for (const auto& row : table->Items()) rows.push_back(&row);
    // Stable, so rows with the same indexInUI keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->indexInUI < b->indexInUI; });
    for (const auto* row : rows) {
      engine::GameObject* made = engine::Object::Instantiate(*itemTemplate, &layout->transform(), false);
      auto* item = made ? made->GetComponent<TalentListItem>() : nullptr;
      auto* rect = made ? dynamic_cast<engine::RectTransform*>(&made->transform()) : nullptr;
      if (!item || !rect) {
        engine::Log::Error("ScreenTalents " + gameObject().Name() + ": the item template has no TalentListItem");
        if (made) engine::Object::Destroy(made);
        // placeholder
        break;
      }
      // the host's reward message finds the item by name
      made->SetName("TalentItem_" + engine::EnumText(row->itemId));
      layout->AddItem(*rect);
      item->Initialize(*row);
      items.emplace_back(item);
    }
    layout->Layout();
  }
  if (heroImage && previewCamera) {
    const auto r = heroImage->rectTransform().rect();
    // A rect that has no size yet would give 0, so each side is held to at least one pixel.
    heroTexture_ = engine::RenderTexture::New(std::max(1, static_cast<int>(r.width)),
                                              std::max(1, static_cast<int>(r.height)), 24, 8);
    // The camera draws into the same texture the image shows, which is what puts the hero on the
    // screen.
    previewCamera->targetTexture = dynamic_cast<engine::RenderTexture*>(heroTexture_.Get());
    heroImage->texture = heroTexture_;
    previewCamera->gameObject().SetActive(true);
  }
  if (barRoot) barRoot->SetActive(false);
  if (upgradedItem) {
    upgradedItemPosition = upgradedItem->anchoredPosition();
    upgradedItemSize = upgradedItem->sizeDelta();
  }
}

void ScreenTalents::OnDestroy() {
  // The texture was created by this screen, so it is released here, before the base teardown.
  if (heroTexture_) engine::Object::Destroy(heroTexture_.Get());
  Screen::OnDestroy();
}

void ScreenTalents::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  if (engine::Prefs::GetInt("UpgradeSkillButtonShown") == 0) engine::Prefs::SetInt("UpgradeSkillButtonShown", 1);
  if (auto* group = buttonCanvasGroup.Get()) {
    // a group has no switch of its own: neutral values leave the button as if it had none
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  for (auto& item : items)
    if (item) item->Refresh();
  ShowCost();
}

// The price index is the number of levels already bought: with a sum of 3 the next level costs
// cost[3], the fourth entry. The button shows as active, as inactive when coins fall short, or
// gives way to the maximum-level display.
void ScreenTalents::ShowCost() {
  const auto* table = Zolt::Data::DB::Instance()->talents();
  if (!table) return;
  auto* inventory = ::Inventory::Instance();
  const int sum = inventory->TalentGetSumLevel();
  const auto set = [](const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
  };
  // The second test guards the index when the price list is shorter than maxLevels.
  if (sum < table->maxLevels && sum < static_cast<int>(table->cost.size())) {
    const int cost = table->cost[sum];
    for (engine::Text* text : {upgradeCostText.Get(), inactiveCostText.Get()})
      if (text) text->text = std::to_string(cost);
    const bool affordable = inventory->Coins.Value() >= cost;
    if (upgradeButton) upgradeButton->gameObject().SetActive(affordable);
    set(upgradeButtonInactive, !affordable);
    set(canPurchaseText, true);
    set(maxLevelText, false);
    set(maxLevelButton, false);
    return;
  }
  // Below the maximum here means the price list ran out; that is logged and the maximum-level
  // display is used, as there is no price to show.
  if (sum < table->maxLevels)
    engine::Log::Error(engine::text::Format("ScreenTalents: no price for {0} talent levels in table talents", sum));
  set(maxLevelText, true);
  set(maxLevelButton, true);
  if (upgradeButton) upgradeButton->gameObject().SetActive(false);
  set(upgradeButtonInactive, false);
  set(canPurchaseText, false);
}

void TalentListItem::Upgraded() {
  ::Inventory::Instance()->TalentIncreaseLevel(_type);
  Refresh();
  // The menu tutorial keeps the older tabs locked until the first level-up.
  if (FTUEMenu::HasInstance() && UIManager::HasInstance())
    if (auto* navigation = UIManager::Instance()->GetScreen<ScreenNavigation>()) navigation->UnlockToggles();
  if (_buyEffect) _buyEffect->Play();
  if (_punchRoot)
    engine::tw::Punch(*_punchRoot, engine::PunchKind::Scale, engine::Vec3(0.1f), 0.3f, 10, 1)
        ->SetTarget(engine::Ref<engine::Object>(_punchRoot.Get()));
}

// Changes the sibling order only. TalentsLayout places cards from its own children list, so the
// card keeps its position.
void TalentListItem::Emerge() { transform().SetAsLastSibling(); }

}  // namespace Zolt::UI
