/*
 * Turns requests for compositions and popups into showing and hiding the scene's registered
 * screens. Setup prepares the screens and resolves the composition table into lists of screens,
 * which the switching code then relies on. A request runs from GoToComposition into Switch, which
 * hides the old members, and on to ShowNext, which shows the new ones and then takes the next
 * request from queue_. transiting_ covers that whole path, except that entering or leaving NONE is
 * immediate. Popups are tracked separately in two parallel lists that a switch does not touch. The
 * rest answers combat HUD events, stacks counters and plays the full-screen transition.
 */
#include "ui/ui_manager.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "powers/ability_combo_counter.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "services/ui_public_controller.hpp"
#include "ui/currency_counters.hpp"

namespace Zolt::UI {

void UIManager::ListenToTheFight() {
  // A manager registered again after a reset must not answer twice.
  if (listening_) return;
  listening_ = true;
  ListenToTheLevel();
  using Zolt::RuntimeFlow::Hud;
  const engine::Ref<engine::Object> self(this);
  // A request that already has a panel is left alone, so the first listener to fill it wins.
  Hud::PanelWanted.Add(self, [this](Hud::PanelRequest& request) {
    if (request.panel || !IsCurrent()) return;
    if (HPOverlay* overlay = hpOverlay.Get()) request.panel = overlay->AddPanel(request.key);
  });
  // There is no IsCurrent test here, so a manager that has been replaced still passes released
  // panels to its own overlay.
  Hud::PanelReleased.Add(self, [this](engine::GameObject& panel) {
    if (HPOverlay* overlay = hpOverlay.Get()) overlay->Remove(panel);
  });
  // Hits count only while the main HUD shows.
  AbilityComboCounter::OnCountingAsked.Add(self, [this](bool& counts) {
    // currentComposition changes when a switch starts, not when its fades end, so counting stops
    // while the HUD is still fading out. A manager that is not current leaves the asker's value
    // untouched.
    if (IsCurrent()) counts = currentComposition == Composition::GAME_HUD_MAIN;
  });
  AbilityComboCounter::OnShow.Add(self, [this] {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) display->Show();
  });
  AbilityComboCounter::OnCount.Add(self, [this](int count, int max) {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) display->UpdateCounter(count, max);
  });
  AbilityComboCounter::OnMilestone.Add(self, [this](const AbilityComboCounter::ComboCounterProgression& milestone) {
    if (!IsCurrent()) return;
    if (ComboCounter* display = comboCounter.Get()) {
      display->IncreaseTextSize();
      display->SetGradient(milestone.gradient);
    }
    if (Announcer* flyer = announcer.Get(); flyer && milestone.hasAnnouncer) {
      flyer->Init(milestone.announcer);
      flyer->Fly();
    }
  });
  AbilityComboCounter::OnDrop.Add(self, [this] {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) {
      display->Hide();
      display->Reset();
    }
  });
}

}  // namespace Zolt::UI

