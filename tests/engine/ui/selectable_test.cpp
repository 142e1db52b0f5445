/*
 * Drives toggles and buttons through scripted touches and checks their state, their events and the
 * tint of their graphics. Toggles report into a shared list of strings, which the group test
 * clears between steps so that each comparison sees one step's events in order. The tint test
 * freezes game time and waits in real time for fades to end. The last test loads a scene from JSON
 * whose button names its target component and method, so the click reaches a component without a
 * listener added in code.
 */
#include "engine/serial/serial.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

class Counter : public Behaviour {
  ENGINE_TYPE(Counter, Behaviour, "Test.Counter")
  ENGINE_MESSAGES(Counter, Add)
 public:
  int total = 0;
  void Add(int n) { total += n; }
};

class SelectableTest : public UiTest {
 public:
  // The 50 × 50 check mark sits at the centre of its 100 × 100 box and is no raycast target, so a
  // tap there reaches the toggle's own image. The group is set before the listener is added, so
  // nothing raised by joining would be recorded. The listener keeps its own copy of the name.
  Toggle* MakeToggle(Transform& parent, const std::string& name, Vec2 at, ToggleGroup* group) {
    GameObject* go = Box(parent, name, at, {100, 100});
    go->AddComponent<Image>();
    auto* check = Box(go->transform(), name + "Check", {50, 50}, {50, 50})->AddComponent<Image>();
    check->raycastTarget = false;
    auto* t = go->AddComponent<Toggle>();
    t->graphic = check;
    t->SetGroup(group);
    t->onValueChanged.AddListener([this, name](bool on) { changes.push_back(name + (on ? ":on" : ":off")); });
    return t;
  }
  std::vector<std::string> changes;
};

TEST_F(SelectableTest, ToggleGroupKeepsExactlyOneOnUnlessSwitchOffIsAllowed) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  auto* group = Box(canvas, "Group", {540, 960}, {1080, 1920})->AddComponent<ToggleGroup>();
  Toggle* t0 = MakeToggle(canvas, "T0", {100, 100}, group);
  Toggle* t1 = MakeToggle(canvas, "T1", {300, 100}, group);
  MakeToggle(canvas, "T2", {500, 100}, group);
  Frames(1);  // the group's Start switches the first one on
  EXPECT_EQ(changes, std::vector<std::string>{"T0:on"});
  changes.clear();

  Tap({300, 100});
  // The toggle that gives way reports before the one that takes over.
  EXPECT_EQ(changes, (std::vector<std::string>{"T0:off", "T1:on"}));
  changes.clear();
  Tap({300, 100});  // the last one on stays on, and nothing is reported
  EXPECT_TRUE(t1->isOn());
  EXPECT_TRUE(changes.empty());
  // Gives the check marks' fade time to finish, since the alphas are compared exactly.
  RealSeconds(0.2);
  EXPECT_EQ(t1->graphic->tint().a, 1);
  EXPECT_EQ(t0->graphic->tint().a, 0);

  group->allowSwitchOff = true;
  Tap({300, 100});
  EXPECT_EQ(changes, std::vector<std::string>{"T1:off"});
  EXPECT_FALSE(group->AnyTogglesOn());
  changes.clear();
  t0->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{t0});
}

TEST_F(SelectableTest, ColourTintFollowsPressAndInteractabilityOnRealTime) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  Button* b = MakeButton(canvas, "B", {200, 200});
  Graphic& g = *b->targetGraphic;
  SetTimeScale(0);  // fades run on real time
  input::Scripted().TouchDown({200, 200});
  Frames(1);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
  RealSeconds(0.15);
  EXPECT_EQ(g.tint(), b->colors.pressedColor);
  input::Scripted().TouchUp({200, 200});
  Frames(1);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Normal);  // a lifted finger hovers nowhere
  RealSeconds(0.15);
  EXPECT_EQ(g.tint(), Color::White());

  // A group on the button's own object is enough to disable it, with no change to the button
  // itself.
  b->gameObject().AddComponent<CanvasGroup>()->interactable = false;
  Frames(1);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Disabled);
  RealSeconds(0.15);
  EXPECT_EQ(g.tint(), b->colors.disabledColor);
  EXPECT_NEAR(g.drawColor().a, b->colors.disabledColor.a, 1e-6);
}

TEST_F(SelectableTest, AuthoredClickCallsTheMethodByName) {
  // The type has to be registered before the scene loads, because the document refers to it by its
  // name.
  Engine::Types().Register<Counter>();
  json doc = {
      {"format", "zolt-scene/1"},
      {"objects",
       json::array(
           {{{"id", 1},
             {"name", "Canvas"},
             {"rect", json::object()},
             {"components", json::array({{{"type", "engine.Canvas"}}, {{"id", 2}, {"type", "Test.Counter"}}})}},
            {{"id", 3},
             {"name", "Plus"},
             {"parent", 1},
             {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"anchoredPosition", {100, 100}}}},
             {"components",
              json::array({{{"type", "engine.Image"}},
                           {{"type", "engine.Button"},
                            {"fields",
                             {{"onClick",
                               {{"persistent",
                                 json::array({{{"target", {{"$ref", 2}}}, {"method", "Add"}, {"arg", 5}}})}}}}}}})}},
            {{"id", 4}, {"name", "EventSystem"}, {"components", json::array({{{"type", "engine.EventSystem"}}})}}})}};
  LoadTestScene("Buttons", doc);
  auto* counter = Object::FindObjectOfType<Counter>();
  ASSERT_NE(counter, nullptr);
  Tap({100, 100});
  Tap({100, 100});
  // Two taps, each passing the authored argument: 2 × 5 = 10.
  EXPECT_EQ(counter->total, 10);
}

}  // namespace
}  // namespace uitest
