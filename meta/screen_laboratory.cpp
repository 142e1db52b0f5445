/*
 * Runs the laboratory menu, where tokens are collected and invested one by one until an item gains
 * a level. Tokens reach the inventory through the get-tokens button, and the inventory's change
 * event makes ScreenLaboratory switch its buttons between locked and unlocked. A press on such a
 * button spends a token and either stores the progress or raises the level, which then spreads to
 * the reward bar, the level bar and the room. Levels and invested tokens live in the inventory's
 * laboratory status, which the widgets read afresh. ScreenLaboratory must have built its button
 * pairs before SetItemUIPos can place them.
 */
#include "meta/screen_laboratory.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/core/engine.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "fx/fx_pool.hpp"
#include "meta/laboratory.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/counter.hpp"
#include "ui/reward_flyers.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

engine::Event<LaboratoryID> ScreenLaboratory::OnDescriptionRequested;

// Listeners belong to one engine's objects.
ENGINE_ON_BOOT([] {
  ScreenLaboratory::OnDescriptionRequested.Clear();
  // This is static as well, so the item last opened under an earlier engine would otherwise carry
  // over.
  ScreenLaboratory::descriptionItem = LaboratoryID::NONE;
});

namespace {

using Zolt::Data::LaboratoryItemData;

// Throws if the table is missing, so callers use the reference without a check.
const Zolt::Data::TableLaboratory& Table() {
  const auto* table = Zolt::Data::DB::Instance()->laboratory();
  if (!table) throw std::runtime_error("the game database has no laboratory table");
  return *table;
}

// Searches by id rather than by position and gives null when no row matches.
const LaboratoryItemData* Row(LaboratoryID id) {
  for (const auto& row : Table().Items())
    if (row.itemId == id) return &row;
  return nullptr;
}

// Returns a reference into the saved value. Writing through it changes memory alone;
// laboratoryStatus.Save() has to follow.
InventoryRecords::LaboratoryItemStatus& ItemStatus(LaboratoryID id) {
  return ::Inventory::Instance()->laboratoryStatus.Value().GetItem(id);
}

// The progression counts level 0 too, so four entries give a top level of 3. A missing or empty
// row gives 0, which makes level 0 count as the maximum.
int MaxLevel(LaboratoryID id) {
  const LaboratoryItemData* row = Row(id);
  return row && !row->progression.empty() ? static_cast<int>(row->progression.size()) - 1 : 0;
}

// Without a UI manager nothing can block input, so presses are accepted.
bool InputAllowed() { return !UIManager::HasInstance() || UIManager::Instance()->inputAllowed; }

void Anchor(engine::GameObject& go, engine::Vec2 at) {
  if (auto* rt = dynamic_cast<engine::RectTransform*>(&go.transform())) rt->SetAnchoredPosition(at);
}

}  // namespace

void RestoreMenuHeroIdle() {
  if (!Runtime::HasInstance()) return;
  Runtime* runtime = Runtime::Instance();
  Location* location = runtime->CurrentLocation();
  auto* hero = location ? location->Character() : nullptr;
  if (!hero) return;
  engine::Animator* animator = hero->animator();
  // The hard-level pose is played on its own; the idle routine restarted below is left alone in
  // that case.
  if (runtime->LevelData && runtime->LevelData->IsHard) {
    if (animator) animator->Play("Booster Idle");
    return;
  }
  if (animator) animator->Play("MainMenuIdle0");
  // Stopped first, so the routine starts anew after the time in the laboratory.
  hero->StopIdleAnimation();
  hero->StartIdleAnimation();
}

// ---------------------------------------------------------------- button items

void LaboratoryButtonItem::Init(LaboratoryID itemId, ScreenLaboratory* owner) {
  _owner = owner;
  _itemId = itemId;
  Anchor(gameObject(), engine::Vec2(0));
  // The listeners check this reference, so a press that arrives after the button is destroyed does
  // nothing. Call Init once per button: another call would add the listeners again and one press
  // would spend two tokens.
  engine::Ref<LaboratoryButtonItem> self(this);
  if (_investButton)
    _investButton->onClick.AddListener([self] {
      if (self) self->InvestToken();
    });
  if (_tryInvestButton)
    _tryInvestButton->onClick.AddListener([self] {
      if (self) self->TryInvestToken();
    });
  // Stays hidden until SetItemUIPos or a level change decides which button of the pair to show.
  gameObject().SetActive(false);
}

// Finds the group, or adds one if the template has none, and keeps it. LockButtons and
// UnlockButtons use it to switch a whole button with its children.
engine::CanvasGroup* LaboratoryButtonItem::Group() {
  if (!_canvasGroup) {
    auto* group = gameObject().GetComponent<engine::CanvasGroup>();
    _canvasGroup = group ? group : gameObject().AddComponent<engine::CanvasGroup>();
  }
  return _canvasGroup.Get();
}

bool LaboratoryButtonItem::IsShown() const { return gameObject().activeSelf(); }

void LaboratoryButtonItem::Hide() { gameObject().SetActive(false); }

