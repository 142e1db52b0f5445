/*
 * Drives two menu navigation bars: one of separate buttons that lock and unlock with progress, and
 * an older one whose tabs slide and resize. In the first, InitializeScreen() numbers and registers
 * the buttons, showing the bar makes them recompute lock state and badge from the inventory and
 * data tables, and a click opens a composition. The numbers must be set before a tutorial starts,
 * since the tap position is worked out from them. In the older bar a toggle change goes through
 * OnTab() and GoToComposition() to Layout(), which moves the tabs and refreshes the notification.
 */
#include "ui/main_nav_bar.hpp"

#include <cmath>
#include <limits>

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "data/tables_powers.hpp"
#include "data/tables_world.hpp"
#include "engine/audio/audio.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/ftue_utility.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

engine::Event<bool> MainNavBarBtn::OnTutorialHighlight;
engine::Event<> MainNavBarBtnHeroBase::OnOpenLaboratory;

namespace {

const Data::DB& Db() { return *Data::DB::Instance(); }

int CompletionLevel() { return Inventory::Instance()->completion.Value().level; }

// False without a UIManager too, so clicks are ignored until one exists.
bool InputAllowed() { return UIManager::HasInstance() && UIManager::Instance()->inputAllowed; }

void Open(Composition composition) {
  if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(composition);
}

// One tab press can get here twice, from GoToComposition() and from OnTab(); the check keeps the
// sound from being started again while it plays.
void PlayClick() {
  if (!engine::AudioSystem::IsSoundGroupPlaying("click")) engine::AudioSystem::PlaySound("click", 1);
}

}  // namespace

// ---------------------------------------------------------------- buttons

void MainNavBarBtn::Awake() {
  if (_notification) _notification->sortingOrder = _notificationSortingOrder;
}

void MainNavBarBtn::OnFTUEShown(int rootSortingOrder) {
  // One above the tutorial's root, so the badge is drawn over the highlighted button;
  // OnFTUEHidden() puts the configured order back.
  if (_notification) _notification->sortingOrder = rootSortingOrder + 1;
}

void MainNavBarBtn::OnFTUEHidden() {
  if (_notification) _notification->sortingOrder = _notificationSortingOrder;
}

// Stores the slot that BeginTutorial() turns into a screen position and adds the button to the
// shared menu list. Each call appends another entry, so call it once per button.
void MainNavBarBtn::Init(int index) {
  buttonIndex = index;
  if (_btn)
    UIManager::mainMenuButtons.push_back(_btn);
  else
    engine::Log::Error("MainNavBarBtn " + gameObject().Name() + ": _btn is not set");
}

void MainNavBarBtn::ShowNotification(bool show) {
  if (_notification) _notification->gameObject().SetActive(show);
}

bool MainNavBarBtn::NotificationShown() const { return _notification && _notification->gameObject().activeSelf(); }

// Keeps the click listener attached only while the button is unlocked. clickSub_ tells whether one
// is attached, so repeated changes neither add a second listener nor remove a missing one.
void MainNavBarBtn::SetState(State state) {
  if (state == _state) return;
  _state = state;
  const bool locked = state == State::Locked;
  if (_btn) {
    if (locked && clickSub_) {
      _btn->onClick.runtime.Remove(clickSub_);
      clickSub_ = {};
    } else if (!locked && !clickSub_) {
      // The listener holds a Ref, so a click arriving after this component is gone does nothing.
      engine::Ref<MainNavBarBtn> self(this);
      clickSub_ = _btn->onClick.AddListener([self] {
        if (self) self->Clicked();
      });
    }
  }
  if (_lockedState) _lockedState->SetActive(locked);
  if (_unlockedState) _unlockedState->SetActive(!locked);
}

void MainNavBarBtn::Clicked() { OnClick(); }

// levelIndex counts from zero and is shown from one: 4 is written as " 5". The space always stands
// before the number, so a phrase placed after it must bring its own gap.
void MainNavBarBtn::SetLockedLevel(int levelIndex, bool phraseFirst) {
  if (!_lockedText) return;
  const std::string number = engine::text::Format(" {0}", levelIndex + 1);
  _lockedText->text = phraseFirst ? _reachLvlString + number : number + _reachLvlString;
}

