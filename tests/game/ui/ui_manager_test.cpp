// The screen manager: compositions switch by fading out what leaves before fading in what comes, one switch at a
// time; popups open once per type; screens fade on real time and never overlap two fades.
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/canvas.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/popup.hpp"

namespace {

using Zolt::UI::Composition;
using Zolt::UI::ScreenType;
using Zolt::UI::UIManager;

// One list for all probes, so the order of calls across different screens can be compared. It
// outlives a test, which is why SetUp clears it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class ProbeScreen : public Zolt::UI::Screen {
  ENGINE_TYPE(ProbeScreen, Zolt::UI::Screen, "Test.ProbeScreen")

 public:
  void InitializeScreen() override { Calls().push_back(Name() + ":init"); }
  // Unlike the other overrides this one calls the base, so the screen really becomes shown. The
  // rest only record that the manager called them.
  void ShowInstant() override {
    Calls().push_back(Name() + ":showInstant");
    Screen::ShowInstant();
  }
  void ShowRe() override { Calls().push_back(Name() + ":showRe"); }
  void OnCompositionChanged() override { Calls().push_back(Name() + ":changed"); }
};

class DerivedProbe : public ProbeScreen {
  ENGINE_TYPE(DerivedProbe, ProbeScreen, "Test.DerivedProbe")
};

class ProbePopup : public Zolt::UI::Popup<bool> {
  ENGINE_TYPE(ProbePopup, Zolt::UI::Popup<bool>, "Test.ProbePopup")

 public:
  // Stands in for a button of the popup: it invokes the result callback that was given to
  // ShowPopup.
  void Answer(bool v) { result(v); }
};

// Not the class the tests ask for but a subclass of it, to check that ShowPopup finds it all the
// same.
class SubPopup : public ProbePopup {
  ENGINE_TYPE(SubPopup, ProbePopup, "Test.SubPopup")
};

class ProbeBackdrop : public Zolt::UI::PopupBackdrop<bool> {
  ENGINE_TYPE(ProbeBackdrop, Zolt::UI::PopupBackdrop<bool>, "Test.ProbeBackdrop")
};

class UiTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    auto& types = engine::Engine::Types();
    types.Register<ProbeScreen>();
    types.Register<DerivedProbe>();
    types.Register<ProbePopup>();
    types.Register<ProbeBackdrop>();
    types.Register<SubPopup>();
    Calls().clear();
    // The instance is static and would otherwise still be the previous test's manager.
    UIManager::ResetInstance();
    root = SpawnObject("Canvas");
    // Deactivated before the manager is added, which holds back its set-up until Start. A test can
    // fill the screens and the composition table in between.
    root->SetActive(false);
    manager = root->AddComponent<UIManager>();
  }

  template <class T = ProbeScreen>
  T* AddScreen(const std::string& name, ScreenType type) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(&root->transform());
    go->AddComponent<engine::CanvasGroup>();
    T* s = go->AddComponent<T>();
    s->screenType = type;
    // The order of the AddScreen calls is the order in this list, and set-up initialises the
    // screens in that order.
    manager->screens.push_back(s);
    return s;
  }

  // Activating the manager's object runs its set-up.
  void Start() {
    root->SetActive(true);
    // A failed ASSERT leaves only this helper, so the calling test would still run on.
    ASSERT_EQ(UIManager::Instance(), manager);
  }

  int Logged(const std::string& text) {
    int n = 0;
    // Whole lines are compared, not parts of them, so the expected text must match the log
    // exactly.
    for (const auto& t : log().Texts()) n += t == text;
    return n;
  }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : Calls()) n += c == call;
    return n;
  }

  engine::GameObject* root = nullptr;
  UIManager* manager = nullptr;
};

TEST_F(UiTest, SetUpInitialisesAndHidesEveryScreen) {
  auto* a = AddScreen("A", ScreenType::GAME_CONTROLS);
  auto* b = AddScreen("B", ScreenType::WIDGET_WAVE);
  Start();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"A:init", "B:init"}));
  // The probe's InitializeScreen only records its call, so the hidden state checked here has to
  // come from the manager's set-up.
  for (auto* s : {a, b}) {
    EXPECT_FALSE(s->Shown());
    EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(s->CanvasGroup()->alpha, 0);
  }
}

