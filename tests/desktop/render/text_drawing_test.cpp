// Texts drawn with SDL_ttf: placement, styles, CJK glyphs, best fit, and metrics that agree with the drawing.
#include <SDL_ttf.h>

#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/testing/fixture.hpp"
#include "offscreen.hpp"
#include "render/text_renderer.hpp"

namespace rendertest {
namespace {

using namespace engine;

class TextDrawing : public Offscreen<engine::testing::EngineFixture> {
 protected:
  // A text in a 600 x 300 rect centred on the screen: x 240..840, y 810..1110.
  Text* Label(const std::string& s, float size, Color colour = Color::White()) {
    // The first label makes the canvas and later ones share it.
    if (!canvas) canvas = RootCanvas("Canvas");
    auto* t = Place(canvas->transform(), "Label", {540, 960}, {600, 300})->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = colour;
    return t;
  }
  Canvas* canvas = nullptr;
};

// These three can't overlap, since each needs its own channel above 120 and the other two below
// 80. Dim edge pixels such as (100, 0, 0) and mixes of two strong colours belong to none of them.
bool Reddish(Pixel p) { return p.r > 120 && p.g < 80 && p.b < 80; }
bool Greenish(Pixel p) { return p.g > 120 && p.r < 80 && p.b < 80; }
bool Bluish(Pixel p) { return p.b > 120 && p.r < 80 && p.g < 80; }

TEST_F(TextDrawing, AlignmentPlacesTheInkInEachOfTheNinePlaces) {
  Text* t = Label("HHHH", 60);
  for (int anchor = 0; anchor < 9; ++anchor) {
    SCOPED_TRACE(anchor);
    // The values run along each row, top row first: 5 is row 5 / 3 = 1 and column 5 % 3 = 2, the
    // middle right. The two switches below take the number apart the same way.
    t->alignment = static_cast<TextAnchor>(anchor);
    Draw();
    Box ink = surface->Bounds(Ink);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.x0, 240);
    EXPECT_LE(ink.x1, 840);
    EXPECT_GE(ink.y0, 810);
    EXPECT_LE(ink.y1, 1110);
    switch (anchor % 3) {
      case 0:
        // The ink may stand a little off the edge, because a glyph has some blank space at its
        // side. The vertical checks allow more, since a line is taller than its capital letters.
        EXPECT_LE(ink.x0, 250);
        break;
      case 1:
        EXPECT_NEAR(ink.centreX(), 540, 6);
        break;
      case 2:
        EXPECT_GE(ink.x1, 830);
        break;
    }
    switch (anchor / 3) {
      case 0:
        EXPECT_GE(ink.y1, 1110 - 30);
        break;
      case 1:
        EXPECT_NEAR(ink.centreY(), 960, 12);
        break;
      case 2:
        EXPECT_LE(ink.y0, 810 + 30);
        break;
    }
  }
}

TEST_F(TextDrawing, RichTextRunsDrawInTheirOwnColoursAndSizes) {
  Text* t = Label("<color=#ff0000>RRRR</color><color=#00ff00>GGGG</color>BBBB<size=120>B</size>", 50, Color::Blue());
  t->alignment = TextAnchor::MiddleLeft;
  // Keeps all runs on one line, without which comparing them from left to right would mean
  // nothing.
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  Draw();
  Box red = surface->Bounds(Reddish), green = surface->Bounds(Greenish), blue = surface->Bounds(Bluish);
  ASSERT_FALSE(red.empty() || green.empty() || blue.empty());
  EXPECT_LE(red.x1, green.x0 + 2) << "the red run sits left of the green one";
  EXPECT_LE(green.x1, blue.x0 + 2) << "untagged text takes the graphic's colour after them";
  // The blue box spans the small B's and the one at size 120. The red letters are size 50, so the
  // ratio should be near 120 / 50 = 2.4.
  EXPECT_GT(blue.y1 - blue.y0, (red.y1 - red.y0) * 2) << "the big glyph";
  EXPECT_GT(surface->Count(Reddish), 200);
}

TEST_F(TextDrawing, ChineseDrawsAsGlyphsNotAsTheMissingGlyphBox) {
  // SDL_ttf counts its inits, so the TTF_Quit below undoes only this one and leaves the renderer's
  // use of the library alone.
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFontIndex(zolt::desktop::CanvasRenderer::DefaultFontFile().c_str(), 40, 0);
  ASSERT_NE(font, nullptr);
  std::vector<std::string> missing;
  // Takes the first two of these characters that the font lacks. Two are needed to show that
  // missing characters share one shape.
  for (Uint32 cp : {0x10900u, 0x10300u, 0x1D100u, 0x13000u, 0x1F600u, 0x0F00u})
    if (!TTF_GlyphIsProvided32(font, cp) && missing.size() < 2) {
      // UTF-8 by hand, in four bytes from 0x10000 up and three below. 0x0F00 becomes E0 BC 80 and
      // 0x10900 becomes F0 90 A4 80. No candidate is below 0x800, so the shorter forms aren't
      // handled.
      std::string utf8;
      if (cp >= 0x10000)
        utf8 += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F))};
      else
        utf8 += char(0xE0 | (cp >> 12));
      utf8 += {char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
      missing.push_back(utf8);
    }
  TTF_CloseFont(font);
  TTF_Quit();
  ASSERT_EQ(missing.size(), 2u) << "two characters the font lacks";

  // Each glyph's ink as a set of pixels relative to its ink box.
  Text* t = Label("", 120);
  t->alignment = TextAnchor::MiddleCenter;
  // Draws a string and returns its ink measured from the corner of its own ink box, so two
  // drawings compare equal by shape even if they sit in different places. The label and size stay
  // the same throughout, which the comparison relies on.
  auto shape = [&](const std::string& s) {
    t->text = s;
    Draw();
    Box ink = surface->Bounds(Ink);
    std::set<std::pair<int, int>> pixels;
    for (int y = ink.y0; y < ink.y1; ++y)
      for (int x = ink.x0; x < ink.x1; ++x)
        if (Ink(surface->At(x, y))) pixels.emplace(x - ink.x0, y - ink.y0);
    return pixels;
  };
  const auto box1 = shape(missing[0]), box2 = shape(missing[1]);
  EXPECT_EQ(box1, box2) << "characters the font lacks all draw the same";
  std::vector<std::set<std::pair<int, int>>> glyphs;
  for (const char* s : {"关", "卡", "胜", "利"}) {
    SCOPED_TRACE(s);
    glyphs.push_back(shape(s));
    EXPECT_GT(glyphs.back().size(), 300u) << "ink";
    EXPECT_NE(glyphs.back(), box1) << "not the missing-glyph shape";
  }
  // Differing from the missing-glyph shape isn't enough, as the four could still all draw alike,
  // so each pair is compared too.
  for (size_t i = 0; i < glyphs.size(); ++i)
    for (size_t j = i + 1; j < glyphs.size(); ++j) EXPECT_NE(glyphs[i], glyphs[j]);
}