// Depends on the current level, so the value changes as soon as RaiseLevel has run. Read it
// beforehand if the old step's price is needed.
int LaboratoryButtonItem::Threshold() const {
  const auto& status = ItemStatus(_itemId);
  return Table().GetCurrentLevelItemData(_itemId, status.level).tokensToUnlock;
}

// A live reference into the saved status: incrementing it is how InvestToken records progress.
int& LaboratoryButtonItem::Invested() const { return ItemStatus(_itemId)._tokensInvested; }

// Writes to both looks, so a later switch between locked and unlocked needs no new text.
void LaboratoryButtonItem::SetTexts(int invested, int threshold) {
  const std::string text = engine::text::Format("{0}/{1}", invested, threshold);
  if (auto* t = LockedText()) t->text = text;
  if (auto* t = UnlockedText()) t->text = text;
}

void LaboratoryButtonItem::SetRings(float progress) {
  if (auto* r = LockedProgress()) r->SetProgress(progress);
  if (auto* r = UnlockedProgress()) r->SetProgress(progress);
}

void LaboratoryButtonItem::Show() {
  gameObject().SetActive(true);
  const int threshold = Threshold();
  // With 2 of 5 tokens invested the rings stand at 0.4. A threshold of zero gives an empty ring
  // instead of a division by zero.
  SetRings(threshold > 0 ? static_cast<float>(Invested()) / static_cast<float>(threshold) : 0.0f);
}

void LaboratoryButtonItem::SetState(LaboratoryItemState state) {
  _state = state;
  // The state is remembered even if it is neither of these two, but the look stays as it was.
  if (state != LaboratoryItemState::Locked && state != LaboratoryItemState::Unlocked) return;
  const bool unlocked = state == LaboratoryItemState::Unlocked;
  if (_unlockedState) _unlockedState->SetActive(unlocked);
  if (_unlockedTokenIndicatorRoot) _unlockedTokenIndicatorRoot->SetActive(unlocked);
  if (_lockedState) _lockedState->SetActive(!unlocked);
  if (_lockedTokenIndicatorRoot) _lockedTokenIndicatorRoot->SetActive(!unlocked);
  const auto ring = unlocked ? RadialProgress::State::Unlocked : RadialProgress::State::Locked;
  if (auto* r = LockedProgress()) r->SetState(ring);
  if (auto* r = UnlockedProgress()) r->SetState(ring);
}

void LaboratoryButtonItem::InvestToken() {
  if (!InputAllowed()) return;
  ::Inventory* inventory = ::Inventory::Instance();
  // Repeats the locked look's condition, so a press with no tokens left cannot take the balance
  // below zero.
  if (inventory->Tokens.Value() <= 0) return;
  // Runs before the token is spent, which lets the unlock button close its tutorial hint first.
  BeforeInvest();
  // Read before the token goes: spending the last one relocks every button.
  const int threshold = Threshold();
  inventory->Tokens = inventory->Tokens.Value() - 1;
  if (_fxRoot) Zolt::FX::FXPool::Play(Zolt::FX::FXType::HeroBaseLabButtonUpgradeItem, _fxRoot.Get());
  int& invested = Invested();
  // The token just spent is counted here without being stored, because RaiseLevel clears the count
  // anyway. With a threshold of 3, the first two presses store 1 and 2, and the third levels up.
  if (invested + 1 >= threshold) {
    LevelUp();
    return;
  }
  ++invested;
  // The threshold is at least 2 here: one of 1 or less has already led to LevelUp, so the division
  // is sound.
  SetRings(static_cast<float>(invested) / static_cast<float>(threshold));
  SetTexts(invested, threshold);
  inventory->laboratoryStatus.Save();
}

void LaboratoryButtonItem::TryInvestToken() {
  if (!InputAllowed()) return;
  // The counterpart of InvestToken: it reacts when there are no tokens, and then just shows the
  // message.
  if (::Inventory::Instance()->Tokens.Value() > 0) return;
  if (_owner) _owner->TokenNotEnough();
}

// The level goes up before the owner is told, because ItemLevelChanged reads the sum of levels
// from the same status for the level bar. Nothing is saved here; Unlock and Upgrade do that after
// their own changes.
void LaboratoryButtonItem::RaiseLevel() {
  auto& status = ItemStatus(_itemId);
  status.UpgradeLevel();
  status._tokensInvested = 0;
  const int level = status.level;
  Zolt::Ads::AdsManager::OnUnlockBase(_itemId, level);
  if (_owner) _owner->ItemLevelChanged(_itemId, level, {});
  SetRings(0);
}

void LaboratoryUnlockItem::Show() {
  LaboratoryButtonItem::Show();
  SetTexts(Invested(), Threshold());
  ShowFTUE();
}

void LaboratoryUnlockItem::BeforeInvest() {
  if (FTUEUtility::HasInstance() && FTUEUtility::Instance()->isTapActive) HideFTUE();
}

