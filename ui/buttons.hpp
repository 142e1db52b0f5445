#pragma once
// Small components screens put on their buttons and badges: press feedback by scale, the click sound, a looping
// pulse, the state of rewarded-video buttons, an attention badge, a tab toggle, a sliding on/off switch, a loading
// spinner, a particle punch on press and the debug tap-rate label.
#include <string>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/messages.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_element.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

// Shrinks the object while pressed and restores it on release or exit, on real time; nothing while the UI input
// gate is shut or the caller has switched the feedback off.
class ButtonScaleBehaviour : public engine::Behaviour,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerExitHandler {
  ENGINE_TYPE(ButtonScaleBehaviour, engine::Behaviour, "ButtonScaleBehaviour")

 public:
  engine::Ref<engine::GameObject> scaleObject;  // this object when unset
  float duration = 0.25f;
  engine::Ease easeFunction = engine::Ease::OutBack;
  engine::Vec3 targetScale{0.85f, 0.85f, 1};
  bool allow = true;
  ENGINE_FIELDS(scaleObject, duration, easeFunction, targetScale, allow)

 public:
  engine::Vec3 initialScale{1, 1, 1};
  engine::TweenRef scaleTween;

  void OnPointerDown(engine::PointerEventData&) override { PointerDown(); }
  void OnPointerUp(engine::PointerEventData&) override { PointerUp(); }
  void OnPointerExit(engine::PointerEventData&) override { PointerUp(); }
  // The feedback without a touch.
  void PointerDown();
  void PointerUp();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool Allowed() const;
  void ScaleTo(engine::Vec3 to);
};

// Plays "click" on a click, unless one is playing or the click ends a drag of the item's scroller.
class ButtonSoundBehaviour : public engine::Behaviour, public engine::IPointerClickHandler {
  ENGINE_TYPE(ButtonSoundBehaviour, engine::Behaviour, "ButtonSoundBehaviour")

 public:
  bool allow = true;
  ENGINE_FIELDS(allow)

 public:
  void OnPointerClick(engine::PointerEventData&) override;
  void PlaySound();
};

namespace Zolt::UI {

// An endless back-and-forth scale pulse on game time.
class ButtonYoyo : public engine::Behaviour {
  ENGINE_TYPE(ButtonYoyo, engine::Behaviour, "Zolt.UI.ButtonYoyo")

 public:
  float duration = 0.5f;
  float delay = 0.6f;
  float scale = 1.1f;
  engine::Curve easeCurve;  // the default ease while it has no keys
  ENGINE_FIELDS(duration, delay, scale, easeCurve)

 public:
  engine::TweenRef yoyoTween;
  void Play();
  void Stop();

 protected:
  void Awake() override { Play(); }
  void OnDestroy() override;
};

// A rewarded-video button stays greyed and transparent until its placement reports a video; once available it
// stays so and is not polled again.
class ButtonAdsAvailable : public engine::Behaviour {
  ENGINE_TYPE(ButtonAdsAvailable, engine::Behaviour, "Zolt.UI.ButtonAdsAvailable")

 public:
  std::vector<engine::Ref<engine::Image>> images;          // all images below when none are set
  std::vector<engine::Ref<engine::Text>> texts;            // all texts below when none are set
  engine::Ref<engine::Transform> connectInteractableRoot;  // a layout child shown and hidden with the button
  std::string place;                                       // the rewarded-video placement; empty never polls
  float targetTime = 2;                                    // seconds between polls
  ENGINE_FIELDS(images, texts, connectInteractableRoot, place, targetTime)

 public:
  std::vector<engine::Color> imagesColors, textsColors;
  bool enableCheck = true;
  float curTime = 2;  // so that the first poll comes on the first frame

