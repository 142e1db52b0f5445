#include "ui_fixture.hpp"

namespace uitest {
namespace {

// A 400 × 400 view in the middle of the screen over content 1200 tall, pinned by its top edge.
class ScrollRectTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    auto& canvas = MakeCanvas("Canvas")->transform();
    GameObject* view = Box(canvas, "View", {540, 960}, {400, 400});
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = &RT(ui::NewObject("Content", &view->transform()));
    content->SetAnchors({0.5f, 1}, {0.5f, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({400, 1200});
    scroll->content = content;
  }
  float Offset() const { return content->anchoredPosition().y; }  // how far the content is scrolled up
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, NormalisedPositionsRunFromBottomZeroToTopOne) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);  // no wider than the view: nothing to scroll
  struct Case {
    float normalised, offset;
  };
  for (Case c : {Case{0, 800}, Case{0.25f, 600}, Case{1, 0}}) {
    scroll->SetVerticalNormalizedPosition(c.normalised);
    EXPECT_NEAR(Offset(), c.offset, 1e-3) << c.normalised;
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalised, 1e-5);
  }
  std::vector<Vec2> reported;
  scroll->onValueChanged.AddListener([&](Vec2 p) { reported.push_back(p); });
  scroll->SetVerticalNormalizedPosition(0.5f);
  Frames(1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(reported[0].y, 0.5f, 1e-5);
}

TEST_F(ScrollRectTest, PullingPastTheTopEdgeDependsOnTheMovementType) {
  struct Case {
    MovementType type;
    float duringDrag;  // 300 px down, of which the drag moves the content by 240
    float afterwards;
  };
  // Elastic: 240 past the edge gives (1 - 1 / (240 × 0.55 / 400 + 1)) × 400 of stretch, then springs back.
  const float stretch = (1 - 1 / (240 * 0.55f / 400 + 1)) * 400;
  for (Case c : {Case{MovementType::Elastic, -stretch, 0}, Case{MovementType::Clamped, 0, 0},
                 Case{MovementType::Unrestricted, -240, -240}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TearDown();
    SetUp();
    scroll->movementType = c.type;
    scroll->inertia = false;
    input::Scripted().Drag({540, 960}, {540, 660}, 5);
    Frames(6);
    EXPECT_NEAR(Offset(), c.duringDrag, 0.01);
    RealSeconds(1.5);
    EXPECT_NEAR(Offset(), c.afterwards, 0.5);
    EXPECT_FALSE(scroll->isDragging());
  }
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAfterReleaseEvenWhilePaused) {
  struct Case {
    bool inertia;
    float timeScale;
  };
  for (Case c : {Case{true, 1}, Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(::testing::Message() << "inertia " << c.inertia << " time scale " << c.timeScale);
    TearDown();
    SetUp();
    SetTimeScale(c.timeScale);
    scroll->movementType = MovementType::Unrestricted;
    scroll->inertia = c.inertia;
    input::Scripted().Drag({540, 760}, {540, 960}, 4);  // 50 px a frame upwards
    Frames(5);                                          // through the last move
    float released = Offset();
    EXPECT_NEAR(released, 150, 0.01);  // the drag began 50 px in
    Frames(11);                        // the release, then ten more
    float later = Offset();
    if (!c.inertia) {
      EXPECT_EQ(later, released);
      EXPECT_EQ(scroll->velocity, Vec2(0));
      continue;
    }
    EXPECT_GT(later, released + 50);
    float speed = scroll->velocity.y;
    Frames(10);
    EXPECT_LT(scroll->velocity.y, speed);  // decelerating
    RealSeconds(10);
    EXPECT_EQ(scroll->velocity.y, 0);
    float stopped = Offset();
    Frames(5);
    EXPECT_EQ(Offset(), stopped);
  }
}

TEST_F(ScrollRectTest, TapOnAnItemInsideStillClicksIt) {
  MakeButton(content->transform(), "Row", {200, 1150}, {400, 100});  // the top row, at the view's top
  Tap({540, 1110});
  EXPECT_EQ(clicks, std::vector<std::string>{"Row"});
}

}  // namespace
}  // namespace uitest
