/*
 * Checks how a RectTransform derives its rect and position from anchors, pivot, size delta and
 * anchored position, and how these stay in step when something else changes. The tests place
 * children under a parent of known size, then resize, move, reparent or copy them, or load them
 * from a scene document. Results are compared in local and world coordinates. Most parents are
 * centred on the world origin without rotation or scale, so local and world positions of their
 * direct children agree.
 */
#include "engine/serial/serial.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using RectTransformTest = engine::testing::EngineFixture;

// Compares each axis within 1e-3, as the positions come out of float arithmetic; the label tells
// which check failed.
void ExpectVec(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// A 400 × 200 parent centred on the world origin.
RectTransform& MakeParent(const char* name = "Parent") {
  // With no parent, the size delta is the size itself. The edges lie at x = ±200 and y = ±100, and
  // the expected numbers below build on that.
  RectTransform& p = RT(ui::NewObject(name));
  p.SetSizeDelta({400, 200});
  return p;
}

TEST_F(RectTransformTest, RectAndLocalPositionFollowAnchorsPivotAndSize) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    // Measured from the child's own pivot, while `local` is where that pivot lies in the parent.
    Rect rect;
    Vec2 local;
  };
  // The size is the anchor span times the parent's size plus sizeDelta, and the rect begins at
  // minus pivot times size. For the top bar that gives 400 + 0 by 0 + 80, starting at (-200, -80).
  // Its pivot lies on the parent's top edge, at (0, 100).
  const Case cases[] = {
      {"centred point anchors",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {100, 50},
       {-50, -25, 100, 50},
       {10, 20}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {0, 0, 10, 10}, {-195, -95}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {-100, -50, 100, 50}, {190, 90}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}, {0, 0}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {-200, -80, 400, 80}, {0, 100}},
  };
  RectTransform& parent = MakeParent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& r = RT(ui::NewObject("Child", &parent));
    r.SetAnchors(c.anchorMin, c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchored);
    EXPECT_EQ(r.rect(), c.rect);
    ExpectVec(Vec2(r.localPosition()), c.local, "local position");
    auto corners = r.GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. As the parent sits at the origin,
    // adding the rect's ends to the local position gives world coordinates.
    ExpectVec(Vec2(corners[0]), c.local + c.rect.min(), "bottom-left corner");
    ExpectVec(Vec2(corners[2]), c.local + c.rect.max(), "top-right corner");
  }
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsAreAnotherViewOfTheSameValues) {
  RectTransform& parent = MakeParent();
  RectTransform& r = RT(ui::NewObject("Child", &parent));
  r.SetAnchors({0, 0}, {1, 1});
  r.SetOffsetMin({10, 20});
  r.SetOffsetMax({-30, -40});
  // Insets of 10 and 30 leave 360 of the 400 width, and 20 and 40 leave 140 of the 200 height. The
  // uneven margins move the centre to (-10, -10).
  EXPECT_EQ(r.rect().size(), Vec2(360, 140));
  ExpectVec(r.offsetMin(), {10, 20}, "offsetMin");
  ExpectVec(r.offsetMax(), {-30, -40}, "offsetMax");
  ExpectVec(Vec2(r.localPosition()), {-10, -10}, "centre of the inset rect");

  r.SetInsetAndSizeFromParentEdge(RectEdge::Top, 15, 50);  // 15 below the top edge, 50 tall
  EXPECT_EQ(r.rect().height, 50);
  auto c = r.GetWorldCorners();
  // The parent's top edge is at y = 100, so the child spans from 85 down to 35.
  EXPECT_NEAR(c[1].y, 100 - 15, 1e-3);
  EXPECT_NEAR(c[0].y, 100 - 65, 1e-3);
  r.SetSizeWithCurrentAnchors(Axis::Horizontal, 120);  // stretched: sizeDelta takes the difference
  EXPECT_EQ(r.rect().width, 120);
  // Both horizontal anchors still span the parent's 400, so a width of 120 is stored as -280.
  EXPECT_EQ(r.sizeDelta().x, 120 - 400);
}

