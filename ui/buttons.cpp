/*
 * Small UI behaviours, each driven by engine callbacks: pointer events start feedback, Update
 * polls or advances progress, and tween completions chain the next step. Looping or restartable
 * motions are kept in TweenRef members, so a new motion, a hide or OnDestroy can kill the earlier
 * one. Listeners and completion callbacks that may outlast their component capture an engine::Ref
 * and test it first. Awake records the resting state (colours, handle positions) that the later
 * methods return to, so it has to run before them.
 */
#include "ui/buttons.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/application.hpp"
#include "engine/core/time.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "services/ads_manager.hpp"
#include "ui/layout.hpp"
#include "ui/ui_manager.hpp"

// ---------------------------------------------------------------- press feedback and sound

void ButtonScaleBehaviour::Awake() {
  // Release goes back to scale 1 on every axis, whatever scale the object was laid out with.
  initialScale = engine::Vec3(1, 1, 1);
  if (!scaleObject) scaleObject = &gameObject();
}

void ButtonScaleBehaviour::OnDestroy() {
  if (scaleTween) scaleTween->Kill();
}

// Without a UIManager the gate counts as open, so buttons still respond in a scene that has none.
bool ButtonScaleBehaviour::Allowed() const {
  const bool gate = !Zolt::UI::UIManager::HasInstance() || Zolt::UI::UIManager::Instance()->inputAllowed;
  return gate && allow;
}

void ButtonScaleBehaviour::ScaleTo(engine::Vec3 to) {
  // A plain kill leaves the object at its present size, so a quick release grows from the partly
  // shrunk scale instead of jumping.
  if (scaleTween) scaleTween->Kill();
  engine::GameObject* target = scaleObject ? scaleObject.Get() : &gameObject();
  scaleTween = engine::tw::Scale(target->transform(), to, duration);
  scaleTween->SetEase(easeFunction).SetUpdate(true);
}

void ButtonScaleBehaviour::PointerDown() {
  if (Allowed()) ScaleTo(targetScale);
}

void ButtonScaleBehaviour::PointerUp() {
  if (Allowed()) ScaleTo(initialScale);
}

void ButtonSoundBehaviour::OnPointerClick(engine::PointerEventData&) {
  if (!allow) return;
  if (auto* item = GetComponent<SlideScrollerButton>(); item && item->scroller && item->scroller->lastClickWasDrag)
    return;
  PlaySound();
}

// Direct callers bypass allow and the drag test; only the test for a click already sounding
// applies. That test is on the shared "click" group, so rapid clicks on different buttons do not
// pile up either.
void ButtonSoundBehaviour::PlaySound() {
  if (engine::AudioSystem::IsSoundGroupPlaying("click")) return;
  engine::AudioSystem::PlaySound("click", 1);
}