// Highlights the button and shows the tap finger over it. Returns false, with nothing changed,
// when there is no tutorial utility or another tap is already showing.
bool MainNavBarBtn::BeginTutorial() {
  if (!FTUEUtility::HasInstance()) return false;
  FTUEUtility* ftue = FTUEUtility::Instance();
  if (ftue->isTapActive) return false;
  OnTutorialHighlight.Invoke(true);
  ftue->_fingerRotation = _ftueFingerRotation;
  ftue->BeginHighlight(transform(), FTUEType::Default);
  float width = 0;
  if (Eye::HasInstance())
    if (engine::Camera* camera = Eye::Instance()->Camera()) width = static_cast<float>(camera->pixelWidth());
  int count = 1;
  // GetButtonCount() can be 0, for example with no root set, and the width is divided by this
  // count.
  if (auto* bar = GetComponentInParent<MainNavBar>()) count = std::max(1, bar->GetButtonCount());
  // Aims at the middle of the button's slot, taking the slots as equally wide: 1000 pixels, 5
  // buttons and index 2 give 1000 / 5 * 2.5 = 500.
  ftue->ShowTap(engine::Vec2(width / static_cast<float>(count) * (static_cast<float>(buttonIndex) + 0.5f), 0),
                _ftueFingerPosition);
  return true;
}

// stageDone refers to the flag inside the inventory's ftueStages, so it has to be set before
// Save(). The first accepted click marks the stage done even if the tutorial was never shown, and
// later clicks return at once.
void MainNavBarBtn::EndTutorial(bool& stageDone) {
  if (stageDone) return;
  OnTutorialHighlight.Invoke(false);
  if (FTUEUtility::HasInstance()) {
    FTUEUtility::Instance()->EndHighlight(transform());
    FTUEUtility::Instance()->HideTap();
  }
  stageDone = true;
  Inventory::Instance()->ftueStages.Save();
}

// Unlocked by owning at least one superpower; the level from the table only feeds the locked text.
// The tutorial needs an unused superpower and is offered on each show until a click completes the
// stage.
void MainNavBarBtnSuperpowers::OnShow() {
  Inventory* inv = Inventory::Instance();
  const bool locked = inv->superpowers.Value().empty();
  SetState(locked ? State::Locked : State::Unlocked);
  if (!locked) ShowNotification(inv->SuperpowersHasUnused() || !inv->notifySuperpower.Value().empty());
  if (const auto* table = Db().superpowers()) SetLockedLevel(table->GetFirstSuperpowerUnlockLevel());
  if (!locked && inv->SuperpowersHasUnused() && !inv->ftueStages.Value().superpowerButton) BeginTutorial();
}

void MainNavBarBtnSuperpowers::OnClick() {
  // This check comes before EndTutorial(), so a click made while input is blocked does not use up
  // the tutorial.
  if (!InputAllowed()) return;
  EndTutorial(Inventory::Instance()->ftueStages.Value().superpowerButton);
  UIManager::LockMainMenuButtons(_btn.Get());
  Open(Composition::META_SUPERPOWERS);
}

void MainNavBarBtnAbilities::OnShow() {
  Inventory* inv = Inventory::Instance();
  const auto* table = Db().abilities();
  const int first = table ? table->GetFirstAbilityUnlockLevel() : 0;
  // Both conditions must hold: an owned ability and the unlock level reached. Without a table the
  // level is 0.
  const bool locked = inv->abilities.Value().empty() || CompletionLevel() < first;
  SetState(locked ? State::Locked : State::Unlocked);
  if (!locked) ShowNotification(inv->AbilitiesHasUnused() || !inv->notifyAbilities.Value().empty());
  SetLockedLevel(first);
  if (!locked && inv->AbilitiesHasUnused() && !inv->ftueStages.Value().abilityButton) BeginTutorial();
}

void MainNavBarBtnAbilities::OnClick() {
  if (!InputAllowed()) return;
  EndTutorial(Inventory::Instance()->ftueStages.Value().abilityButton);
  UIManager::LockMainMenuButtons(_btn.Get());
  Open(Composition::META_ABILITIES);
}