TEST_F(RectTransformTest, ResizingTheParentKeepsAnchoredPositionsAndStretchesChildren) {
  RectTransform& parent = MakeParent();
  RectTransform& badge = RT(ui::NewObject("Badge", &parent));
  badge.SetAnchors({1, 1}, {1, 1});
  badge.SetAnchoredPosition({-10, -10});
  RectTransform& fill = RT(ui::NewObject("Fill", &parent));
  fill.SetAnchors({0, 0}, {1, 1});
  fill.SetSizeDelta({-20, -20});
  RectTransform& inner = RT(ui::NewObject("Inner", &fill));  // pinned to the fill's right edge
  inner.SetAnchors({1, 0.5f}, {1, 0.5f});

  parent.SetSizeDelta({600, 300});
  ExpectVec(badge.anchoredPosition(), {-10, -10}, "badge anchored");
  // The parent's corner moves from (200, 100) to (300, 150), and the badge stays 10 in from it.
  ExpectVec(Vec2(badge.localPosition()), {290, 140}, "badge follows the corner");
  EXPECT_EQ(fill.rect().size(), Vec2(580, 280));
  // Only the parent was resized, yet the change must pass through the fill to its child: the fill
  // is 580 wide, so its right edge is at 290.
  ExpectVec(Vec2(inner.position()), {290, 0}, "grandchild follows its stretched parent");
}

TEST_F(RectTransformTest, MovingThroughTheTransformUpdatesTheAnchoredPosition) {
  RectTransform& parent = MakeParent();
  RectTransform& r = RT(ui::NewObject("Child", &parent));
  r.SetAnchors({1, 1}, {1, 1});
  r.SetLocalPosition({0, 0, 5});
  // The anchor is the parent's corner at (200, 100), so the origin is (-200, -100) away from it.
  // For (50, 60) the same subtraction gives (-150, -40).
  ExpectVec(r.anchoredPosition(), {-200, -100}, "after SetLocalPosition");
  r.transform().SetPosition({50, 60, 5});
  ExpectVec(r.anchoredPosition(), {-150, -40}, "after SetPosition");
  // Moves through the Transform API are kept when the parent resizes afterwards.
  r.transform().SetPosition({100, 0, 5});
  // The second of two moves in a row has to win. At x = 150 the child is 50 left of the anchor,
  // and when the corner goes to x = 250 the child ends up at 200.
  r.transform().SetPosition({150, 0, 5});
  parent.SetSizeDelta({500, 200});
  ExpectVec(Vec2(r.position()), {200, 0}, "moved with the corner");
  EXPECT_EQ(r.localPosition().z, 5);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPoseOrTheAnchoredPosition) {
  RectTransform& a = MakeParent("A");
  RectTransform& b = MakeParent("B");
  b.SetSizeDelta({800, 400});
  // B spans 800 × 400 around (1000, 0), so its upper-right corner is at (1400, 200). Keeping the
  // world pose gives 190 - 1400 = -1210 and 90 - 200 = -110; keeping the anchored position gives
  // (1390, 190).
  b.SetLocalPosition({1000, 0, 0});
  struct Case {
    bool worldPositionStays;
    Vec2 anchored;
    Vec2 world;
  };
  // Under A the child sits at (190, 90): 10 in from A's upper-right corner.
  for (Case c : {Case{true, {-1210, -110}, {190, 90}}, Case{false, {-10, -10}, {1390, 190}}}) {
    SCOPED_TRACE(c.worldPositionStays);
    RectTransform& r = RT(ui::NewObject("Child", &a));
    r.SetAnchors({1, 1}, {1, 1});
    r.SetAnchoredPosition({-10, -10});
    r.SetParent(&b, c.worldPositionStays);
    ExpectVec(r.anchoredPosition(), c.anchored, "anchored");
    ExpectVec(Vec2(r.position()), c.world, "world");
  }
  // A copy placed under a parent without keeping the world pose keeps the template's layout.
  RectTransform& original = RT(ui::NewObject("Original", &a));
  original.SetAnchors({0, 0}, {0, 0});
  original.SetAnchoredPosition({30, 40});
  GameObject* copy = Object::Instantiate(original.gameObject(), &b, false);
  ExpectVec(RT(copy).anchoredPosition(), {30, 40}, "copy anchored");
  // B's lower-left corner is at (600, -200), so the copy lands at (630, -160).
  ExpectVec(Vec2(copy->transform().position()), {1000 - 400 + 30, -200 + 40}, "copy world");
}