namespace Zolt::UI {

// ---------------------------------------------------------------- pulse

void ButtonYoyo::Play() {
  if (yoyoTween) yoyoTween->Kill();
  // The end value is absolute and the start is the object's scale at that time: at scale 1 with
  // the defaults it swings between 1 and 1.1.
  yoyoTween = engine::tw::Scale(transform(), engine::Vec3(1, 1, 1) * scale, duration);
  yoyoTween->SetDelay(delay).SetLoops(-1, engine::LoopType::Yoyo);
  if (!easeCurve.keys.empty()) yoyoTween->SetEase(easeCurve);
}

void ButtonYoyo::Stop() {
  if (yoyoTween) yoyoTween->Kill(true);
  yoyoTween.reset();
}

void ButtonYoyo::OnDestroy() {
  if (yoyoTween) yoyoTween->Kill();
}

// ---------------------------------------------------------------- rewarded-video button

void ButtonAdsAvailable::Awake() {
  btn_ = GetComponent<engine::Button>();
  if (images.empty())
    for (auto* image : gameObject().GetComponentsInChildren<engine::Image>(true)) images.emplace_back(image);
  if (texts.empty())
    for (auto* text : gameObject().GetComponentsInChildren<engine::Text>(true)) texts.emplace_back(text);
  // The colours must be read before SetInteractable(false) below paints the graphics grey. A null
  // image or text still gets an entry, which keeps index i of both lists in step.
  imagesColors.clear();
  for (const auto& image : images) imagesColors.push_back(image ? image->color : engine::Color::White());
  textsColors.clear();
  for (const auto& text : texts) textsColors.push_back(text ? text->color : engine::Color::White());
  canvasGroup_ = GetComponent<engine::CanvasGroup>();
  // SetInteractable hides the button through alpha, so a group is added where the object has none.
  if (!canvasGroup_) canvasGroup_ = gameObject().AddComponent<engine::CanvasGroup>();
  if (auto* root = connectInteractableRoot.Get()) {
    rootCanvasGroup_ = root->gameObject().GetComponent<engine::CanvasGroup>();
    if (!rootCanvasGroup_) rootCanvasGroup_ = root->gameObject().AddComponent<engine::CanvasGroup>();
    // Unlike the canvas groups, the layout element is not created on demand; without one
    // SetInteractable leaves the root as it is.
    rootLayoutElement_ = root->gameObject().GetComponent<engine::LayoutElement>();
  }
  SetInteractable(false);
}

bool ButtonAdsAvailable::Interactable() const { return btn_ && btn_->interactable; }

void ButtonAdsAvailable::SetInteractable(bool v) {
  engine::Button* button = btn_.Get();
  // Only a change of state goes further, so a poll that repeats the last answer repaints nothing
  // and the show report below goes out once per switch to available.
  if (!button || v == button->interactable) return;
  if (auto* group = canvasGroup_.Get()) group->alpha = v ? 1 : 0;
  if (auto* layout = rootLayoutElement_.Get()) {
    if (auto* group = rootCanvasGroup_.Get()) group->alpha = v ? 1 : 0;
    // Ignoring the layout takes the hidden root out of its parent's arrangement; alpha alone would
    // leave a gap.
    layout->ignoreLayout = !v;
  }
  button->interactable = v;
  const auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  const engine::Color gray = shared ? shared->grayColor : engine::Color(0.5f, 0.5f, 0.5f, 1);
  for (size_t i = 0; i < images.size(); ++i)
    if (auto* image = images[i].Get()) image->color = v ? imagesColors[i] : gray;
  for (size_t i = 0; i < texts.size(); ++i)
    if (auto* text = texts[i].Get()) text->color = v ? textsColors[i] : gray;
  // Turning on reports the placement as shown and ends the polling. Turning off does not set
  // enableCheck again, so a caller that disables the button later must set it to have the
  // placement polled once more.
  if (v) {
    Zolt::Ads::AdsManager::OnShowRewardedVideoBtn(place);
    enableCheck = false;
  }
}

void ButtonAdsAvailable::Update() {
  if (!enableCheck || !btn_ || place.empty()) return;
  curTime += engine::Time::deltaTime;
  if (curTime < targetTime) return;
  // Starting from 0 drops the overshoot, so the gap is targetTime rounded up to a whole frame: 2 s
  // with 0.3 s frames polls every seventh frame, after 2.1 s.
  curTime = 0;
  SetInteractable(Zolt::Ads::AdsManager::Instance()->RVAvailable(place));
}

// ---------------------------------------------------------------- badge

void NotificationMark::Activate() {
  gameObject().SetActive(true);
  pulsing_ = true;
  StartTween();
}

void NotificationMark::Deactivate() {
  pulsing_ = false;  // the completing kill below must not start the next pulse
  // Completing the punch leaves the badge at its resting scale, where a plain kill could freeze it
  // mid-punch and the next Activate would start from there.
  if (scaleTween) scaleTween->Kill(true);
  scaleTween.reset();
  gameObject().SetActive(false);
}

// Runs one punch and calls itself again from the completion while pulsing_ holds, so the delay
// comes before every punch, the first included. With the defaults that is 1 s of rest and 0.5 s of
// motion. Called without Activate, it punches once and stops.
void NotificationMark::StartTween() {
  if (scaleTween) scaleTween->Kill();
  engine::Ref<NotificationMark> self(this);
  scaleTween =
      engine::tw::Punch(transform(), engine::PunchKind::Scale, engine::Vec3(1, 1, 1) * punch, scaleTime, 10, 1);
  scaleTween->SetEase(scaleEase).SetDelay(delay).OnComplete([self] {
    if (self && self->pulsing_) self->StartTween();
  });
}

void NotificationMark::OnDestroy() {
  pulsing_ = false;
  if (scaleTween) scaleTween->Kill();
}

// ---------------------------------------------------------------- tab

void TabToggle::Init(const std::string& title, engine::ToggleGroup* toggleGroup) {
  _toggle = GetComponent<engine::Toggle>();
  if (engine::Toggle* t = _toggle.Get()) {
    engine::Ref<TabToggle> self(this);
    // Init may run again for a new title or group; the kept subscription prevents a second
    // listener, which would raise OnActivateTab twice per change.
    if (!listening_)
      listening_ = t->onValueChanged.AddListener([self](bool on) {
        if (self) self->ActivateTab(on);
      });
    t->SetGroup(toggleGroup);
    t->SetIsOn(false);
  } else {
    engine::Log::Error(engine::text::Format("TabToggle '{0}': no toggle on the tab", Name()));
  }
  ShowNotification(false);
  if (auto* text = _titleText.Get()) text->text = title;
}

void TabToggle::ShowNotification(bool value) {
  if (auto* dot = _notification.Get()) dot->gameObject().SetActive(value);
}

void TabToggle::SetColor(engine::Color color) {
  if (auto* text = _titleText.Get()) text->color = color;
}

// ---------------------------------------------------------------- spinner

void LoaderNode::InitializeScreen() { screenType = ScreenType::LOADER_NODE; }

void LoaderNode::ShowInstant() {
  gameObject().SetActive(true);
  // Showing a spinner that already turns keeps its motion, so repeated calls do not make it jump.
  if (rotateTween && rotateTween->IsActive()) return;
  if (auto* image = loaderImage.Get()) {
    // The turn is added to the current angle; as a plain target, -360 degrees would be the same
    // orientation as 0. Linear ease and Restart make one turn run into the next without a visible
    // seam.
    rotateTween =
        engine::tw::LocalRotate(image->transform(), {0, 0, -360}, rotationTime, engine::RotateMode::LocalAxisAdd);
    rotateTween->SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart);
  }
}