void LaboratoryUnlockItem::Unlock() {
  RaiseLevel();
  // ItemLevelChanged hides this button too, but it returns early for rows marked hidden, so the
  // call is needed for those.
  Hide();
  ::Inventory* inventory = ::Inventory::Instance();
  inventory->laboratoryStatus.Save();
  ScreenLaboratory::descriptionItem = _itemId;
  // Keeps the player from leaving or investing during the delay; ShowInfoPopup releases the
  // buttons.
  if (_owner) _owner->LockButtons();
  // Hosted by the inventory: the button is hidden by now and its own routines would not run.
  engine::Ref<LaboratoryUnlockItem> self(this);
  BehaviourExtensions::Wait(*inventory, _infoPopupDelay, [self] {
    if (self) self->ShowInfoPopup();
  });
}

void LaboratoryUnlockItem::ShowInfoPopup() {
  if (!_owner) return;
  // Released before the popup opens, so the buttons work again even if no popup exists in the
  // scene.
  _owner->UnlockButtons();
  _owner->OpenDescription(_itemId);
}

// Checks that the first group has an item before asking the table for its first one.
bool LaboratoryUnlockItem::IsFirstItem() const {
  const auto& table = Table();
  return !table.itemGroups.empty() && !table.itemGroups.front().items.empty() &&
         table.GetFirstUnlockedLaboratoryItem() == _itemId;
}

void LaboratoryUnlockItem::ShowFTUE() {
  engine::Log::Info(" ShowFTUE");
  // Gives back the input that FinishGetTokens switched off. It stands before the early return, so
  // it happens even when this item has no hint to show.
  if (UIManager::HasInstance()) UIManager::Instance()->inputAllowed = true;
  ::Inventory* inventory = ::Inventory::Instance();
  const auto& stages = inventory->ftueStages.Value();
  // The hint belongs to the first item, after the free tokens were taken and before anything was
  // invested.
  if (!IsFirstItem() || stages.laboratoryBuilding || !stages.laboratoryTokens) return;
  engine::Ref<LaboratoryUnlockItem> self(this);
  BehaviourExtensions::Wait(*inventory, 0.3f, [self] {
    // The button may be gone or hidden after the 0.3 second wait, and a highlight on it would
    // point at nothing.
    if (!self || !self->gameObject().activeInHierarchy()) return;
    FTUEUtility* ftue = FTUEUtility::Instance();
    ftue->BeginHighlight(self->transform(), FTUEType::Default);
    ftue->ShowTap(self->_unlockedState ? self->_unlockedState->transform() : self->transform());
  });
}

void LaboratoryUnlockItem::HideFTUE() {
  ::Inventory* inventory = ::Inventory::Instance();
  if (!IsFirstItem() || inventory->ftueStages.Value().laboratoryBuilding) return;
  engine::Log::Info(" HideFTUE");
  // Marks the step as done and saves it, so the hint does not come back on the next visit.
  inventory->ftueStages.Value().laboratoryBuilding = true;
  inventory->ftueStages.Save();
  FTUEUtility* ftue = FTUEUtility::Instance();
  ftue->EndHighlight(transform());
  ftue->HideTap();
  // FinishGetTokens disabled the back button to hold the player here until this first investment.
  if (_owner && _owner->_backBtn) _owner->_backBtn->interactable = true;
}

void LaboratoryUpgradeItem::Init(LaboratoryID itemId, ScreenLaboratory* owner) {
  LaboratoryButtonItem::Init(itemId, owner);
  engine::Ref<LaboratoryUpgradeItem> self(this);
  if (_infoButton)
    _infoButton->onClick.AddListener([self] {
      if (self) self->ShowInfo();
    });
  // Set from the balance right away, because the screen listens for token changes only from its
  // first showing on.
  SetState(::Inventory::Instance()->Tokens.Value() <= 0 ? LaboratoryItemState::Locked : LaboratoryItemState::Unlocked);
}

bool LaboratoryUpgradeItem::AtMaximum() const { return ItemStatus(_itemId).level >= MaxLevel(_itemId); }

void LaboratoryUpgradeItem::Show() {
  LaboratoryButtonItem::Show();
  SetInfo();
}

void LaboratoryUpgradeItem::SetState(LaboratoryItemState state) {
  // At the top level a token change must not bring the invest looks back, so the info view is
  // shown instead. The id check comes first, so no status is looked up before Init has set the
  // item.
  if (_itemId != LaboratoryID::NONE && AtMaximum()) {
    _state = state;
    ShowInfoButton();
    return;
  }
  LaboratoryButtonItem::SetState(state);
}

// Fills the texts from the current level and keeps the description open or closed as the player
// left it.
void LaboratoryUpgradeItem::SetInfo() {
  const auto& status = ItemStatus(_itemId);
  const auto& step = Table().GetCurrentLevelItemData(_itemId, status.level);
  SetTexts(status._tokensInvested, step.tokensToUnlock);
  if (_descriptionRoot) _descriptionRoot->SetActive(_infoShown);
  if (_descriptionText) _descriptionText->text = step.description;
}

void LaboratoryUpgradeItem::ShowInfo() {
  _infoShown = !_infoShown;
  if (_descriptionRoot) _descriptionRoot->SetActive(_infoShown);
}

