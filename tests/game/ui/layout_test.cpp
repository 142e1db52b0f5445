// The paged scroller driven by drags through the event system, its page list edits, and the safe-area, depth-scale
// and widget-to-world helpers.
#include "ui/layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "ui/ui_util.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

// Builds scrollers whose pages are 400 pixels wide, so a drag of 400 pixels is one page.
class Scroller : public WidgetsFixture {
 protected:
  // A 400 x 300 viewport in the middle of the screen with `pages` pages and dots.
  SlideScroller* Make(int pages) {
    engine::GameObject* view = Box("Viewport", {540, 960}, {400, 300});
    view->AddComponent<engine::Image>();
    // The object stays inactive while Container, Pages and Dots are filled in, so the scroller
    // first wakes with its references in place. Adding the component to an active object would
    // wake it with empty lists.
    view->SetActive(false);
    auto* s = view->AddComponent<SlideScroller>();
    engine::GameObject* strip = Box("Strip", {0, 0}, {400, 300}, &view->transform());
    // With the pivot in the lower-left corner the strip's x is the position of its left edge, so
    // page n is in view at x = -400 * n.
    RT(strip).SetPivot({0, 0});
    s->Container = &RT(strip);
    engine::GameObject* dots = Box("Dots", {540, 700}, {200, 20});
    for (int i = 0; i < pages; ++i) {
      s->Pages.emplace_back(&RT(Box("Page" + std::to_string(i), {400.0f * i, 0}, {10, 10}, &strip->transform())));
      auto* dot =
          Box("Dot" + std::to_string(i), {20.0f * i, 0}, {10, 10}, &dots->transform())->AddComponent<engine::Image>();
      dot->raycastTarget = false;
      s->Dots.emplace_back(dot);
    }
    s->ActiveDotColor = engine::Color(1, 1, 1, 1);
    s->InactiveDotColor = engine::Color(0, 0, 0, 1);
    s->AlignSpeed = 2;
    view->SetActive(true);
    Frames(1);
    return s;
  }
  // A horizontal drag by `pixels` from near the viewport's far edge (negative: to the left, which turns to later
  // pages).
  void Drag(float pixels) {
    // The viewport covers x from 340 to 740, so both starting points lie 20 pixels inside an edge.
    // The longest drag, -640, runs from 720 to 80 and so leaves the viewport on its way, yet must
    // still count as this scroller's drag.
    const float from = pixels < 0 ? 720.0f : 360.0f;
    Input().Drag({from, 960}, {from + pixels, 960}, 8);
    // Callers read AlignTarget() right after this returns, so the frames run here have to take the
    // drag through to its release.
    Frames(10);
  }
};