void MainNavBarBtnSkins::OnShow() {
  Inventory* inv = Inventory::Instance();
  const auto* table = Db().skins();
  const int first = table ? table->GetFirstSkinUnlockLevel() : 0;
  int found = 0;
  bool fresh = false;
  for (const auto& s : inv->skinsStatus.Value())
    if (s.found) {
      ++found;
      fresh = fresh || !s.seen;
    }
  // One found skin is not enough: the button opens from the second one, and only once the unlock
  // level is reached.
  const bool locked = !(CompletionLevel() >= first && found > 1);
  SetState(locked ? State::Locked : State::Unlocked);
  if (!locked) ShowNotification(fresh);
  SetLockedLevel(first);
}

void MainNavBarBtnSkins::OnClick() {
  if (!InputAllowed()) return;
  UIManager::LockMainMenuButtons(_btn.Get());
  Open(Composition::META_SKINS);
}

void MainNavBarBtnHeroBase::OnShow() {
  Inventory* inv = Inventory::Instance();
  const auto* lab = Db().laboratory();
  const int unlockAt = lab ? lab->levelToUnlock : 0;
  const bool locked = CompletionLevel() < unlockAt;
  SetState(locked ? State::Locked : State::Unlocked);
  SetLockedLevel(unlockAt);
  if (locked) {
    ShowNotification(false);
    return;
  }
  // A missing preference reads as 0, so the badge shows until something stores another value under
  // this key.
  bool badge = engine::Prefs::GetInt("LABORATORY_FIRST_TIME2", 0) == 0;
  const int tokens = inv->Tokens;
  // Looks for an item the current tokens could raise by a level; the first match is enough.
  if (!badge && tokens > 0 && lab) {
    auto& status = inv->laboratoryStatus.Value();
    for (const auto& row : lab->Items()) {
      if (row.itemId == Data::LaboratoryItemID::BERSERK || row.progression.empty()) continue;
      const size_t index = static_cast<size_t>(row.itemId);
      // Statuses are found by item id, and the saved list may be shorter than the table.
      if (index >= status._itemStatuses.size()) continue;
      const auto& item = status._itemStatuses[index];
      const int level = item._level();
      // The last progression row has no next step: with 4 rows, levels 0 to 2 are checked and
      // level 3 is skipped.
      if (level < 0 || level >= static_cast<int>(row.progression.size()) - 1) continue;
      // Tokens already invested count towards the price: 3 invested and 2 in hand meet a price of
      // 5.
      if (item._tokensInvested + tokens >= row.progression[static_cast<size_t>(level)].tokensToUnlock) {
        badge = true;
        break;
      }
    }
  }
  ShowNotification(badge);
  if (!inv->ftueStages.Value().laboratoryButton) BeginTutorial();
}

void MainNavBarBtnHeroBase::OnClick() {
  if (!InputAllowed()) return;
  EndTutorial(Inventory::Instance()->ftueStages.Value().laboratoryButton);
  UIManager::LockMainMenuButtons(_btn.Get());
  if (!UIManager::HasInstance()) return;
  // The laboratory state is read when the callback runs, not at the click. OnOpenLaboratory fires
  // only when the laboratory itself is opened, not its lock screen.
  UIManager::Instance()->TransitionToHeroBase([] {
    if (!Inventory::Instance()->laboratoryStatus.Value()._laboratoryOpened) {
      Open(Composition::LABORATORY_LOCK);
      return;
    }
    Open(Composition::META_LABORATORY);
    OnOpenLaboratory.Invoke();
  });
}

void MainNavBarBtnShop::OnShow() {
  const auto* purchases = Db().purchases();
  const int showAt = purchases ? purchases->levelShowShop : 0;
  SetState(CompletionLevel() < showAt ? State::Locked : State::Unlocked);
  ShowNotification(false);
  SetLockedLevel(showAt, true);
}

void MainNavBarBtnShop::OnClick() {
  if (!InputAllowed()) return;
  UIManager::LockMainMenuButtons(_btn.Get());
  Open(Composition::SHOP);
}

// ---------------------------------------------------------------- the bar

bool MainNavBar::ShopShown() { return Inventory::Instance()->ABGroupSprint20 == 1; }

