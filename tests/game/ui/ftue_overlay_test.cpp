// The tutorial overlay built from its shipped template on a screen canvas: the finger and the tooltip land on the
// object they point at, a tooltip near a side edge leans toward it, a delayed finger is replaced or cancelled, the
// blackout takes its colour by kind, lifts the object above it and swallows the taps beside it, the hides fade out
// before the objects go, and a bounce repeats until it is ended.
#include <gtest/gtest.h>

#include <cmath>

#include "bootstrap.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui.hpp"
#include "flow/ftue_utility.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

// Puts the shipped overlay on a fresh canvas for each test, adds target rectangles beside it, and
// checks what the overlay does to itself and to those targets. Targets are placed by their share
// of the canvas, so no test depends on a screen size. The overlay is reached through its single
// instance, which is why set-up clears the old one before creating the new one. Fades and delays
// are stepped in real seconds, and tests that tap or raycast must first spawn an event system.
class FTUEOverlay : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Types are registered before the template is loaded, since its components are created from
    // them by type.
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    FTUEUtility::ResetInstance();
    root = engine::ui::NewObject("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/ui/ftue_overlay");
    ASSERT_NE(tmpl, nullptr);
    engine::Object::Instantiate(*tmpl, &root->transform(), false);
    Frames(1);
    overlay = FTUEUtility::Instance();
    // This reference is wired up in the template, so a null here means that Instance() did not
    // return the overlay created above.
    ASSERT_NE(overlay->_tapRoot.Get(), nullptr) << "the shipped overlay, not a bare one";
  }
  // A button-sized rectangle at a share of the canvas width and height.
  engine::RectTransform* Button(float xShare, float yShare) {
    auto* go = engine::ui::NewObject("Button", &root->transform());
    auto* rect = static_cast<engine::RectTransform*>(&go->transform());
    // With both anchors on one point the size delta is the full size, 200 by 100, and a zero
    // anchored position puts the pivot exactly on that point of the canvas.
    rect->SetAnchorMin({xShare, yShare});
    rect->SetAnchorMax({xShare, yShare});
    rect->SetSizeDelta({200, 100});
    rect->SetAnchoredPosition({0, 0});
    go->AddComponent<engine::Image>();
    Frames(1);
    return rect;
  }
  // Compares x and y to within half a unit; depth plays no part in where something lands on the
  // canvas.
  static void ExpectAt(const engine::Transform& t, Vec3 at, const char* what) {
    EXPECT_NEAR(t.position().x, at.x, 0.5f) << what;
    EXPECT_NEAR(t.position().y, at.y, 0.5f) << what;
  }
  engine::GameObject* root = nullptr;
  FTUEUtility* overlay = nullptr;
};

TEST_F(FTUEOverlay, TheFingerAndTheTooltipLandOnTheButtonTheyPointAt) {
  auto* button = Button(0.6f, 0.3f);
  EXPECT_FALSE(overlay->_tapRoot->gameObject().activeSelf()) << "hidden until asked";
  overlay->ShowTap(*button);
  ASSERT_TRUE(overlay->_tapRoot->gameObject().activeSelf());
  EXPECT_TRUE(overlay->isTapActive);
  ExpectAt(*overlay->_tapRoot, button->position(), "finger");
  RealSeconds(0.25);
  EXPECT_FLOAT_EQ(overlay->_tapGroup->alpha, 1) << "faded in on real time";

  // The offset is added to the target's position, so the tooltip is expected 70 units above the
  // button.
  overlay->ShowToolTip("Jump!", *button, Vec2(0, 70));
  ASSERT_TRUE(overlay->_toolTipRoot->gameObject().activeSelf());
  EXPECT_EQ(overlay->_toolTipText->text, "Jump!");
  ExpectAt(*overlay->_toolTipRoot, button->position() + Vec3(0, 70, 0), "tooltip");
  RealSeconds(0.5);
  EXPECT_FLOAT_EQ(overlay->_toolTipGroup->alpha, 1);
  EXPECT_NEAR(overlay->_toolTipRoot->localScale().x, 1, 1e-4);
}