TEST_F(UiTest, ScreensFadeOnRealTimeAndDropARepeatedFade) {
  auto* s = AddScreen("A", ScreenType::GAME_CONTROLS);
  Start();
  SetTimeScale(0);  // fades run on real time: a paused game still shows its popups
  int shows = 0, hides = 0;
  s->Show([&] { ++shows; });
  s->Show([&] { ++shows; });  // dropped: a fade-in runs
  EXPECT_TRUE(s->gameObject().activeSelf());
  // In the middle of the fade-in: the object is active and partly visible but does not count as
  // shown yet. By 0.35 s the fade must be complete.
  RealSeconds(0.15);
  EXPECT_FALSE(s->Shown());
  EXPECT_GT(s->CanvasGroup()->alpha, 0);
  RealSeconds(0.2);
  EXPECT_TRUE(s->Shown());
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(s->CanvasGroup()->alpha, 1);

  // a show asked for during a fade-out waits for it, then fades in again: both callbacks come, the hide's first
  std::vector<std::string> order;
  s->Hide([&] { order.push_back("hide"); });
  RealSeconds(0.1);
  s->Show([&] { order.push_back("show"); });
  // Long enough for the rest of the fade-out and a whole fade-in after it. The order of the two
  // entries proves that the fades ran one after the other.
  RealSeconds(0.8);
  EXPECT_EQ(order, (std::vector<std::string>{"hide", "show"}));
  EXPECT_TRUE(s->Shown());
  EXPECT_TRUE(s->gameObject().activeSelf());

  // hide on a hidden idle screen still runs a full fade and calls back
  s->HideInstant();
  s->Hide([&] { ++hides; });
  EXPECT_TRUE(s->gameObject().activeSelf());
  RealSeconds(0.4);
  EXPECT_EQ(hides, 1);
  EXPECT_FALSE(s->gameObject().activeSelf());
}

TEST_F(UiTest, SwitchFromNoneShowsAtOnceAndLaterSwitchesFadeOutBeforeFadingIn) {
  auto* hud = AddScreen("Hud", ScreenType::GAME_CONTROLS);
  auto* wave = AddScreen("Wave", ScreenType::WIDGET_WAVE);
  auto* money = AddScreen("Money", ScreenType::COINS_COUNTER);
  manager->compositions[Composition::GAME_HUD_MAIN] = {ScreenType::GAME_CONTROLS, ScreenType::WIDGET_WAVE,
                                                       ScreenType::COINS_COUNTER};
  manager->compositions[Composition::GAME_ONLY_MONEY_COUNTER] = {ScreenType::COINS_COUNTER};
  Start();
  Calls().clear();

  manager->GoToComposition(Composition::GAME_HUD_MAIN);
  // Each screen hears of the change before it is shown, and one screen is finished before the next
  // begins, in the order of the composition's list.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Hud:changed", "Hud:showInstant", "Wave:changed", "Wave:showInstant",
                                               "Money:changed", "Money:showInstant"}));
  EXPECT_FALSE(manager->Transiting());
  Calls().clear();

  manager->GoToComposition(Composition::GAME_ONLY_MONEY_COUNTER);
  EXPECT_TRUE(manager->Transiting());
  // The target already counts as the current composition while the fades are still running. Use
  // Transiting, not this value, to tell whether a switch is over.
  EXPECT_EQ(manager->CurrentComposition(), Composition::GAME_ONLY_MONEY_COUNTER);
  EXPECT_EQ(Count("Money:showRe"), 1);
  EXPECT_TRUE(hud->HideProcess());
  RealSeconds(0.5);
  EXPECT_FALSE(manager->Transiting());
  EXPECT_FALSE(hud->Shown());
  EXPECT_FALSE(wave->Shown());
  EXPECT_TRUE(money->Shown());
  EXPECT_FALSE(money->HideProcess());  // it stayed: neither hidden nor shown again
  // Counted since the second clear, so this is the second switch alone. A screen that stays is
  // told of the change; one that leaves, such as Hud, is not.
  EXPECT_EQ(Count("Money:changed"), 1);
  EXPECT_EQ(Count("Hud:changed"), 0);
}

