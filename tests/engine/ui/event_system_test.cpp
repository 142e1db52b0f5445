/*
 * Feeds scripted touches to the UI event system and checks which objects react, and in what order.
 * A test builds canvases, buttons and images with the fixture's helpers, queues taps, drags or
 * single touches, and steps frames so that the input is dispatched. The outcome is read from the
 * button names gathered in `clicks`, from the lines that a Recorder adds to a log, or from the
 * state of an object. Tests that loop over a table tear the fixture down and set it up again for
 * each case, because their expectations compare the whole click list or exact positions.
 */
#include <functional>

#include "engine/serial/serial.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

// Records the pointer events that reach its object.
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
  ENGINE_TYPE(Recorder, Behaviour, "Test.PointerRecorder")
 public:
  // Not owned. Set it right after AddComponent, before any pointer event can arrive, because Note
  // dereferences it without a check.
  std::vector<std::string>* log = nullptr;
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }

 private:
  // Writes the object's name and the event, such as "Card.enter", so one list can show both who
  // got an event and in what order.
  void Note(const char* what) { log->push_back(gameObject().Name() + "." + what); }
};

using EventSystemTest = UiTest;

TEST_F(EventSystemTest, TapOnOverlappingButtonsReachesTheOneOnTop) {
  struct Case {
    const char* name;
    std::function<void(EventSystemTest&)> build;  // makes buttons "A" and "B" over (540, 960)
    // A single name is enough because it is compared as a one-element list: a tap that clicked
    // both buttons would fail as well.
    const char* expected;
  };
  const Vec2 at{540, 960};
  std::vector<Case> cases = {
      {"higher sorting order wins although earlier in the hierarchy",
       [at](EventSystemTest& t) {
         // A is made first, so hierarchy order alone would put B on top; order 5 against 0 has to
         // outweigh it.
         t.MakeButton(t.MakeCanvas("High", 5)->transform(), "A", at);
         t.MakeButton(t.MakeCanvas("Low", 0)->transform(), "B", at);
       },
       "A"},
      {"equal orders: the later canvas is on top",
       [at](EventSystemTest& t) {
         t.MakeButton(t.MakeCanvas("First", 2)->transform(), "A", at);
         t.MakeButton(t.MakeCanvas("Second", 2)->transform(), "B", at);
       },
       "B"},
      {"one canvas: the later sibling is on top",
       [at](EventSystemTest& t) {
         auto& c = t.MakeCanvas("Canvas")->transform();
         t.MakeButton(c, "A", at);
         t.MakeButton(c, "B", at);
       },
       "B"},
      {"a nested canvas overriding sorting rises above its later sibling",
       [at](EventSystemTest& t) {
         auto& root = t.MakeCanvas("Root", 0)->transform();
         Canvas* nested = t.MakeCanvas("Popup", 10, &root);
         // Without this flag the 10 given to MakeCanvas has no effect on stacking, which is what
         // the last case checks by leaving it out.
         nested->overrideSorting = true;
         t.MakeButton(nested->transform(), "A", at);
         t.MakeButton(root, "B", at);
       },
       "A"},
      {"a nested canvas without overriding keeps its root's order",
       [at](EventSystemTest& t) {
         auto& root = t.MakeCanvas("Root", 0)->transform();
         Canvas* nested = t.MakeCanvas("Popup", 10, &root);
         // Popup carries order 10 but doesn't override, so A is stacked within Root, where B comes
         // later and covers it.
         t.MakeButton(nested->transform(), "A", at);
         t.MakeButton(root, "B", at);
       },
       "B"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp before the test body and will call TearDown after it.
    // Tearing down first and setting up second keeps the calls paired: five cases give six of
    // each.
    TearDown();
    SetUp();
    c.build(*this);
    Tap(at);
    EXPECT_EQ(clicks, std::vector<std::string>{c.expected});
  }
}

// Two buttons share the same pixels, with Top over Bottom. The result therefore tells three
// outcomes apart: Top clicks, the tap falls through to Bottom, or Top swallows it and nothing
// clicks.
TEST_F(EventSystemTest, GroupsAndSwitchesDecideWhatBlocksAndWhatClicks) {
  struct Case {
    const char* name;
    std::function<void(Button& top, CanvasGroup& group)> setup;  // the group sits on the top button's parent
    // An empty list means that the tap was blocked: neither Top nor the button beneath it was
    // clicked.
    std::vector<std::string> expected;
  };
  std::vector<Case> cases = {
      {"plain", [](Button&, CanvasGroup&) {}, {"Top"}},
      {"group lets raycasts through", [](Button&, CanvasGroup& g) { g.blocksRaycasts = false; }, {"Bottom"}},
      {"group not interactable: blocks, no click", [](Button&, CanvasGroup& g) { g.interactable = false; }, {}},
      {"button not interactable: blocks, no click", [](Button& b, CanvasGroup&) { b.interactable = false; }, {}},
      {"graphic not a raycast target",
       [](Button& b, CanvasGroup&) { b.targetGraphic->raycastTarget = false; },
       {"Bottom"}},
      {"inner group ignoring its parents blocks again",
       [](Button& b, CanvasGroup& g) {
         // The panel's group lets raycasts through, but the button's own group stops looking at
         // parents and has its default settings, so Top can be hit again.
         g.blocksRaycasts = false;
         auto* own = b.gameObject().AddComponent<CanvasGroup>();
         own->ignoreParentGroups = true;
       },
       {"Top"}},
      {"object switched off", [](Button& b, CanvasGroup&) { b.gameObject().SetActive(false); }, {"Bottom"}},
      {"clipped away by a mask above",
       [](Button&, CanvasGroup& g) {
         // The panel starts at x = 0, so a left padding of 400 moves the clip edge to x = 400. The
         // tap at x = 300 lies outside it and reaches Bottom.
         g.gameObject().AddComponent<RectMask2D>()->padding = {400, 0, 0, 0};
       },
       {"Bottom"}},
      {"inside the mask's clip rect",
       [](Button&, CanvasGroup& g) {
         // Here the clip edge is at x = 200, so the tap at x = 300 stays inside.
         g.gameObject().AddComponent<RectMask2D>()->padding = {200, 0, 0, 0};
       },
       {"Top"}},
  };
  const Vec2 at{300, 400};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto& canvas = MakeCanvas("Canvas")->transform();
    // Bottom has to be made before the panel: among siblings the later one is on top.
    MakeButton(canvas, "Bottom", at);
    GameObject* panel = Box(canvas, "Panel", {540, 960}, {1080, 1920});
    auto* group = panel->AddComponent<CanvasGroup>();
    Button* top = MakeButton(panel->transform(), "Top", at);  // the panel covers the screen: same pixels
    c.setup(*top, *group);
    Tap(at);
    EXPECT_EQ(clicks, c.expected);
  }
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAndEnterExitWrapThePress) {
  std::vector<std::string> log;
  auto& canvas = MakeCanvas("Canvas")->transform();
  // The card spans 300 to 700 on both axes, and the icon sits at its centre, so the tap at (500,
  // 500) lands on the icon.
  GameObject* card = Box(canvas, "Card", {500, 500}, {400, 400});
  card->AddComponent<Recorder>()->log = &log;
  GameObject* icon = Box(card->transform(), "Icon", {200, 200}, {100, 100});  // a plain image: no handler
  // The image gives the pointer something to hit. As the icon has no handler, the events have to
  // climb to the card.
  icon->AddComponent<Image>();
  Tap({500, 500});
  // Enter comes before the press, and exit follows the click because a lifted finger no longer
  // hovers over anything.
  EXPECT_EQ(log, (std::vector<std::string>{"Card.enter", "Card.down", "Card.up", "Card.click", "Card.exit"}));
  EXPECT_TRUE(events->IsPointerOverGameObject(0));  // for the rest of the frame the finger lifted in
  Frames(1);
  EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameHandler) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  MakeButton(canvas, "A", {200, 200});
  MakeButton(canvas, "B", {800, 200});
  input::Scripted().Drag({200, 200}, {800, 200}, 3);  // no drag handler anywhere: just a press moved away
  Frames(6);
  EXPECT_TRUE(clicks.empty());
  // A normal tap afterwards shows that the abandoned press on A left no state that would spoil the
  // next click.
  Tap({800, 200});
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(EventSystemTest, PressMovedPastTheThresholdDragsTheScrollRectAndClicksNothing) {
  struct Case {
    float move;  // over five frames of 1/5 each
    bool dragged;
    float contentMoved;  // from where the drag began: the first step at or past 10 px
  };
  // Moving 9 stays under the threshold and still clicks. Moving 10 goes in steps of 2 and reaches
  // 10 at the last one, so the drag begins there and the content moves 0. Moving 150 goes in steps
  // of 30: the drag begins at 30, and the content follows for the remaining 120.
  for (Case c : {Case{9, false, 0}, Case{10, true, 0}, Case{150, true, 120}}) {
    SCOPED_TRACE(c.move);
    TearDown();
    SetUp();
    auto& canvas = MakeCanvas("Canvas")->transform();
    GameObject* view = Box(canvas, "View", {540, 960}, {600, 600});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // Unrestricted movement without inertia makes the content follow the finger exactly and stop
    // with it, so its position can be compared after the release.
    scroll->movementType = MovementType::Unrestricted;
    scroll->inertia = false;
    GameObject* content = ui::NewObject("Content", &view->transform());
    RT(content).SetSizeDelta({600, 2000});
    scroll->content = &RT(content);
    // This is the middle of the 600 × 2000 content, which puts the button under the point where
    // the drag starts.
    Button* item = MakeButton(content->transform(), "Item", {300, 1000});
    std::vector<std::string> log;
    item->gameObject().AddComponent<Recorder>()->log = &log;
    input::Scripted().Drag({540, 960}, {540, 960 + c.move}, 5);
    Frames(7);
    // A drag must leave the list empty, while a press that stayed under the threshold must still
    // click.
    EXPECT_EQ(clicks.empty(), c.dragged);
    EXPECT_NEAR(RT(content).anchoredPosition().y, c.contentMoved, 1e-3);
    if (c.dragged) {
      // Stops here on a short log, since entries 1 and 2 are read next.
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(log[1], "Item.down");
      EXPECT_EQ(log[2], "Item.up");  // at once, when the drag took over
      EXPECT_EQ(std::count(log.begin(), log.end(), "Item.click"), 0);
    }
  }
}

