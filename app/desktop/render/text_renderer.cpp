/*
 * Measures and draws text with SDL_ttf. Measure scales widths taken from one large font, while
 * Draw lays the text out in local units, has Render make or find a white texture for each span at
 * its real pixel size, and places it as a tinted quad through the caller's conversion. Fonts and
 * rendered runs are kept in least-recently-used caches, so pointers to them hold only until a
 * later call evicts them.
 */
#include "render/text_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "engine/log/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

namespace zolt::desktop {

namespace {

// Widths are measured at this size and scaled: large enough that hinting hardly shifts them.
constexpr int kMeasureSize = 128;
// Fonts go one by one, the least recently used first, while the width table is simply emptied when
// full.
constexpr size_t kMaxFonts = 24;
constexpr size_t kMaxWidths = 16384;

int StyleBits(bool bold, bool italic) { return (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0); }

// Setting a style makes SDL_ttf drop its rendered glyphs, so an unchanged style is left alone.
void SetStyle(TTF_Font* f, int style) {
  if (TTF_GetFontStyle(f) != style) TTF_SetFontStyle(f, style);
}

// Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
SDL_Color ToSdl(engine::Color c) {
  auto u8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Distance(SDL_FPoint a, SDL_FPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Keeps room for at least one run: with a limit of 0, the eviction loop in Render would go on past
// an empty list.
TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile, size_t maxRuns)
    : renderer_(renderer), file_(fontFile), maxRuns_(std::max<size_t>(maxRuns, 1)) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf does not start: ") + TTF_GetError());
  // A .ttc holds several faces; the first is the regular one.
  measureFont_ = TTF_OpenFontIndex(file_.string().c_str(), kMeasureSize, 0);
  if (!measureFont_) {
    std::string why = TTF_GetError();
    // The destructor does not run when a constructor throws, so SDL_ttf is shut down here, after
    // its message has been copied.
    TTF_Quit();
    throw std::runtime_error(file_.string() + ": cannot open the font: " + why);
  }
  heightEm_ = float(TTF_FontHeight(measureFont_)) / kMeasureSize;
  ascentEm_ = float(TTF_FontAscent(measureFont_)) / kMeasureSize;
}

// Fonts have to be closed before TTF_Quit, and the run textures need the SDL renderer still alive.
TextRenderer::~TextRenderer() {
  for (auto& [key, c] : runs_) SDL_DestroyTexture(c.run.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  TTF_CloseFont(measureFont_);
  TTF_Quit();
}

// Caches the width per em, so one entry serves all sizes: 640 pixels at size 128 is 5 em, or 200
// at size 40. The style is a single digit at the end of the key, which keeps bold and plain apart.
float TextRenderer::Measure(std::string_view utf8, float fontSize, bool bold, bool italic) {
  std::string key(utf8);
  key.push_back(static_cast<char>('0' + StyleBits(bold, italic)));
  auto it = widths_.find(key);
  if (it == widths_.end()) {
    if (widths_.size() >= kMaxWidths) widths_.clear();
    SetStyle(measureFont_, StyleBits(bold, italic));
    int w = 0, h = 0;
    std::string text(utf8);
    // A string that cannot be measured is cached as width 0.
    if (TTF_SizeUTF8(measureFont_, text.c_str(), &w, &h) != 0) w = 0;
    it = widths_.emplace(std::move(key), float(w) / kMeasureSize).first;
  }
  return it->second * fontSize;
}

TTF_Font* TextRenderer::FontAt(int pixelSize) {
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) {
    fontOrder_.remove(pixelSize);
    fontOrder_.push_front(pixelSize);
    return it->second;
  }
  TTF_Font* f = TTF_OpenFontIndex(file_.string().c_str(), pixelSize, 0);
  if (!f) {
    // A failed size is tried again on each call but logged only once.
    static std::unordered_set<int> logged;
    if (logged.insert(pixelSize).second)
      engine::Log::Error("desktop: " + file_.string() + " at size " + std::to_string(pixelSize) + ": " +
                         TTF_GetError());
    return nullptr;
  }
  // Evicts only after the new font has opened, so a failure costs no cached font.
  if (fonts_.size() >= kMaxFonts) {
    int oldest = fontOrder_.back();
    fontOrder_.pop_back();
    TTF_CloseFont(fonts_[oldest]);
    fonts_.erase(oldest);
  }
  fonts_[pixelSize] = f;
  fontOrder_.push_front(pixelSize);
  return f;
}

// Returns a cached run or makes one; null when there is nothing to draw or a step fails. The
// pointer leads into runs_, so use it before the next call.
const TextRenderer::Run* TextRenderer::Render(std::string_view utf8, int pixelSize, bool bold, bool italic) {
  if (utf8.empty() || pixelSize < 1) return nullptr;
  std::string key(utf8);
  key += '\x1f' + std::to_string(pixelSize) + '/' + std::to_string(StyleBits(bold, italic));
  if (auto it = runs_.find(key); it != runs_.end()) {
    // Splicing moves the list node without invalidating the stored iterator.
    runOrder_.splice(runOrder_.begin(), runOrder_, it->second.order);
    return &it->second.run;
  }
  TTF_Font* font = FontAt(pixelSize);
  if (!font) return nullptr;
  SetStyle(font, StyleBits(bold, italic));
  std::string text(utf8);
  // White lets the vertex colours tint the texture, so the key needs no colour.
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  Run run{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!run.texture) return nullptr;
  SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
  // A counter that changes every frame makes a new run each time: the least recently drawn ones go.
  while (runs_.size() >= maxRuns_) {
    // The list's last key is needed to find the entry, so it is popped last.
    auto oldest = runs_.find(runOrder_.back());
    SDL_DestroyTexture(oldest->second.run.texture);
    runs_.erase(oldest);
    runOrder_.pop_back();
  }
  runOrder_.push_front(key);
  auto& slot = runs_[key];
  slot = Cached{run, runOrder_.begin()};
  return &slot.run;
}

void TextRenderer::Draw(const engine::Text& text, const ToPixels& toPixels) {
  using engine::TextAnchor;
  using engine::Vec2;
  const auto* rt = dynamic_cast<const engine::RectTransform*>(&text.transform());
  if (!rt || text.text.empty()) return;
  const engine::Rect r = rt->rect();
  // Pixels per local unit along each axis, found by converting unit steps. The negated comparisons
  // below also reject NaN.
  const float unitX = Distance(toPixels({0, 0}), toPixels({1, 0}));
  const float unitY = Distance(toPixels({0, 0}), toPixels({0, 1}));
  if (!(unitX > 1e-6f) || !(unitY > 1e-6f)) return;

  const float size = text.resolvedFontSize();
  const float scale = text.fontSize > 0 ? size / text.fontSize : 1;
  const bool wraps = text.horizontalOverflow == engine::HorizontalWrapMode::Wrap;
  engine::TextLayout layout = text.LayoutLines(wraps ? r.width : 0, scale);
  if (layout.lines.empty()) return;

  // Truncate drops the lines that pass the rect's bottom, but always keeps the first.
  size_t shown = layout.lines.size();
  float blockHeight = layout.height;
  if (text.verticalOverflow == engine::VerticalWrapMode::Truncate) {
    float h = 0;
    shown = 0;
    for (const auto& line : layout.lines) {
      // In a rect 100 high, lines of 40 reach 40, 80, 120: two stay, and the block is 80 high. The
      // small slack absorbs rounding error.
      if (shown > 0 && h + line.height > r.height + 1e-3f) break;
      h += line.height;
      ++shown;
    }
    blockHeight = h;
  }
  const int anchor = static_cast<int>(text.alignment);
  // Value 5, for example, gives column 2 and row 1: right, middle.
  const int column = anchor % 3, row = anchor / 3;  // left, centre, right; upper, middle, lower
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockHeight / 2 : r.yMin() + blockHeight;

  const engine::Color base = text.drawColor();
  const float groupAlpha = engine::CanvasGroup::EffectiveAlpha(text.transform());
  const engine::VertexGradient& g = text.colorGradient;
  // The gradient spans the whole text rect, not each span. It is sampled at a quad's corners and
  // SDL blends between them.
  auto colourAt = [&](engine::Color c, Vec2 p) {
    if (!text.enableVertexGradient) return c;
    float u = r.width > 0 ? std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f) : 0;
    float v = r.height > 0 ? std::clamp((p.y - r.y) / r.height, 0.0f, 1.0f) : 0;
    return c * Mix(Mix(g.bottomLeft, g.bottomRight, u), Mix(g.topLeft, g.topRight, u), v);
  };