// Leaves the button visible with both looks and token indicators off, so nothing remains to invest
// in. SetInfo still fills in the description for the top level.
void LaboratoryUpgradeItem::ShowInfoButton() {
  gameObject().SetActive(true);
  SetInfo();
  for (auto* look :
       {_lockedState.Get(), _unlockedState.Get(), _lockedTokenIndicatorRoot.Get(), _unlockedTokenIndicatorRoot.Get()})
    if (look) look->SetActive(false);
}

void LaboratoryUpgradeItem::Upgrade() {
  RaiseLevel();
  const auto& status = ItemStatus(_itemId);
  // With a top level of 3, going from 1 to 2 writes the next step's price as 0 of its threshold,
  // while going from 2 to 3 switches to the info view.
  if (status.level < MaxLevel(_itemId)) {
    const auto& step = Table().GetCurrentLevelItemData(_itemId, status.level);
    SetTexts(0, step.tokensToUnlock);
    if (_descriptionText) _descriptionText->text = step.description;
  } else {
    ShowInfoButton();
  }
  ::Inventory::Instance()->laboratoryStatus.Save();
}

// ---------------------------------------------------------------- reward bar and level bar

void LaboratoryRewardItem::Init(LaboratoryID itemId) { _itemId = itemId; }

void LaboratoryRewardItem::SetLevel(int level) {
  // The top level is written as a fixed text instead of its number. Level 0 shows the hidden look
  // below, since the item is not unlocked yet.
  if (_itemLevel) _itemLevel->text = level == MaxLevel(_itemId) ? std::string(kMaxLevelText) : std::to_string(level);
  if (_unlockedState) _unlockedState->SetActive(level != 0);
  if (_hiddenState) _hiddenState->SetActive(level == 0);
}

void LaboratoryRewardItem::PlayUpgradeFx() {
  if (!_fx) return;
  _fx->gameObject().SetActive(true);
  // Drops particles left from the previous upgrade, so two quick level-ups do not overlap.
  _fx->Clear();
  _fx->Play();
}

void LaboratoryRewardItem::SetIcon(engine::Object* sprite) {
  // An object that is not a sprite clears the icon, as the cast then gives null.
  if (_itemIcon) _itemIcon->sprite = dynamic_cast<engine::Sprite*>(sprite);
}

void WidgetLaboratoryRewardsBar::InitializeScreen() {
  if (!_rewardItemPfb) {
    engine::Log::Error("WidgetLaboratoryRewardsBar " + gameObject().Name() + ": _rewardItemPfb is not set");
    return;
  }
  for (const auto& row : Table().Items()) {
    // Hidden rows get no reward entry; GetItem returns null for them, and the callers check for
    // that.
    if (row.hide) continue;
    engine::GameObject* made =
        engine::Object::Instantiate(*_rewardItemPfb, _rewardsRoot ? _rewardsRoot.Get() : &transform(), false);
    made->SetActive(true);
    auto* item = made->GetComponent<LaboratoryRewardItem>();
    if (!item) {
      engine::Log::Error("WidgetLaboratoryRewardsBar: the reward item template has no LaboratoryRewardItem");
      engine::Object::Destroy(made);
      // Stops at the first failure, since the following copies would come from the same template
      // and lack the component too.
      return;
    }
    made->SetName("LabRewardItem_" + std::string(engine::EnumText(row.itemId)));
    item->Init(row.itemId);
    _roomRewards.emplace_back(item);
  }
}

LaboratoryRewardItem* WidgetLaboratoryRewardsBar::GetItem(LaboratoryID id) const {
  for (const auto& r : _roomRewards)
    if (r && r->_itemId == id) return r.Get();
  return nullptr;
}

// Goes through the saved statuses rather than the table, so a status whose row was removed or
// hidden is skipped.
void WidgetLaboratoryRewardsBar::Refresh() {
  for (const auto& status : ::Inventory::Instance()->laboratoryStatus.Value()._itemStatuses) {
    const LaboratoryItemData* row = Row(status._itemId);
    LaboratoryRewardItem* item = GetItem(status._itemId);
    if (!row || row->hide || !item) continue;
    item->SetLevel(status.level);
    item->SetIcon(Table().GetCurrentLevelItemData(status._itemId, status.level).icon.Get());
  }
}

void WidgetLaboratoryRewardsBar::Show(Callback onComplete) {
  // Done before the base call, so the bar already has the current levels and icons when it
  // appears.
  Refresh();
  Screen::Show(std::move(onComplete));
}

void WidgetLaboratoryRewardsBar::ShowInstant() {
  Refresh();
  Screen::ShowInstant();
}

// Compares the sum of item levels with the table's maximum: 6 of 24 gives 0.25. A maximum of zero
// gives an empty bar.
float WidgetLaboratoryLevelProgressBar::Ratio(int level) {
  const int max = Table().GetMaxLaboratoryLevel();
  return max > 0 ? static_cast<float>(level) / static_cast<float>(max) : 0.0f;
}

void WidgetLaboratoryLevelProgressBar::SetLevel(int level) {
  if (_levelNum) _levelNum->text = std::to_string(level);
  if (_progress) _progress->SetProgress(Ratio(level));
}