void LoaderNode::HideInstant() {
  gameObject().SetActive(false);
  if (rotateTween) rotateTween->Kill();
  rotateTween.reset();
}

}  // namespace Zolt::UI

// ---------------------------------------------------------------- slide switch

void SlideToggle::Awake() {
  handleTransform_ = handle ? dynamic_cast<engine::RectTransform*>(&handle->transform()) : nullptr;
  handleSize = handleTransform_ ? handleTransform_->rect().width : 0;
  const float track = toggle ? toggle->rect().width : 0;
  // Positions are symmetric about 0, which takes the handle to be anchored at the track's centre.
  // A track of 100, a handle of 40 and an offset of 5 give 50 - 20 - 5 = 25 for on and -25 for
  // off.
  onPosX = track / 2 - handleSize / 2 - handleOffset;
  offPosX = -onPosX;
}

// Shows the configured state at once, without raising onValueChanged.
void SlideToggle::Start() { Apply(isOn); }

// Sets the resting look of a state in one step. The icon not in use is deactivated as well as made
// transparent, which is why Toggle activates both again for the crossfade.
void SlideToggle::Apply(bool on) {
  if (auto* bg = toggleBgImage.Get()) bg->color = on ? onColorBg : offColorBg;
  if (auto* h = handleTransform_.Get()) h->SetAnchoredPosition({on ? onPosX : offPosX, h->anchoredPosition().y});
  if (auto* icon = onIcon.Get()) {
    icon->gameObject().SetActive(on);
    icon->alpha = on ? 1 : 0;
  }
  if (auto* icon = offIcon.Get()) {
    icon->gameObject().SetActive(!on);
    icon->alpha = on ? 0 : 1;
  }
}

void SlideToggle::Update() {
  // isOn still holds the state being left; it flips only in StopSwitching, once the slide has
  // ended.
  if (switching) Toggle(isOn);
}