namespace Zolt::UI {

std::vector<engine::Ref<engine::Button>> UIManager::mainMenuButtons;
engine::Event<bool> UIManager::OnMainMenuButtonsLocked;
engine::Event<ScreenType> UIManager::PopupRequested;

// These statics belong to no single manager, so a boot empties all three. Setup clears only the
// button list and leaves the event subscribers in place.
ENGINE_ON_BOOT([] {
  UIManager::mainMenuButtons.clear();
  UIManager::OnMainMenuButtonsLocked.Clear();
  UIManager::PopupRequested.Clear();
});

void UIManager::Setup() {
  // Passing the field to its own setter looks idle, but it is what carries the serialized value
  // into Input.
  SetMultipleTouchEnabled(multipleTouchEnabled);
  if (auto* warning = lowHpIndicator.Get()) warning->SetShouldUpdate(true);
  // Must come before the InitializeScreen loop, which refills the list; clearing it later would
  // drop the new buttons.
  mainMenuButtons.clear();
  // Read before the screens initialise, because OnCounterShown moves the counters' transforms and
  // measures every slot from this position.
  if (auto* coins = GetScreen<CoinsCounter>(); coins && coins->CounterT())
    firstCounterPos = coins->CounterT()->anchoredPosition();
  for (const auto& s : screens) {
    if (Screen* screen = s.Get()) {
      screen->InitializeScreen();
      screen->HideInstant();
    }
  }
  compositionsRuntime_.clear();
  for (const auto& [composition, types] : compositions) {
    // Indexing creates the entry even when no screen matches, so an empty composition differs from
    // an unknown one. Members follow the order of screens, not of types, and two screens of the
    // same type both join.
    auto& members = compositionsRuntime_[composition];
    for (const auto& s : screens) {
      Screen* screen = s.Get();
      if (screen && std::find(types.begin(), types.end(), screen->ScreenType()) != types.end())
        members.push_back(screen);
    }
  }
  currentPopups_.clear();
  popupsObjects_.clear();
  if (auto* fade = ftueFade.Get()) {
    fade->gameObject().SetActive(false);
    fade->transform().SetAsLastSibling();
  }
  auto* inventory = ::Inventory::Instance();
  if (inventory->ftueState.Value() == ::Inventory::FTUEState::FIRST_SESSION) HideFade();
  // The rate-us flag is only remembered; nothing asks the player.
  if (!inventory->rateUsShown.Value() &&
      engine::Application::internetReachability() != engine::NetworkReachability::NotReachable) {
    const auto* shared = Data::DB::Instance()->sharedGameData();
    const int level = inventory->completion.Value().level;
    // The second threshold catches players who missed the first, for instance by being offline.
    // With thresholds 5 and 10, level 5 sets the flag, levels 6 to 9 do not, and any level from 10
    // on does.
    if (shared && (level == shared->levelShowRate || level >= shared->reserveLevelShowRate))
      inventory->rateUsShown = true;
  }
  ListenToTheFight();
}

void UIManager::SetMultipleTouchEnabled(bool on) {
  multipleTouchEnabled = on;
  engine::Input::multiTouchEnabled = on;
}

// Destroyed members are left out, so the result can be shorter than the stored list.
const std::vector<Screen*> UIManager::CompositionObjects() const {
  std::vector<Screen*> out;
  for (const auto& s : compositionObjects_)
    if (s) out.push_back(s.Get());
  return out;
}

Screen* UIManager::GetScreen(ScreenType type) const {
  for (const auto& s : screens)
    if (Screen* p = s.Get(); p && p->ScreenType() == type) return p;
  return nullptr;
}

void UIManager::GoToComposition(Composition target) {
  if (target == Composition::META_MAIN) {
    if (auto* ads = AdsManagerNew::instance()) ads->HideBanner();
    UIPublicController::Show();
  } else {
    UIPublicController::Hide();
  }
  const char* slot = nullptr;
  switch (target) {
    case Composition::GAME_WIN_RESULT:
    case Composition::GAME_DEFEAT_RESULT:
      slot = "game_js";
      break;
    case Composition::META_ABILITIES:
    case Composition::META_SUPERPOWERS:
    case Composition::META_SKINS:
    case Composition::META_LABORATORY:
      slot = "game_jn";
      break;
    case Composition::GAME_CHOOSE_ABILITIES:
      slot = "game_cnl";
      break;
    case Composition::META_SETTINGS:
      slot = "game_sz";
      break;
    default:
      break;
  }
  if (slot) {
    if (auto* ads = AdsManagerNew::instance()) ads->ShowInterstitial(slot);
  }
  // These targets raise the backdrop at once. Nothing in the switch lowers it again; that takes a
  // call to HideFade.
  if (target == Composition::META_MAIN || target == Composition::META_ABILITIES ||
      target == Composition::META_SUPERPOWERS)
    ShowFade();

  // Requests are kept in order with no merging: a repeated target, or the one being switched to,
  // is queued and played like any other.
  if (transiting_) {
    queue_.push_back(target);
    return;
  }
  Switch(target);
}

void UIManager::Switch(Composition target) {
  if (target == Composition::NONE) {
    engine::Log::Info("switched to NONE composition!!");
    currentComposition = Composition::NONE;
    for (const auto& s : screens)
      if (Screen* screen = s.Get(); screen && screen->Shown()) screen->Hide();
    return;
  }
  const Composition from = currentComposition;
  engine::Log::Info(
      engine::text::Format("will switch to composition: {0}->{1}", engine::EnumText(from), engine::EnumText(target)));
  engine::Log::Info(" composition " + engine::EnumText(target));

  // With no composition to leave there is nothing to fade, so the members appear instantly and
  // transiting_ stays false. Here OnCompositionChanged runs before a screen shows and only for
  // screens not yet shown, whereas ShowNext calls it afterwards for every member.
  if (from == Composition::NONE) {
    currentComposition = target;
    auto it = compositionsRuntime_.find(target);
    if (it == compositionsRuntime_.end()) return;
    compositionObjects_ = it->second;
    for (const auto& s : compositionObjects_) {
      Screen* screen = s.Get();
      if (!screen || screen->Shown()) continue;
      screen->OnCompositionChanged();
      screen->ShowInstant();
    }
    return;
  }

  // First phase: fade out what the new set does not hold; the second phase starts once all of them are gone.
  transiting_ = true;
  currentComposition = target;
  struct Count {
    int expected = 0;
    int done = 0;
    bool started = false;
  };
  // Shared, because the hide callbacks can run long after Switch has returned. expected minus done
  // is the number of old members not yet settled, including those the loop has not reached, so the
  // second phase cannot start early. For a shared, a hidden and a visible member, expected goes 3
  // to 2, done goes to 1, and the visible one's callback makes it 2 of 2.
  auto count = std::make_shared<Count>();
  count->expected = static_cast<int>(compositionObjects_.size());
  engine::Ref<UIManager> self(this);
  auto check = [self, count, target] {
    // started is needed because check runs again after the count is full: the last pass of the
    // loop can start the second phase, and the call after the loop follows it. The self test stops
    // a late fade from using a destroyed manager.
    if (!self || count->started || count->done < count->expected) return;
    count->started = true;
    self->StartSecondPhase(target);
  };
  auto types = compositions.find(target);
  if (types != compositions.end()) {
    // Iterates over a copy, since ShowNext replaces compositionObjects_ and could be reached
    // through check() while the loop is still running.
    const auto old = compositionObjects_;
    for (const auto& s : old) {
      Screen* screen = s.Get();
      if (!screen) {
        ++count->done;
      } else if (std::find(types->second.begin(), types->second.end(), screen->ScreenType()) != types->second.end()) {
        // A screen in both sets stays up and leaves the count instead of completing it. Switching
        // to the present composition takes this branch for every live member, so expected falls to
        // 0 and nothing fades.
        --count->expected;
        screen->ShowRe();
      } else if (screen->Shown() && !screen->HideProcess()) {
        screen->Hide([count, check] {
          ++count->done;
          check();
        });
      } else if (screen->HideProcess()) {
        // already fading out: a second Hide would never call back, so wait for that fade to end
        engine::Ref<Screen> ref(screen);
        WhenDone([ref] { return !ref || !ref->HideProcess(); },
                 [count, check] {
                   ++count->done;
                   check();
                 });
      } else {
        ++count->done;
      }
      check();
    }
  } else {
    // a target without a table entry leaves the old members alone
    count->done = count->expected;
  }
  // An empty old set never enters the loop, so this call is what starts its second phase: 0 of 0
  // are done.
  check();
}

void UIManager::StartSecondPhase(Composition target) { StartRoutine(ShowNext(target)); }

engine::Routine UIManager::ShowNext(Composition target) {
  currentComposition = target;
  auto it = compositionsRuntime_.find(target);
  compositionObjects_ = it == compositionsRuntime_.end() ? std::vector<engine::Ref<Screen>>{} : it->second;
  // Shared with the callbacks, which each add one, while needed counts only the screens that have
  // to fade in. If all members are already shown, needed stays 0 and the loop below does not wait.
  auto completions = std::make_shared<int>(0);
  int needed = 0;
  for (const auto& s : compositionObjects_) {
    Screen* screen = s.Get();
    if (!screen || screen->Shown()) continue;
    ++needed;
    if (screen->ShowProcess()) {
      // already fading in: a second Show would never call back
      engine::Ref<Screen> ref(screen);
      // A screen destroyed during its fade counts as finished; otherwise the wait below would
      // never end.
      WhenDone([ref] { return !ref || !ref->ShowProcess(); }, [completions] { ++*completions; });
    } else {
      screen->Show([completions] { ++*completions; });
    }
  }
  while (*completions < needed) co_await engine::Wait::EndOfFrame();
  for (const auto& s : compositionObjects_)
    if (Screen* screen = s.Get()) screen->OnCompositionChanged();
  // Cleared before the next Switch, which sets it again for its own fades; clearing it afterwards
  // would let a new request interrupt that switch. One queued target is taken here, and the next
  // follows when that switch reaches this point.
  transiting_ = false;
  if (!queue_.empty()) {
    Composition next = queue_.front();
    queue_.erase(queue_.begin());
    Switch(next);
  }
}

void UIManager::WhenDone(std::function<bool()> done, Callback then) {
  // then can run before WhenDone returns, so a caller must have its counters and captures ready
  // before the call.
  if (done()) {
    if (then) then();
    return;
  }
  StartRoutine(WaitThen(std::move(done), std::move(then)));
}

// Both parameters are taken by value so that the coroutine frame owns them; references would
// dangle once the caller returned during the wait.
engine::Routine UIManager::WaitThen(std::function<bool()> done, Callback then) {
  co_await engine::Wait::Until(done);
  if (then) then();
}

// The two lists are parallel: entry i of one describes entry i of the other, so they must be
// erased together. index must be in range.
void UIManager::ForgetPopup(size_t index) {
  currentPopups_.erase(currentPopups_.begin() + static_cast<std::ptrdiff_t>(index));
  popupsObjects_.erase(popupsObjects_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool UIManager::PopupPresent(ScreenType type) const {
  return std::find(currentPopups_.begin(), currentPopups_.end(), type) != currentPopups_.end();
}

bool UIManager::ShowPopupOfType(ScreenType type) {
  // Raised before the lookup, so listeners also hear requests that fail or find the popup already
  // open.
  PopupRequested.Invoke(type);
  Screen* popup = GetScreen(type);
  if (!popup) {
    engine::Log::Error(engine::text::Format("UIManager: no popup {0} registered", engine::EnumText(type)));
    return false;
  }
  if (PopupPresent(type)) {
    engine::Log::Warning(engine::text::Format("cannot show popup {0} twice", engine::EnumText(type)));
    return true;
  }
  engine::Log::Info(engine::text::Format("showing popup: {0}", engine::EnumText(type)));
  // Recorded before Show, so a repeated request made while the popup is opening meets the check
  // above.
  PopupOpened(type, popup);
  popup->Show();
  return true;
}

// Ends without calling onComplete if the popup is not open. The entry is dropped before the fade
// begins, so PopupPresent is already false while the popup is still fading out.
void UIManager::HidePopup(ScreenType type, Callback onComplete) {
  auto it = std::find(currentPopups_.begin(), currentPopups_.end(), type);
  if (it == currentPopups_.end()) return;
  size_t index = static_cast<size_t>(it - currentPopups_.begin());
  engine::Ref<Screen> popup = popupsObjects_[index];
  ForgetPopup(index);
  if (Screen* p = popup.Get()) p->Hide(std::move(onComplete));
}

void UIManager::HidePopupInstant(ScreenType type) {
  auto it = std::find(currentPopups_.begin(), currentPopups_.end(), type);
  if (it == currentPopups_.end()) return;
  engine::Log::Info(engine::text::Format("hiding popup: {0}", engine::EnumText(type)));
  size_t index = static_cast<size_t>(it - currentPopups_.begin());
  engine::Ref<Screen> popup = popupsObjects_[index];
  ForgetPopup(index);
  if (Screen* p = popup.Get()) p->HideInstant();
}

void UIManager::HideAllPopups() {
  engine::Log::Info("hiding all popups");
  // The copy lets both lists be emptied first, so code reached from Hide sees no open popups and
  // cannot disturb the loop.
  auto open = popupsObjects_;
  currentPopups_.clear();
  popupsObjects_.clear();
  for (const auto& p : open)
    if (Screen* s = p.Get()) s->Hide();
}

// A null argument locks every button. Locks do not nest: one unlock makes all of them
// interactable, however many locks came before.
void UIManager::LockMainMenuButtons(engine::Button* without) {
  for (const auto& b : mainMenuButtons)
    if (auto* button = b.Get(); button && button != without) button->interactable = false;
  OnMainMenuButtonsLocked.Invoke(true);
}

void UIManager::UnlockMainMenuButtons() {
  for (const auto& b : mainMenuButtons)
    if (auto* button = b.Get()) button->interactable = true;
  OnMainMenuButtonsLocked.Invoke(false);
}

void UIManager::OnCounterShown(Counter* counter, bool shown) {
  if (!counter) return;
  // Removing the counter first keeps it listed once when it is shown twice. Dead references must
  // go as well, because the sort and the placement below dereference entries without a test.
  std::erase_if(shownCounters_, [counter](const engine::Ref<Counter>& c) { return !c || c.Get() == counter; });
  if (shown) shownCounters_.push_back(counter);
  std::stable_sort(shownCounters_.begin(), shownCounters_.end(),
                   [](const engine::Ref<Counter>& a, const engine::Ref<Counter>& b) { return a->order < b->order; });
  // Slots are recomputed from scratch, so hiding a counter closes its gap. With a first position
  // of (100, 200) and an offset of (0, -50), the third counter lands at (100, 100).
  for (size_t i = 0; i < shownCounters_.size(); ++i)
    if (engine::RectTransform* slot = shownCounters_[i]->CounterT())
      slot->SetAnchoredPosition(firstCounterPos + counterOffset * static_cast<float>(i));
}

void UIManager::ShowFade() {
  auto* t = fadeBack.Get();
  if (!t) return;
  if (auto* g = t->GetComponent<engine::CanvasGroup>()) g->alpha = 1;
  engine::Log::Info("ShowFade");
}

void UIManager::HideFade() {
  auto* t = fadeBack.Get();
  if (!t) return;
  engine::Log::Info("HideFade");
  if (auto* g = t->GetComponent<engine::CanvasGroup>()) engine::tw::Fade(*g, 0, 0.3f);
}

void UIManager::ShowBossAnnouncer(Zolt::Data::EnemyItemID bossType) {
  engine::GameObject* announcement = bossAnnouncer.Get();
  if (const auto* table = Data::DB::Instance()->enemies()) {
    auto it = table->bossAnouncers.find(bossType);
    // An entry that exists but holds no template keeps the default announcement.
    if (it != table->bossAnouncers.end() && it->second) announcement = it->second.Get();
  }
  auto* player = announcerLocation.Get();
  if (!announcement || !player) {
    engine::Log::Warning("ShowBossAnnouncer: no announcement template or announcer for " + engine::EnumText(bossType));
    return;
  }
  player->Play(*announcement, 0.13f, 1.9f);
}

void UIManager::TransitionToHeroBase(Callback onSceneHidden) { Transition(std::move(onSceneHidden)); }
void UIManager::TransitionFromHeroBase(Callback onHeroBaseHidden) { Transition(std::move(onHeroBaseHidden)); }

void UIManager::Transition(Callback callback) {
  auto* image = transitionImage.Get();
  const auto* lab = Data::DB::Instance()->laboratory();
  // The duration is split into three equal parts: closing, holding and opening. At the fallback of
  // 0.5 each takes about 0.167 s.
  const float d = lab ? lab->transitionDuration : 0.5f;
  // The callback still runs without an image, so the caller's flow goes on, only without the
  // visual.
  if (!image) {
    if (callback) callback();
    return;
  }
  image->gameObject().SetActive(true);
  auto* rect = image->gameObject().GetComponent<engine::RectTransform>();
  engine::Ref<engine::Image> ref(image);
  engine::Curve curve = lab ? lab->transitionImageScaleUpCurve : engine::Curve{};
  auto open = [ref, rect, d, curve] {
    // The callback and the hold come before this step, so the image may be gone by now.
    if (!ref || !rect) return;
    engine::tw::SizeDelta(*rect, engine::Vec2(8096, 8096), d / 3)->SetEase(curve).OnComplete([ref] {
      if (ref) ref->gameObject().SetActive(false);
    });
  };
  if (!rect) {
    if (callback) callback();
    image->gameObject().SetActive(false);
    return;
  }
  // Closing shrinks the image to 4096 and opening grows it to 8096, where it stays, inactive,
  // until the next transition starts from that size. The callback runs at the closed point, before
  // the hold begins.
  engine::tw::SizeDelta(*rect, engine::Vec2(4096, 4096), d / 3)->OnComplete([this, callback, d, open] {
    if (callback) callback();
    BehaviourExtensions::Wait(*this, d / 3, open);
  });
}

void UIManager::Update() {
  // One layout pass once the canvas has its real size; the ability and superpower screens hook in here.
  if (!layouting_) return;
  auto* rect = canvasTransform.Get();
  if (!rect) return;
  engine::Vec2 size = rect->rect().size();
  // A canvas whose sides differ by at most 1 counts as not yet sized and is tested again next
  // frame: 100 by 100 keeps waiting, 1920 by 1080 ends the polling.
  if (std::abs(size.x - size.y) > 1) {
    engine::Log::Info("please Iphone die a horrible death EPIC");
    layouting_ = false;
  }
}

}  // namespace Zolt::UI
