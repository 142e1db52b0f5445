// Button components driven by real presses through the event system: press feedback behind the UI input gate, the
// video button's availability, the slide switch, tabs, the badge pulse, the spinner, the particle punch and the
// click sound.
#include "ui/buttons.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

// Builds each control from a box, an image and the component under test, feeds it touches through
// the input queue, and steps frames or seconds until its effect shows in public fields. Scaled
// time and real time are advanced by separate calls, so a test picks the clock its component runs
// on. Components that need their fields before they wake are added to an inactive object, filled
// in, and then switched on. Screens and the input gate go through the manager, which must be
// started first.
class Buttons : public WidgetsFixture {
 protected:
  // The image goes on beside the button to give the event system a graphic to hit.
  engine::Button* MakeButton(const std::string& name, Vec2 at, Vec2 size = {200, 100}) {
    engine::GameObject* go = Box(name, at, size);
    go->AddComponent<engine::Image>();
    return go->AddComponent<engine::Button>();
  }
  // Runs one frame so the touch is delivered before the caller looks. Press and Release are
  // separate so that a test can hold the finger down while time passes.
  void Press(Vec2 p) {
    Input().TouchDown(p);
    Frames(1);
  }
  void Release(Vec2 p) {
    Input().TouchUp(p);
    Frames(1);
  }
};

TEST_F(Buttons, PressFeedbackShrinksAndRestoresOnlyWhileTheInputGateIsOpen) {
  const Vec2 at{540, 960};
  engine::Button* button = MakeButton("Play", at);
  auto* feedback = button->gameObject().AddComponent<ButtonScaleBehaviour>();
  StartManager();
  Frames(1);

  SetTimeScale(0);  // real time: it also plays in a paused game
  Press(at);
  // With the time scale at 0, scaled time stands still, so a shrink that reaches 0.85 here must
  // have run on real time.
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 0.85f, 1e-3);
  Release(at);
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 1, 1e-3);

  // a press while the gate is shut does nothing
  manager->inputAllowed = false;
  Press(at);
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 1, 1e-3);
  Release(at);

  // pressed before the gate shut: it stays shrunk until an allowed release
  manager->inputAllowed = true;
  Press(at);
  RealSeconds(0.4);
  manager->inputAllowed = false;
  // The gate is read again at the release, so this one is dropped and nothing starts the way back
  // to 1.
  Release(at);
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 0.85f, 1e-3);
  manager->inputAllowed = true;
  // The finger is already up and the event system has no second release to send, so the handler is
  // called directly.
  feedback->PointerUp();
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 1, 1e-3);

  // switched off by its caller
  feedback->allow = false;
  // The gate is open again here, which leaves the allow flag as the reason that the scale stays at
  // 1.
  Press(at);
  RealSeconds(0.4);
  EXPECT_NEAR(button->transform().localScale().x, 1, 1e-3);
}

