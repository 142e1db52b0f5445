#pragma once
// The HUD on top of the fight kit: an event system, a screen-sized overlay canvas and builders for the controls,
// the super-punch button and the bars, laid out in screen pixels (1080 x 1920).
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/ui/ui.hpp"
#include "flow/runtime.hpp"
#include "ui/screen_controls.hpp"

namespace hudtest {

inline engine::RectTransform& RT(engine::GameObject* go) {
  return static_cast<engine::RectTransform&>(go->transform());
}

// Anchored at the parent's lower-left corner: on the screen-sized canvas it sits in screen pixels.
inline engine::GameObject* Box(engine::Transform& parent, const std::string& name, engine::Vec2 center,
                               engine::Vec2 size) {
  engine::GameObject* go = engine::ui::NewObject(name, &parent);
  RT(go).SetAnchors({0, 0}, {0, 0});
  RT(go).SetSizeDelta(size);
  RT(go).SetAnchoredPosition(center);
  return go;
}

inline engine::GameObject* Fill(engine::Transform& parent, const std::string& name) {
  engine::GameObject* go = engine::ui::NewObject(name, &parent);
  RT(go).SetAnchors({0, 0}, {1, 1});
  RT(go).SetSizeDelta({0, 0});
  return go;
}

class HudKit : public kit::CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    Spawn<engine::EventSystem>("EventSystem");
    canvas = engine::ui::NewObject("HUD Canvas")->AddComponent<engine::Canvas>();
  }

  // The controls with a left and a right panel; `overlap` widens both panels past the middle by that much.
  Zolt::UI::ScreenControls* BuildControls(float overlap = 0) {
    engine::GameObject* root = Fill(canvas->transform(), "Controls");
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<engine::Image>();
    controls = root->AddComponent<Zolt::UI::ScreenControls>();
    for (int side : {-1, 1}) {
      const bool l = side < 0;
      engine::GameObject* highlight =
          Box(root->transform(), l ? "LeftHighlight" : "RightHighlight", {l ? 270.0f : 810.0f, 960}, {540, 1920});
      engine::GameObject* dark = Box(highlight->transform(), "Dark", {270, 960}, {540, 1920});
      engine::GameObject* panel = Box(root->transform(), l ? "LeftPanel" : "RightPanel",
                                      {l ? 270.0f + overlap / 2 : 810.0f - overlap / 2, 960}, {540 + overlap, 1920});
      panel->AddComponent<engine::Image>();
      engine::GameObject* art = Box(panel->transform(), "Art", {270, 960}, {100, 100});
      auto* control = panel->AddComponent<ButtonDirectionControl>();
      control->direction = engine::Vec2Int(side, 0);
      control->punchTarget = &art->transform();
      auto* hint = highlight->AddComponent<engine::ParticleSystem>();
      (l ? controls->left : controls->right) = hint;
      (l ? controls->darkLeft : controls->darkRight) = &RT(dark);
      (l ? controls->leftPanel : controls->rightPanel) = panel;
      (l ? leftArt : rightArt) = &art->transform();
    }
    controls->InitializeScreen();
    return controls;
  }

  // The super-punch button over the controls, at (540, 300), 200 x 200.
  ButtonSuperPunch* BuildSuperPunch() {
    engine::GameObject* go = Box(controls->transform(), "SuperPunch", {540, 300}, {200, 200});
    go->AddComponent<engine::Image>();
    auto* group = go->AddComponent<engine::CanvasGroup>();
    engine::GameObject* fillGo = Box(go->transform(), "Fill", {100, 100}, {200, 200});
    auto* fill = fillGo->AddComponent<engine::Image>();
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    engine::GameObject* ready = Box(go->transform(), "Ready", {100, 100}, {200, 200});
    ready->AddComponent<engine::Image>()->raycastTarget = false;
    engine::GameObject* hint = Box(go->transform(), "Hint", {100, 100}, {50, 50});
    // Components read their references when they wake, so the button is set up inactive.
    go->SetActive(false);
    auto* button = go->AddComponent<ButtonSuperPunch>();
    button->canvas = group;
    button->owner = controls;
    button->punchTarget = &go->transform();
    button->fillSource = fill;
    button->punchReady = ready->GetComponent<engine::Image>();
    button->fillHighlight = go->AddComponent<engine::ParticleSystem>();
    button->ftueAnimation = &hint->transform();
    go->SetActive(true);
    return button;
  }

  void TapAt(engine::Vec2 p) {
    Input().Tap(p);
    Frames(2);
  }
  void Press(engine::KeyCode key) {
    Input().Press(key).Release(key);
    Frames(2);
  }

  engine::Canvas* canvas = nullptr;
  Zolt::UI::ScreenControls* controls = nullptr;
  engine::Transform* leftArt = nullptr;
  engine::Transform* rightArt = nullptr;
};

}  // namespace hudtest