// Keeps the bar hidden below the unlock level unless the player owns a purchase other than NO_ADS.
// Without shared data the unlock level is 0.
bool MainNavBar::Gated() {
  const auto* shared = Db().sharedGameData();
  const int unlockAt = shared ? shared->mainNavBarUnlockLevel : 0;
  if (CompletionLevel() >= unlockAt) return false;
  for (auto key : Inventory::Instance()->purchaseKeys.Value())
    if (key != Data::PurchaseKey::NO_ADS) return false;
  return true;
}

void MainNavBar::InitializeScreen() {
  screenType = ScreenType::WIDGET_MAIN_NAV_BAR;
  const std::pair<MainNavBarBtn*, const char*> buttons[] = {{_superpowersBtn.Get(), "_superpowersBtn"},
                                                            {_abilitiesBtn.Get(), "_abilitiesBtn"},
                                                            {_skinsBtn.Get(), "_skinsBtn"},
                                                            {_baseBtn.Get(), "_baseBtn"}};
  int index = 0;
  for (auto [button, name] : buttons) {
    if (button)
      button->Init(index);
    else
      engine::Log::Error("MainNavBar " + gameObject().Name() + ": " + name + " is not set");
    // Advances for an unset button too, so the others keep their slots and the shop's fixed 4
    // stays free.
    ++index;
  }
  if (_shopBtn) {
    if (ShopShown())
      _shopBtn->Init(4);
    else
      _shopBtn->gameObject().SetActive(false);
  }
  // Guards against a second subscription if the screen is initialized again.
  if (!lockSub_) {
    engine::Ref<MainNavBar> self(this);
    lockSub_ = UIManager::OnMainMenuButtonsLocked.Add(self, [self](bool locked) {
      if (!self) return;
      if (locked)
        self->DisableButtons();
      else
        self->EnableButtons();
    });
  }
}

void MainNavBar::Show(Callback onComplete) {
  if (Gated()) {
    // The callback runs even though nothing is shown, so a caller waiting on it can go on.
    if (onComplete) onComplete();
    return;
  }
  Screen::Show(std::move(onComplete));
  DoShow();
}

void MainNavBar::ShowInstant() {
  if (Gated()) return;
  Screen::ShowInstant();
  DoShow();
}

void MainNavBar::DoShow() {
  for (MainNavBarBtn* b : std::initializer_list<MainNavBarBtn*>{_superpowersBtn.Get(), _abilitiesBtn.Get(),
                                                                _skinsBtn.Get(), _baseBtn.Get()})
    if (b) b->OnShow();
  if (_shopBtn && ShopShown()) _shopBtn->OnShow();
}

void MainNavBar::SetButtonsEnabled(bool on) {
  for (MainNavBarBtn* b : std::initializer_list<MainNavBarBtn*>{_superpowersBtn.Get(), _abilitiesBtn.Get(),
                                                                _skinsBtn.Get(), _baseBtn.Get()})
    if (b && b->_btn) b->_btn->SetEnabled(on);
  if (_shopBtn && _shopBtn->_btn && ShopShown()) _shopBtn->_btn->SetEnabled(on);
}

void MainNavBar::DisableButtons() { SetButtonsEnabled(false); }
void MainNavBar::EnableButtons() { SetButtonsEnabled(true); }

// Counts active children, so buttons that are switched off take no share of the width. While the
// root itself is inactive the result is 0.
int MainNavBar::GetButtonCount() const {
  if (!_root) return 0;
  int n = 0;
  for (engine::Transform* child : _root->children())
    if (child && child->gameObject().activeInHierarchy()) ++n;
  return n;
}

void MainNavBar::OnDestroy() {
  if (lockSub_) UIManager::OnMainMenuButtonsLocked.Remove(lockSub_);
  Screen::OnDestroy();
}

// ---------------------------------------------------------------- the older bar