TEST_F(TextDrawing, WrappingAndOverflowDecideWhatShows) {
  // The first drawing uses the label's default overflow modes. Each later step changes one mode
  // and keeps the change before it.
  Text* t = Label("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen", 80);
  t->alignment = TextAnchor::UpperLeft;
  Draw();
  Box wrapped = surface->Bounds(Ink);
  EXPECT_LE(wrapped.x1, 840) << "wrapped at the rect's width";
  EXPECT_GE(wrapped.y0, 810) << "lines past the bottom are cut";
  EXPECT_GT(wrapped.y1 - wrapped.y0, 120) << "several lines";
  t->verticalOverflow = VerticalWrapMode::Overflow;
  Draw();
  EXPECT_LT(surface->Bounds(Ink).y0, 810) << "overflowing lines show below the rect";
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  Draw();
  Box line = surface->Bounds(Ink);
  EXPECT_GT(line.x1, 1000) << "one line running past the rect";
  // The ink of one line is under 80 tall, where the wrapped text above had to exceed 120.
  EXPECT_LT(line.y1 - line.y0, 80);
}

TEST_F(TextDrawing, BestFitShrinksTheTextIntoItsRect) {
  Text* t = Label("Best fit shrinks this", 200);
  // The label stays centred on (540, 960), so the rect is now x 390..690 and y 920..1000, the
  // limits checked below.
  RT(&t->gameObject()).SetSizeDelta({300, 80});
  t->alignment = TextAnchor::MiddleCenter;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->verticalOverflow = VerticalWrapMode::Overflow;
  Draw();
  // Shows that the text doesn't fit by itself, so the later checks can pass only through best fit.
  EXPECT_LT(surface->Bounds(Ink).x0, 390) << "at its own size it runs past the rect";
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 8;
  t->resizeTextMaxSize = 200;
  Draw();
  Box ink = surface->Bounds(Ink);
  EXPECT_LT(t->resolvedFontSize(), 60);
  EXPECT_GE(ink.x0, 390);
  EXPECT_LE(ink.x1, 690);
  EXPECT_GE(ink.y0, 920);
  EXPECT_LE(ink.y1, 1000);
  // Guards the other side: a text shrunk to the minimum size would also stay inside the rect.
  EXPECT_GT(ink.x1 - ink.x0, 250) << "as large as fits";
}

