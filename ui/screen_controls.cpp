/*
 * Turns presses and arrow keys into hero actions, makes tutorial lessons wait for one side, and
 * runs the super punch button. Directions from touch and keyboard both end in DirectionChange,
 * which hands them to the hero unless a lesson set by HighlightDirection wants the other side. The
 * super punch button compares the hero's meter with its own image in each update to fade, shake
 * and hint. A press goes through Fire to DoSuperPunch, which adds the ability and, outside the
 * test arena, empties the meter.
 */
#include "ui/screen_controls.hpp"

#include <cmath>
#include <stdexcept>

#include "combat/hud.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_utility.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/polygon.hpp"
#include "foundation/time_manager.hpp"
#include "powers/ability.hpp"
#include "save/inventory.hpp"
#include "ui/hud_level.hpp"
#include "ui/quest_requests.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

engine::Event<engine::Vec2Int> ScreenControls::OnAction;
engine::Event<Zolt::Data::QuestItemID> QuestRequests::ShowSpecific;

// Both events are static and outlive any screen, so they are emptied at boot to drop listeners
// from before.
ENGINE_ON_BOOT([] {
  ScreenControls::OnAction.Clear();
  QuestRequests::ShowSpecific.Clear();
});

namespace {

std::string DirectionText(engine::Vec2Int d) { return "(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")"; }

bool SameSign(int a, int b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

bool Near(float a, float b) { return std::abs(a - b) < 1e-5f; }

void HideQuestBubbles() {
  if (!UIManager::HasInstance()) return;
  if (Screen* quests = UIManager::Instance()->GetScreen(ScreenType::QUESTS)) quests->Hide();
}

bool InTestArena() {
  Runtime* runtime = LevelRuntime();
  return runtime && runtime->isPolygon;
}

bool GameplayInput() {
  Runtime* runtime = LevelRuntime();
  return runtime && runtime->inputEnabled;
}

}  // namespace

void ScreenControls::InitializeScreen() {
  screenType = ScreenType::GAME_CONTROLS;
  FindCanvas();
}

engine::Canvas* ScreenControls::FindCanvas() {
  if (!_canvas) _canvas = gameObject().GetComponentInParent<engine::Canvas>();
  return _canvas.Get();
}

bool ScreenControls::PressInside(engine::GameObject* panel, engine::Vec2 screen) {
  // An inactive panel takes no press, which is how EnableLeftButton and EnableRightButton block a
  // side.
  if (!panel || !panel->activeInHierarchy()) return false;
  auto* rect = dynamic_cast<engine::RectTransform*>(&panel->transform());
  if (!rect) return false;
  engine::Canvas* canvas = FindCanvas();
  return engine::RectTransformUtility::RectangleContainsScreenPoint(*rect, screen,
                                                                    canvas ? canvas->eventCamera() : nullptr);
}

void ScreenControls::PressPanel(engine::GameObject* panel) {
  auto* control = panel->GetComponent<ButtonDirectionControl>();
  if (!control) return;
  control->OnPointerDown();
  DirectionChange(control->direction);
}

void ScreenControls::OnPointerDown(engine::PointerEventData& data) {
  // Both sides are tested: a press inside both acts on both, left first.
  if (PressInside(leftPanel.Get(), data.position)) PressPanel(leftPanel.Get());
  if (PressInside(rightPanel.Get(), data.position)) PressPanel(rightPanel.Get());
}

void ScreenControls::DirectionChange(engine::Vec2Int d) {
  // Raised before the lesson's check, so listeners also hear presses that the lesson then refuses.
  OnAction.Invoke(d);
  auto* hero = LevelHero();
  if (wantedDirection.x == 0) {
    lastDirection = d;
    if (hero) hero->DoAction(lastDirection);
    return;
  }
  // With {-1, 0} awaited, {1, 0} stops here and {-1, 0} goes on; only the horizontal part counts.
  if (!SameSign(d.x, wantedDirection.x)) return;  // the tutorial waits for the other side
  lastDirection = d;
  if (hero) hero->DoAction(lastDirection);
  if (timeTween) timeTween->Kill();
  // Starts from the current scale so that time does not jump, and runs on real time because that
  // scale may be near zero.
  const float from = TimeManager::Instance()->GetTimeScale("FTUE");
  timeTween = engine::tw::Float(from, 1, 0.5f, [](float v) { TimeManager::Instance()->SetTimeScale("FTUE", v); });
  timeTween->SetEase(engine::Ease::Linear).SetUpdate(true);
  // Ends the lesson: until this is cleared, HighlightDirection throws.
  wantedDirection = {0, 0};
}

Zolt::Data::SuperpowerItemID ScreenControls::GetSelectedSuperpower() const {
  return Zolt::Polygon::Runtime::Superpower();
}

// Returns true only when the hero holds the ability afterwards. The lookups that can fail come
// before the ability is added, and the meter is emptied last, so a refused punch costs no charge
// here.
bool ScreenControls::DoSuperPunch() {
  auto* hero = LevelHero();
  if (!hero) return false;
  const auto id = GetSelectedSuperpower();
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  if (!table || !table->HasItem(id)) {
    engine::Log::Error("ScreenControls: no superpower row for " + engine::EnumText(id) + "; the meter is kept");
    return false;
  }
  auto* ability = dynamic_cast<Ability*>(table->GetItem(id).so.Get());
  if (!ability) {
    engine::Log::Error("ScreenControls: the superpower " + engine::EnumText(id) +
                       " has no ability asset; the meter is kept");
    return false;
  }
  if (hero->IsDead()) return false;
  // Asked twice: before adding, so a running superpower is not stacked, and after, to learn
  // whether the hero took it.
  const auto holds = [hero, wanted = ability->abilityID] {
    for (const Ability* a : hero->Abilities())
      if (a->abilityID == wanted) return true;
    return false;
  };
  if (holds()) return false;
  hero->AddAbility(*ability, ability->abilityID, false, -1);
  if (!holds()) return false;
  if (!InTestArena())
    if (auto* meter = hero->_superPunchMeter) meter->Empty();
  engine::Log::Info("ScreenControls: the superpower " + engine::EnumText(id) + " starts");
  return true;
}

void ScreenControls::SetActive(engine::Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}

void ScreenControls::HighlightDirection(engine::Vec2Int wanted, bool needUIHighlight, FTUEType fTUEType) {
  // Checked before anything is lit, so a second lesson cannot overwrite one still waiting.
  if (wantedDirection.x != 0)
    throw std::runtime_error(
        engine::text::Format("no please: want {0}; has {1}", DirectionText(wanted), DirectionText(wantedDirection)));
  auto* ftue = FTUEUtility::Instance();
  const bool leftSide = wanted.x < 0;
  if (wanted.x != 0) {
    engine::RectTransform* dark = (leftSide ? darkLeft : darkRight).Get();
    engine::Transform* root = dark ? dark->parent() : nullptr;
    SetActive(root, true);
    SetActive(dark, true);
    if (auto* panel = (leftSide ? leftPanel : rightPanel).Get()) panel->SetActive(true);
    if (auto* hint = (leftSide ? left : right).Get()) hint->Play(true);
    if (dark) {
      // The tap hint is moved by three tenths of the width, mirrored by side: a width of 400 gives
      // x = 120 on the left and -120 on the right.
      const float shift = 0.3f * dark->rect().width;
      ftue->ShowTap(*dark, engine::Vec2(leftSide ? shift : -shift, 0));
      if (leftSide)
        ftue->FlipLeftTap();
      else
        ftue->FlipRightTap();
    }
    if (needUIHighlight) {
      using Q = Zolt::Data::QuestItemID;
      // A right-hand lesson has one request whatever its type; on the left the backdash type picks
      // a different one.
      const Q quest = !leftSide                        ? Q::FTUE_RIGHT_TAP
                      : fTUEType == FTUEType::Backdash ? Q::FTUE_BACKDASH
                                                       : Q::FTUE_LEFT_TAP;
      QuestRequests::ShowSpecific.Invoke(quest);
      if (root) ftue->BeginHighlight(*root, fTUEType);
      // The blackout takes every tap beside what it lifts: the side's panel takes the one the lesson waits for.
      if (auto* panel = (leftSide ? leftPanel : rightPanel).Get()) ftue->BeginHighlight(panel->transform(), fTUEType);
    }
  }
  // Set last; from here DirectionChange lets only this side through to the hero. A wanted x of 0
  // lights nothing and holds nothing back.
  wantedDirection = wanted;
}

// Takes down the lights and the bubbles but leaves the awaited direction, which DirectionChange
// clears on the matching press.
void ScreenControls::DisableHighlight(engine::Vec2Int wanted) {
  auto* ftue = FTUEUtility::Instance();
  if (wanted.x != 0) {
    const bool leftSide = wanted.x < 0;
    if (auto* hint = (leftSide ? left : right).Get()) hint->Stop(true);
    engine::RectTransform* dark = (leftSide ? darkLeft : darkRight).Get();
    SetActive(dark, false);
    if (engine::Transform* root = dark ? dark->parent() : nullptr) ftue->EndHighlight(*root);
    if (auto* panel = (leftSide ? leftPanel : rightPanel).Get()) ftue->EndHighlight(panel->transform());
  }
  ftue->HideTap();
  HideQuestBubbles();
}

void ScreenControls::DisableButtons() {
  for (auto* dark : {darkLeft.Get(), darkRight.Get()})
    if (dark) SetActive(dark->parent(), false);
  EnableLeftButton(false);
  EnableRightButton(false);
}

void ScreenControls::EnableLeftButton(bool on) {
  if (auto* panel = leftPanel.Get()) panel->SetActive(on);
}

void ScreenControls::EnableRightButton(bool on) {
  if (auto* panel = rightPanel.Get()) panel->SetActive(on);
}

}  // namespace Zolt::UI

