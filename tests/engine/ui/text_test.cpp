/*
 * Checks how text is parsed into styled runs, measured, wrapped, laid out and fitted to a
 * rectangle, without a real font. The expected numbers rest on a simple formula: a Latin glyph is
 * 0.55 of the font size wide, a Chinese one the full size, and a line is as tall as its font size.
 * One test swaps that formula for its own measure and then puts it back, as the setting is shared
 * by all texts.
 */
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using TextTest = engine::testing::EngineFixture;

// At the default size of 10 a Latin glyph is 5.5 wide, the unit in which most widths below are
// written.
Text& MakeText(std::string s, float size = 10) {
  auto* t = ui::NewObject("Text")->AddComponent<Text>();
  t->text = std::move(s);
  t->fontSize = size;
  return *t;
}

TEST_F(TextTest, HeadlessMetricsCountGlyphsWithoutTheirTags) {
  struct Case {
    const char* text;
    bool richText;
    float width, height;
  };
  // Tags that are understood take no width, while refused ones count glyph by glyph. The bad
  // colour name leaves 12 + 1 + 8 = 21 glyphs, its closing tag included. With a size tag the
  // tallest run sets the height: 22 + 5.5 wide and 40 tall.
  const Case cases[] = {
      {"Hello", true, 5 * 5.5f, 10},
      {"你好", true, 2 * 10.0f, 10},
      {"ab你", true, 2 * 5.5f + 10, 10},
      {"a\nbcd", true, 3 * 5.5f, 20},
      {"<b>Hi</b> <color=#ff0000>you</color>", true, 6 * 5.5f, 10},
      {"<size=40>A</size>b", true, 0.55f * 40 + 5.5f, 40},
      {"<u>x</u>", true, 8 * 5.5f, 10},   // unknown tags are text
      {"x</b>", true, 5 * 5.5f, 10},      // so is a closing tag with nothing open
      {"<b>x</b>", false, 8 * 5.5f, 10},  // and every tag when rich text is off
      {"<color=nope>x</color>", true, 21 * 5.5f, 10},
      {"", true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text& t = MakeText(c.text);
    t.richText = c.richText;
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_NEAR(t.preferredWidth(), c.width, 1e-4);
    EXPECT_NEAR(t.preferredHeight(), c.height, 1e-4);
  }
}

TEST_F(TextTest, RunsCarryTheStyleOfTheirTags) {
  Text& t = MakeText("<color=red>R<b>B</b></color><i>i</i><color=#00FF0080>g</color>\n<size=20>s</size>", 12);
  auto runs = t.Runs();
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "R");
  EXPECT_TRUE(runs[0].hasColor);
  EXPECT_EQ(runs[0].color, Color(1, 0, 0, 1));
  // A nested tag adds to the style around it, so B is bold and still red.
  EXPECT_TRUE(runs[1].bold && runs[1].hasColor);
  EXPECT_TRUE(runs[2].italic && !runs[2].hasColor && !runs[2].bold);
  // The fourth hex pair is alpha: 80 is 128 of 255.
  EXPECT_NEAR(runs[3].color.a, 128 / 255.0f, 1e-6);
  // The line break outside the tags forms a run of its own, which brings the count to six.
  EXPECT_EQ(runs[4].text, "\n");
  EXPECT_EQ(runs[5].fontSize, 20);
  EXPECT_EQ(t.PlainText(), "RBig\ns");
}

TEST_F(TextTest, WrappingBreaksAtSpacesBetweenCjkGlyphsAndInsideOverlongWords) {
  struct Case {
    const char* text;
    float width;
    int lines;
  };
  // Width 0 means no wrapping. At 40, seven glyphs (38.5) fit; at 20, three (16.5), so ten letters
  // without a space split 3 + 3 + 3 + 1. Two Chinese glyphs fit into 25, and an empty line counts
  // as a line.
  const Case cases[] = {
      {"aaa bbb ccc", 0, 1}, {"aaa bbb ccc", 40, 2}, {"aaa bbb ccc", 20, 3},
      {"你好世界", 25, 2},   {"aaaaaaaaaa", 20, 4},  {"aaa\n\nbbb", 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " at " << c.width);
    EXPECT_EQ(MakeText(c.text).LineCount(c.width), c.lines);
  }
  // preferredHeight wraps at the rect's width unless the text overflows.
  Text& t = MakeText("aaa bbb ccc");
  RT(&t).SetSizeDelta({40, 10});
  EXPECT_NEAR(t.preferredHeight(), 20, 1e-4);
  t.lineSpacing = 1.5f;
  // Line spacing multiplies every line, a single one too: 2 × 10 × 1.5 = 30 here, and 15 once the
  // text no longer wraps.
  EXPECT_NEAR(t.preferredHeight(), 30, 1e-4);
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_NEAR(t.preferredHeight(), 15, 1e-4);
}