TEST_F(FTUEOverlay, ATooltipNearASideEdgeLeansTowardThatSide) {
  struct Case {
    float share, pivot;
  };
  // A pivot of 0.26 leaves 26% of the width left of the target and 74% right of it, keeping the
  // panel off the left edge; 0.74 mirrors this on the right. The share 0.79 pins the middle band,
  // so the right-hand switch lies between 0.79 and 0.9.
  for (const Case c : {Case{0.1f, 0.26f}, Case{0.5f, 0.5f}, Case{0.79f, 0.5f}, Case{0.9f, 0.74f}}) {
    auto* button = Button(c.share, 0.5f);
    overlay->ShowToolTip("Here", *button, Vec2(0));
    EXPECT_NEAR(overlay->_toolTipRoot->pivot().x, c.pivot, 1e-3f) << "at " << c.share;
    // Local zero is the pivot itself, so the beak stays over the target however far the panel is
    // shifted.
    EXPECT_EQ(overlay->_toolTipBeakRoot->localPosition().x, 0) << "at " << c.share;
  }
}

TEST_F(FTUEOverlay, ALaterDelayedFingerReplacesTheFirstAndHidingCancelsAPendingOne) {
  auto* first = Button(0.2f, 0.2f);
  auto* second = Button(0.8f, 0.7f);
  overlay->ShowTap(*first, 0.5f);
  RealSeconds(0.3);
  overlay->ShowTap(*second, 0.5f);
  // The first finger was due at 0.5 seconds and the second at 0.8. The clock now stands at 0.65,
  // where only a first delay left running could have shown one.
  RealSeconds(0.35);
  EXPECT_FALSE(overlay->isTapActive) << "the first delay ended but was replaced";
  RealSeconds(0.3);
  ASSERT_TRUE(overlay->isTapActive);
  EXPECT_EQ(overlay->TapTarget(), second);
  ExpectAt(*overlay->_tapRoot, second->position(), "the second finger");

  overlay->HideTap();
  overlay->ShowTap(*first, 0.3f);
  overlay->HideTap();
  // Outlasts the 0.3 second delay, so a pending finger that survived the hide would have appeared
  // by now.
  RealSeconds(0.5);
  EXPECT_FALSE(overlay->isTapActive);
  EXPECT_FALSE(overlay->_tapRoot->gameObject().activeSelf()) << "faded out, then gone";
}

TEST_F(FTUEOverlay, TheBlackoutTakesItsKindsColourAndLiftsTheObjectUntilItsHighlightEnds) {
  ASSERT_NE(overlay->_blackout.Get(), nullptr) << "the shipped overlay has its blackout";
  ASSERT_NE(overlay->_blackoutImage.Get(), nullptr);
  EXPECT_FALSE(overlay->_blackout->gameObject().activeSelf()) << "dark only while something is lifted";
  // Siblings are drawn in index order, so the lower index lies underneath.
  EXPECT_LT(overlay->_blackout->transform().GetSiblingIndex(), overlay->_tapRoot->GetSiblingIndex())
      << "the finger stands above the blackout";
  auto* button = Button(0.5f, 0.5f);
  auto* other = Button(0.2f, 0.2f);  // made after the overlay, like the menu's later screens
  Spawn<engine::EventSystem>("EventSystem");
  overlay->BeginHighlight(*button, FTUEType::Backdash);
  EXPECT_EQ(overlay->_blackoutImage->color.a, 0.55f) << "the shipped colour of the back-dash kind";
  ASSERT_TRUE(overlay->_blackout->gameObject().activeSelf());
  // The button had no canvas of its own; the highlight adds one with its own sorting order, which
  // lifts it above the blackout without moving it in the hierarchy.
  auto* lifted = button->gameObject().GetComponent<engine::Canvas>();
  ASSERT_NE(lifted, nullptr);
  EXPECT_TRUE(lifted->overrideSorting);
  EXPECT_EQ(lifted->sortingOrder, overlay->_sortingOrder);
  RealSeconds(0.35);
  EXPECT_FLOAT_EQ(overlay->_blackout->alpha, 1);
  // Drawn over screens made after it, and the lifted object still takes its tap.
  EXPECT_EQ(overlay->transform().GetSiblingIndex(), other->GetSiblingIndex() + 1);
  engine::PointerEventData data;
  data.position = overlay->ScreenPoint(*button);
  std::vector<engine::RaycastResult> hits;
  engine::EventSystem::current()->RaycastAll(data, hits);
  ASSERT_FALSE(hits.empty());
  // The first hit is the one that receives the tap, so the button must come before the blackout
  // that covers the same point.
  EXPECT_EQ(hits.front().gameObject.Get(), &button->gameObject());

  overlay->EndHighlight(*button);
  RealSeconds(0.35);
  EXPECT_FALSE(overlay->_blackout->gameObject().activeSelf());
  // The added canvas goes away with the highlight, so the button sorts with its siblings again.
  EXPECT_EQ(button->gameObject().GetComponent<engine::Canvas>(), nullptr);

  overlay->BeginHighlight(*button, FTUEType::Default);  // no entry of its own
  const engine::Color c = overlay->_blackoutImage->color;
  // Colour channels are not negative, so a zero sum means black: a kind without an entry falls
  // back to black at 0.392 alpha.
  EXPECT_EQ(c.r + c.g + c.b, 0);
  EXPECT_FLOAT_EQ(c.a, 0.392f);
}

