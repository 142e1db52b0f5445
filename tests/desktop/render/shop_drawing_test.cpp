// The shop's screens, card and offers drawn at the reference size: each shows its title and its main buttons with
// ink where they sit, and draws without an error. With ZOLT_RENDER_PNG_DIR set, each drawing is also written there.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../game/ui/hud_fixture.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "offscreen.hpp"

namespace rendertest {
namespace {

class ShopDrawing : public Offscreen<hudtest::HudKit> {
 protected:
  engine::GameObject* Show(const std::string& path) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(path);
    if (!tmpl) return nullptr;
    return engine::Object::Instantiate(*tmpl, &canvas->transform(), false);
  }
  static Box AreaOf(engine::Transform& t, int inset) {
    auto c = static_cast<engine::RectTransform&>(t).GetWorldCorners();
    return Box{int(c[0].x) + inset, int(c[0].y) + inset, int(c[2].x) - inset, int(c[2].y) - inset};
  }
  // The text at a path says what it should and has ink in its rect.
  void ExpectText(engine::GameObject& root, const std::string& path, const std::string& says) {
    engine::Transform* at = root.transform().Find(path);
    ASSERT_NE(at, nullptr) << path;
    auto* text = at->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr) << path;
    EXPECT_EQ(text->text, says);
    const Pixel colour{int(text->color.r * 255), int(text->color.g * 255), int(text->color.b * 255)};
    EXPECT_GT(surface->Count([&](Pixel p) { return p.Near(colour, 40); }, AreaOf(*at, 0)), 20) << "no ink of " << says;
  }
  // A button is drawn in its own colour over most of its rect.
  void ExpectButton(engine::GameObject& root, const std::string& path) {
    engine::Transform* at = root.transform().Find(path);
    ASSERT_NE(at, nullptr) << path;
    auto* image = at->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr) << path;
    const Pixel colour{int(image->color.r * 255), int(image->color.g * 255), int(image->color.b * 255)};
    const Box area = AreaOf(*at, 4);
    EXPECT_GT(surface->Count([&](Pixel p) { return p.Near(colour, 30); }, area),
              (area.x1 - area.x0) * (area.y1 - area.y0) / 2)
        << path;
  }
  void Save(const std::string& name) {
    if (const char* dir = std::getenv("ZOLT_RENDER_PNG_DIR")) {
      EXPECT_TRUE(surface->SavePng((std::filesystem::path(dir) / (name + ".png")).string()));
    }
  }
};

TEST_F(ShopDrawing, EachScreenShowsItsTitleAndMainButtons) {
  struct Case {
    const char* name;
    const char* titlePath;
    const char* title;
    std::vector<std::string> buttons;
  } cases[] = {
      {"shop_screen", "Title", "SHOP", {"BackButton"}},
      {"bundle_screen", "Title", "STARTER PACK", {"BackButton"}},
      {"popup_no_ads", "Panel/Title", "REMOVE ADS", {"Panel/BuyButton", "Panel/BackButton"}},
      {"weekend_offer_screen", "Title", "HERO'S WEEKEND", {"BackButton"}},
      {"bundle_card_shop", "BundleName", "BUNDLE", {"EnabledState/BuyButton"}},
  };
  const int errors = log().Count(engine::LogLevel::Error);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* screen = Show(std::string("templates/meta/") + c.name);
    ASSERT_NE(screen, nullptr);
    Frames(2);
    Draw();
    Save(c.name);
    ExpectText(*screen, c.titlePath, c.title);
    for (const std::string& b : c.buttons) ExpectButton(*screen, b);
    engine::Object::DestroyImmediate(screen);
  }
  EXPECT_EQ(log().Count(engine::LogLevel::Error), errors) << ::testing::PrintToString(log().Texts());
}

}  // namespace
}  // namespace rendertest