void ScreenNavigation::InitializeScreen() {
  screenType = ScreenType::META_NAVIGATION;
  originalAnchor.clear();
  original.clear();
  downscaled.clear();
  for (const auto& icon : icons) {
    // An unset icon still gets entries, so the three lists stay indexed like icons.
    const engine::Vec2 anchor = icon ? icon->anchoredPosition() : engine::Vec2(0);
    const engine::Vec2 size = icon ? engine::Vec2(icon->rect().width, icon->rect().height) : engine::Vec2(0);
    originalAnchor.push_back(anchor);
    original.push_back(size);
    downscaled.push_back(size * downscale);
  }
  engine::Ref<ScreenNavigation> self(this);
  for (int i = 0; i < static_cast<int>(navigation.size()); ++i)
    if (auto* tab = navigation[static_cast<size_t>(i)].Get())
      tabSubs_.push_back(tab->onValueChanged.AddListener([self, i](bool on) {
        if (self) self->OnTab(i, on);
      }));
  Layout(1, true);
  coinsSub_ = Inventory::Instance()->Coins.OnChange.Add(self, [self](const int& coins) {
    if (self) self->CheckNotification(coins);
  });
}

void ScreenNavigation::OnTab(int index, bool on) {
  static constexpr Composition kWhere[] = {Composition::META_UPGRADES, Composition::META_MISSIONS,
                                           Composition::META_INVENTORY};
  // Only the tab turning on navigates; the one turning off just gets its interactable flag
  // refreshed below.
  if (on && index < 3) GoToComposition(index, kWhere[index]);
  // The selected tab cannot be pressed again. This follows GoToComposition() because Layout()
  // passes over the label and icon of a tab that is not interactable, and the pressed one still
  // has to be animated.
  if (auto* tab = navigation[static_cast<size_t>(index)].Get()) tab->interactable = !tab->isOn();
  PlayClick();
}

engine::GameObject* ScreenNavigation::GetTalentsToggleRoot() const {
  return !navigation.empty() && navigation[0] ? &navigation[0]->gameObject() : nullptr;
}

void ScreenNavigation::EnableWorldFxFTUE() {
  if (worldFX) worldFX->Play();
}

// Update() only switches tabs off while input is blocked; this makes them pressable again, except
// the selected one.
void ScreenNavigation::UnlockToggles() {
  for (const auto& tab : navigation)
    if (tab) tab->interactable = !tab->isOn();
}

void ScreenNavigation::GoToComposition(int navIdx, Composition where) {
  // Already being there changes nothing, so no layout or sound follows.
  if (!UIManager::HasInstance() || UIManager::Instance()->currentComposition == where) return;
  if (navIdx == 1 && worldFX && worldFX->isPlaying()) worldFX->Stop(true);
  UIManager::Instance()->GoToComposition(where);
  PlayClick();
  Layout(navIdx, false);
}