using Zolt::UI::GameplayInput;
using Zolt::UI::LevelHero;
using Zolt::UI::LevelRuntime;
using Zolt::UI::Near;

// Runs at each enabling, so the tints follow the location in play by then; with no level runtime
// the colours stay as they are.
void ButtonDirectionControl::OnEnable() {
  _canvas = gameObject().GetComponentInParent<engine::Canvas>();
  owner = gameObject().GetComponentInParent<Zolt::UI::ScreenControls>();
  if (Runtime* runtime = LevelRuntime()) {
    if (auto* normal = buttonNormal.Get()) normal->color = runtime->locationData.normalTint;
    if (auto* dark = buttonDarkened.Get()) dark->color = runtime->locationData.darkenedTint;
  }
}

void ButtonDirectionControl::OnPointerDown() {
  if (!GameplayInput()) return;
  engine::Transform* target = punchTarget.Get();
  if (!target) return;
  if (_tweener) _tweener->Kill();
  // A punch cut short can leave the scale anywhere, so it is reset before the new one; otherwise
  // quick taps could make the button drift in size.
  target->SetLocalScale(engine::Vec3(1));
  _tweener = engine::tw::Punch(*target, engine::PunchKind::Scale, engine::Vec3(0.1f), 0.3f, 10, 1);
}

