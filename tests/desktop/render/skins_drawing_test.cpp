// The shipped skins screen as the menu opens it, drawn at the reference size: its title, its back button and the
// cards' buttons have ink where they sit. With ZOLT_RENDER_PNG_DIR set, the drawing is also written there.
#include <cstdlib>
#include <filesystem>

#include "../../game/kit/shipped_level_fixture.hpp"
#include "engine/ui/text.hpp"
#include "meta/screen_skins.hpp"
#include "offscreen.hpp"
#include "ui/ui_manager.hpp"

namespace rendertest {
namespace {

using Zolt::UI::Composition;

class SkinsDrawing : public Offscreen<shippedlevel::ShippedLevelTest> {
 protected:
  // A positive inset pulls all four sides in, which keeps a button's edge pixels out of the count.
  // Zero takes the whole rect.
  static Box Area(const engine::GameObject& go, int inset = 0) {
    auto corners = static_cast<const engine::RectTransform&>(go.transform()).GetWorldCorners();
    return {int(corners[0].x) + inset, int(corners[0].y) + inset, int(corners[2].x) - inset, int(corners[2].y) - inset};
  }
};

TEST_F(SkinsDrawing, TheScreenDrawsItsTitleBackButtonAndCardButtons) {
  // The saved values are put in place before Boot, so the game starts up with them already there.
  Seed("COMPLETION", R"({"level":8,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":1})");
  Seed("FTUE_STATE", "99");
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"talentsUpgrade":true,"laboratoryButton":true})");
  Seed("COINS", "5000");
  Boot();
  // Each wait gives up after its limit, and the failure then prints Problems(). The tap below
  // needs the main menu to be the current composition first.
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  RealSeconds(1.5);
  ASSERT_TRUE(TapButton("WidgetSkinsButton/Root/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_SKINS; }, 5)) << Problems();
  // The composition can change before the screen has finished coming in, so some time passes
  // before the single Draw that all checks below read.
  RealSeconds(0.5);
  auto* screen = engine::Object::FindObjectOfType<Zolt::UI::NewScreenSkins>();
  ASSERT_NE(screen, nullptr);
  Draw();
  if (const char* dir = std::getenv("ZOLT_RENDER_PNG_DIR")) {
    EXPECT_TRUE(surface->SavePng((std::filesystem::path(dir) / "skins.png").string()));
  }

  engine::Transform* title = screen->transform().Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->gameObject().GetComponent<engine::Text>()->text, "皮肤");
  // Looks for plain white rather than the text's own colour, so a title drawn in another colour
  // fails as well.
  EXPECT_GT(surface->Count(
                [](Pixel p) {
                  return p.Near({255, 255, 255}, 40);
                },
                Area(title->gameObject())),
            20)
      << "no ink of the title";
  engine::Transform* back = screen->transform().Find("BackButton");
  ASSERT_NE(back, nullptr);
  const Box backArea = Area(back->gameObject(), 4);
  // Any ink counts here, whatever its colour, but it must cover more than half of the inset rect.
  EXPECT_GT(surface->Count(Ink, backArea), (backArea.x1 - backArea.x0) * (backArea.y1 - backArea.y0) / 2);
  // the coin skin's price button, in the buy button's yellow
  Zolt::UI::NewSkinScreenItem* card = screen->Card(Zolt::Data::SkinItemID::CYCLOPS);
  ASSERT_NE(card, nullptr);
  // The rect is that of the card's enabled buy button, pulled in by 6 on each side.
  const Box buy = Area(*card->_buyBtnEnabled.Get(), 6);
  // Only pixels within 30 of the yellow count, so a third of the area is enough. A 200 x 80 button
  // leaves 188 x 68 = 12784 pixels, of which more than 4261 must match.
  EXPECT_GT(surface->Count(
                [](Pixel p) {
                  return p.Near({250, 194, 26}, 30);
                },
                buy),
            (buy.x1 - buy.x0) * (buy.y1 - buy.y0) / 3);
}

}  // namespace
}  // namespace rendertest