TEST_F(Buttons, AVideoButtonStaysGreyUntilItsPlacementReportsAVideoAndThenStaysAvailable) {
  engine::Button* button = MakeButton("Revive", {540, 960});
  auto* label = engine::ui::NewObject("Label", &button->transform())->AddComponent<engine::Text>();
  // A colour unlike both white and the grey, so the later check proves that the label's own colour
  // is restored.
  label->color = engine::Color(1, 0.8f, 0, 1);
  engine::GameObject* root = Box("Row", {540, 800});
  auto* layout = root->AddComponent<engine::LayoutElement>();
  // the state is authored on an inactive object, so its fields are set before it wakes
  button->gameObject().SetActive(false);
  auto* state = button->gameObject().AddComponent<Zolt::UI::ButtonAdsAvailable>();
  // Names the row that leaves its parent's layout while the button is unavailable: ignoreLayout is
  // true before the poll and false after it.
  state->connectInteractableRoot = &root->transform();
  button->gameObject().SetActive(true);

  auto* group = button->gameObject().GetComponent<engine::CanvasGroup>();
  // The test adds no canvas group itself, so the pointer must be checked before alpha is read
  // through it.
  ASSERT_NE(group, nullptr);
  const engine::Color gray(0.5f, 0.5f, 0.5f, 1);
  Seconds(3);  // no placement: never polled
  EXPECT_FALSE(state->Interactable());
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(label->color, gray);
  EXPECT_TRUE(layout->ignoreLayout);

  // The call finds the state on the button and stores the placement there, which is what lets
  // polling begin.
  Zolt::UI::Screen::SetVideoBtnPlace(button, "revive");
  EXPECT_EQ(state->place, "revive");
  Frames(1);  // the first poll comes at once
  EXPECT_TRUE(state->Interactable());
  EXPECT_EQ(group->alpha, 1);
  EXPECT_EQ(label->color, engine::Color(1, 0.8f, 0, 1));
  EXPECT_FALSE(layout->ignoreLayout);
  // Once a video has been reported the check switches itself off, so no later poll turns the
  // button grey again.
  EXPECT_FALSE(state->enableCheck);

  // a button without the state, or none at all, is left alone
  engine::Button* plain = MakeButton("Plain", {100, 100});
  Zolt::UI::Screen::SetVideoBtnPlace(plain, "x");
  Zolt::UI::Screen::SetVideoBtnPlace(nullptr, "x");
  EXPECT_EQ(plain->gameObject().GetComponent<Zolt::UI::ButtonAdsAvailable>(), nullptr);
}

TEST_F(Buttons, TwoSlideSwitchesTappedTogetherEachSlideAtTheirOwnPace) {
  auto make = [&](const std::string& name, Vec2 at) {
    engine::Button* button = MakeButton(name, at, {200, 80});
    engine::GameObject* handle = Box(name + "Handle", {0, 0}, {80, 80}, &button->transform());
    // The end position is worked out from the sizes of toggle and handle, so both must be set
    // before the object is switched on.
    button->gameObject().SetActive(false);
    auto* s = button->gameObject().AddComponent<SlideToggle>();
    s->toggle = &RT(&button->gameObject());
    s->handle = handle;
    s->isOn = true;
    s->speed = 2;  // half a second per switch
    button->onClick.AddListener([s] { s->Switching(); });
    button->gameObject().SetActive(true);
    return s;
  };
  SlideToggle* music = make("Music", {300, 960});
  SlideToggle* sound = make("Sound", {800, 960});
  int musicChanges = 0, soundChanges = 0;
  // Adding 100 for on and 1 for off packs two counts into one number: a total of 1 means a single
  // change, to off, while 101 would mean one of each.
  music->onValueChanged.AddListener([&](bool on) { musicChanges += on ? 100 : 1; });
  sound->onValueChanged.AddListener([&](bool) { ++soundChanges; });
  Frames(1);
  EXPECT_EQ(music->onPosX, 60);  // 200 / 2 - 80 / 2
  EXPECT_EQ(RT(music->handle.Get()).anchoredPosition().x, 60);

  // two fingers, one on each switch, lifted on consecutive frames
  Input().TouchDown({300, 960}, 0).TouchDown({800, 960}, 1).TouchUp({300, 960}, 0).TouchUp({800, 960}, 1);
  // Four frames cover the four touch steps queued above, so both clicks have landed before the
  // asserts.
  Frames(4);
  ASSERT_TRUE(music->switching);
  ASSERT_TRUE(sound->switching);
  // Progress shared by the two switches would advance twice a frame and finish in 0.25 seconds, so
  // this wait of 0.3 would catch it.
  Seconds(0.3);
  // each advances its own progress once per frame: neither is done before its half second
  EXPECT_TRUE(music->switching);
  EXPECT_TRUE(sound->switching);
  EXPECT_LT(RT(music->handle.Get()).anchoredPosition().x, 60);
  EXPECT_GT(RT(music->handle.Get()).anchoredPosition().x, -60);
  Seconds(0.3);
  EXPECT_FALSE(music->isOn);
  EXPECT_FALSE(sound->isOn);
  EXPECT_EQ(musicChanges, 1);
  EXPECT_EQ(soundChanges, 1);
  EXPECT_EQ(RT(sound->handle.Get()).anchoredPosition().x, -60);
  // Progress goes back to 0 at the end, so the next switch starts from the beginning of its slide.
  EXPECT_EQ(music->t, 0);
}

