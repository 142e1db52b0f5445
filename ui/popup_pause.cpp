/*
 * Stops the level while the popup is open and lists the hero's abilities. Show eases the pause
 * menu's time-scale request to 0, pauses the runtime, hides the controls and blocks input. Hide
 * brings back only the controls; the rest depends on the way out. Resume leaves the request and
 * the pause for PopupCountdown to undo, while home removes the request and stops the runtime
 * before going to the menu.
 */
#include "ui/popup_pause.hpp"

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/flow/graph.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "powers/ability.hpp"
#include "ui/popup_countdown.hpp"
#include "ui/screen_controls.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

RuntimeFlow::Character* LevelHero() {
  if (!Runtime::HasInstance()) return nullptr;
  ::Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->Character() : nullptr;
}

void ShowControls(bool show) {
  if (!UIManager::HasInstance()) return;
  ScreenControls* controls = UIManager::Instance()->GetScreen<ScreenControls>();
  if (!controls) return;
  if (show)
    controls->Show();
  else
    controls->Hide();
}

}  // namespace

void PausePopupAbilityItem::Init(const Ability& ability, const Zolt::Data::AbilityData& row) {
  if (_icon) _icon->sprite = dynamic_cast<engine::Sprite*>(row.Icon.Get());
  if (_name) _name->text = row.Title;
  if (_level) {
    // An ability that doesn't stack has no level of its own and is shown as "LVL 1".
    const auto* stack = dynamic_cast<const IStackableAbility*>(&ability);
    _level->text = "LVL " + std::to_string(stack ? stack->Level() : 1);
  }
}

void PopupPause::InitializeScreen() {
  screenType = ScreenType::POPUP_PAUSE;
  // The template only serves for copying; Show activates each copy.
  if (_itemTemplate) _itemTemplate->gameObject().SetActive(false);
  engine::Ref<PopupPause> self(this);
  if (home)
    home->onClick.AddListener([self] {
      if (self) self->OnHome();
    });
  else
    engine::Log::Error("PopupPause " + gameObject().Name() + ": home is not set");
  if (resume)
    resume->onClick.AddListener([self] {
      if (self) self->OnResume();
    });
  else
    engine::Log::Error("PopupPause " + gameObject().Name() + ": resume is not set");
}

void PopupPause::Show(Callback onComplete) {
  Popup<bool>::Show(std::move(onComplete));
  // The earlier tween has to end first, or two would write the same request with different values.
  if (_timeTweener && _timeTweener->IsActive()) _timeTweener->Kill();
  _timeTweener = engine::tw::Float(TimeManager::Instance()->GetTimeScale(kPauseMenu), 0, 0.99f * hideSeconds,
                                   [](float v) { TimeManager::Instance()->SetTimeScale(kPauseMenu, v); });
  _timeTweener->SetEase(appearEase).SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));

  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  if (rt) rt->Pause();
  ShowControls(false);

  // Rows of the last show are destroyed, so the list doesn't grow with each pause.
  for (const auto& item : _createdItems)
    if (item) engine::Object::Destroy(item.Get());
  _createdItems.clear();
  RuntimeFlow::Character* hero = LevelHero();
  const Zolt::Data::TableAbilities* table = Zolt::Data::DB::Instance()->abilities();
  if (hero && table && _itemTemplate) {
    // The table is the outer loop, so rows follow its order and not the order in which abilities
    // were gained: a table of A, B, C and a hero with C, A gives A, C.
    for (const auto& row : table->Items())
      for (Ability* held : hero->Abilities()) {
        if (!held || held->abilityID != row.itemId) continue;
        auto* copy = engine::Object::Instantiate(*_itemTemplate.Get(), _itemTemplate->transform().parent());
        copy->gameObject().SetActive(true);
        copy->Init(*held, row);
        _createdItems.emplace_back(&copy->gameObject());
      }
  }
  // Closing this popup doesn't turn input back on; the countdown's Hide does that.
  if (rt) rt->inputEnabled = false;
}

void PopupPause::Hide(Callback onComplete) {
  Popup<bool>::Hide(std::move(onComplete));
  ShowControls(true);
}

void PopupPause::OnHome() {
  // The tween is killed before the owner is removed, since its next update would set the request
  // again.
  if (_timeTweener && _timeTweener->IsActive()) _timeTweener->Kill();
  TimeManager::Instance()->RemoveOwner(kPauseMenu);
  UIManager::Instance()->HidePopup(ScreenType::POPUP_PAUSE);
  if (!Runtime::HasInstance()) return;
  Runtime* rt = Runtime::Instance();
  rt->StopBehaviour(true);
  // Routines are stopped before GoToMenu, because a stop after it would also end any routine it
  // had started on the runtime.
  rt->StopAllRoutines();
  rt->GoToMenu();
}

void PopupPause::OnResume() {
  UIManager* manager = UIManager::Instance();
  // The request stays down between the two popups, so play doesn't move before the countdown lets
  // it. The empty callback means that nobody here waits for the countdown's answer.
  manager->HidePopup(ScreenType::POPUP_PAUSE);
  manager->ShowPopup<PopupCountdown, bool>({});
}

void PopupPause::OnDestroy() {
  // Keeps the tween from writing the time scale after the popup is gone.
  if (_timeTweener && _timeTweener->IsActive()) _timeTweener->Kill();
  Popup<bool>::OnDestroy();
}

}  // namespace Zolt::UI