void WidgetLaboratoryLevelProgressBar::SetLevelAnimated(int level, std::function<void()> onComplete) {
  // The number changes at once, while the ring fills from wherever it stands now.
  if (_levelNum) _levelNum->text = std::to_string(level);
  if (!_progress) {
    // With no ring to animate, the callback runs immediately, so the caller is not left waiting.
    if (onComplete) onComplete();
    return;
  }
  _progress->FillProgress(_progress->GetProgress(), Ratio(level), std::move(onComplete));
}

// ---------------------------------------------------------------- the screen

void ScreenLaboratory::InitializeScreen() {
  engine::Ref<ScreenLaboratory> self(this);
  if (_backBtn)
    _backBtn->onClick.AddListener([self] {
      if (self) self->Back();
    });
  UIManager* ui = UIManager::Instance();
  // The two bars are screens of their own. Either may be missing, so later uses check the pointer.
  _levelProgress = ui->GetScreen<WidgetLaboratoryLevelProgressBar>();
  _rewardsBar = ui->GetScreen<WidgetLaboratoryRewardsBar>();
  if (_levelProgress) _levelProgress->SetLevel(::Inventory::Instance()->laboratoryStatus.Value().GetSumItemLevel());
  if (!_unlockItemPfb || !_upgradeItemPfb) {
    engine::Log::Error("ScreenLaboratory " + gameObject().Name() + ": the button templates are not set");
    return;
  }
  engine::Transform* root = _contentRoot ? _contentRoot.Get() : &transform();
  // Hidden rows get a pair as well, which keeps the lists in step with the table. GetUnlockItem
  // and GetUpgradeItem use the id as an index, so the rows must stand in the order of their ids,
  // starting at zero.
  for (const auto& row : Table().Items()) {
    auto* unlock = engine::Object::Instantiate(*_unlockItemPfb, root, false)->GetComponent<LaboratoryUnlockItem>();
    auto* upgrade = engine::Object::Instantiate(*_upgradeItemPfb, root, false)->GetComponent<LaboratoryUpgradeItem>();
    if (!unlock || !upgrade) {
      engine::Log::Error("ScreenLaboratory: a button template lacks its laboratory item component");
      return;
    }
    // Named after their item, so the hierarchy (and a test) tells the pairs apart.
    unlock->gameObject().SetName("LabUnlockItem_" + std::string(engine::EnumText(row.itemId)));
    upgrade->gameObject().SetName("LabUpgradeItem_" + std::string(engine::EnumText(row.itemId)));
    unlock->Init(row.itemId, this);
    upgrade->Init(row.itemId, this);
    _unlockItems.emplace_back(unlock);
    _upgradeItems.emplace_back(upgrade);
  }
}

void ScreenLaboratory::Showing() {
  if (_rewardsBar) _rewardsBar->Refresh();
  ::Inventory* inventory = ::Inventory::Instance();
  // Removing the earlier listener first keeps a second Show without a Hide between them from
  // handling each change twice.
  inventory->Tokens.OnChange.Remove(tokens_);
  engine::Ref<ScreenLaboratory> self(this);
  tokens_ = inventory->Tokens.OnChange.Add([self](const int& tokens) {
    if (self) self->OnTokens(tokens);
  });
  // The event reports changes alone, so the present balance is applied by hand.
  OnTokens(inventory->Tokens.Value());
}

void ScreenLaboratory::Show(Callback onComplete) {
  Showing();
  Screen::Show(std::move(onComplete));
  // The message starts invisible; TokenNotEnough is what brings it up.
  if (_notEnoughText) _notEnoughText->color.a = 0;
}

void ScreenLaboratory::ShowInstant() {
  Showing();
  Screen::ShowInstant();
  if (_notEnoughText) _notEnoughText->color.a = 0;
}

void ScreenLaboratory::Hide(Callback onComplete) {
  // Token changes are ignored while the screen is hidden; Showing catches up on the next opening.
  // The instance check covers an inventory that is already gone.
  if (::Inventory::HasInstance()) ::Inventory::Instance()->Tokens.OnChange.Remove(tokens_);
  Screen::Hide(std::move(onComplete));
}

void ScreenLaboratory::HideInstant() {
  if (::Inventory::HasInstance()) ::Inventory::Instance()->Tokens.OnChange.Remove(tokens_);
  Screen::HideInstant();
}

void ScreenLaboratory::OnTokens(int tokens) {
  SetAllStates(tokens != 0 ? LaboratoryItemState::Unlocked : LaboratoryItemState::Locked);
}

void ScreenLaboratory::SetAllStates(LaboratoryItemState state) {
  for (const auto& item : _unlockItems)
    if (item) item->SetState(state);
  for (const auto& item : _upgradeItems)
    if (item) item->SetState(state);
}

// An id past the end gives null. A negative id does too, as the cast turns it into a very large
// index.
LaboratoryUnlockItem* ScreenLaboratory::GetUnlockItem(LaboratoryID id) const {
  const auto at = static_cast<size_t>(id);
  return at < _unlockItems.size() ? _unlockItems[at].Get() : nullptr;
}

