/*
 * Winds up the menu's tutorial once its state is NONE: the upgrade button loses its lift, the
 * blackout fades, and the next talent change points the player to the location list. Start
 * subscribes to the state and also applies the current one, so a tutorial already over is handled
 * too. ApplyState adds the talent listener, and OnTalentsChanged removes it on its first call.
 */
#include "meta/ftue_menu.hpp"

#include "engine/log/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/ftue_utility.hpp"
#include "meta/screen_location_list.hpp"
#include "meta/screen_talents.hpp"
#include "save/inventory.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/ui_manager.hpp"

using Zolt::UI::UIManager;

void FTUEMenu::Start() {
  auto* inventory = ::Inventory::Instance();
  // The inventory may outlive this menu, so the callback tests a Ref and not a bare this.
  const engine::Ref<FTUEMenu> self(this);
  stateSub_ = inventory->ftueState.OnChange.Add(self, [self](const InventoryRecords::FTUEState& state) {
    if (self) self->ApplyState(state);
  });
  ApplyState(inventory->ftueState.Value());
}

void FTUEMenu::ApplyState(InventoryRecords::FTUEState state) {
  if (state != InventoryRecords::FTUEState::NONE) return;
  UIManager* manager = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
  if (!manager) {
    engine::Log::Warning("FTUEMenu " + gameObject().Name() + ": no UI manager in the scene");
    return;
  }
  if (auto* talents = manager->GetScreen<Zolt::UI::ScreenTalents>())
    if (engine::GameObject* button = talents->UpgradeSkillButtonRoot()) {
      // The first session lifted it over the blackout; the overlay drops a lift it made, any other canvas goes too.
      if (FTUEUtility::HasInstance() && FTUEUtility::Instance()->Highlighted(button->transform()))
        FTUEUtility::Instance()->EndHighlight(button->transform());
      if (auto* canvas = button->GetComponent<engine::Canvas>()) engine::Object::Destroy(canvas);
    }
  if (auto* fade = manager->ftueFade.Get()) {
    // The image may be gone by the time the 0.2 second fade ends, hence the Ref.
    const engine::Ref<engine::Image> ref(fade);
    engine::tw::Color(*fade, engine::Color(0, 0, 0, 0), 0.2f)->OnComplete([ref] {
      if (ref) ref->gameObject().SetActive(false);
    });
  }
  // A repeated NONE must not add a second listener, nor start over after the player was sent on.
  if (talentsSub_ || sentToTheWorld_) return;
  const engine::Ref<FTUEMenu> self(this);
  talentsSub_ = ::Inventory::Instance()->talents.OnChange.Add(self, [self](const auto&) {
    if (self) self->OnTalentsChanged();
  });
}

void FTUEMenu::OnTalentsChanged() {
  ::Inventory::Instance()->talents.OnChange.Remove(talentsSub_);
  talentsSub_ = {};
  sentToTheWorld_ = true;
  UIManager* manager = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
  if (!manager) return;
  if (auto* navigation = manager->GetScreen<Zolt::UI::ScreenNavigation>()) navigation->EnableWorldFxFTUE();
  auto* list = manager->GetScreen<Zolt::UI::ScreenLocationList>();
  if (!list) {
    engine::Log::Warning("FTUEMenu " + gameObject().Name() + ": no location list to send the player on to");
    return;
  }
  if (auto* group = list->CanvasGroup()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  list->EnableButtonFxFTUE();
  // Plays at once only if the list is already on screen.
  if (list->Shown() && list->buttonFx) list->buttonFx->Play();
}