void ButtonDirectionControl::Update() {
  if (!GameplayInput()) return;
  const engine::KeyCode key = direction.x < 0 ? engine::KeyCode::LeftArrow : engine::KeyCode::RightArrow;
  if (!engine::Input::GetKeyDown(key)) return;
  if (auto* controls = owner.Get()) controls->DirectionChange(direction);
  OnPointerDown();
}

void ButtonSuperPunch::Awake() {
  _instance = this;
  Zolt::RuntimeFlow::Hud::SuperPunchEnabled.Add(engine::Ref<engine::Object>(this),
                                                [this](bool on) { EnableSuperPunch(on); });
  auto* inventory = ::Inventory::Instance();
  const bool selected = Zolt::Polygon::Runtime::Superpower() != Zolt::Data::SuperpowerItemID::NONE;
  if (auto* group = canvas.Get()) {
    // A charge saved from before fades the button in at once, but only if a superpower is
    // selected; otherwise it stays invisible until Update sees the meter leave zero.
    if (inventory->completion.Value().superPunchFill > 0 && selected)
      engine::tw::Fade(*group, 1, fadeinTime)->SetEase(fadeinEase).SetUpdate(true);
    else
      group->alpha = 0;
  }
}

void ButtonSuperPunch::PlayHint() {
  engine::Transform* hint = ftueAnimation.Get();
  // One endless pulse at a time; StopHint clears the tween so that a later call can start it
  // again.
  if (!hint || ftueTween_) return;
  ftueTween_ = engine::tw::Scale(*hint, ftueAnimationScale, ftueAnimationTime);
  ftueTween_->SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
}