TEST_F(TextDrawing, InstalledMetricsAgreeWithTheDrawnWidthAndGoWithTheRenderer) {
  Text* t = Label("Measure me, 你好 WWW iii", 50);
  t->alignment = TextAnchor::MiddleLeft;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  float headless = 0;
  // Adds up the formula's width run by run, to compare with the measure the renderer has
  // installed.
  for (const auto& run : t->Runs()) headless += Text::HeadlessWidth(run.text, run.fontSize);
  const float measured = t->preferredWidth();
  EXPECT_GT(std::abs(measured - headless), 10) << "measured with the font, not the formula";
  Draw();
  Box ink = surface->Bounds(Ink);
  // The ink leaves out the blank space at both ends, so the slack is 3 percent plus 6: a measured
  // 500 allows a difference of 21.
  EXPECT_NEAR(float(ink.x1 - ink.x0), measured, measured * 0.03f + 6);
  EXPECT_NEAR(float(ink.x0), 240, 6);
  t->alignment = TextAnchor::MiddleRight;
  Draw();
  EXPECT_NEAR(float(surface->Bounds(Ink).x1), 840, 6);
  // Draw needs the renderer, so this comes after the last drawing. TearDown resets it again, which
  // does nothing on an empty pointer.
  canvases.reset();
  EXPECT_EQ(t->preferredWidth(), headless) << "the headless measure is back";
}

TEST_F(TextDrawing, GradientColoursTheCornersAndTheRunCacheStaysBounded) {
  Text* t = Label("HHHH", 200);
  t->alignment = TextAnchor::MiddleCenter;
  t->enableVertexGradient = true;
  t->colorGradient.topLeft = t->colorGradient.topRight = Color::Red();
  t->colorGradient.bottomLeft = t->colorGradient.bottomRight = Color::Blue();
  Draw();
  Box ink = surface->Bounds(Ink);
  Pixel top = surface->At(int(ink.x0 + 4), ink.y1 - 4);
  // Strips 20 high along the top and bottom of the ink. The colour changes gradually between them,
  // so only the ends are sure to lean clearly to red or blue.
  Box upper{ink.x0, ink.y1 - 20, ink.x1, ink.y1}, lower{ink.x0, ink.y0, ink.x1, ink.y0 + 20};
  EXPECT_GT(surface->Count([](Pixel p) { return p.r > p.b + 40; }, upper), 100) << top.r;
  EXPECT_GT(surface->Count([](Pixel p) { return p.b > p.r + 40; }, lower), 100);
  EXPECT_EQ(surface->Count([](Pixel p) { return p.b > p.r + 40; }, upper), 0);

  // A counter that changes every frame keeps only the most recent renderings.
  zolt::desktop::TextRenderer text(surface->renderer(), zolt::desktop::CanvasRenderer::DefaultFontFile(), 16);
  const zolt::desktop::TextRenderer::Run* first = nullptr;
  for (int i = 0; i < 200; ++i) {
    auto* run = text.Render(std::to_string(i), 40, false, false);
    ASSERT_NE(run, nullptr);
    // Only the last pointer is kept, as the runs before it may already have been dropped from the
    // cache.
    if (i == 199) first = run;
  }
  EXPECT_LE(text.cachedRuns(), 16u);
  // The same pointer means the cached run came back and wasn't rendered again.
  EXPECT_EQ(text.Render("199", 40, false, false), first) << "a recent run is reused";
}

TEST_F(TextDrawing, AFontThatCannotBeOpenedIsAnErrorNamingTheFile) {
  std::filesystem::path notFont = std::filesystem::temp_directory_path() / "zolt_not_a_font.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is opened as a font.
  std::ofstream(notFont) << "not a font";
  // One file doesn't exist and the other exists but holds no font, so both ways of failing to open
  // are tried.
  for (const std::filesystem::path& file : {std::filesystem::path("/nonexistent/font.ttc"), notFont}) {
    SCOPED_TRACE(file.string());
    try {
      zolt::desktop::CanvasRenderer bad(surface->renderer(), *targets, file);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // A failed check here doesn't leave the test, so the temporary file is still removed below.
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove(notFont);
}

}  // namespace
}  // namespace rendertest
