#pragma once
// Text labels. With richText on, the tags <color=...>, <b>, <i> and <size=N> (and their closing tags) style the text
// and are left out of its metrics; other or unmatched tags stay as literal text. The four-corner colour gradient is
// stored for the desktop renderer.
//
// Metrics: a run's width comes from a measure function. Headless it is the font-free formula
// fontSize × (0.55 per glyph, 1.0 per CJK glyph), so sizes are the same on every machine; the desktop front end
// installs SDL_ttf measuring. A line is as tall as its largest font size × lineSpacing. preferredWidth is the widest
// unwrapped line; preferredHeight wraps at the rect's width when horizontalOverflow is Wrap (at spaces, between CJK
// glyphs, and inside a word only when the word alone is too wide).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct VertexGradient {
  Color topLeft = Color::White();
  Color topRight = Color::White();
  Color bottomLeft = Color::White();
  Color bottomRight = Color::White();
  ENGINE_STRUCT_FIELDS(topLeft, topRight, bottomLeft, bottomRight)
};

// A stretch of text with one style, after tags are resolved.
struct TextRun {
  std::string text;
  float fontSize = 0;
  bool bold = false;
  bool italic = false;
  bool hasColor = false;  // a <color> tag applies; otherwise the graphic's colour does
  Color color;
};

// Bytes [begin, end) of runs[run].text, placed x from the left of its line.
struct TextSpan {
  size_t run = 0;
  size_t begin = 0, end = 0;
  float x = 0, width = 0;
};

struct TextLine {
  std::vector<TextSpan> spans;
  float width = 0;
  float height = 0;    // largest font size × lineSpacing
  float fontSize = 0;  // largest font size on the line
};

// The text broken into lines as its metrics see it, for a renderer to draw exactly what layout measured.
struct TextLayout {
  std::vector<TextRun> runs;
  std::vector<TextLine> lines;
  float width = 0, height = 0;
};

class Text : public Graphic, public ILayoutElement {
  ENGINE_TYPE(Text, Graphic, "engine.Text")
 public:
  std::string text;
  float fontSize = 36;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool enableVertexGradient = false;
  VertexGradient colorGradient;
  // Best fit: draw at the largest whole size in [min, max] at which the text fits its rect; <size> tags scale along.
  bool resizeTextForBestFit = false;
  float resizeTextMinSize = 10;
  float resizeTextMaxSize = 40;
  ENGINE_FIELDS(text, fontSize, fontStyle, alignment, richText, lineSpacing, horizontalOverflow, verticalOverflow,
                enableVertexGradient, colorGradient, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize)
 public:
  // The styled runs; a run never spans a line break ("\n" is its own run).
  std::vector<TextRun> Runs() const;
  // The text without its tags (the text itself when richText is off).
  std::string PlainText() const;
  float preferredWidth() const;
  float preferredHeight() const;
  Vec2 preferredSize() const { return {preferredWidth(), preferredHeight()}; }
  // Line count when laid out at the given width (0 or less: no wrapping).
  int LineCount(float wrapWidth) const;
  // The lines at the given width (0 or less: no wrapping), every size multiplied by sizeScale.
  TextLayout LayoutLines(float wrapWidth, float sizeScale = 1) const;
  // The size the text is drawn at: fontSize, or the best fit when that is on (the minimum when nothing fits).
  float resolvedFontSize() const;

  float LayoutValue(LayoutProperty p) const override;
  uint64_t LayoutInputHash() const override;

  // Width of one run of text in one style.
  using Measure = std::function<float(std::string_view utf8, float fontSize, bool bold, bool italic)>;
  static void SetMeasure(Measure m);  // an empty function restores the headless formula
  static float HeadlessWidth(std::string_view utf8, float fontSize);
  static bool IsCjk(char32_t c);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Layouts ask for the same sizes many times per rebuild: keep the last results, keyed by every input.
  struct Measured {
    uint64_t key = 0;
    float wrapWidth = -1;
    float width = 0, height = 0;
    int lines = 0;
  };
  const Measured& MeasureAt(float wrapWidth) const;
  mutable Measured cache_[2];  // unwrapped, wrapped
  mutable uint64_t bestFitKey_ = 0;
  mutable float bestFitSize_ = 0;
};

}  // namespace engine