void ButtonSuperPunch::StopHint() {
  if (ftueTween_) ftueTween_->Kill();
  ftueTween_ = nullptr;
  if (auto* hint = ftueAnimation.Get()) hint->SetLocalScale(engine::Vec3(1));
}

void ButtonSuperPunch::Update() {
  auto* inventory = ::Inventory::Instance();
  if (Zolt::Polygon::Runtime::Superpower() == Zolt::Data::SuperpowerItemID::NONE) {
    gameObject().SetActive(false);
    return;
  }
  engine::Image* fillImage = fillSource.Get();
  // The image still holds the fill from the last update, so prev against the meter's value shows
  // rises, falls and crossings of 0 and 1.
  const float prev = fillImage ? fillImage->fillAmount : 0;
  auto* hero = LevelHero();
  SuperPunchMeter* meter = hero ? hero->_superPunchMeter : nullptr;
  if (!meter) return;
  const float a = meter->fill;
  if (auto* ready = punchReady.Get()) ready->gameObject().SetActive(a >= 1);

  // highlightPlaying_ lets this run once per full charge rather than in every update.
  if (a >= 1 && !highlightPlaying_) {
    if (auto* fx = fillHighlight.Get()) fx->Play(true);
    highlightPlaying_ = true;
    if (!inventory->ftueStages.Value().superpowerUse && !_isShowTapFTUE) {
      // The first full meter of a player who never used the power: time slows under the button's own request.
      auto* ftue = FTUEUtility::Instance();
      ftue->BeginHighlight(transform(), FTUEType::Default);
      Zolt::UI::QuestRequests::ShowSpecific.Invoke(Zolt::Data::QuestItemID::FTUE_SUPERPUNCH);
      const engine::Ref<ButtonSuperPunch> self(this);
      // Slows time to a stop with this button as the owner of the scale; the press removes that
      // owner. It runs on real time, since scaled time would slow the very tween that slows it.
      ftueTimeTweener = engine::tw::Float(1, 0, ftueSlowmoDuration, [self](float t) {
        if (self) TimeManager::Instance()->SetTimeScale(self.Get(), t);
      });
      if (!ftueSlowmoCurve.keys.empty()) ftueTimeTweener->SetEase(ftueSlowmoCurve);
      ftueTimeTweener->SetUpdate(true).OnComplete([self] {
        if (!self) return;
        // Real time: the slow motion may have brought the game to a stop.
        engine::tw::Delay(
            0.1f,
            [self] {
              if (self) FTUEUtility::Instance()->ShowTap(self->transform(), engine::Vec2(0));
            },
            true);
      });
      _isShowTapFTUE = true;
    }
    PlayHint();
    _isFull = true;
  }
  if (a < 1 && highlightPlaying_) {
    if (auto* fx = fillHighlight.Get()) fx->Stop(true);
    highlightPlaying_ = false;
  }
  engine::CanvasGroup* group = canvas.Get();
  // Tested on the last update's value, so taps are taken from the update after the image became
  // full.
  if (group) group->blocksRaycasts = Near(prev, 1);
  // Leaving zero: the scale goes back to 1 because the fade-out ends by setting it to 0. The old
  // fade is stopped first so that two do not pull at the same alpha.
  if (a > 0 && Near(prev, 0)) {
    transform().SetLocalScale(engine::Vec3(1));
    if (group) {
      engine::tw::Kill(group);
      engine::tw::Fade(*group, 1, fadeinTime)->SetEase(fadeinEase).SetUpdate(true);
    }
  } else if (prev > 0 && Near(a, 0)) {
    if (group) {
      engine::tw::Kill(group);
      const engine::Ref<ButtonSuperPunch> self(this);
      engine::tw::Fade(*group, 0, fadeoutTime)->SetEase(fadeoutEase).SetUpdate(true).OnComplete([self] {
        // Scale 0 comes only after the fade has ended, or the button would vanish before it could
        // be seen fading.
        if (self) self->transform().SetLocalScale(engine::Vec3(0));
      });
    } else {
      transform().SetLocalScale(engine::Vec3(0));
    }
  }
  // A rise during a shake starts no second one; completion clears the tween for the next.
  if (prev < a && !shakeTween) {
    const engine::Ref<ButtonSuperPunch> self(this);
    shakeTween = engine::tw::Shake(transform(), engine::ShakeKind::Position, shakeTime, shakeStrength, shakeVibrato, 90,
                                   false, true);
    shakeTween->SetUpdate(true).OnComplete([self] {
      if (self) self->shakeTween = nullptr;
    });
  }
  // Must stay after the comparisons above: this value becomes prev in the next update.
  if (fillImage) fillImage->fillAmount = a;

  // The key is a developer's shortcut: a keyboard would otherwise unleash the power on any device.
  if (engine::Application::isDebugBuild() && a >= 1 && GameplayInput() &&
      engine::Input::GetKeyDown(engine::KeyCode::Space) && Fire())
    PunchPress();
}