TEST_F(UiTest, RequestsDuringASwitchQueueInOrderAndAskForTheirInterstitialOnce) {
  AddScreen("Hud", ScreenType::GAME_CONTROLS);
  auto* win = AddScreen("Win", ScreenType::SCREEN_WIN_RESULT);
  auto* money = AddScreen("Money", ScreenType::COINS_COUNTER);
  manager->compositions[Composition::GAME_HUD_MAIN] = {ScreenType::GAME_CONTROLS};
  manager->compositions[Composition::GAME_ONLY_MONEY_COUNTER] = {ScreenType::COINS_COUNTER};
  manager->compositions[Composition::GAME_WIN_RESULT] = {ScreenType::SCREEN_WIN_RESULT};
  SpawnObject("Ads")->AddComponent<AdsManagerNew>();
  Start();
  // Starting from none finishes at once, so this request does not hold up the next. The second one
  // then starts a real switch, and only the third has to queue.
  manager->GoToComposition(Composition::GAME_HUD_MAIN);
  manager->GoToComposition(Composition::GAME_ONLY_MONEY_COUNTER);
  manager->GoToComposition(Composition::GAME_WIN_RESULT);
  EXPECT_EQ(manager->Queue(), (std::vector<Composition>{Composition::GAME_WIN_RESULT}));
  // The first switch has finished by now and the queued one is still under way: Money is shown and
  // Win is not. One more second covers the second switch.
  RealSeconds(0.7);
  EXPECT_TRUE(money->Shown());
  EXPECT_FALSE(win->Shown());
  RealSeconds(1.0);
  EXPECT_TRUE(manager->Queue().empty());
  EXPECT_FALSE(manager->Transiting());
  EXPECT_TRUE(win->Shown());
  EXPECT_FALSE(money->Shown());
  // The last request is handled twice, first when it is queued and again when it runs. The log
  // must still hold a single line.
  EXPECT_EQ(Logged("ADS: ShowInterstitial game_js"), 1);
}

TEST_F(UiTest, ASwitchThatMeetsAFadeInProgressOrAnUnknownTargetStillFinishes) {
  auto* a = AddScreen("A", ScreenType::GAME_CONTROLS);
  auto* b = AddScreen("B", ScreenType::WIDGET_WAVE);
  manager->compositions[Composition::GAME_HUD_MAIN] = {ScreenType::GAME_CONTROLS};
  manager->compositions[Composition::GAME_ONLY_MONEY_COUNTER] = {ScreenType::WIDGET_WAVE};
  Start();
  manager->GoToComposition(Composition::GAME_HUD_MAIN);
  a->Hide();  // fading out when the switch meets it
  b->Show();  // fading in when the switch wants it
  // A repeated Show is dropped together with its callback, so a switch that relied on that
  // callback would never end. It has to finish with one screen already fading out and the other
  // already fading in.
  manager->GoToComposition(Composition::GAME_ONLY_MONEY_COUNTER);
  RealSeconds(1.0);
  EXPECT_FALSE(manager->Transiting());
  EXPECT_TRUE(b->Shown());

  // Without a table entry there is nothing to show, yet the switch must still end and the new
  // composition must be recorded as the current one.
  manager->GoToComposition(Composition::META_MISSIONS);  // no table entry
  RealSeconds(0.5);
  EXPECT_FALSE(manager->Transiting());
  EXPECT_EQ(manager->CurrentComposition(), Composition::META_MISSIONS);
}

TEST_F(UiTest, SwitchToNoneHidesEveryShownScreenWithoutWaiting) {
  auto* a = AddScreen("A", ScreenType::GAME_CONTROLS);
  manager->compositions[Composition::GAME_HUD_MAIN] = {ScreenType::GAME_CONTROLS};
  Start();
  manager->GoToComposition(Composition::GAME_HUD_MAIN);
  manager->GoToComposition(Composition::NONE);
  // The switch is over as soon as the call returns, although the fade-out it started is still
  // running.
  EXPECT_FALSE(manager->Transiting());
  EXPECT_TRUE(a->HideProcess());
  EXPECT_EQ(Logged("switched to NONE composition!!"), 1);
}