LaboratoryUpgradeItem* ScreenLaboratory::GetUpgradeItem(LaboratoryID id) const {
  const auto at = static_cast<size_t>(id);
  return at < _upgradeItems.size() ? _upgradeItems[at].Get() : nullptr;
}

void ScreenLaboratory::SetItemUIPos(LaboratoryID itemId, engine::Vec2 canvasPoint) {
  LaboratoryUnlockItem* unlock = GetUnlockItem(itemId);
  LaboratoryUpgradeItem* upgrade = GetUpgradeItem(itemId);
  if (!unlock || !upgrade) return;
  Anchor(unlock->gameObject(), canvasPoint);
  Anchor(upgrade->gameObject(), canvasPoint);
  const int level = ItemStatus(itemId).level;
  // Tested before level 0, so an item with a single progression entry, whose top level is 0, gets
  // the info view rather than an unlock button. Otherwise level 0 shows the unlock button and the
  // levels between show the upgrade button.
  if (level >= MaxLevel(itemId)) {
    unlock->Hide();
    upgrade->ShowInfoButton();
  } else if (level == 0) {
    unlock->Show();
    upgrade->Hide();
  } else {
    unlock->Hide();
    upgrade->Show();
  }
}

void ScreenLaboratory::ItemLevelChanged(LaboratoryID itemId, int level, std::function<void()> onComplete) {
  const LaboratoryItemData* row = Row(itemId);
  // Hidden rows have no place in the bars or the room; for them onComplete is not called either.
  if (!row || row->hide) return;
  if (_rewardsBar)
    if (LaboratoryRewardItem* reward = _rewardsBar->GetItem(itemId)) {
      reward->SetLevel(level);
      reward->PlayUpgradeFx();
      reward->SetIcon(Table().GetCurrentLevelItemData(itemId, level).icon.Get());
    }
  if (_levelProgress)
    _levelProgress->SetLevelAnimated(::Inventory::Instance()->laboratoryStatus.Value().GetSumItemLevel(),
                                     std::move(onComplete));
  // Swaps the pair after the first level: the unlock button goes and the upgrade button takes
  // over. On later levels this refreshes the upgrade button's texts and rings.
  if (level > 0) {
    if (auto* unlock = GetUnlockItem(itemId)) unlock->Hide();
    if (auto* upgrade = GetUpgradeItem(itemId)) upgrade->Show();
  }
  if (Laboratory::HasInstance()) Laboratory::Instance()->UpdateRoomItem(itemId);
}

void ScreenLaboratory::LockButtons() {
  if (_backBtn) _backBtn->interactable = false;
  // Disabling the group covers the info button as well as the invest buttons inside it.
  for (const auto& item : _unlockItems)
    if (item) item->Group()->interactable = false;
  for (const auto& item : _upgradeItems)
    if (item) item->Group()->interactable = false;
}

void ScreenLaboratory::UnlockButtons() {
  if (_backBtn) _backBtn->interactable = true;
  for (const auto& item : _unlockItems)
    if (item) item->Group()->interactable = true;
  for (const auto& item : _upgradeItems)
    if (item) item->Group()->interactable = true;
}

void ScreenLaboratory::TokenNotEnough() {
  if (!_notEnoughText) return;
  // Repeated presses restart the message at full strength; without this the older fade would keep
  // writing to the same alpha.
  if (notEnough_) notEnough_->Kill();
  engine::Ref<engine::Text> label = _notEnoughText;
  label->color.a = 1;
  notEnough_ = engine::tw::Float(1, 0, 1, [label](float a) {
    if (label) label->color.a = a;
  });
  notEnough_->SetEase(engine::Ease::InOutQuad);
}

void ScreenLaboratory::OnPointerDown(engine::PointerEventData& data) {
  if (!Laboratory::HasInstance()) return;
  // The room decides which item lies under the pointer, and a press beside them gives NONE and is
  // ignored.
  const LaboratoryID item = Laboratory::Instance()->ItemAt(data.position);
  if (item != LaboratoryID::NONE) OpenDescription(item);
}

void ScreenLaboratory::OpenDescription(LaboratoryID itemId) {
  // Set before the event, so a listener that reads the static already sees the new item. Listeners
  // are told even if the popup is missing.
  descriptionItem = itemId;
  OnDescriptionRequested.Invoke(itemId);
  UIManager* ui = UIManager::Instance();
  auto* popup = ui->GetScreen<WidgetLaboratoryItemDescriptionPopup>();
  if (!popup) {
    engine::Log::Warning("ScreenLaboratory: no item description popup in the scene");
    return;
  }
  // Has to precede ShowPopup, because the popup's Show reads the id to pick its texts and video.
  popup->_itemId = itemId;
  ui->ShowPopup<WidgetLaboratoryItemDescriptionPopup, bool>([](bool) {});
}

// Asks the whole list; ShowFTUE itself picks out the first item, and any of these calls turns
// input back on.
void ScreenLaboratory::ShowBuidlingFTUE() {
  for (const auto& item : _unlockItems)
    if (item) item->ShowFTUE();
}

