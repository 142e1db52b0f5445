#pragma once
// The compliance overlay of the main menu: the age badge and the privacy and age-tips dialogs. One overlay is kept
// across scene loads; a later copy destroys itself.
#include "engine/core/gameobject.hpp"
#include "engine/ui/selectable.hpp"

class UIPublicController : public engine::Behaviour {
  ENGINE_TYPE(UIPublicController, engine::Behaviour, "UIPublicController")

 public:
  engine::Ref<engine::GameObject> age;
  engine::Ref<engine::GameObject> popupPanel;
  engine::Ref<engine::GameObject> privacyUI;
  engine::Ref<engine::GameObject> ageTips;
  // The buttons that open the age tips (the badge) and close the two dialogs.
  engine::Ref<engine::Button> ageButton;
  engine::Ref<engine::Button> ageTipsClose;
  engine::Ref<engine::Button> privacyClose;

  ENGINE_FIELDS(age, popupPanel, privacyUI, ageTips, ageButton, ageTipsClose, privacyClose)

 public:
  static UIPublicController* instance() { return instance_.Get(); }
  // Through the registered overlay; nothing without one.
  static void Show();
  static void Hide();

  void show();
  void hide();
  void ShowAgeUI();
  void HideAgeUI();
  void ShowPrivacyUI();
  void HidePrivacyUI();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<UIPublicController> instance_;
};
