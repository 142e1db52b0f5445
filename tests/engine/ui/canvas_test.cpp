/*
 * Tests canvases in terms of screen pixels: how a canvas is sized and scaled, how points pass
 * between the screen and a rectangle on the canvas, and which canvas gets a tap when two overlap.
 * The fixture feeds its screen size into the engine's configuration, so the size must be set
 * before SetUp runs. Taps that hit a button are recorded in clicks, which the tests compare with
 * the buttons they placed.
 */
#include "ui_fixture.hpp"

namespace uitest {
namespace {

void ExpectVec(Vec2 got, Vec2 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

class CanvasTest : public UiTest {
 protected:
  void Configure(EngineConfig& c) override {
    c.screen.width = screen.x;
    c.screen.height = screen.y;
    // The safe area leaves 80 pixels free at the bottom and at the top, hence the height less 160.
    c.screen.safeArea = {0, 80, static_cast<float>(screen.x), static_cast<float>(screen.y - 160)};
    c.screen.orientation = ScreenOrientation::Portrait;
  }
  Vec2Int screen{1080, 1920};
};

TEST_F(CanvasTest, OverlayRootCoversTheScreenScaledByTheScaler) {
  struct Case {
    Vec2Int screen;
    float match;
    float scale;
  };
  // The scale is measured against 1080 x 1920: match 0 takes the width ratio, match 1 the height
  // ratio (1080 / 1920 = 0.5625). At 0.5 it is the geometric mean, sqrt(1 * 0.5625) = 0.75, not
  // the average of about 0.78.
  const Case cases[] = {
      {{1080, 1920}, 0, 1},       {{540, 960}, 0, 0.5f},       {{1080, 1080}, 0, 1},
      {{1080, 1080}, 1, 0.5625f}, {{1080, 1080}, 0.5f, 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    // The screen size is read in Configure, so each case restarts the fixture by hand with its own
    // size.
    TearDown();
    screen = c.screen;
    SetUp();
    EXPECT_EQ(Screen::width(), c.screen.x);
    EXPECT_EQ(Screen::safeArea().y, 80);
    GameObject* go = ui::NewObject("Canvas");
    go->AddComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    auto* canvas = go->AddComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
    ExpectVec(canvas->rectTransform().rect().size(), Vec2(c.screen) / c.scale, 0.01f, "canvas size in canvas units");
    auto corners = canvas->rectTransform().GetWorldCorners();
    ExpectVec(Vec2(corners[0]), {0, 0}, 0.01f, "lower left on the screen's");
    ExpectVec(Vec2(corners[2]), Vec2(c.screen), 0.01f, "upper right on the screen's");
    // A full-screen child and a button placed in canvas units at the centre.
    Button* b = MakeButton(go->transform(), "Mid", Vec2(c.screen) / c.scale * 0.5f, {100, 100});
    // 40 canvas units right of the centre lies within the button's half width of 50. At scale 0.5
    // that is 20 of 25 pixels, where an unscaled offset of 40 pixels would miss.
    Tap(Vec2(c.screen) * 0.5f + Vec2(40 * c.scale, 0));
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(b->isActiveAndEnabled());
  }
}

TEST_F(CanvasTest, ScreenPointGoesIntoACameraCanvasRectAndBack) {
  GameObject* camGo = SpawnObject("Camera");
  camGo->transform().SetPosition({3, 2, -10});
  camGo->transform().SetRotation(math::Euler(10, 25, 0));
  auto* cam = camGo->AddComponent<Camera>();
  GameObject* go = ui::NewObject("Canvas");
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 20;
  // Brings the root rectangle in line with the mode, camera and distance set above, as the corners
  // are read without a frame in between.
  canvas->UpdateRootRect();
  EXPECT_EQ(canvas->eventCamera(), cam);

  // The canvas fills the camera's view: its corners land on the screen's.
  auto corners = canvas->rectTransform().GetWorldCorners();
  ExpectVec(RectTransformUtility::WorldToScreenPoint(cam, corners[0]), {0, 0}, 0.05f, "lower left");
  ExpectVec(RectTransformUtility::WorldToScreenPoint(cam, corners[2]), {1080, 1920}, 0.05f, "upper right");

  RectTransform& panel = RT(Box(go->transform(), "Panel", {700, 500}, {300, 200}));
  struct Case {
    Vec2 screenPoint;
    bool inside;
  };
  // The panel spans 550 to 850 by 400 to 600. The outside point still gets a local position, since
  // the conversion works on the panel's plane and not just within its edges.
  for (auto [screenPoint, inside] : {Case{{700, 500}, true}, Case{{560, 410}, true}, Case{{100, 1800}, false}}) {
    SCOPED_TRACE(::testing::Message() << screenPoint.x << "," << screenPoint.y);
    Vec2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, screenPoint, cam, local));
    ExpectVec(local, screenPoint - Vec2(700, 500), 0.05f, "canvas units are pixels at scale 1");
    Vec3 world = panel.TransformPoint(Vec3(local, 0));
    ExpectVec(RectTransformUtility::WorldToScreenPoint(cam, world), screenPoint, 0.05f, "back on the screen");
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(panel, screenPoint, cam), inside);
  }
  // Taps go through the same camera.
  panel.gameObject().AddComponent<Image>();
  panel.gameObject().AddComponent<Button>()->onClick.AddListener([this] { clicks.push_back("panel"); });
  Tap({840, 590});
  EXPECT_EQ(clicks, std::vector<std::string>{"panel"});
}

TEST_F(CanvasTest, OverlayCanvasesLieAboveCameraCanvasesWhateverTheirOrder) {
  auto* cam = SpawnObject("Camera")->AddComponent<Camera>();
  GameObject* world = ui::NewObject("CameraCanvas");
  auto* camCanvas = world->AddComponent<Canvas>();
  camCanvas->renderMode = RenderMode::ScreenSpaceCamera;
  camCanvas->worldCamera = cam;
  // High on purpose: an order of 100 must still lose to the overlay canvas.
  camCanvas->sortingOrder = 100;
  MakeButton(world->transform(), "Behind", {540, 960});
  MakeButton(MakeCanvas("Overlay", 0)->transform(), "Front", {540, 960});
  Tap({540, 960});
  EXPECT_EQ(clicks, std::vector<std::string>{"Front"});
  // A camera canvas without its camera is drawn as an overlay.
  camCanvas->worldCamera = nullptr;
  EXPECT_EQ(camCanvas->effectiveRenderMode(), RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(camCanvas->eventCamera(), nullptr);
}

}  // namespace
}  // namespace uitest