  bool Interactable() const;
  void SetInteractable(bool v);
  engine::Button* btn() const { return btn_.Get(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Button> btn_;
  engine::Ref<engine::CanvasGroup> canvasGroup_;
  engine::Ref<engine::CanvasGroup> rootCanvasGroup_;
  engine::Ref<engine::LayoutElement> rootLayoutElement_;
};

// An attention badge: a scale punch every scaleTime + delay seconds while active.
class NotificationMark : public engine::Behaviour {
  ENGINE_TYPE(NotificationMark, engine::Behaviour, "Zolt.UI.NotificationMark")

 public:
  engine::Ease scaleEase = engine::Ease::Linear;
  float scaleTime = 0.5f;
  float punch = 0.3f;
  float delay = 1;
  ENGINE_FIELDS(scaleEase, scaleTime, punch, delay)

 public:
  engine::TweenRef scaleTween;
  void Activate();
  void Deactivate();
  void StartTween();

 protected:
  void OnDestroy() override;

 private:
  bool pulsing_ = false;
};

// One tab of a tab bar: a toggle in the bar's group with a title and a notification dot.
class TabToggle : public engine::Behaviour {
  ENGINE_TYPE(TabToggle, engine::Behaviour, "Zolt.UI.TabToggle")

 public:
  engine::Ref<engine::Text> _titleText;
  engine::Ref<engine::Image> _notification;
  ENGINE_FIELDS(_titleText, _notification)

 public:
  engine::Event<bool> OnActivateTab;
  void Init(const std::string& title, engine::ToggleGroup* toggleGroup);
  void ActivateTab(bool value) { OnActivateTab.Invoke(value); }
  void ShowNotification(bool value);
  void SetColor(engine::Color color);
  engine::Toggle* toggle() const { return _toggle.Get(); }

 private:
  engine::Ref<engine::Toggle> _toggle;
  engine::Subscription listening_;
};

// The spinner screen: it turns endlessly while shown.
class LoaderNode : public Screen {
  ENGINE_TYPE(LoaderNode, Screen, "Zolt.UI.LoaderNode")

 public:
  engine::Ref<engine::GameObject> loaderImage;
  float rotationTime = 1;
  ENGINE_FIELDS(loaderImage, rotationTime)

 public:
  engine::TweenRef rotateTween;
  void InitializeScreen() override;
  void ShowInstant() override;
  void HideInstant() override;
};

}  // namespace Zolt::UI

// The music and sound switches: a click slides the handle across, crossfading the background and the icons.
class SlideToggle : public engine::Behaviour {
  ENGINE_TYPE(SlideToggle, engine::Behaviour, "SlideToggle")

 public:
  bool isOn = false;
  engine::UiEvent<bool> onValueChanged;
  engine::Color onColorBg = engine::Color::White();
  engine::Color offColorBg{0.5f, 0.5f, 0.5f, 1};
  engine::Ref<engine::Image> toggleBgImage;
  engine::Ref<engine::RectTransform> toggle;  // the track
  engine::Ref<engine::GameObject> handle;
  float handleOffset = 0;
  engine::Ref<engine::CanvasGroup> onIcon;
  engine::Ref<engine::CanvasGroup> offIcon;
  float speed = 4;
  ENGINE_FIELDS(isOn, onValueChanged, onColorBg, offColorBg, toggleBgImage, toggle, handle, handleOffset, onIcon,
                offIcon, speed)

 public:
  float handleSize = 0;
  float onPosX = 0;
  float offPosX = 0;
  bool switching = false;
  // This toggle's own progress through a switch, 0 to 1.
  float t = 0;

  void Switching() { switching = true; }
  // One frame of a switch away from toggleStatus.
  void Toggle(bool toggleStatus);
  float SmoothMove(engine::GameObject& toggleHandle, float startPosX, float endPosX);
  engine::Color SmoothColor(engine::Color startCol, engine::Color endCol);
  engine::CanvasGroup* Transparency(engine::CanvasGroup* alphaObj, float startAlpha, float endAlpha);
  void StopSwitching();
  void DoYourStaff() {}

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Apply(bool on);
  engine::Ref<engine::RectTransform> handleTransform_;
};

namespace UI::Meta::UI::Components {

// A press punches the scale of each particle system, or only ends a punch still running.
class FadePuncher : public engine::Behaviour, public engine::IPointerDownHandler {
  ENGINE_TYPE(FadePuncher, engine::Behaviour, "UI.Meta.UI.Components.FadePuncher")

 public:
  std::vector<engine::Ref<engine::ParticleSystem>> punching;
  float punch = 0.2f;
  float duration = 0.3f;
  ENGINE_FIELDS(punching, punch, duration)

 public:
  std::vector<engine::TweenRef> punchTweens;
  void OnPointerDown(engine::PointerEventData&) override;

 protected:
  void Awake() override { punchTweens.resize(punching.size()); }
  void OnDestroy() override;
};

}  // namespace UI::Meta::UI::Components

// Debug builds only: the hero's taps per second.
class TapCount : public engine::Behaviour {
  ENGINE_TYPE(TapCount, engine::Behaviour, "TapCount")

 public:
  engine::Ref<engine::Text> _label;
  ENGINE_FIELDS(_label)

 protected:
  void Awake() override;
  void Update() override;
};