TEST_F(Scroller, AReleaseSnapsToThePageOfThePressOrOnePageOnInTheDragsDirection) {
  struct Case {
    const char* name;
    int startPage;
    float pixels;
    int target;
  };
  // With 400-pixel pages, 60 pixels is 0.15 page, 120 is 0.3 and 640 is 1.6. The first two cases
  // bracket the distance that turns a page, the third shows that a long drag is held to one page,
  // and the two "past" cases show the target kept within pages 0 to 2.
  const std::vector<Case> cases = {
      {"0.15 page goes back", 0, -60, 0},
      {"0.3 page turns one page", 0, -120, 1},
      {"1.6 pages still turn one page", 0, -640, 1},
      {"a drag past the first page stays on it", 0, 200, 0},
      {"a drag past the last page stays on it", 2, -200, 2},
      {"to the right turns back", 2, 120, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlideScroller* s = Make(3);
    // `value` is the scroll position counted in pages, so 2 starts a case on the last of the
    // three.
    s->value = static_cast<float>(c.startPage);
    s->SetSize();
    Drag(c.pixels);
    EXPECT_TRUE(s->lastClickWasDrag);
    EXPECT_EQ(s->AlignTarget(), c.target);
    Seconds(2);
    EXPECT_FALSE(s->Aligning());
    // Compared exactly: the alignment has to land on the page, not just come close to it. For
    // target 2 the strip then stands at -800.
    EXPECT_EQ(s->value, static_cast<float>(c.target));
    EXPECT_EQ(RT(&s->Container->gameObject()).anchoredPosition().x, -400.0f * c.target);
    for (size_t i = 0; i < s->Dots.size(); ++i)
      EXPECT_EQ(s->Dots[i]->color, static_cast<int>(i) == c.target ? s->ActiveDotColor : s->InactiveDotColor);
    engine::Object::Destroy(&s->gameObject());
    // Lets the destruction take effect before the next case builds its viewport in the same place;
    // otherwise the old one could still take the drag.
    Frames(1);
  }
}

TEST_F(Scroller, PagesAreSizedToTheViewportAndGridCellsShareIt) {
  engine::GameObject* view = Box("Viewport", {540, 960}, {400, 300});
  view->SetActive(false);
  auto* s = view->AddComponent<SlideScroller>();
  // The strip and the page start at 10 x 10, far from the sizes expected below, so a right size
  // can only have come from the scroller.
  engine::GameObject* strip = Box("Strip", {0, 0}, {10, 10}, &view->transform());
  s->Container = &RT(strip);
  engine::GameObject* page = Box("Page", {0, 0}, {10, 10}, &strip->transform());
  auto* grid = page->AddComponent<engine::GridLayoutGroup>();
  grid->padding.left = 20;
  grid->padding.right = 20;
  grid->padding.top = 10;
  grid->padding.bottom = 10;
  s->Pages = {&RT(page)};
  s->Dots = {Box("Dot", {0, 0}, {5, 5})->AddComponent<engine::Image>()};
  view->SetActive(true);
  Frames(1);
  // Adding has to lengthen the page list and the dot list together, since a dot stands for the
  // page with the same index.
  s->AddPage();
  ASSERT_EQ(s->Pages.size(), 2u);
  ASSERT_EQ(s->Dots.size(), 2u);
  EXPECT_NE(s->Pages[1].Get(), s->Pages[0].Get());
  EXPECT_EQ(s->Pages[1]->parent(), &strip->transform());
  // Lays out again for two pages: the strip becomes 2 * 400 = 800 wide at the viewport's height,
  // and a page takes the viewport's 400 x 300.
  s->SetSize();
  EXPECT_EQ(RT(strip).rect().size(), Vec2(800, 300));
  EXPECT_EQ(s->Pages[1]->rect().size(), Vec2(400, 300));
  EXPECT_EQ(grid->cellSize, Vec2(90, 140));  // (400 - 40) / 4 columns, (300 - 20) / 2 rows
}

TEST_F(Scroller, RemovingPagesDestroysEachPageAndDotOnce) {
  struct Case {
    int at;
    size_t left;
  };
  // Removal takes the page at the index and all pages after it. From three pages, index 1 leaves
  // one and index 0 leaves none, while 3, just past the end, and 7, far past it, remove nothing.
  for (const Case& c : std::vector<Case>{{1, 1}, {0, 0}, {3, 3}, {7, 3}}) {
    SCOPED_TRACE(c.at);
    SlideScroller* s = Make(3);
    // Taken before the removal, because the scroller's own lists forget the removed entries. These
    // Refs still tell afterwards which objects are gone.
    std::vector<engine::Ref<engine::GameObject>> pages, dots;
    for (auto& p : s->Pages) pages.emplace_back(&p->gameObject());
    for (auto& d : s->Dots) dots.emplace_back(&d->gameObject());
    s->RemovePagesAt(c.at);
    Frames(1);
    EXPECT_EQ(s->Pages.size(), c.left);
    EXPECT_EQ(s->Dots.size(), c.left);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<bool>(pages[i]), i < c.left);
      EXPECT_EQ(static_cast<bool>(dots[i]), i < c.left);
    }
    // A dead Ref can't tell one destruction from two, so the log has to show that nothing was
    // destroyed a second time.
    EXPECT_FALSE(log().ContainsSubstring("destroyed"));
    engine::Object::Destroy(&s->gameObject());
    Frames(1);
  }
}

TEST_F(Scroller, AnOldScrollersItemsPassTheirDragsOn) {
  engine::GameObject* view = Box("Viewport", {540, 960}, {400, 300});
  view->AddComponent<engine::Image>();
  view->SetActive(false);
  auto* s = view->AddComponent<OldSlideScroller>();
  engine::GameObject* strip = Box("Strip", {0, 0}, {800, 300}, &view->transform());
  RT(strip).SetPivot({0, 0});
  s->Container = &RT(strip);
  s->Pages = {&RT(Box("P0", {0, 0}, {10, 10}, &strip->transform())),
              &RT(Box("P1", {400, 0}, {10, 10}, &strip->transform()))};
  s->Dots = {Box("D0", {0, 0}, {5, 5})->AddComponent<engine::Image>(),
             Box("D1", {0, 0}, {5, 5})->AddComponent<engine::Image>()};
  view->SetActive(true);
  // an item covering the viewport, with a button of its own
  engine::GameObject* item = Box("Item", {540, 960}, {400, 300});
  item->AddComponent<engine::Image>();
  item->AddComponent<engine::Button>();
  // The item isn't a child of the viewport but lies over it, so it is the one that gets the drag.
  // This reference is the path by which the drag reaches the scroller.
  item->AddComponent<OldSlideScrollerButton>()->scroller = s;
  Frames(1);
  // Both ends lie on the item, which covers x from 340 to 740. The 200 pixels to the left are half
  // a page, enough to turn from page 0 to page 1.
  Input().Drag({640, 960}, {440, 960}, 8);
  Frames(10);
  EXPECT_EQ(s->AlignTarget(), 1);
  Seconds(1);
  EXPECT_EQ(s->value, 1);
}

