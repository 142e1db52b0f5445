/*
 * Turns text with optional rich-text tags into styled runs, breaks them into lines and measures
 * the result. ParseRuns strips the tags, Lines splits the runs into glyphs per hard line, and
 * LayOut wraps those and sums the metrics, recording spans only when asked. Size queries go
 * through the cache in MeasureAt, while best fit repeats LayOut at several scales. Both caches are
 * keyed by a hash of the inputs plus a generation that SetMeasure bumps, so nothing clears them by
 * hand.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

Text::Measure& CustomMeasure() {
  static Text::Measure m;
  return m;
}
uint64_t g_measureGeneration = 1;  // bumped by SetMeasure, so cached sizes of the old measure are not reused

// Decodes one UTF-8 code point at s[i], advancing i; a malformed byte reads as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the sequence length, and 0 marks a byte that cannot start
  // one, such as a stray continuation byte. A sequence cut off by the end of s counts as malformed
  // too, so the loop below never reads past it.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xfffd;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c >> 6) != 0x2) {
      // Only the lead byte is skipped, so an ASCII character that broke the sequence is still
      // decoded next. Every path advances i, which the callers' loops need in order to end.
      ++i;
      return 0xfffd;
    }
    // Each continuation byte adds six bits: for the bytes E6 BC A2, cp goes 0x6, 0x1bc, 0x6f22.
    cp = (cp << 6) | (c & 0x3f);
  }
  i += static_cast<size_t>(len);
  return cp;
}

struct Style {
  float size;
  bool bold, italic, hasColor;
  Color color;
};

// Reads two characters per channel after the #; with three pairs alpha keeps its preset 255, so
// #ff8000 gives about (1, 0.502, 0, 1). out is written only once every pair has parsed, so a
// failure leaves it untouched.
bool ParseHexColor(std::string_view v, Color& out) {
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  int parts[4] = {0, 0, 0, 255};
  for (size_t k = 0; k < (v.size() - 1) / 2; ++k) {
    auto sub = v.substr(1 + k * 2, 2);
    auto [p, ec] = std::from_chars(sub.data(), sub.data() + 2, parts[k], 16);
    if (ec != std::errc() || p != sub.data() + 2) return false;
  }
  out = Color(parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f);
  return true;
}

bool ParseColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') return ParseHexColor(v, out);
  static const struct {
    const char* name;
    const char* hex;
  } named[] = {{"aqua", "#00ffff"},    {"black", "#000000"},    {"blue", "#0000ff"},      {"brown", "#a52a2a"},
               {"cyan", "#00ffff"},    {"darkblue", "#0000a0"}, {"fuchsia", "#ff00ff"},   {"green", "#008000"},
               {"grey", "#808080"},    {"gray", "#808080"},     {"lightblue", "#add8e6"}, {"lime", "#00ff00"},
               {"magenta", "#ff00ff"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
               {"orange", "#ffa500"},  {"purple", "#800080"},   {"red", "#ff0000"},       {"silver", "#c0c0c0"},
               {"teal", "#008080"},    {"white", "#ffffff"},    {"yellow", "#ffff00"}};
  for (auto& n : named)
    if (v == n.name) return ParseHexColor(n.hex, out);
  return false;
}

bool ParseSize(std::string_view v, float& out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty()) return false;
  double d = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  // Requiring the parse to reach the end rejects "12px", and !(d > 0) turns away zero, negatives
  // and NaN alike.
  if (ec != std::errc() || p != v.data() + v.size() || !(d > 0)) return false;
  out = static_cast<float>(d);
  return true;
}

enum class TagKind { Bold, Italic, Size, Color };

// Walks the text once with the style in force and a stack of open tags. A run ends where a tag
// takes effect, and each newline becomes a run of its own, which Lines relies on. Unknown tags,
// bad values and closing tags that do not match the innermost open one stay in the text as
// characters.
std::vector<TextRun> ParseRuns(const Text& t) {
  std::vector<TextRun> runs;
  Style style{t.fontSize, t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic,
              t.fontStyle == FontStyle::Italic || t.fontStyle == FontStyle::BoldAndItalic, false, Color()};
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    runs.push_back(TextRun{std::move(current), style.size, style.bold, style.italic, style.hasColor, style.color});
    current.clear();
  };
  auto newline = [&] {
    flush();
    runs.push_back(TextRun{"\n", style.size, style.bold, style.italic, style.hasColor, style.color});
  };
  std::vector<std::pair<TagKind, Style>> open;  // each open tag with the style it replaced
  std::string_view s = t.text;
  for (size_t i = 0; i < s.size();) {
    char ch = s[i];
    if (ch == '\n') {
      newline();
      ++i;
      continue;
    }
    if (ch == '<' && t.richText) {
      size_t close = s.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!tag.empty() && tag[0] == '/') {
          std::string_view name = tag.substr(1);
          TagKind kind{};
          bool known = true;
          if (name == "b")
            kind = TagKind::Bold;
          else if (name == "i")
            kind = TagKind::Italic;
          else if (name == "size")
            kind = TagKind::Size;
          else if (name == "color")
            kind = TagKind::Color;
          else
            known = false;
          // Only the innermost open tag can be closed; anything else is text.
          if (known && !open.empty() && open.back().first == kind) {
            // The text collected so far belongs to the old style, so it is flushed before the
            // style changes. Restoring the saved style makes a nested size tag return to the outer
            // size, not to fontSize.
            flush();
            style = open.back().second;
            open.pop_back();
            handled = true;
          }
        } else if (tag == "b" || tag == "i") {
          flush();
          open.emplace_back(tag == "b" ? TagKind::Bold : TagKind::Italic, style);
          (tag == "b" ? style.bold : style.italic) = true;
          handled = true;
        } else if (tag.substr(0, 5) == "size=") {
          float size = 0;
          if (ParseSize(tag.substr(5), size)) {
            flush();
            open.emplace_back(TagKind::Size, style);
            style.size = size;
            handled = true;
          }
        } else if (tag.substr(0, 6) == "color=") {
          Color c;
          if (ParseColor(tag.substr(6), c)) {
            flush();
            open.emplace_back(TagKind::Color, style);
            style.hasColor = true;
            style.color = c;
            handled = true;
          }
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // Copying single bytes keeps UTF-8 intact, since '<' and '\n' never occur inside a multi-byte
    // sequence. An unhandled '<' also lands here, and scanning resumes right after it, so a valid
    // tag further on is still found.
    current.push_back(ch);
    ++i;
  }
  flush();
  return runs;
}

struct Glyph {
  float width;
  float size;
  bool space;
  bool cjk;
  size_t run;
  size_t begin, end;  // bytes of the run's text
};

float GlyphWidth(std::string_view utf8, char32_t cp, float fontSize, const TextRun& run) {
  if (auto& m = CustomMeasure()) return m(utf8, fontSize, run.bold, run.italic);
  // At size 10 a Latin letter is 5.5 wide and a CJK one 10. HeadlessWidth uses the same ratios, so
  // the two must change together.
  return fontSize * (Text::IsCjk(cp) ? 1.0f : 0.55f);
}

// Hard lines of glyphs.
std::vector<std::vector<Glyph>> Lines(const std::vector<TextRun>& runs, float sizeScale) {
  std::vector<std::vector<Glyph>> lines(1);
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto& run = runs[r];
    if (run.text == "\n") {
      lines.emplace_back();
      continue;
    }
    std::string_view s = run.text;
    const float size = run.fontSize * sizeScale;
    for (size_t i = 0; i < s.size();) {
      size_t start = i;
      char32_t cp = NextCodePoint(s, i);
      lines.back().push_back(Glyph{GlyphWidth(s.substr(start, i - start), cp, size, run), size,
                                   cp == U' ' || cp == U'\t' || cp == 0x3000, Text::IsCjk(cp), r, start, i});
    }
  }
  return lines;
}

struct Metrics {
  float width = 0;
  float height = 0;
  int lines = 0;
};

// Lays the glyphs out, wrapping at wrapWidth when it is positive; fills `out` with the placed glyphs when given.
Metrics LayOut(const Text& t, const std::vector<TextRun>& runs, float wrapWidth, float sizeScale,
               std::vector<TextLine>* out) {
  Metrics m;
  // Empty text, or tags with nothing between them, measures zero with no lines. A lone newline, by
  // contrast, yields two lines.
  if (runs.empty()) return m;
  const float spacing = t.lineSpacing;
  const float eps = 1e-3f;
  for (const auto& glyphs : Lines(runs, sizeScale)) {
    float lineWidth = 0, lineSize = 0, pendingSpace = 0;
    bool lineEmpty = true, afterWrap = false;
    TextLine line;
    std::vector<const Glyph*> pending;  // spaces that count once a word follows them on the line
    // Glyphs of one run whose bytes touch are merged, so "hello world" in one style on one line
    // becomes a single span of bytes 0 to 11. x counts from the start of the line.
    auto emit = [&](const Glyph& g, float x) {
      if (!out) return;
      if (!line.spans.empty()) {
        TextSpan& last = line.spans.back();
        if (last.run == g.run && last.end == g.begin) {
          last.end = g.end;
          last.width = x + g.width - last.x;
          return;
        }
      }
      line.spans.push_back(TextSpan{g.run, g.begin, g.end, x, g.width});
    };
    // Pending spaces are dropped uncounted here, so spaces after a word never widen the line they
    // end. The largest placed glyph sets the height; a line without glyphs takes the text's base
    // size, which gives blank lines their height.
    auto endLine = [&] {
      m.width = std::max(m.width, lineWidth);
      float size = lineSize > 0 ? lineSize : t.fontSize * sizeScale;
      m.height += size * spacing;
      ++m.lines;
      if (out) {
        line.width = lineWidth;
        line.fontSize = size;
        line.height = size * spacing;
        out->push_back(std::move(line));
        line = TextLine();
      }
      pending.clear();
      lineWidth = lineSize = pendingSpace = 0;
      lineEmpty = true;
    };
    auto place = [&](const Glyph& g) {
      emit(g, lineWidth);
      lineWidth += g.width;
      lineSize = std::max(lineSize, g.size);
      lineEmpty = false;
    };
    // Gives the held-back spaces their position and width once a word follows them on the same
    // line. After a wrap the list is already empty and this adds nothing.
    auto commitPending = [&] {
      float x = lineWidth;
      for (const Glyph* g : pending) {
        emit(*g, x);
        x += g->width;
      }
      pending.clear();
      lineWidth += pendingSpace;
      pendingSpace = 0;
    };
    const bool wraps = wrapWidth > 0;
    for (size_t i = 0; i < glyphs.size();) {
      // A token: a run of spaces, one CJK glyph, or a word.
      size_t end = i + 1;
      // Spaces are tested before CJK because U+3000 counts as both, and it has to be held back
      // like any other space.
      if (glyphs[i].space) {
        while (end < glyphs.size() && glyphs[end].space) ++end;
      } else if (!glyphs[i].cjk) {
        while (end < glyphs.size() && !glyphs[end].space && !glyphs[end].cjk) ++end;
      }
      float w = 0, size = 0;
      for (size_t k = i; k < end; ++k) {
        w += glyphs[k].width;
        size = std::max(size, glyphs[k].size);
      }
      if (glyphs[i].space) {
        // Spaces count at the start of a line of the text, not where a wrap broke the line.
        if (!lineEmpty) {
          pendingSpace += w;
          for (size_t k = i; k < end; ++k) pending.push_back(&glyphs[k]);
        } else if (!afterWrap) {
          for (size_t k = i; k < end; ++k) {
            emit(glyphs[k], lineWidth);
            lineWidth += glyphs[k].width;
          }
          lineSize = std::max(lineSize, size);
        }
        i = end;
        continue;
      }
      // The gap before the word counts towards the fit. With wrapWidth 50, size 10 and the
      // built-in widths, "hello world" needs 27.5 + 5.5 + 27.5 = 60.5, so "world" moves down and
      // the space vanishes. Checking lineEmpty avoids a blank line ahead of a word too wide for
      // any line.
      if (wraps && !lineEmpty && lineWidth + pendingSpace + w > wrapWidth + eps) {
        endLine();
        afterWrap = true;
      }
      commitPending();
      if (wraps && lineWidth + w > wrapWidth + eps) {
        // A word wider than the whole line breaks between glyphs.
        for (size_t k = i; k < end; ++k) {
          // At wrapWidth 20 and 5.5 per glyph, a ten-letter word splits into 3, 3, 3 and 1.
          // Breaking only a non-empty line means a glyph wider than wrapWidth still gets placed.
          if (!lineEmpty && lineWidth + glyphs[k].width > wrapWidth + eps) {
            endLine();
            afterWrap = true;
          }
          place(glyphs[k]);
        }
      } else {
        for (size_t k = i; k < end; ++k) place(glyphs[k]);
      }
      i = end;
    }
    endLine();
  }
  return m;
}

float RectWidth(const Text& t) {
  auto* rt = dynamic_cast<const RectTransform*>(&t.transform());
  return rt ? rt->rect().width : 0;
}

}  // namespace

bool Text::IsCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xa960 && c <= 0xa97f) ||
         (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
         (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3ffff);
}

float Text::HeadlessWidth(std::string_view utf8, float fontSize) {
  float w = 0;
  for (size_t i = 0; i < utf8.size();) w += fontSize * (IsCjk(NextCodePoint(utf8, i)) ? 1.0f : 0.55f);
  return w;
}

void Text::SetMeasure(Measure m) {
  CustomMeasure() = std::move(m);
  ++g_measureGeneration;
}

// Wrapped and unwrapped results have separate slots, so asking for preferredWidth and
// preferredHeight in turn does not evict either. Only the latest wrap width is kept, and the
// returned reference points into the slot, so a later call may overwrite it.
const Text::Measured& Text::MeasureAt(float wrapWidth) const {
  ui::detail::LayoutHash h;
  h.Add(std::string_view(text)).Add(fontSize).Add(static_cast<int>(fontStyle)).Add(richText).Add(lineSpacing);
  h.Bytes(&g_measureGeneration, sizeof g_measureGeneration);
  Measured& slot = cache_[wrapWidth > 0 ? 1 : 0];
  if (slot.key != h.h || slot.wrapWidth != wrapWidth) {
    Metrics m = LayOut(*this, ParseRuns(*this), wrapWidth, 1, nullptr);
    slot = Measured{h.h, wrapWidth, m.width, m.height, m.lines};
  }
  return slot;
}

std::vector<TextRun> Text::Runs() const { return ParseRuns(*this); }

std::string Text::PlainText() const {
  std::string out;
  for (const auto& r : ParseRuns(*this)) out += r.text;
  return out;
}

float Text::preferredWidth() const { return MeasureAt(0).width; }

// A wrapped height depends on the rect's current width, so the width has to be settled first. A
// width of 0, also used when there is no RectTransform, measures without wrapping.
float Text::preferredHeight() const {
  float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? RectWidth(*this) : 0;
  return MeasureAt(wrap).height;
}

int Text::LineCount(float wrapWidth) const { return MeasureAt(std::max(0.0f, wrapWidth)).lines; }

TextLayout Text::LayoutLines(float wrapWidth, float sizeScale) const {
  TextLayout out;
  out.runs = ParseRuns(*this);
  Metrics m = LayOut(*this, out.runs, wrapWidth, sizeScale, &out.lines);
  out.width = m.width;
  out.height = m.height;
  return out;
}

// With best fit on, finds the largest whole size within the limits whose layout fits the box; if
// even the smallest overflows, that one is returned anyway. The box is part of the key, so
// resizing the rect starts a new search.
float Text::resolvedFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  Vec2 box = rt ? rt->rect().size() : Vec2(0);
  const bool wraps = horizontalOverflow == HorizontalWrapMode::Wrap;
  ui::detail::LayoutHash h;
  h.Add(std::string_view(text)).Add(fontSize).Add(static_cast<int>(fontStyle)).Add(richText).Add(lineSpacing);
  h.Add(box.x).Add(box.y).Add(resizeTextMinSize).Add(resizeTextMaxSize).Add(wraps);
  h.Bytes(&g_measureGeneration, sizeof g_measureGeneration);
  if (bestFitKey_ == h.h) return bestFitSize_;
  auto runs = ParseRuns(*this);
  const float eps = 1e-3f;
  auto fits = [&](float size) {
    // Scaling keeps tagged sizes in proportion: with fontSize 20, trying 30 gives 1.5, and a run
    // tagged as size 40 is laid out at 60.
    float scale = fontSize > 0 ? size / fontSize : 1;
    Metrics m = LayOut(*this, runs, wraps ? box.x : 0, scale, nullptr);
    return m.width <= box.x + eps && m.height <= box.y + eps;
  };
  // Whole sizes, as a font rasteriser would use; the largest that fits, found by halving.
  int lo = static_cast<int>(std::ceil(std::max(1.0f, resizeTextMinSize)));
  int hi = static_cast<int>(std::floor(std::max(resizeTextMinSize, resizeTextMaxSize)));
  float best = static_cast<float>(lo);
  if (hi >= lo && fits(static_cast<float>(lo))) {
    while (lo < hi) {
      // Rounding up keeps mid above lo, so lo = mid makes progress: for 10 and 11 mid is 11, where
      // rounding down would give 10 and loop forever.
      int mid = lo + (hi - lo + 1) / 2;
      if (fits(static_cast<float>(mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    best = static_cast<float>(lo);
  }
  bestFitKey_ = h.h;
  bestFitSize_ = best;
  return best;
}

float Text::LayoutValue(LayoutProperty p) const {
  switch (p) {
    case LayoutProperty::MinWidth:
    case LayoutProperty::MinHeight:
      return 0;
    case LayoutProperty::PreferredWidth:
      return preferredWidth();
    case LayoutProperty::PreferredHeight:
      return preferredHeight();
    case LayoutProperty::FlexibleWidth:
    case LayoutProperty::FlexibleHeight:
      return -1;
  }
  return -1;
}

uint64_t Text::LayoutInputHash() const {
  ui::detail::LayoutHash h;
  h.Add(std::string_view(text)).Add(fontSize).Add(static_cast<int>(fontStyle)).Add(richText).Add(lineSpacing);
  // Included because it decides whether preferredHeight wraps. Colour is not hashed, so changing
  // it alone causes no rebuild.
  h.Add(static_cast<int>(horizontalOverflow));
  return h.h;
}

void Text::OnEnable() {
  Graphic::OnEnable();
  ui::detail::WatchLayoutInput(*this, *this);
}

void Text::OnDisable() {
  // The watch list holds raw pointers to this component, so its entry must be gone before the
  // object is.
  ui::detail::UnwatchLayoutInput(*this);
  Graphic::OnDisable();
}

}  // namespace engine
