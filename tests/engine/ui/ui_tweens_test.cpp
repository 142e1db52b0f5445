/*
 * Starts each tween shortcut on a single widget and compares the property half way and after the
 * end with a table of expected values. The cases run in order and share the widget, so each one
 * begins where the previous case for that property left it. A second test checks that tweens stop
 * when killed through their target or when the target is destroyed, with no exception logged.
 */
#include "engine/ui/ui_tweens.hpp"

#include "ui_fixture.hpp"

namespace uitest {
namespace {

using UiTweensTest = engine::testing::EngineFixture;

TEST_F(UiTweensTest, ShortcutsDriveTheirPropertyFromItsCurrentValue) {
  GameObject* go = ui::NewObject("Widget");
  RectTransform& rt = RT(go);
  rt.SetAnchoredPosition({10, 20});
  auto* group = go->AddComponent<CanvasGroup>();
  auto* image = go->AddComponent<Image>();
  image->color = Color(0.2f, 0.4f, 0.6f, 1);
  image->fillAmount = 0;
  struct Case {
    const char* name;
    std::function<TweenRef()> start;
    std::function<Vec4()> read;
    Vec4 half, end;
  };
  // Reordering the cases changes the expected numbers. The colour case starts from the alpha of 0
  // left by the fade before it, so half way is (0.6, 0.7, 0.8, 0.5); the y-only case starts from y
  // = 60 and passes 30. Values of fewer than four components are padded with zeros or repeated.
  std::vector<Case> cases = {
      {"fade group", [&] { return tw::Fade(*group, 0, 1); }, [&] { return Vec4(group->alpha); }, Vec4(0.5f), Vec4(0)},
      {"fade graphic keeps its colour", [&] { return tw::Fade(*image, 0, 1); },
       [&] { return Vec4(image->color.r, image->color.g, image->color.b, image->color.a); },
       Vec4(0.2f, 0.4f, 0.6f, 0.5f), Vec4(0.2f, 0.4f, 0.6f, 0)},
      {"colour", [&] { return tw::Color(*image, Color(1, 1, 1, 1), 1); },
       [&] { return Vec4(image->color.r, image->color.g, image->color.b, image->color.a); },
       Vec4(0.6f, 0.7f, 0.8f, 0.5f), Vec4(1)},
      {"fill", [&] { return tw::FillAmount(*image, 1, 1); }, [&] { return Vec4(image->fillAmount); }, Vec4(0.5f),
       Vec4(1)},
      {"anchored position",
       [&] {
         return tw::AnchorPos(rt, {30, 60}, 1);
       },
       [&] { return Vec4(rt.anchoredPosition(), 0, 0); }, Vec4(20, 40, 0, 0), Vec4(30, 60, 0, 0)},
      {"anchored y only", [&] { return tw::AnchorPosY(rt, 0, 1); }, [&] { return Vec4(rt.anchoredPosition(), 0, 0); },
       Vec4(30, 30, 0, 0), Vec4(30, 0, 0, 0)},
      {"size",
       [&] {
         return tw::SizeDelta(rt, {300, 200}, 1);
       },
       [&] { return Vec4(rt.rect().size(), 0, 0); }, Vec4(200, 150, 0, 0), Vec4(300, 200, 0, 0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The midpoints in the table hold for linear easing alone.
    c.start()->SetEase(Ease::Linear);
    Seconds(0.5);
    Vec4 half = c.read();
    // Runs to 1.1 s, past the one-second duration, so the end value must be reached and held.
    Seconds(0.6);
    Vec4 end = c.read();
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(half[k], c.half[k], 0.02f) << "half way, component " << k;
      EXPECT_NEAR(end[k], c.end[k], 1e-5f) << "end, component " << k;
    }
  }
}

TEST_F(UiTweensTest, DestroyingTheTargetEndsItsTweensSilently) {
  GameObject* go = ui::NewObject("Widget");
  auto* image = go->AddComponent<Image>();
  TweenRef fade = tw::Fade(*image, 0, 1);
  TweenRef move = tw::AnchorPos(RT(go), {100, 100}, 1);
  Frames(2);
  // The position tween belongs to the transform and the fade to the image, so this kills one of
  // the two. The fade is left for the destruction below to end.
  EXPECT_EQ(tw::Kill(&go->transform()), 1);
  EXPECT_FALSE(move->IsActive());
  Object::Destroy(go);
  Frames(3);
  EXPECT_FALSE(fade->IsActive());
  EXPECT_EQ(log().Count(LogLevel::Exception), 0);
}

}  // namespace
}  // namespace uitest