TEST_F(UiTest, PopupsOpenOncePerTypeAndCloseThroughTheManager) {
  auto* popup = AddScreen<SubPopup>("Pause", ScreenType::POPUP_PAUSE);  // ShowPopup matches subclasses
  auto* derived = AddScreen<DerivedProbe>("Derived", ScreenType::GAME_TOP_HUD);
  Start();
  // DerivedProbe is a ProbeScreen by inheritance, but the lookup by class must not accept it.
  // ShowPopup below follows the looser rule and takes a subclass.
  EXPECT_EQ(manager->GetScreen<ProbeScreen>(), nullptr);  // exact class only
  EXPECT_EQ(manager->GetScreen<DerivedProbe>(), derived);
  EXPECT_EQ(manager->GetScreen(ScreenType::POPUP_PAUSE), popup);

  std::vector<bool> answers;
  manager->ShowPopup<ProbePopup, bool>([&](bool v) { answers.push_back(v); });
  // The refused callback would add a false. The answers hold a single true afterwards, so the
  // first callback stayed in place and the second was not kept.
  manager->ShowPopup<ProbePopup, bool>([&](bool) { answers.push_back(false); });  // refused
  EXPECT_EQ(Logged("cannot show popup POPUP_PAUSE twice"), 1);
  EXPECT_TRUE(manager->PopupPresent(ScreenType::POPUP_PAUSE));
  EXPECT_EQ(manager->CurrentPopupsCount(), 1);
  popup->Answer(true);
  EXPECT_EQ(answers, (std::vector<bool>{true}));

  int closed = 0;
  manager->HidePopup(ScreenType::POPUP_COUNTDOWN, [&] { ++closed; });  // not open: nothing, no callback
  // Lets the fade-in finish, so the hide below starts from a fully shown popup and needs only its
  // own fade.
  RealSeconds(0.4);
  manager->HidePopup(ScreenType::POPUP_PAUSE, [&] { ++closed; });
  // The manager drops the popup from its list in the call itself, while the callback comes only
  // when the fade-out has ended.
  EXPECT_FALSE(manager->PopupPresent(ScreenType::POPUP_PAUSE));  // forgotten at once
  RealSeconds(0.4);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(popup->Shown());
}

TEST_F(UiTest, AMissingPopupClassThrows) {
  Start();
  // The popup class is registered, but no screen of that class is in the manager's list. The extra
  // parentheses keep the comma between the template arguments from splitting the macro's argument.
  EXPECT_THROW((manager->ShowPopup<ProbePopup, bool>({})), std::runtime_error);
}

TEST_F(UiTest, ABackdropPopupDarkensBeforeItsContentAndKeepsTheBackdropAfter) {
  auto* p = AddScreen<ProbeBackdrop>("Revive", ScreenType::POPUP_REVIVE);
  auto makeGroup = [&](const char* name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(&p->transform());
    return go->AddComponent<engine::CanvasGroup>();
  };
  // Both groups are wired before Start, while the popup's parent is still inactive.
  p->backdrop = makeGroup("Backdrop");
  p->root = makeGroup("Root");
  Start();
  SetTimeScale(0);
  int shown = 0;
  p->Show([&] { ++shown; });
  // Only the backdrop has begun to fade in. The content must still be at exactly 0, because its
  // fade starts after the backdrop's.
  RealSeconds(0.12);
  EXPECT_GT(p->backdrop->alpha, 0);
  EXPECT_EQ(p->root->alpha, 0);
  RealSeconds(0.5);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(p->Shown());
  p->Show([&] { ++shown; });  // already shown: nothing, no callback
  RealSeconds(0.5);
  EXPECT_EQ(shown, 1);

  int hidden = 0;
  p->Hide([&] { ++hidden; });
  // Closing goes the other way round: the content is gone while the backdrop is still partly
  // visible. The callback waits for both fades.
  RealSeconds(0.35);
  EXPECT_EQ(p->root->alpha, 0);
  EXPECT_GT(p->backdrop->alpha, 0);
  RealSeconds(0.3);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_FALSE(p->backdrop->gameObject().activeSelf());

  // closed through the manager while it still fades in: it fades in, then out, and calls back
  manager->ShowPopup<ProbeBackdrop, bool>({});
  RealSeconds(0.1);
  manager->HidePopup(ScreenType::POPUP_REVIVE, [&] { ++hidden; });
  // The count drops as soon as the hide is asked for, although the popup is still fading in. The
  // 1.5 s that follow cover the rest of that fade and the whole way out.
  EXPECT_EQ(manager->CurrentPopupsCount(), 0);
  RealSeconds(1.5);
  EXPECT_EQ(hidden, 2);
  EXPECT_FALSE(p->Shown());
  EXPECT_FALSE(p->gameObject().activeSelf());
}

}  // namespace