void ScreenLaboratory::Back() {
  if (!InputAllowed()) return;
  // Keeps a second press from starting another transition; the callback below enables the button
  // again.
  if (_backBtn) _backBtn->interactable = false;
  engine::Ref<ScreenLaboratory> self(this);
  UIManager::Instance()->TransitionFromHeroBase([self] {
    if (self && self->_backBtn) self->_backBtn->interactable = true;
    if (Laboratory::HasInstance()) Laboratory::Instance()->Hide();
    UIManager::UnlockMainMenuButtons();
    RestoreMenuHeroIdle();
    UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  });
}

// ---------------------------------------------------------------- get tokens

void WidgetLaboratoryGetTokensButton::InitializeScreen() {
  if (noADSPrice) noADSPrice->text = "+ " + std::to_string(firstTimeTokens);
  if (ADSPrice) ADSPrice->text = "+ " + std::to_string(tokensReward);
  Screen::SetVideoBtnPlace(ADS.Get(), Zolt::Ads::AdsManager::base_gem);
  engine::Ref<WidgetLaboratoryGetTokensButton> self(this);
  // Both buttons share one handler, and FinishGetTokens tells from the saved stage whether the
  // tokens are free or need a video.
  for (engine::Button* b : {noADS.Get(), ADS.Get()})
    if (b)
      b->onClick.AddListener([self] {
        if (self) self->GetTokens();
      });
  SwitchButtons();
}

void WidgetLaboratoryGetTokensButton::SwitchButtons() {
  const bool taken = ::Inventory::Instance()->ftueStages.Value().laboratoryTokens;
  if (ADS) ADS->gameObject().SetActive(taken);
  if (noADS) noADS->gameObject().SetActive(!taken);
  // Holds the visible button, which serves both as the tutorial's target and as the point the
  // tokens fly from.
  _btn = taken ? ADS : noADS;
}

void WidgetLaboratoryGetTokensButton::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  FTUECheck();
}

void WidgetLaboratoryGetTokensButton::ShowInstant() {
  Screen::ShowInstant();
  FTUECheck();
}

void WidgetLaboratoryGetTokensButton::FTUECheck() {
  // Read anew at each opening, since the stage may have changed since InitializeScreen.
  SwitchButtons();
  if (::Inventory::Instance()->ftueStages.Value().laboratoryTokens || !_btn) return;
  FTUEUtility* ftue = FTUEUtility::Instance();
  ftue->BeginHighlight(_btn->transform(), FTUEType::Default);
  ftue->ShowTap(noADSTapPivot ? *noADSTapPivot : _btn->transform(), 0.3f);
}

void WidgetLaboratoryGetTokensButton::GetTokens() {
  if (!InputAllowed()) return;
  FinishGetTokens();
}

void WidgetLaboratoryGetTokensButton::FinishGetTokens() {
  ::Inventory* inventory = ::Inventory::Instance();
  // Once the free tokens are taken, tokens come from the rewarded callback alone. Without an ads
  // manager the press does nothing.
  if (inventory->ftueStages.Value().laboratoryTokens) {
    if (auto* ads = AdsManagerNew::instance()) {
      engine::Ref<WidgetLaboratoryGetTokensButton> self(this);
      ads->ShowRewarded(
          [self](const RewardedRequest&) {
            if (self) self->onReward();
          },
          gameObject(), "laboratory_tokens");
    }
    return;
  }
  // Marked and saved before the tokens fly, so a second press during the flight takes the video
  // path rather than a second free grant.
  inventory->ftueStages.Value().laboratoryTokens = true;
  inventory->ftueStages.Save();
  FTUEUtility* ftue = FTUEUtility::Instance();
  // The highlight was put on the free button, so it has to end before SwitchButtons points _btn at
  // the other one.
  if (_btn) ftue->EndHighlight(_btn->transform());
  ftue->HideTap();
  UIManager* ui = UIManager::Instance();
  // Input stays off until the first tokens have arrived; ShowFTUE, called by the wait below, turns
  // it on again.
  ui->inputAllowed = false;
  ScreenLaboratory* screen = ui->GetScreen<ScreenLaboratory>();
  if (screen && screen->_backBtn) screen->_backBtn->interactable = false;
  engine::Ref<ScreenLaboratory> lab(screen);
  // Waits for the balance instead of a fixed time, so the hint appears when there is a token to
  // invest. The inventory hosts the wait, so it does not depend on this button being active.
  BehaviourExtensions::WaitFor(
      *inventory, [] { return ::Inventory::Instance()->Tokens.Value() > 0; },
      [lab] {
        if (lab) lab->ShowBuidlingFTUE();
      });
  SwitchButtons();
  FlyTokens(firstTimeTokens);
}

void WidgetLaboratoryGetTokensButton::onReward() { FlyTokens(tokensReward); }