bool ButtonSuperPunch::Fire() {
  Zolt::UI::ScreenControls* controls = owner.Get();
  if (!controls) controls = gameObject().GetComponentInParent<Zolt::UI::ScreenControls>();
  return controls && controls->DoSuperPunch();
}

// Only the look of a press; the power itself has started in Fire by then. Clearing
// highlightPlaying_ lets the next full meter light up again.
void ButtonSuperPunch::PunchPress() {
  if (auto* fx = fillHighlight.Get()) fx->Stop(true);
  highlightPlaying_ = false;
  if (_tweener) _tweener->Kill();
  if (engine::Transform* target = punchTarget.Get()) {
    target->SetLocalScale(engine::Vec3(1));
    _tweener = engine::tw::Punch(*target, engine::PunchKind::Scale, engine::Vec3(0.1f), 0.3f, 10, 1);
    _tweener->SetUpdate(true);
  }
}

void ButtonSuperPunch::OnPointerDown(engine::PointerEventData&) {
  if (!enabledSuperPunch_ || !_isFull) return;
  auto* inventory = ::Inventory::Instance();
  // The first press ends the lesson even when input is off, so this stands before the input check.
  if (!inventory->ftueStages.Value().superpowerUse) {
    // Stopped before the owner is removed, or its next step would set the time scale again.
    if (ftueTimeTweener) ftueTimeTweener->Kill();
    auto* ftue = FTUEUtility::Instance();
    ftue->HideTap();
    ftue->EndHighlight(transform());
    TimeManager::Instance()->RemoveOwner(this);
    inventory->ftueStages.Value().superpowerUse = true;
    inventory->ftueStages.Save();
    Zolt::UI::HideQuestBubbles();
  }
  StopHint();
  if (!GameplayInput()) return;  // paused: the press is kept for later
  auto* hero = LevelHero();
  SuperPunchMeter* meter = hero ? hero->_superPunchMeter : nullptr;
  const float before = meter ? meter->fill : 0;
  // Lowers a full 1 to 0.999 while the power starts; a failed start puts the old value back. In
  // the test arena, where the meter is not emptied, it stays just below full.
  if (meter) meter->fill -= 0.001f;
  if (!Fire()) {
    // Nothing started: the charge stays for a later press.
    if (meter) meter->fill = before;
    PlayHint();
    return;
  }
  PunchPress();
  // Further presses are ignored until Update meets a full meter again.
  _isFull = false;
}
