#pragma once
// The pause popup of a level, opened by the top bar's pause button: it brings the game to a stop under the "PauseMenu"
// time-scale request, pauses the level's graph, lists the abilities the hero holds and offers "home" (leave the
// level; nothing of it is written) and "resume" (go on after the 3-2-1 countdown).
#include <vector>

#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "ui/popup.hpp"

class Ability;

namespace Zolt::Data {
struct AbilityData;
}

namespace Zolt::UI {

// One row of the pause popup's ability list.
class PausePopupAbilityItem : public engine::Behaviour {
  ENGINE_TYPE(PausePopupAbilityItem, engine::Behaviour, "Zolt.UI.PausePopupAbilityItem")

 public:
  engine::Ref<engine::Image> _icon;
  engine::Ref<engine::Text> _name;
  engine::Ref<engine::Text> _level;

  ENGINE_FIELDS(_icon, _name, _level)

 public:
  void Init(const Ability& ability, const Zolt::Data::AbilityData& row);
};

class PopupPause : public Popup<bool> {
  ENGINE_TYPE(PopupPause, Popup<bool>, "Zolt.UI.PopupPause")

 public:
  engine::Ref<engine::Button> home;
  engine::Ref<engine::Button> resume;
  engine::Ref<PausePopupAbilityItem> _itemTemplate;

  ENGINE_FIELDS(home, resume, _itemTemplate)

 public:
  static constexpr const char* kPauseMenu = "PauseMenu";

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_PAUSE; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;

  void OnHome();
  void OnResume();
  const std::vector<engine::Ref<engine::GameObject>>& CreatedItems() const { return _createdItems; }

 protected:
  void OnDestroy() override;

 private:
  std::vector<engine::Ref<engine::GameObject>> _createdItems;
  engine::TweenRef _timeTweener;
};

}  // namespace Zolt::UI