TEST_F(EventSystemTest, WithMultiTouchOffOnlyTheFirstTouchPresses) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  MakeButton(canvas, "A", {200, 200});
  MakeButton(canvas, "B", {800, 200});
  Input::multiTouchEnabled = false;
  // Both fingers go down in the same frame; the last argument tells them apart.
  input::Scripted().AtFrame(1).TouchDown({200, 200}, 0).AtFrame(1).TouchDown({800, 200}, 1);
  input::Scripted().AtFrame(3).TouchUp({200, 200}, 0).AtFrame(3).TouchUp({800, 200}, 1);
  Frames(4);
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  // This switch is global state, so it is turned back on for the second half and for whatever runs
  // afterwards.
  Input::multiTouchEnabled = true;
  clicks.clear();
  // Scripted frames are counted from the start of the script, not from this call: four have
  // already run, so 5 and 6 fall within the next three.
  input::Scripted().AtFrame(5).TouchDown({200, 200}, 0).AtFrame(5).TouchDown({800, 200}, 1);
  input::Scripted().AtFrame(6).TouchUp({200, 200}, 0).AtFrame(6).TouchUp({800, 200}, 1);
  Frames(3);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(EventSystemTest, ThrowingHandlerIsLoggedAndTheOtherListenersStillRun) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  Button* b = MakeButton(canvas, "A", {200, 200});
  GameObject* go = &b->gameObject();
  auto* trigger = go->AddComponent<EventTrigger>();
  // The throwing listener sits on the same object as the button, so both handle the same click and
  // the exception must not stop the button's part.
  trigger->AddListener(EventTriggerType::PointerClick, [](PointerEventData&) { throw std::runtime_error("broken"); });
  Tap({200, 200});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_TRUE(log().ContainsSubstring("broken"));
}

