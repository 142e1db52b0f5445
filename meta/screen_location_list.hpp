/*
 * Splits the menu into a card, a list that moves the cards, and the screen around them. The screen
 * reaches the list through itemRoot and the list reaches back through owner. Press and release
 * arrive at the list as pointer events, and the state of a drag sits in its public fields between
 * the two. A card is filled from a location ID through SetData and keeps its selection and
 * playback flags private, so outside code goes through its methods.
 */
#pragma once
// The menu's location list: a carousel of location cards that snaps to a card after a drag (at most one card away
// from where the drag began), each card playing its preview video only while centred, and a fight button that
// spends one game's energy and starts the level the saved progression dictates, or opens the no-energy popup.
#include <array>
#include <vector>

#include "data/tables_world.hpp"
#include "engine/anim/curve.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/video.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

// The list refers to the screen and the screen refers to the list, so one of the two names must be
// known before its definition.
class ScreenLocationList;

class LocationListItem : public engine::Behaviour {
  ENGINE_TYPE(LocationListItem, engine::Behaviour, "Zolt.UI.LocationListItem")

 public:
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::RawImage> videoImage;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::Text> coinsForCompletion;
  engine::Ref<engine::GameObject> lockedRoot, root, completedRoot;
  engine::Ref<engine::GameObject> glow;
  engine::Ref<engine::Image> stroke;
  engine::Ref<engine::CanvasGroup> fade;

  ENGINE_FIELDS(nameText, image, videoImage, videoPlayer, coinsForCompletion, lockedRoot, root, completedRoot, glow,
                stroke, fade)

 public:
  Zolt::Data::LocationItemID item = Zolt::Data::LocationItemID::LOCATION_1;
  Zolt::Data::LocationData data;
  bool requestedPlay = false;

  void SetData(Zolt::Data::LocationItemID id);
  bool Selected() const { return selected_; }
  void SetSelected(bool on);
  void RequestPlayVideo();
  void PauseVideo();
  bool VideoPlaying() const { return playing_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void StartVideo();
  bool selected_ = false;
  bool playing_ = false;
  engine::Ref<engine::Texture> renderTexture_;
  engine::TweenRef imageTweener_, videoImageTweener_;
};

class LocationList : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_TYPE(LocationList, engine::Behaviour, "Zolt.UI.LocationList")

 public:
  float sensitivity = 1.1f;
  float throwSensitivity = 0.4f;
  float spacing = 40;
  float maxDuration = 0.5f;
  float maxPath = 500;
  engine::Ease ease = engine::Ease::InExpo;
  float minScale = 0.8f;
  // Runs in a straight line from 1 at input 0 down to 0 at input 1, so an input of 0.25 gives
  // 0.75.
  engine::Curve scaleCurve = engine::Curve::Linear(0, 1, 1, 0);
  engine::Vec2 fromTo{50, 400};
  float minAlpha = 0.8f;
  // Channels run from 0 to 1, and the f suffix matters: 134 / 255.0f is about 0.53, while 134 /
  // 255 in whole numbers would be 0.
  engine::Color minColor{134 / 255.0f, 232 / 255.0f, 253 / 255.0f, 1};

  ENGINE_FIELDS(sensitivity, throwSensitivity, spacing, maxDuration, maxPath, ease, minScale, scaleCurve, fromTo,
                minAlpha, minColor)

 public:
  std::vector<engine::Ref<engine::RectTransform>> children;
  std::vector<engine::Ref<LocationListItem>> children2;
  engine::Ref<ScreenLocationList> owner;
  engine::Vec2 bounds{0, 0};
  float scroll = 0;
  bool drag = false;
  engine::Vec2 pointerStartPos{0};
  float startScroll = 0;
  int pointer = -1;
  // Room for four speed samples, all zero at first; dragSpeedIdx has to stay within 0 to 3
  // whenever it indexes them.
  std::array<float, 4> dragSpeeds{};
  int dragSpeedIdx = 0;
  engine::TweenRef tweener;
  int startedFrom = -1;

  void AddItem(LocationListItem& item);
  void Layout();
  void SelectChild(int i);
  // Where card i rests.
  float RestPosition(int i) const;
  // The card a release snaps to: the one nearest the thrown position, at most one card from the drag's start.
  int SnapTarget(float throwAmount) const;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

 protected:
  void Update() override;

 private:
  float CardWidth() const;
  engine::Vec2 PointerPosition() const;
  float lastPointerX_ = 0;
};

class ScreenLocationList : public Screen {
  ENGINE_TYPE(ScreenLocationList, Screen, "Zolt.UI.ScreenLocationList")

 public:
  engine::Ref<engine::GameObject> itemTemplate;
  engine::Ref<LocationList> itemRoot;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> buttonDisabled;
  engine::Ref<engine::GameObject> buttonFightDisabled;
  engine::Ref<engine::ParticleSystem> buttonFx;
  bool needButtonFx = false;

  ENGINE_FIELDS(itemTemplate, itemRoot, button, buttonDisabled, buttonFightDisabled, buttonFx, needButtonFx)

 public:
  int selectedChild = -1;

  // Inside the class this method hides the enum of the same name, hence the qualified return type.
  // Before :: only types and namespaces are looked up, so the short form works in the body.
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_LOCATION_LIST; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Play();
  void Continue() {}
  void CheckAndPlay(int location);
  void SelectedWhat(const Zolt::Data::LocationData& row);
  // Only raises the flag and plays nothing itself, so the effect depends on code that later reads
  // needButtonFx.
  void EnableButtonFxFTUE() { needButtonFx = true; }

 private:
  void ButtonOn();
};

}  // namespace Zolt::UI
