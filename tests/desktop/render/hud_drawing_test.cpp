// The shipped HUD and screens drawn at the reference size: no error, and ink inside every visible text's rect.
// With ZOLT_RENDER_PNG_DIR set, each drawing is also written there as a PNG to look at.
#include <cstdlib>
#include <filesystem>

#include "../../game/ui/hud_fixture.hpp"
#include "engine/assets/instantiate.hpp"
#include "offscreen.hpp"

namespace rendertest {
namespace {

// Each test calls Show, then Frames, then Draw, and only then looks at pixels. Draw clears the
// surface first, so the checks see just the latest drawing.
class HudDrawing : public Offscreen<hudtest::HudKit> {
 protected:
  // A path that doesn't load gives null rather than a failure here, so callers assert the result
  // before they use it.
  engine::GameObject* Show(const std::string& path) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(path);
    if (!tmpl) return nullptr;
    return engine::Object::Instantiate(*tmpl, &canvas->transform(), false);
  }

  // Each shown text with something to say has ink inside its rect on the screen.
  void ExpectInkInTexts(engine::GameObject& root) {
    int checked = 0;
    for (auto* text : root.GetComponentsInChildren<engine::Text>()) {
      if (!text->isActiveAndEnabled() || text->PlainText().find_first_not_of(" \n") == std::string::npos) continue;
      // A text this faint blends into what lies behind it: white at alpha 0.2 over black comes out
      // near 51, far from the 255 looked for below.
      if (text->drawColor().a < 0.3f) continue;
      auto corners = text->rectTransform().GetWorldCorners();
      // Corner 0 is the lower left and corner 2 the upper right. The + 1 makes up for int()
      // cutting the fraction, since a Box leaves out its x1 and y1.
      Box area{int(corners[0].x), int(corners[0].y), int(corners[2].x) + 1, int(corners[2].y) + 1};
      area.x0 = std::max(area.x0, 0), area.y0 = std::max(area.y0, 0);
      area.x1 = std::min(area.x1, 1080), area.y1 = std::min(area.y1, 1920);
      // A text wholly off the screen ends up here, for example x 1200..1300 becomes 1200..1080. It
      // must be skipped, because Count takes an empty area to mean the whole surface.
      if (area.empty()) continue;
      Pixel colour{int(text->color.r * 255), int(text->color.g * 255), int(text->color.b * 255)};
      EXPECT_GT(surface->Count([&](Pixel p) { return p.Near(colour, 40); }, area), 20)
          << "no ink of \"" << text->PlainText() << "\" on " << text->gameObject().Name();
      ++checked;
    }
    // Without this, a screen whose texts were all skipped would pass.
    EXPECT_GT(checked, 0);
  }

  void Save(const std::string& name) {
    if (const char* dir = std::getenv("ZOLT_RENDER_PNG_DIR")) {
      EXPECT_TRUE(surface->SavePng((std::filesystem::path(dir) / (name + ".png")).string()));
    }
  }
};

TEST_F(HudDrawing, TheLevelHudDrawsItsTextsAndButtons) {
  engine::GameObject* controls = Show("templates/ui/screen_controls");
  engine::GameObject* top = Show("templates/ui/screen_top_hud");
  engine::GameObject* level = Show("templates/ui/widget_level");
  ASSERT_TRUE(controls && top && level);
  Frames(2);
  // Counted after loading and two frames, so only errors logged by the drawing itself fail the
  // test.
  const int errors = log().Count(engine::LogLevel::Error);
  Draw();
  Save("hud");
  EXPECT_EQ(log().Count(engine::LogLevel::Error), errors) << ::testing::PrintToString(log().Texts());
  ExpectInkInTexts(*top);
  ExpectInkInTexts(*level);
  // The pause button is drawn where it sits.
  auto* pause = top->transform().Find("Pause");
  ASSERT_NE(pause, nullptr);
  auto corners = static_cast<engine::RectTransform*>(pause)->GetWorldCorners();
  Box area{int(corners[0].x) + 4, int(corners[0].y) + 4, int(corners[2].x) - 4, int(corners[2].y) - 4};
  EXPECT_GT(surface->Count(Ink, area), (area.x1 - area.x0) * (area.y1 - area.y0) / 2);
}

TEST_F(HudDrawing, ThePopupsAndResultScreensDrawTheirTexts) {
  // Counted before the first Show, so errors from loading and running the screens count here too.
  const int errors = log().Count(engine::LogLevel::Error);
  for (const char* name : {"popup_revive", "screen_win_result", "screen_defeat_result"}) {
    SCOPED_TRACE(name);
    engine::GameObject* screen = Show(std::string("templates/ui/") + name);
    ASSERT_NE(screen, nullptr);
    Frames(2);
    Draw();
    Save(name);
    ExpectInkInTexts(*screen);
    // Draw renders every canvas, so a screen left alive would show up in the next one's drawing.
    engine::Object::DestroyImmediate(screen);
  }
  EXPECT_EQ(log().Count(engine::LogLevel::Error), errors) << ::testing::PrintToString(log().Texts());
}

}  // namespace
}  // namespace rendertest