void WidgetLaboratoryGetTokensButton::FlyTokens(int count) {
  UIManager* ui = UIManager::Instance();
  auto* flyers = ui->GetScreen<WidgetGameOverUI>();
  engine::Transform* root = Laboratory::HasInstance() ? Laboratory::Instance()->_tokenRoot.Get() : nullptr;
  const auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  // Falls back to 7 when the shared data is missing.
  const float dist = shared ? shared->labTokenDistToCamera : 7.0f;
  engine::Transform& from = _btn ? _btn->transform() : transform();
  if (!flyers) {
    // Without the flyer screen the tokens still arrive.
    engine::Log::Warning("WidgetLaboratoryGetTokensButton: no flyer screen; the tokens are credited at once");
    ::Inventory* inventory = ::Inventory::Instance();
    // Goes through the observed value, so the listening screen unlocks its buttons just as after a
    // flight.
    inventory->Tokens = inventory->Tokens.Value() + count;
    return;
  }
  flyers->PlayGetTokensAnimation(root, from, count, count, dist);
}

// ---------------------------------------------------------------- description popup

void WidgetLaboratoryItemDescriptionPopup::InitializeScreen() {
  engine::Ref<WidgetLaboratoryItemDescriptionPopup> self(this);
  if (_backBtn)
    _backBtn->onClick.AddListener([self] {
      if (self) self->Back();
    });
  if (_claimBtn)
    _claimBtn->onClick.AddListener([self] {
      if (self) self->Claim();
    });
}

void WidgetLaboratoryItemDescriptionPopup::Show(Callback onComplete) {
  if (const LaboratoryItemData* row = Row(_itemId)) {
    const auto& step = Table().GetCurrentLevelItemData(_itemId, ItemStatus(_itemId).level);
    if (_captionText) _captionText->text = row->Title();
    if (_descriptionText) _descriptionText->text = step.description;
    if (_nextLevelDescriptionText) _nextLevelDescriptionText->text = step.nextLevelDescription;
    // A fade-out left from the last Hide could still be running and would pull the new video back
    // to transparent.
    if (videoImageTweener) videoImageTweener->Kill();
    if (videoImage) videoImage->color = engine::Color(1, 1, 1, 0);
    if (videoPlayer && videoImage) {
      videoPlayer->SetClip(dynamic_cast<engine::VideoClip*>(row->demonstrationImage.Get()));
      videoPlayer->Prepare();
      // Made at the first showing and reused afterwards. The size is that of the image, cut to
      // whole pixels and at least 1, so a collapsed rectangle still gives a usable texture.
      if (!renderTexture) {
        const auto* rt = dynamic_cast<const engine::RectTransform*>(&videoImage->transform());
        const engine::Vec2 size = rt ? engine::Vec2(rt->rect().width, rt->rect().height) : engine::Vec2(1);
        renderTexture =
            engine::RenderTexture::New(std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y)), 0);
      }
      videoPlayer->targetTexture = renderTexture;
      videoImage->texture = renderTexture.Get();
      // A clip that is ready plays at once; otherwise requestedPlay leaves the start to Update.
      // With no clip neither happens, and the image stays transparent.
      if (videoPlayer->clip() && videoPlayer->isPrepared()) {
        videoPlayer->Play();
        FadeVideo(1);
      } else {
        requestedPlay = videoPlayer->clip() != nullptr;
      }
    }
  } else {
    engine::Log::Warning(
        engine::text::Format("WidgetLaboratoryItemDescriptionPopup: no laboratory row {0}", engine::EnumText(_itemId)));
  }
  Screen::Show(std::move(onComplete));
}

void WidgetLaboratoryItemDescriptionPopup::FadeVideo(float to) {
  if (!videoImage) return;
  if (videoImageTweener) videoImageTweener->Kill();
  engine::Ref<engine::RawImage> image = videoImage;
  // Starts from the present alpha, so a fade that replaces a half-finished one continues without a
  // jump.
  videoImageTweener = engine::tw::Float(image->color.a, to, 0.3f, [image](float a) {
    if (image) image->color.a = a;
  });
}

void WidgetLaboratoryItemDescriptionPopup::Update() {
  if (!shown || !requestedPlay || !videoPlayer || !videoPlayer->isPrepared()) return;
  videoPlayer->Play();
  FadeVideo(1);
  // Cleared after the start, otherwise Update would restart the fade each frame.
  requestedPlay = false;
}

void WidgetLaboratoryItemDescriptionPopup::Hide(Callback onComplete) {
  // Drops a start that is still pending, so a clip that becomes ready late does not play behind a
  // closed popup.
  requestedPlay = false;
  if (videoPlayer) videoPlayer->Pause();
  FadeVideo(0);
  Screen::Hide(std::move(onComplete));
}

void WidgetLaboratoryItemDescriptionPopup::OnDestroy() {
  // Ends the fade together with the popup instead of letting it run on.
  if (videoImageTweener) videoImageTweener->Kill();
  Screen::OnDestroy();
}

void WidgetLaboratoryItemDescriptionPopup::Back() {
  // The popup is closed before the caller hears the result, so the caller may open another one in
  // response. Back reports false and Claim true.
  UIManager::Instance()->HidePopup(ScreenType());
  if (result) result(false);
}

void WidgetLaboratoryItemDescriptionPopup::Claim() {
  UIManager::Instance()->HidePopup(ScreenType());
  if (result) result(true);
}

}  // namespace Zolt::UI
