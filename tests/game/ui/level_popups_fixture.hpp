/*
 * Gives a test working level popups without loading a template. Build creates the canvas, makes
 * the popups one after another with their labels and buttons wired into their fields, and then
 * hands them to the UIManager's screen list, initialised and hidden. After that a test opens them
 * through the manager and taps the same constants that placed the buttons. The struct keeps plain
 * pointers to objects that live in the engine's scene, so they are of use only as long as that
 * scene is.
 */
#pragma once
// The level's popups (revive, countdown, pause) built in code on a canvas drawn above everything else, filed with the
// kit's screen manager and set up the way its set-up does it. Buttons sit at fixed screen pixels so that tests tap
// them through the engine's scripted input.
#include "engine/input/scripted_input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "ui/popup_countdown.hpp"
#include "ui/popup_pause.hpp"
#include "ui/popup_revive.hpp"
#include "ui/ui_manager.hpp"

namespace popupkit {

// The cast is unchecked: pass only objects made by engine::ui::NewObject, which have a
// RectTransform.
inline engine::RectTransform& RT(engine::GameObject* go) {
  return static_cast<engine::RectTransform&>(go->transform());
}

// Places the center relative to the parent's lower-left corner. The popups fill the 1080 x 1920
// screen, so for their direct children these are also screen pixels; deeper down they are not.
inline engine::GameObject* Box(engine::Transform& parent, const std::string& name, engine::Vec2 center,
                               engine::Vec2 size) {
  engine::GameObject* go = engine::ui::NewObject(name, &parent);
  RT(go).SetAnchors({0, 0}, {0, 0});
  RT(go).SetSizeDelta(size);
  RT(go).SetAnchoredPosition(center);
  return go;
}

// The Image is what a pointer hits; without a graphic the button would get no taps. At 300 x 150
// the buttons of one popup don't overlap: Home covers x from 150 to 450, Resume from 630 to 930.
inline engine::Button* MakeButton(engine::Transform& parent, const std::string& name, engine::Vec2 center) {
  engine::GameObject* go = Box(parent, name, center, {300, 150});
  go->AddComponent<engine::Image>();
  return go->AddComponent<engine::Button>();
}

struct LevelPopups {
  engine::Canvas* canvas = nullptr;
  Zolt::UI::PopupRevive* revive = nullptr;
  Zolt::UI::PopupCountdown* countdown = nullptr;
  Zolt::UI::PopupPause* pause = nullptr;

  static constexpr engine::Vec2 kRevive{540, 900};
  static constexpr engine::Vec2 kDecline{540, 600};
  static constexpr engine::Vec2 kHome{300, 700};
  static constexpr engine::Vec2 kResume{780, 700};

  void Build() {
    engine::GameObject* canvasGo = engine::ui::NewObject("PopupCanvas");
    canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 100;
    engine::Transform& root = canvasGo->transform();

    engine::GameObject* r = Box(root, "PopupRevive", {540, 960}, {1080, 1920});
    r->AddComponent<engine::CanvasGroup>();
    revive = r->AddComponent<Zolt::UI::PopupRevive>();
    revive->titleLabel = Box(r->transform(), "Title", {540, 1400}, {800, 200})->AddComponent<engine::Text>();
    revive->timerLabel = Box(r->transform(), "Timer", {540, 1200}, {200, 200})->AddComponent<engine::Text>();
    revive->timerFill = Box(r->transform(), "TimerFill", {540, 1200}, {250, 250})->AddComponent<engine::Image>();
    revive->timerFill->raycastTarget = false;
    revive->revive = MakeButton(r->transform(), "Revive", kRevive);
    revive->decline = MakeButton(r->transform(), "Decline", kDecline);
    // The timer's fill and the two labels are listed here as well as set in their own fields; the
    // buttons are not in either list.
    revive->images = {revive->timerFill};
    revive->texts = {revive->titleLabel, revive->timerLabel};

    engine::GameObject* c = Box(root, "PopupCountdown", {540, 960}, {1080, 1920});
    c->AddComponent<engine::CanvasGroup>();
    countdown = c->AddComponent<Zolt::UI::PopupCountdown>();
    countdown->label = Box(c->transform(), "Digit", {540, 960}, {300, 300})->AddComponent<engine::Text>();

    engine::GameObject* p = Box(root, "PopupPause", {540, 960}, {1080, 1920});
    p->AddComponent<engine::CanvasGroup>();
    pause = p->AddComponent<Zolt::UI::PopupPause>();
    pause->home = MakeButton(p->transform(), "Home", kHome);
    pause->resume = MakeButton(p->transform(), "Resume", kResume);
    engine::GameObject* list = Box(p->transform(), "Abilities", {540, 1300}, {800, 600});
    // Measured from the list's corner at (140, 1000), so the row's center lands at (540, 1500) on
    // the screen.
    engine::GameObject* row = Box(list->transform(), "Row", {400, 500}, {800, 100});
    auto* item = row->AddComponent<Zolt::UI::PausePopupAbilityItem>();
    item->_icon = Box(row->transform(), "Icon", {50, 50}, {100, 100})->AddComponent<engine::Image>();
    item->_name = Box(row->transform(), "Name", {300, 50}, {300, 100})->AddComponent<engine::Text>();
    item->_level = Box(row->transform(), "Level", {600, 50}, {200, 100})->AddComponent<engine::Text>();
    // The row is a pattern: the rows shown for held abilities are read from the popup's
    // CreatedItems().
    pause->_itemTemplate = item;

    auto* ui = Zolt::UI::UIManager::Instance();
    // The list's type is spelled out because the three pointers have different types and need
    // their common base. Initialising comes after the wiring above, and hiding comes last so that
    // no popup is open until a test asks for it.
    for (Zolt::UI::Screen* s : std::initializer_list<Zolt::UI::Screen*>{revive, countdown, pause}) {
      ui->screens.push_back(s);
      s->InitializeScreen();
      s->HideInstant();
    }
  }
};

}  // namespace popupkit