TEST_F(TextTest, InstalledMeasureReplacesTheHeadlessFormula) {
  Text::SetMeasure([](std::string_view glyph, float size, bool bold, bool) { return bold ? 2.0f : 1.0f; });
  Text& t = MakeText("ab<b>cd</b>");
  EXPECT_EQ(t.preferredWidth(), 6);
  // An empty function restores the built-in formula. Left out, the replacement would stay in force
  // for later texts.
  Text::SetMeasure({});
  EXPECT_NEAR(t.preferredWidth(), 4 * 5.5f, 1e-4);
}

TEST_F(TextTest, LaidOutLinesPlaceEachRunWhereTheMetricsPutIt) {
  // Width 40 holds "aaa bbb" (38.5) but not "ccc" after it; the space at the break belongs to no line.
  Text& t = MakeText("aaa <color=red>bbb</color> ccc");
  TextLayout layout = t.LayoutLines(40);
  ASSERT_EQ(layout.lines.size(), 2u);
  const TextLine& first = layout.lines[0];
  ASSERT_EQ(first.spans.size(), 2u);
  // A span names its run by index and its part of that run's text as a half-open range, begin to
  // end. The space stays in the first span because another word follows it on the line.
  EXPECT_EQ(
      layout.runs[first.spans[0].run].text.substr(first.spans[0].begin, first.spans[0].end - first.spans[0].begin),
      "aaa ");
  EXPECT_TRUE(layout.runs[first.spans[1].run].hasColor);
  EXPECT_NEAR(first.spans[1].x, 4 * 5.5f, 1e-4);
  EXPECT_NEAR(first.width, 7 * 5.5f, 1e-4);
  const TextSpan& wrapped = layout.lines[1].spans.at(0);
  EXPECT_EQ(layout.runs[wrapped.run].text.substr(wrapped.begin, wrapped.end - wrapped.begin), "ccc");
  EXPECT_NEAR(wrapped.x, 0, 1e-4);
  EXPECT_NEAR(layout.height, t.LineCount(40) * 10.0f, 1e-4);
  // A size scale scales every run, tagged sizes too.
  Text& sized = MakeText("a<size=20>b</size>");
  TextLayout doubled = sized.LayoutLines(0, 2);
  EXPECT_NEAR(doubled.width, 0.55f * 20 + 0.55f * 40, 1e-4);
  // The line reports the size of its largest run after scaling: 20 × 2.
  EXPECT_NEAR(doubled.lines[0].fontSize, 40, 1e-4);
}

TEST_F(TextTest, BestFitTakesTheLargestWholeSizeThatFitsTheRect) {
  Text& t = MakeText("aaaa bbbb", 10);
  RT(&t).SetSizeDelta({100, 30});
  EXPECT_EQ(t.resolvedFontSize(), 10) << "best fit is off";
  t.resizeTextForBestFit = true;
  t.resizeTextMinSize = 4;
  t.resizeTextMaxSize = 60;
  // One line of 9 glyphs fits up to 100 / (9 × 0.55) = 20.2; two wrapped lines of 4 at 30 / 2 = 15 and 100 / 2.2.
  EXPECT_EQ(t.resolvedFontSize(), 20);
  RT(&t).SetSizeDelta({50, 60});
  // The height would allow 60 / 2 = 30, so the width decides: 22.7, rounded down.
  EXPECT_EQ(t.resolvedFontSize(), 22) << "wrapped into two lines of 4 glyphs: 50 / 2.2";
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(t.resolvedFontSize(), 10) << "unwrapped: 50 / 4.95";
  RT(&t).SetSizeDelta({5, 5});
  EXPECT_EQ(t.resolvedFontSize(), 4) << "nothing fits: the minimum";
}

}  // namespace
}  // namespace uitest