  for (size_t li = 0; li < shown; ++li) {
    const engine::TextLine& line = layout.lines[li];
    float left = column == 0 ? r.xMin() : column == 1 ? r.center().x - line.width / 2 : r.xMax() - line.width;
    // The font's ascender-to-descender box sits centred on the line's em, which sits centred in the line.
    float em = line.fontSize;
    float emCentre = top - line.height / 2;
    // With em 40, height 1.2 and ascent 0.9, the baseline lies 24 - 36 = -12 from the centre, so
    // 12 below it.
    float baseline = emCentre + em * heightEm_ / 2 - em * ascentEm_;
    for (const engine::TextSpan& span : line.spans) {
      const engine::TextRun& run = layout.runs[span.run];
      std::string_view piece = std::string_view(run.text).substr(span.begin, span.end - span.begin);
      if (piece.find_first_not_of(" \t") == std::string_view::npos) continue;
      // Rendering at the final pixel size keeps glyphs sharp: size 40 at half a pixel per unit is
      // rendered at 20.
      int px = static_cast<int>(std::lround(run.fontSize * scale * unitY));
      const Run* drawn = Render(piece, px, run.bold, run.italic);
      if (!drawn) continue;
      TTF_Font* font = FontAt(px);
      // Uses the ascent of the font actually drawn, as its hinted metrics can differ from the
      // scaled ratio. A cached run may outlive its font, hence the fallback.
      float ascent = font ? float(TTF_FontAscent(font)) / unitY : run.fontSize * scale * ascentEm_;
      float x0 = left + span.x, x1 = x0 + float(drawn->width) / unitX;
      float y1 = baseline + ascent, y0 = y1 - float(drawn->height) / unitY;
      engine::Color c = base;
      // A run's own colour replaces base, so the tint and group alpha are applied to it here.
      if (run.hasColor) {
        c = run.color * text.tint();
        c.a *= groupAlpha;
      }
      const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};  // top left first, clockwise
      const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      SDL_Vertex v[4];
      for (int k = 0; k < 4; ++k) v[k] = SDL_Vertex{toPixels(corners[k]), ToSdl(colourAt(c, corners[k])), uv[k]};
      static const int indices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer_, drawn->texture, v, 4, indices, 6);
    }
    top -= line.height;
  }
}

}  // namespace zolt::desktop