void ScreenNavigation::Layout(int navIdx, bool instant) {
  // Set before CheckNotification(), which reads it to tell whether tab 0 is selected.
  lastIdx = navIdx;
  CheckNotification(Inventory::Instance()->Coins);
  if (!container) return;
  const float width = container->rect().width;
  rectWidth = width;
  const size_t n = navigation.size();
  const float s = selectedNormalizedWidth;
  // Height for the icons of unselected tabs: a container 200 high at y 20 gives -110.
  const float hy = -(container->rect().height + container->anchoredPosition().y) * 0.5f;
  // Three slots per tab: position, label fade and icon height. A new layout finds the earlier
  // tweens there and kills them before starting its own.
  tweens_.resize(n * 3);
  float x = 0;
  for (size_t i = 0; i < n; ++i) {
    engine::Toggle* tab = navigation[i].Get();
    if (!tab) continue;
    const bool selected = static_cast<int>(i) == navIdx;
    // The selected tab takes its set share and the others split the rest. For width 1000, share
    // 0.5 and 3 tabs with the middle one selected, the widths are 250, 500 and 250, starting at x
    // 0, 250 and 750.
    const float w = selected ? width * s : (n > 1 ? width * (1 - s) / static_cast<float>(n - 1) : width);
    auto* rect = dynamic_cast<engine::RectTransform*>(&tab->transform());
    if (rect) {
      const engine::Vec2 pos(x, rect->anchoredPosition().y);
      const engine::Vec2 size(w, rect->sizeDelta().y);
      if (instant) {
        rect->SetAnchoredPosition(pos);
        rect->SetSizeDelta(size);
      } else {
        if (tweens_[i * 3] && tweens_[i * 3]->IsActive()) tweens_[i * 3]->Kill();
        tweens_[i * 3] = engine::tw::AnchorPos(*rect, pos, timeToTween);
        tweens_[i * 3]->SetEase(tweenEasing);
        engine::tw::SizeDelta(*rect, size, timeToTween)->SetEase(tweenEasing);
      }
    }
    x += w;
    // The tab itself has been placed by now; only its label and icon are left as they are.
    if (!tab->interactable) continue;
    engine::Text* label = i < texts.size() ? texts[i].Get() : nullptr;
    engine::RectTransform* icon = i < icons.size() ? icons[i].Get() : nullptr;
    const engine::Vec2 iconSize = i < original.size() ? (selected ? original[i] : downscaled[i]) : engine::Vec2(0);
    const float iconY = selected ? (instant ? -30.0f : (i < originalAnchor.size() ? originalAnchor[i].y : 0)) : hy;
    if (instant) {
      if (label) label->color.a = selected ? 1 : 0;
      if (icon) {
        icon->SetSizeDelta(iconSize);
        icon->SetAnchoredPosition({icon->anchoredPosition().x, iconY});
      }
      continue;
    }
    for (size_t k = 1; k < 3; ++k)
      if (tweens_[i * 3 + k] && tweens_[i * 3 + k]->IsActive()) tweens_[i * 3 + k]->Kill();
    if (label) {
      tweens_[i * 3 + 1] = engine::tw::Fade(*label, selected ? 1 : 0, timeToTween / 2);
      // The old label fades out in the first half and the new one fades in during the second, so
      // both end together with the movement.
      if (selected) tweens_[i * 3 + 1]->SetDelay(timeToTween / 2);
    }
    if (icon) {
      tweens_[i * 3 + 2] = engine::tw::AnchorPosY(*icon, iconY, timeToTween);
      engine::tw::SizeDelta(*icon, iconSize, timeToTween);
    }
  }
}

void ScreenNavigation::Update() {
  // Layout() stores the width it used, so a change in container size causes one instant layout
  // rather than one every frame.
  if (container && std::fabs(rectWidth - container->rect().width) > std::numeric_limits<float>::epsilon()) {
    engine::Log::Info("please Iphone die a horrible death");
    Layout(lastIdx, true);
  }
  if (!InputAllowed() && !navigation.empty() && navigation[0] && navigation[0]->interactable)
    for (const auto& tab : navigation)
      if (tab) tab->interactable = false;
}

void ScreenNavigation::CheckNotification(int coins) {
  if (UIManager::HasInstance()) {
    const Composition c = UIManager::Instance()->currentComposition;
    // In the game compositions the badge is left as it was.
    if (c == Composition::GAME_HUD_MAIN || c == Composition::GAME_HUD_FTUE) return;
  }
  bool on = false;
  // With tab 0 selected the badge stays off.
  if (lastIdx != 0) {
    const int sum = Inventory::Instance()->TalentGetSumLevel();
    engine::Log::Info(engine::text::Format("taletSumLevel - {0}", sum));
    const auto* talents = Db().talents();
    if (talents && sum < talents->maxLevels && sum >= 0 && static_cast<size_t>(sum) < talents->cost.size()) {
      // The current level sum is the index of the next price: at sum 3 it is cost[3]. Holding
      // exactly that many coins is enough.
      const int need = talents->cost[static_cast<size_t>(sum)];
      engine::Log::Info(engine::text::Format("coins - {0}, need - {1}", coins, need));
      on = coins >= need;
    }
  }
  engine::Log::Info(engine::text::Format("Notification activated - {0}", on ? "true" : "false"));
  if (notifications) notifications->gameObject().SetActive(on);
}

void ScreenNavigation::OnDestroy() {
  // The inventory may already be gone when the screen is destroyed, so its instance is asked for
  // only if there is one.
  if (coinsSub_ && Inventory::HasInstance()) Inventory::Instance()->Coins.OnChange.Remove(coinsSub_);
  for (size_t i = 0; i < tabSubs_.size() && i < navigation.size(); ++i)
    if (navigation[i]) navigation[i]->onValueChanged.runtime.Remove(tabSubs_[i]);
  Screen::OnDestroy();
}

}  // namespace Zolt::UI