TEST_F(Buttons, TabsOfOneBarRaiseTheirActivationAndShowTheirDot) {
  auto* group = Box("Bar", {540, 1700})->AddComponent<engine::ToggleGroup>();
  // Lets the group stand with no tab on, which is the state expected straight after Init.
  group->allowSwitchOff = true;
  auto tab = [&](const std::string& name, Vec2 at) {
    engine::GameObject* go = Box(name, at);
    go->AddComponent<engine::Image>();
    go->AddComponent<engine::Toggle>();
    auto* t = go->AddComponent<Zolt::UI::TabToggle>();
    t->_titleText = engine::ui::NewObject(name + "Title", &go->transform())->AddComponent<engine::Text>();
    t->_notification = Box(name + "Dot", {0, 0}, {10, 10}, &go->transform())->AddComponent<engine::Image>();
    // The dot lies over its tab, and as a raycast target it could take the tap meant for the
    // toggle.
    t->_notification->raycastTarget = false;
    return t;
  };
  auto* rare = tab("Rare", {300, 1500});
  auto* epic = tab("Epic", {800, 1500});
  Frames(1);
  // Init writes the title, ties the tab to the group and leaves both the toggle and the dot off.
  // The listeners are added afterwards, so they record only what the taps cause.
  rare->Init("RARE", group);
  epic->Init("EPIC", group);
  EXPECT_EQ(rare->_titleText->text, "RARE");
  EXPECT_FALSE(rare->toggle()->isOn());
  EXPECT_FALSE(rare->_notification->gameObject().activeSelf());
  std::vector<std::string> seen;
  rare->OnActivateTab.Add([&](bool on) { seen.push_back(std::string("rare:") + (on ? "on" : "off")); });
  epic->OnActivateTab.Add([&](bool on) { seen.push_back(std::string("epic:") + (on ? "on" : "off")); });
  Tap({300, 1500});
  Tap({800, 1500});
  // The second tap makes the group turn Rare off before Epic reports on, and the list pins that
  // order as well as the events.
  EXPECT_EQ(seen, (std::vector<std::string>{"rare:on", "rare:off", "epic:on"}));
  epic->ShowNotification(true);
  EXPECT_TRUE(epic->_notification->gameObject().activeSelf());
}

TEST_F(Buttons, TheBadgePulsesUntilDeactivatedAndTheSpinnerTurnsWhileShown) {
  auto* mark = Box("Badge", {100, 100})->AddComponent<Zolt::UI::NotificationMark>();
  mark->Activate();
  Seconds(0.9);  // within the delay: no pulse yet
  EXPECT_EQ(mark->transform().localScale(), Vec3(1));
  Seconds(0.3);
  EXPECT_NE(mark->transform().localScale(), Vec3(1));
  Seconds(1.5);  // the next pulse follows
  EXPECT_TRUE(mark->scaleTween && mark->scaleTween->IsActive());
  // Deactivating in the middle of a pulse has to drop the tween and reset the scale, or the badge
  // would come back at a leftover size.
  mark->Deactivate();
  EXPECT_FALSE(mark->gameObject().activeSelf());
  EXPECT_EQ(mark->transform().localScale(), Vec3(1));
  EXPECT_FALSE(mark->scaleTween);

  auto* loader = AddScreen<Zolt::UI::LoaderNode>("Loader");
  engine::GameObject* image = Box("Wheel", {0, 0}, {50, 50}, &loader->transform());
  loader->loaderImage = image;
  StartManager();
  EXPECT_EQ(loader->screenType, Zolt::UI::ScreenType::LOADER_NODE);
  EXPECT_EQ(manager->GetScreen(Zolt::UI::ScreenType::LOADER_NODE), loader);
  // Half alpha is a marker value: a show that faded or set the group would change it.
  loader->CanvasGroup()->alpha = 0.5f;
  loader->ShowInstant();
  EXPECT_EQ(loader->CanvasGroup()->alpha, 0.5f);  // the spinner leaves its canvas group alone
  Seconds(0.25);
  // Clockwise is negative about z and angles read from 0 to 360, so -90 degrees shows as 270. A
  // quarter turn in 0.25 seconds makes one full turn a second.
  EXPECT_NEAR(image->transform().localEulerAngles().z, 270, 1);  // a quarter turn clockwise
  loader->ShowInstant();                                         // a second show does not start a second turn
  Seconds(0.25);
  // Half a second in all gives -180, read as 180; a turn restarted by the second show would read
  // 270 again.
  EXPECT_NEAR(image->transform().localEulerAngles().z, 180, 1);
  loader->HideInstant();
  EXPECT_FALSE(loader->gameObject().activeSelf());
  EXPECT_FALSE(loader->rotateTween);
}