class SafeArea : public WidgetsFixture {
 protected:
  void Configure(engine::EngineConfig& config) override {
    config.screen.width = 1000;
    config.screen.height = 2000;
    // 100 pixels are kept free at the bottom and at the top. As fractions of the 2000-pixel height
    // the area runs from 100 / 2000 = 0.05 to (100 + 1800) / 2000 = 0.95, which are the anchors
    // expected below; across the width it runs from 0 to 1.
    config.screen.safeArea = engine::Rect{0, 100, 1000, 1800};
  }
};

TEST_F(SafeArea, BothFittersAnchorToTheSafeArea) {
  engine::GameObject* padded = engine::ui::NewObject("Padded", &canvas->transform());
  padded->AddComponent<SafeAreaPadding>();
  engine::GameObject* fixed = engine::ui::NewObject("Fixed", &canvas->transform());
  auto* fixer = engine::ui::NewObject("Fixer", &canvas->transform())->AddComponent<IPhoneXUIFixer>();
  fixer->_safeAreasTransform = {&RT(fixed), nullptr, &RT(padded)};  // the list ends at its first empty entry
  Frames(2);
  for (engine::GameObject* go : {padded, fixed}) {
    SCOPED_TRACE(go->Name());
    EXPECT_EQ(RT(go).anchorMin(), Vec2(0, 0.05f));
    EXPECT_EQ(RT(go).anchorMax(), Vec2(1, 0.95f));
  }
  // With stretched anchors the size delta is what the rect adds to the anchored area, so zero
  // makes it fill the safe area exactly.
  EXPECT_EQ(RT(padded).sizeDelta(), Vec2(0, 0));
}

using Helpers = WidgetsFixture;

TEST_F(Helpers, ASafeAreaOfTheWholeDisplayAnchorsToTheCorners) {
  engine::GameObject* padded = Box("Padded", {10, 10});
  padded->AddComponent<SafeAreaPadding>();
  Frames(1);
  EXPECT_EQ(RT(padded).anchorMin(), Vec2(0, 0));
  EXPECT_EQ(RT(padded).anchorMax(), Vec2(1, 1));
  EXPECT_EQ(RT(padded).sizeDelta(), Vec2(0, 0));
}

TEST_F(Helpers, DepthScalesTheHeightThroughTheCurve) {
  engine::GameObject* go = SpawnObject("Tree");
  go->SetActive(false);
  auto* scaler = go->AddComponent<ScaleByPosition>();
  // The line through (0, 1) and (10, 2), so an input of 5 gives 1.5.
  scaler->dependence = engine::Curve::Linear(0, 1, 10, 2);
  scaler->ZOffset = 1;
  scaler->ZLengthMul = 0;  // read as 1
  scaler->Mul = 2;
  go->transform().SetPosition(Vec3(0, 0, 4));
  // Three different scales on the axes show that the height alone is set: y goes from 1 to 3 while
  // x keeps its 3.
  go->transform().SetLocalScale(Vec3(3, 1, 5));
  go->SetActive(true);
  Frames(2);
  EXPECT_NEAR(go->transform().localScale().y, 3, 1e-4);  // curve(1 + 4) = 1.5, times 2
  EXPECT_EQ(go->transform().localScale().x, 3);
  EXPECT_EQ(scaler->ZLengthMul, 1);
}

TEST_F(Helpers, AWidgetsWorldPointLiesOnTheCamerasRayAtTheDepthOfTheDistance) {
  auto* camera = SpawnObject("Camera")->AddComponent<engine::Camera>();
  camera->transform().SetPosition(Vec3(1, 2, -10));
  engine::GameObject* widget = Box("Widget", {540, 960});  // the screen's middle
  // The distance of 4 is measured from the start of the ray, not from the camera's position, which
  // is why the near plane's distance is added to z below.
  const Vec3 p = UIUtil::GetUIWdigetWorldPos(widget->transform(), *camera, 4);
  // the ray starts on the near plane
  EXPECT_NEAR(p.x, 1, 1e-3);
  EXPECT_NEAR(p.y, 2, 1e-3);
  EXPECT_NEAR(p.z, -10 + camera->nearClipPlane + 4, 1e-3);
  // off the middle, the point of the ray at that distance
  engine::GameObject* corner = Box("Corner", {1000, 1800});
  const Vec3 q = UIUtil::GetUIWdigetWorldPos(corner->transform(), *camera, 4);
  const engine::Ray ray = camera->ScreenPointToRay(Vec3(1000, 1800, 0));
  // Off the middle the ray is slanted, so the 4 units are a length along it and the point's depth
  // in z is a little less.
  EXPECT_NEAR(glm::length(q - ray.origin), 4, 1e-3);
  // The corner widget is right of and above the middle, so its point must lie on that side of the
  // camera's own x and y.
  EXPECT_GT(q.x, 1);
  EXPECT_GT(q.y, 2);
}

}  // namespace
}  // namespace widgets_test