// A stretched panel laid out before it had a parent (its size was zero then) must re-place its children once it
// takes its parent's size, whatever its pivot.
TEST_F(RectTransformTest, AStretchedPanelPlacedWithoutAParentPlacesItsChildrenWhenItGetsOne) {
  struct Case {
    const char* name;
    Vec2 panelPivot;
    bool byCopy;  // a copy of a template made under the parent, as screens are made
  };
  for (Case c : {Case{"bottom-left pivot", {0, 0}, false}, Case{"top-right pivot", {1, 1}, false},
                 Case{"bottom-left pivot, a copy", {0, 0}, true}}) {
    SCOPED_TRACE(c.name);
    RectTransform& parent = MakeParent();
    RectTransform& panel = RT(ui::NewObject("Panel"));
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    // The pivot matters because the panel grows away from it. With a bottom-left pivot the cover's
    // centre goes from (0, 0) to (200, 100) in panel space, so a position worked out at size zero
    // would be wrong afterwards.
    panel.SetPivot(c.panelPivot);
    RectTransform& cover = RT(ui::NewObject("Cover", &panel));  // stretched over the panel, centre pivot
    cover.SetAnchors({0, 0}, {1, 1});
    cover.SetSizeDelta({0, 0});
    RectTransform& badge = RT(ui::NewObject("Badge", &panel));  // pinned 10 in from the panel's upper-right corner
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetSizeDelta({10, 10});
    badge.SetAnchoredPosition({-10, -10});
    GameObject* placed = &panel.gameObject();
    if (c.byCopy) {
      // The template itself stays without a parent, so only the copy gets the 400 × 200 size.
      placed = Object::Instantiate(panel.gameObject(), &parent, false);
    } else {
      panel.SetParent(&parent, false);
    }
    // Looked up by name under the placed panel: after copying, `cover` and `badge` still refer to
    // the template's children.
    auto* coverNow = dynamic_cast<RectTransform*>(&placed->transform().Find("Cover")->gameObject().transform());
    auto* badgeNow = dynamic_cast<RectTransform*>(&placed->transform().Find("Badge")->gameObject().transform());
    ASSERT_NE(coverNow, nullptr);
    ASSERT_NE(badgeNow, nullptr);
    auto corners = coverNow->GetWorldCorners();
    ExpectVec(Vec2(corners[0]), {-200, -100}, "cover's bottom-left corner");
    ExpectVec(Vec2(corners[2]), {200, 100}, "cover's top-right corner");
    // The badge is 10 in from the parent's corner at (200, 100), for either pivot and either way
    // of placing the panel.
    ExpectVec(Vec2(badgeNow->position()), {190, 90}, "badge");
  }
}

TEST_F(RectTransformTest, SceneFilesGiveTheLayoutInARectObject) {
  // The label has both a "transform" and a "rect" entry: x and y have to come from the rect, while
  // the 7 in "p" supplies the depth.
  json doc = {{"format", "zolt-scene/1"},
              {"objects", json::array({{{"id", 1}, {"name", "Panel"}, {"rect", {{"sizeDelta", {400, 200}}}}},
                                       {{"id", 2},
                                        {"name", "Label"},
                                        {"parent", 1},
                                        {"transform", {{"p", {0, 0, 7}}}},
                                        {"rect",
                                         {{"anchorMin", {0, 1}},
                                          {"anchorMax", {1, 1}},
                                          {"pivot", {0.5, 1}},
                                          {"anchoredPosition", {0, -5}},
                                          {"sizeDelta", {-10, 40}}}}}})}};
  LoadTestScene("Rects", doc);
  auto* label = dynamic_cast<RectTransform*>(&GameObject::Find("Panel/Label")->transform());
  ASSERT_NE(label, nullptr);
  // Stretched across 400 with a size delta of -10, the label is 390 wide. Its pivot is at the
  // middle of its top edge, so the rect runs from -195 and reaches 40 down.
  EXPECT_EQ(label->rect(), (engine::Rect{-195, -40, 390, 40}));
  // The pivot hangs 5 below the panel's top edge at y = 100.
  ExpectVec(Vec2(label->localPosition()), {0, 95}, "label");
  EXPECT_EQ(label->localPosition().z, 7);
}

}  // namespace
}  // namespace uitest