TEST_F(FTUEOverlay, TheBlackoutSwallowsTapsBesideTheLiftedButtonUntilItsHighlightEnds) {
  Spawn<engine::EventSystem>("EventSystem");
  auto* lifted = Button(0.5f, 0.5f);
  auto* beside = Button(0.85f, 0.85f);  // a corner: the blackout covers the whole screen
  int liftedClicks = 0, besideClicks = 0;
  lifted->gameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++liftedClicks; });
  beside->gameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++besideClicks; });
  const auto tap = [&](const engine::Transform& t) {
    // The tap is a press and a release, and two frames let both be handled before the counts are
    // read.
    Input().Tap(overlay->ScreenPoint(t));
    Frames(2);
  };
  // The clear kind shows that taps are stopped by the blackout being there and not by how dark it
  // looks.
  for (const FTUEType kind : {FTUEType::Default, FTUEType::Attack}) {  // the attack kind's blackout is clear
    SCOPED_TRACE(static_cast<int>(kind));
    liftedClicks = besideClicks = 0;
    overlay->BeginHighlight(*lifted, kind);
    // Comes right after the highlight begins, while the blackout is still fading in; the same tap
    // is repeated once it is fully in.
    tap(*beside);
    RealSeconds(0.35);
    tap(*beside);
    EXPECT_EQ(besideClicks, 0) << "the blackout takes the tap beside the lesson, fading in or not";
    tap(*lifted);
    EXPECT_EQ(liftedClicks, 1) << "the lifted button still takes its tap";
    overlay->EndHighlight(*lifted);
    tap(*beside);
    EXPECT_EQ(besideClicks, 1) << "a fading blackout no longer stands in the way";
    // Lets the fade-out finish, so the next kind starts with no blackout left over from this one.
    RealSeconds(0.35);
  }
}

TEST_F(FTUEOverlay, ABounceRepeatsUntilItIsEndedAndLeavesTheScaleAtOne) {
  auto* button = Button(0.5f, 0.5f);
  overlay->StartBounce(*button, 0.2f, 0.3f, 0);
  // Keeps the peak over all frames, because the scale on one given frame may be back near 1
  // between bounces.
  float largest = 1;
  for (int i = 0; i < 60; ++i) {  // a second: three bounces
    Frames(1);
    largest = std::max(largest, button->localScale().x);
  }
  EXPECT_GT(largest, 1.05f);
  EXPECT_TRUE(overlay->Bouncing()) << "still repeating after three lengths";
  overlay->EndBounce(*button);
  EXPECT_FALSE(overlay->Bouncing());
  // Checked with no frame in between, so EndBounce itself must restore the scale.
  EXPECT_EQ(button->localScale(), Vec3(1));
  // Half a second falls inside what would be the second 0.3 second bounce, so a repeat still
  // running would show in the scale.
  Frames(30);
  EXPECT_EQ(button->localScale(), Vec3(1));
}

}  // namespace