TEST_F(Buttons, APressPunchesTheParticlesOrOnlyEndsAPunchStillRunning) {
  engine::Button* button = MakeButton("Shop", {540, 960});
  engine::GameObject* sparks = engine::ui::NewObject("Sparks", &button->transform());
  auto* ps = sparks->AddComponent<engine::ParticleSystem>();
  button->gameObject().SetActive(false);
  auto* puncher = button->gameObject().AddComponent<UI::Meta::UI::Components::FadePuncher>();
  // Tweens are kept by index beside this list, so punchTweens[0] belongs to this particle system.
  puncher->punching = {ps};
  button->gameObject().SetActive(true);
  Tap({540, 960});
  // A short wait, to look while the punch is still running and the scale is away from 1.
  Seconds(0.05);
  EXPECT_NE(sparks->transform().localScale(), Vec3(1));
  Tap({540, 960});  // ends the running punch, starts none
  EXPECT_EQ(sparks->transform().localScale(), Vec3(1));
  EXPECT_FALSE(puncher->punchTweens[0]);
  // The tween slot is empty again after the early end, so this tap starts a fresh punch.
  Tap({540, 960});
  Seconds(0.05);
  EXPECT_NE(sparks->transform().localScale(), Vec3(1));
}

TEST_F(Buttons, AClickSoundsOnceAtATimeUnlessSwitchedOff) {
  engine::Button* button = MakeButton("Settings", {540, 960});
  auto* sound = button->gameObject().AddComponent<ButtonSoundBehaviour>();
  Frames(1);
  // Drops whatever was recorded during set-up, so the counts below start from zero.
  engine::AudioSystem::ClearHistory();
  auto clicks = [] {
    int n = 0;
    for (const auto& e : engine::AudioSystem::History())
      n += e.kind == engine::AudioEventKind::Sound && e.name == "click";
    return n;
  };
  Tap({540, 960});
  EXPECT_EQ(clicks(), 1);
  // Whether the first click is still sounding at this point is not fixed by the test, so the
  // repeat is checked only when it is.
  if (engine::AudioSystem::IsSoundGroupPlaying("click")) {
    Tap({540, 960});  // still playing: not again
    EXPECT_EQ(clicks(), 1);
  }
  // Leaves time for the first click to end, so the silence after the next tap comes from the allow
  // flag and not from a sound still playing.
  RealSeconds(5);
  sound->allow = false;
  Tap({540, 960});
  EXPECT_EQ(clicks(), 1);
}

TEST_F(Buttons, TheTapCounterShowsZeroOutsideALevel) {
  engine::GameObject* go = Box("TapCount", {100, 100});
  // Kept inactive until the label is assigned, because the component writes its text once it is
  // awake.
  go->SetActive(false);
  auto* tap = go->AddComponent<TapCount>();
  tap->_label = engine::ui::NewObject("Label", &go->transform())->AddComponent<engine::Text>();
  go->SetActive(true);
  Frames(1);
  EXPECT_EQ(tap->_label->text, "Tap Count 0");
}

}  // namespace
}  // namespace widgets_test