float SlideToggle::SmoothMove(engine::GameObject& toggleHandle, float startPosX, float endPosX) {
  const float x = startPosX + (endPosX - startPosX) * std::min(t, 1.0f);
  if (auto* h = dynamic_cast<engine::RectTransform*>(&toggleHandle.transform()))
    h->SetAnchoredPosition({x, h->anchoredPosition().y});
  return x;
}

engine::Color SlideToggle::SmoothColor(engine::Color startCol, engine::Color endCol) {
  // The interpolation itself does not clamp, so the min keeps the last frame, where t passes 1,
  // from overshooting the end colour.
  return engine::Color::LerpUnclamped(startCol, endCol, std::min(t, 1.0f));
}

engine::CanvasGroup* SlideToggle::Transparency(engine::CanvasGroup* alphaObj, float startAlpha, float endAlpha) {
  if (alphaObj) alphaObj->alpha = startAlpha + (endAlpha - startAlpha) * std::min(t, 1.0f);
  return alphaObj;
}

void SlideToggle::Toggle(bool toggleStatus) {
  if (auto* icon = onIcon.Get()) icon->gameObject().SetActive(true);
  if (auto* icon = offIcon.Get()) icon->gameObject().SetActive(true);
  // one step of this toggle's own progress per frame, shared by the four values
  t += speed * engine::Time::deltaTime;
  const engine::Color from = toggleStatus ? onColorBg : offColorBg;
  const engine::Color to = toggleStatus ? offColorBg : onColorBg;
  if (auto* bg = toggleBgImage.Get()) bg->color = SmoothColor(from, to);
  Transparency(onIcon.Get(), toggleStatus ? 1 : 0, toggleStatus ? 0 : 1);
  Transparency(offIcon.Get(), toggleStatus ? 0 : 1, toggleStatus ? 1 : 0);
  if (auto* h = handle.Get()) SmoothMove(*h, toggleStatus ? onPosX : offPosX, toggleStatus ? offPosX : onPosX);
  // Lasts about 1 / speed seconds. At speed 4 with 0.1 s frames t goes 0.4, 0.8, 1.2; the third
  // frame draws the end values and finishes the switch.
  if (t > 1) StopSwitching();
}

// The progress is cleared and isOn flipped before the event goes out, so a listener reads the new
// state and may call Switching to start another slide from the beginning.
void SlideToggle::StopSwitching() {
  switching = false;
  t = 0;
  isOn = !isOn;
  Apply(isOn);
  onValueChanged.Invoke(isOn);
}

// ---------------------------------------------------------------- particle punch

namespace UI::Meta::UI::Components {

void FadePuncher::OnPointerDown(engine::PointerEventData&) {
  // The list may have changed since Awake, and punchTweens needs one slot for each entry.
  punchTweens.resize(punching.size());
  for (size_t i = 0; i < punching.size(); ++i) {
    engine::TweenRef& running = punchTweens[i];
    // A press during a punch only completes it; the slot is emptied, so the next press punches
    // again. Each system is decided separately.
    if (running && running->IsActive() && !running->IsComplete()) {
      running->Kill(true);
      running.reset();
      continue;
    }
    engine::ParticleSystem* ps = punching[i].Get();
    if (!ps) continue;
    // The punch swings around the scale it starts from, so that is put back to 1 first.
    ps->transform().SetLocalScale(engine::Vec3(1));
    running =
        engine::tw::Punch(ps->transform(), engine::PunchKind::Scale, engine::Vec3(1, 1, 1) * punch, duration, 20, 1);
  }
}

void FadePuncher::OnDestroy() {
  for (auto& tween : punchTweens)
    if (tween) tween->Kill();
}

}  // namespace UI::Meta::UI::Components

// ---------------------------------------------------------------- debug tap rate

void TapCount::Awake() {
  // An inactive object gets no Update, so other builds neither show the label nor look up the
  // hero.
  if (!engine::Application::isDebugBuild()) gameObject().SetActive(false);
}

void TapCount::Update() {
  // Stays 0 while there is no runtime, location or hero, and the label then reports zero.
  float taps = 0;
  if (Runtime::HasInstance())
    if (Location* location = Runtime::Instance()->CurrentLocation())
      if (auto* hero = location->Character()) taps = hero->TapPerSecond();
  if (auto* label = _label.Get()) label->text = engine::text::Format("Tap Count {0}", taps);
}