TEST_F(EventSystemTest, ButtonThatDestroysItselfOnClickLeavesNoDanglingPointer) {
  auto& canvas = MakeCanvas("Canvas")->transform();
  Button* b = MakeButton(canvas, "Close", {200, 200});
  b->onClick.AddListener([b] { Object::Destroy(&b->gameObject()); });
  // The second tap hits the same spot after the button has destroyed itself. A single "Close" in
  // the list shows that it found nothing left to click.
  input::Scripted().TouchDown({200, 200}).TouchUp({200, 200}).Tap({200, 200});
  Frames(6);
  EXPECT_EQ(clicks, std::vector<std::string>{"Close"});
}

TEST_F(EventSystemTest, EventTriggerEntriesRunTheirAuthoredCallbacks) {
  // The pad is 100 × 100 around (100, 100) from the canvas's lower-left corner, so the touch hits
  // its centre. Its trigger refers to object 3, the Hint, by id and calls SetActive with false on
  // it, although that object stands later in the list.
  json doc = {
      {"format", "zolt-scene/1"},
      {"objects",
       json::array({
           {{"id", 1},
            {"name", "Canvas"},
            {"rect", json::object()},
            {"components", json::array({{{"type", "engine.Canvas"}}})}},
           {{"id", 2},
            {"name", "Pad"},
            {"parent", 1},
            {"rect",
             {{"anchorMin", {0, 0}},
              {"anchorMax", {0, 0}},
              {"anchoredPosition", {100, 100}},
              {"sizeDelta", {100, 100}}}},
            {"components",
             json::array({{{"type", "engine.Image"}},
                          {{"type", "engine.EventTrigger"},
                           {"fields",
                            {{"triggers", json::array({{{"eventID", 2},
                                                        {"callback",
                                                         {{"persistent", json::array({{{"target", {{"$ref", 3}}},
                                                                                       {"method", "SetActive"},
                                                                                       {"arg", false}}})}}}}})}}}}})}},
           {{"id", 3}, {"name", "Hint"}, {"parent", 1}, {"rect", json::object()}},
           {{"id", 4}, {"name", "EventSystem"}, {"components", json::array({{{"type", "engine.EventSystem"}}})}},
       })}};
  LoadTestScene("Trigger", doc);
  // Fetched before the touch, because the check reads it after the callback has switched it off.
  GameObject* hint = GameObject::Find("Hint");
  ASSERT_NE(hint, nullptr);
  input::Scripted().TouchDown({100, 100});
  Frames(1);
  EXPECT_FALSE(hint->activeSelf());
}

}  // namespace
}  // namespace uitest
