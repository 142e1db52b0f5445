/*
 * Draws the UI graphics of the loaded scenes. Draw has Walk collect an Item for each enabled
 * graphic under a shown canvas, sorts the items back to front with render textures ahead of the
 * screen, then sets target and clip for each item and hands it to DrawItem. The letterbox, the
 * reference scale and targetHeight are shared state that must be set before a point is converted,
 * because ToPixels reads them. Text goes to TextRenderer with a callback into that same
 * conversion, while images become triangles in their rect's unit square.
 */
#include "render/canvas_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/ui/ui.hpp"
#include "render/canvas_fill.hpp"
#include "render/render_targets.hpp"
#include "render/text_renderer.hpp"

namespace zolt::desktop {

namespace {

using engine::Vec2;
using engine::Vec3;

// Clamps before scaling, since a tint product may leave 0..1 and a Uint8 would wrap: 1.2 gives
// 255, not 50.
SDL_Color ToSdl(engine::Color c) {
  auto u8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

// One graphic to draw, keyed the way the event system orders its hits so that what is on top takes the tap.
struct Item {
  engine::Graphic* graphic;
  engine::Camera* camera;         // null: overlay
  engine::RenderTexture* target;  // null: the screen
  float layer;                    // the camera's depth; overlays above every camera
  int sortingOrder;
  int depth;
  // Copied from the scope, so an item keeps its own list after the walk has moved on to other
  // branches.
  std::vector<const engine::Component*> masks;  // Mask and RectMask2D above, nearest last
};

// Depth-first walk in child order. The scope goes down by value, so what an object adds reaches
// its subtree but not its siblings; depth belongs to the walk itself and keeps rising across
// objects, roots and scenes.
struct Walk {
  std::vector<Item>* items;
  int depth = 0;

  struct Scope {
    engine::Canvas* root = nullptr;
    engine::Camera* camera = nullptr;
    engine::RenderTexture* target = nullptr;
    float layer = 0;
    int sortingOrder = 0;
    std::vector<const engine::Component*> masks;
  };

  void Visit(engine::Transform& t, Scope scope) {
    engine::GameObject& go = t.gameObject();
    if (!go.activeInHierarchy() || go.IsDestroying()) return;
    static const engine::TypeInfo& canvasType = engine::Canvas::StaticType();
    for (auto& c : go.components()) {
      if (!c->GetType().IsA(canvasType)) continue;
      auto* canvas = static_cast<engine::Canvas*>(c.get());
      if (!scope.root) {
        // With no root yet, a disabled canvas is passed over and the walk goes on, so an enabled
        // canvas further down can still become a root.
        if (!canvas->enabled()) continue;
        if (!Begin(*canvas, scope)) return;
      } else if (!canvas->enabled()) {
        return;  // a switched-off canvas hides its subtree
      } else if (canvas != scope.root && canvas->overrideSorting) {
        // An overriding canvas sorts by itself, and masks above it no longer clip.
        scope.sortingOrder = canvas->sortingOrder;
        scope.masks.clear();
      }
    }
    // Masks are gathered before this object's graphics are listed, so a mask also clips the
    // graphic on its own object.
    if (scope.root) {
      for (auto& c : go.components()) {
        if (auto* m = dynamic_cast<engine::Mask*>(c.get()); m && m->isActiveAndEnabled()) scope.masks.push_back(m);
        if (auto* m = dynamic_cast<engine::RectMask2D*>(c.get()); m && m->isActiveAndEnabled())
          scope.masks.push_back(m);
      }
      static const engine::TypeInfo& graphicType = engine::Graphic::StaticType();
      for (auto& c : go.components()) {
        if (!c->GetType().IsA(graphicType)) continue;
        auto* g = static_cast<engine::Graphic*>(c.get());
        // Counted before the enabled test, so switching a graphic off leaves a gap instead of
        // renumbering those after it. Each item gets a different depth, which settles the last tie
        // in Draw's sort.
        ++depth;
        if (!g->enabled() || g->IsDestroying()) continue;
        items->push_back(Item{g, scope.camera, scope.target, scope.layer, scope.sortingOrder, depth, scope.masks});
      }
    }
    for (engine::Transform* child : t.children()) Visit(*child, scope);
  }

  // Starts a root canvas's scope; false when nothing shows it.
  static bool Begin(engine::Canvas& canvas, Scope& scope) {
    // A canvas without a camera is drawn as an overlay, except in world space, where there is no
    // view to project it with. A camera that is switched off hides its canvas and, as Visit
    // returns on false, the whole subtree.
    engine::Camera* cam = canvas.eventCamera();
    if (!cam && canvas.effectiveRenderMode() == engine::RenderMode::WorldSpace) return false;
    if (cam && !cam->isActiveAndEnabled()) return false;
    scope.root = &canvas;
    scope.camera = cam;
    scope.target = cam ? cam->targetTexture.Get() : nullptr;
    // Infinity sorts after every finite camera depth, so overlays land on top whatever depths the
    // cameras use.
    scope.layer = cam ? cam->depth : std::numeric_limits<float>::infinity();
    scope.sortingOrder = canvas.sortingOrder;
    return true;
  }
};

}  // namespace

struct CanvasRenderer::Impl {
  SDL_Renderer* renderer;
  RenderTargets* targets;
  TextRenderer text;
  bool metricsInstalled = false;

  // Remembers a failed load, so a bad file is read and logged once and not at every draw.
  struct Bitmap {
    SDL_Texture* texture = nullptr;
    bool failed = false;
  };
  // Keyed by the texture's bmp path, so textures naming the same file share one entry. Entries
  // stay until the Impl goes.
  std::unordered_map<std::string, Bitmap> bitmaps;

  // Where screen pixels (bottom-left origin) land on the current target.
  Letterbox box;
  float screenToReferenceX = 1, screenToReferenceY = 1;
  int targetHeight = 0;  // a render texture's height; 0 while drawing to the screen

  // The renderer and the targets are borrowed and must outlive this object.
  Impl(SDL_Renderer* r, RenderTargets& t, const std::filesystem::path& font)
      : renderer(r), targets(&t), text(r, font) {}
  // Needs the SDL renderer still alive, because destroying a renderer also frees its textures. The
  // text member cleans up its own after this body.
  ~Impl() {
    for (auto& [file, b] : bitmaps)
      if (b.texture) SDL_DestroyTexture(b.texture);
  }

  // World point to pixels of the current target: through the camera if there is one, otherwise
  // world x and y already count as screen points. The behind flag is only ever raised, never
  // cleared, so a caller can pass the same one for many points and test it once at the end.
  SDL_FPoint ToPixels(const Item& item, Vec3 world, bool* behind = nullptr) const {
    float sx = world.x, sy = world.y;
    if (item.camera) {
      Vec3 s = item.camera->WorldToScreenPoint(world);
      if (behind && s.z <= 0) *behind = true;
      sx = s.x;
      sy = s.y;
    }
    // Render textures skip the letterbox and only flip y: with a height of 256, a point at y 200
    // lands on row 56.
    if (targetHeight > 0) return {sx, float(targetHeight) - sy};
    return box.ToWindow(sx * screenToReferenceX, sy * screenToReferenceY);
  }

  SDL_FPoint LocalToPixels(const Item& item, const engine::RectTransform& rt, Vec2 local,
                           bool* behind = nullptr) const {
    return ToPixels(item, engine::math::MultiplyPoint3x4(rt.localToWorldMatrix(), Vec3(local, 0)), behind);
  }

  // The pixels the masks above leave open; false when none.
  bool Clip(const Item& item, SDL_Rect& out) const {
    // The bounds start practically unlimited and each mask narrows them: 0..100 and then 50..200
    // leave 50..100. If no mask has a RectTransform, the width comes to 2e9, which still fits an
    // int.
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    for (const engine::Component* m : item.masks) {
      auto* rt = dynamic_cast<const engine::RectTransform*>(&m->transform());
      if (!rt) continue;
      // A Mask clips to its graphic's rect: shapes other than rectangles clip to their bounds.
      engine::Rect r = rt->rect();
      if (auto* rm = dynamic_cast<const engine::RectMask2D*>(m)) r = rm->clipRect();
      // All four corners are projected because a rotated rect's extremes can lie at any of them;
      // the clip is then the upright box around it.
      float mx0 = 1e9f, my0 = 1e9f, mx1 = -1e9f, my1 = -1e9f;
      for (Vec2 c : {r.min(), Vec2(r.xMin(), r.yMax()), r.max(), Vec2(r.xMax(), r.yMin())}) {
        SDL_FPoint p = LocalToPixels(item, *rt, c);
        mx0 = std::min(mx0, p.x), my0 = std::min(my0, p.y), mx1 = std::max(mx1, p.x), my1 = std::max(my1, p.y);
      }
      x0 = std::max(x0, mx0), y0 = std::max(y0, my0), x1 = std::min(x1, mx1), y1 = std::min(y1, my1);
    }
    // Here out stays unset, so the caller must not use it for an item without masks.
    if (item.masks.empty()) return true;
    if (!(x1 > x0 && y1 > y0)) return false;
    // The edges are rounded, not the size, so rects that touch still touch in whole pixels:
    // 10.4..20.6 becomes 10..21, width 11. A sliver such as 10.1..10.4 rounds to width 0 and
    // counts as closed.
    out.x = int(std::lround(x0));
    out.y = int(std::lround(y0));
    out.w = int(std::lround(x1)) - out.x;
    out.h = int(std::lround(y1)) - out.y;
    return out.w > 0 && out.h > 0;
  }

  // Triangles given in the rect's normalised space.
  void Triangles(const Item& item, const engine::RectTransform& rt, const std::vector<Vec2>& unit, engine::Color c,
                 SDL_Texture* texture = nullptr, engine::Rect uv = {0, 0, 1, 1}) {
    // CopyUpright reads the first vertex without a check, so an empty shape must stop here.
    if (unit.empty()) return;
    engine::Rect r = rt.rect();
    std::vector<SDL_Vertex> v;
    v.reserve(unit.size());
    bool behind = false;
    SDL_Color colour = ToSdl(c);
    for (Vec2 u : unit) {
      SDL_FPoint p = LocalToPixels(item, rt, {r.x + u.x * r.width, r.y + u.y * r.height}, &behind);
      // Texture rows run down; uv rows run up.
      v.push_back(SDL_Vertex{p, colour, {uv.x + u.x * uv.width, 1 - (uv.y + u.y * uv.height)}});
    }
    // One vertex behind the camera drops the whole shape, since the projection of such a point has
    // no usable place on the screen.
    if (behind) return;
    // A texture cannot be drawn into itself (a camera's canvas showing that camera's own target).
    if (texture && texture == SDL_GetRenderTarget(renderer)) return;
    // True means the shape has been dealt with, even if nothing was visible; false leaves it to
    // the triangle path below.
    if (texture && CopyUpright(v, texture, colour, uv)) return;
    SDL_RenderGeometry(renderer, texture, v.data(), int(v.size()), nullptr, 0);
  }

  // An upright textured rectangle goes through a plain copy: SDL 2.26's software triangle blitter crashed on large
  // target textures (the game-over flyers' full-screen picture).
  bool CopyUpright(const std::vector<SDL_Vertex>& v, SDL_Texture* texture, SDL_Color colour, engine::Rect uv) {
    // Takes the bounding box of the vertices and stands it in for the shape, so the triangles must
    // cover that box. The only textured caller, the RawImage branch of DrawItem, passes the whole
    // unit square.
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const SDL_Vertex& p : v) {
      x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
      y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
    }
    for (const SDL_Vertex& p : v) {
      // Each vertex has to sit on a corner of the box, within a hundredth of a pixel. A rect
      // turned by 30 degrees fails this and is drawn as triangles.
      const bool onX = std::abs(p.position.x - x0) < 0.01f || std::abs(p.position.x - x1) < 0.01f;
      const bool onY = std::abs(p.position.y - y0) < 0.01f || std::abs(p.position.y - y1) < 0.01f;
      if (!onX || !onY) return false;
    }
    // Returning true on an empty rect keeps it away from the triangle path and the divisions by uv
    // size below.
    if (!(x1 > x0 && y1 > y0) || !(uv.width > 0 && uv.height > 0)) return true;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return true;
    // Texture rows run down, uv rows up; a uv rect reaching past the texture shows only what lies inside it.
    float u0 = std::clamp(uv.x, 0.f, 1.f), u1 = std::clamp(uv.x + uv.width, 0.f, 1.f);
    float w0 = std::clamp(uv.y, 0.f, 1.f), w1 = std::clamp(uv.y + uv.height, 0.f, 1.f);
    if (!(u1 > u0 && w1 > w0)) return true;
    // Rounds both edges and subtracts. With 100 rows and uv y 0.25..0.75, the source starts at row
    // 25 and ends at 75, so it is 50 high; the minimum of 1 keeps a slice thinner than a texel
    // drawable.
    SDL_Rect src{int(std::lround(u0 * float(tw))), int(std::lround((1 - w1) * float(th))), 0, 0};
    src.w = std::max(1, int(std::lround(u1 * float(tw))) - src.x);
    src.h = std::max(1, int(std::lround((1 - w0) * float(th))) - src.y);
    const float dw = x1 - x0, dh = y1 - y0;
    // Shrinks the destination by the part of uv that was cut off. With uv.x -0.5 and width 2,
    // u0..u1 is 0..1, so the picture starts a quarter of the way in and takes half the width.
    SDL_FRect dst{x0 + (u0 - uv.x) / uv.width * dw, y0 + (uv.y + uv.height - w1) / uv.height * dh,
                  (u1 - u0) / uv.width * dw, (w1 - w0) / uv.height * dh};
    // A plain copy has no vertex colours, so the tint goes on the texture. It is reset after the
    // copy because the texture is cached and its next user would inherit the tint.
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_RenderCopyF(renderer, texture, &src, &dst);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
  }

  // Loads on first use and returns null after a failure. Triangles then gets no texture, and the
  // raw image shows as a plain rectangle in its colour.
  SDL_Texture* BitmapOf(const engine::Texture2D& t) {
    Bitmap& b = bitmaps[t.bmp()];
    if (b.texture || b.failed) return b.texture;
    std::filesystem::path file = engine::Engine::Current().Assets().Root() / t.bmp();
    SDL_Surface* s = SDL_LoadBMP(file.string().c_str());
    if (s) {
      b.texture = SDL_CreateTextureFromSurface(renderer, s);
      SDL_FreeSurface(s);
    }
    if (!b.texture) {
      b.failed = true;
      engine::Log::Error("desktop: cannot load texture " + file.string() + ": " + SDL_GetError());
    }
    return b.texture;
  }

  // Chooses the drawing by the graphic's concrete type. Expects the target, the clip rect and
  // targetHeight to be set already by Draw.
  void DrawItem(const Item& item) {
    engine::Graphic* g = item.graphic;
    auto* rt = dynamic_cast<const engine::RectTransform*>(&g->transform());
    if (!rt) return;
    // Hides only the mask's own graphic; the mask still clips, because Walk has put it in the
    // items' lists.
    if (auto* mask = g->GetComponent<engine::Mask>(); mask && mask->isActiveAndEnabled() && !mask->showMaskGraphic)
      return;
    // A full amount returns the unit square whatever the method, so this one copy serves each
    // unfilled image and raw image.
    static const std::vector<Vec2> whole = FillTriangles(engine::FillMethod::Horizontal, 0, 1, true);
    engine::Color c = g->drawColor();
    if (auto* text = dynamic_cast<engine::Text*>(g)) {
      // Text is tested at its rect's centre only, and the callback below passes no flag on.
      bool behind = false;
      LocalToPixels(item, *rt, rt->rect().center(), &behind);
      if (!behind) this->text.Draw(*text, [&](Vec2 p) { return LocalToPixels(item, *rt, p); });
    } else if (auto* image = dynamic_cast<engine::Image*>(g)) {
      // The sprite contributes its colour here and its size further down; the triangles themselves
      // carry no texture.
      if (image->sprite) c = c * image->sprite->color();
      if (c.a <= 0) return;
      std::vector<Vec2> shape =
          image->type == engine::ImageType::Filled
              ? FillTriangles(image->fillMethod, image->fillOrigin, image->clampedFillAmount(), image->fillClockwise)
              : whole;
      // Simple and filled images can keep the sprite's shape: the largest rect of its aspect, centred.
      engine::Rect r = rt->rect();
      const bool keepsShape = image->type == engine::ImageType::Simple || image->type == engine::ImageType::Filled;
      if (image->preserveAspect && image->sprite && keepsShape && r.width > 0 && r.height > 0) {
        Vec2 s = image->sprite->size();
        if (s.x > 0 && s.y > 0) {
          // A 50x50 sprite in a 200x100 rect gives k = min(4, 2) = 2 and part (0.5, 1), so x runs
          // from 0.25 to 0.75 and y keeps its full range. Points of a filled shape are squeezed
          // the same way, after the fill was cut.
          float k = std::min(r.width / s.x, r.height / s.y);
          Vec2 part(s.x * k / r.width, s.y * k / r.height);
          for (Vec2& p : shape) p = (Vec2(1) - part) * 0.5f + p * part;
        }
      }
      Triangles(item, *rt, shape, c);
    } else if (auto* raw = dynamic_cast<engine::RawImage*>(g)) {
      if (c.a <= 0) return;
      SDL_Texture* texture = nullptr;
      engine::Texture* t = raw->texture.Get();
      if (auto* rtex = dynamic_cast<engine::RenderTexture*>(t))
        texture = targets->Get(rtex);
      else if (auto* t2 = dynamic_cast<engine::Texture2D*>(t); t2 && !t2->bmp().empty())
        texture = BitmapOf(*t2);
      Triangles(item, *rt, whole, c, texture, raw->uvRect);
    }
    // A bare Graphic is an invisible hit target.
  }
};

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, RenderTargets& targets, const std::filesystem::path& fontFile)
    : impl_(std::make_unique<Impl>(renderer, targets, fontFile)) {}

CanvasRenderer::~CanvasRenderer() {
  // Runs before impl_ is freed, while the installed function still points into it. The flag keeps
  // a renderer that installed nothing from clearing another one's function.
  if (impl_->metricsInstalled) engine::Text::SetMeasure({});
}

std::filesystem::path CanvasRenderer::DefaultFontFile() { return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"; }

void CanvasRenderer::InstallTextMetrics() {
  // This pointer stays good because the Impl lives on the heap and the class cannot be copied.
  TextRenderer* text = &impl_->text;
  engine::Text::SetMeasure([text](std::string_view utf8, float fontSize, bool bold, bool italic) {
    return text->Measure(utf8, fontSize, bold, italic);
  });
  impl_->metricsInstalled = true;
}

// Binds each target once, since the sort puts its items side by side, and puts back the caller's
// target and clip at the end.
void CanvasRenderer::Draw(const Letterbox& box) {
  Impl& d = *impl_;
  std::vector<Item> items;
  Walk walk{&items};
  for (auto* scene : engine::Engine::Current().Scenes().LoadedInFindOrder()) {
    if (!scene->loaded) continue;
    for (engine::GameObject* root : scene->roots) walk.Visit(root->transform(), {});
  }
  // Render textures first, so raw images on the screen show this frame's canvases drawn into them.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if ((a.target != nullptr) != (b.target != nullptr)) return a.target != nullptr;
    // Address order carries no meaning beyond grouping the items of one render texture.
    if (a.target != b.target) return a.target < b.target;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.depth < b.depth;
  });

  // Whatever is bound on entry counts as the screen.
  SDL_Texture* screen = SDL_GetRenderTarget(d.renderer);
  SDL_Rect previousClip;
  SDL_RenderGetClipRect(d.renderer, &previousClip);
  const bool wasClipped = SDL_RenderIsClipEnabled(d.renderer);
  // SDL uses this mode for geometry without a texture, so translucent images depend on it;
  // textures carry a mode of their own.
  SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_BLEND);
  d.box = box;
  const auto& screenConfig = engine::Engine::Current().Config().screen;
  // Brings the configured screen size to the letterbox's reference size: 540 against 1080 gives a
  // factor of 2. An unset size leaves the points as they are.
  d.screenToReferenceX = screenConfig.width > 0 ? float(box.referenceWidth) / float(screenConfig.width) : 1;
  d.screenToReferenceY = screenConfig.height > 0 ? float(box.referenceHeight) / float(screenConfig.height) : 1;

  engine::RenderTexture* current = nullptr;
  // Null already means the screen, so without first an opening screen item would look like no
  // change and skip the setup.
  bool targetOk = true, first = true;
  for (const Item& item : items) {
    if (item.target != current || first) {
      first = false;
      current = item.target;
      SDL_Texture* texture = current ? d.targets->Get(current) : screen;
      // When a render texture has no SDL texture, its items are skipped up to the next target, so
      // they do not spill onto the one still bound.
      targetOk = !current || texture;
      if (targetOk) SDL_SetRenderTarget(d.renderer, texture);
      d.targetHeight = current ? current->height() : 0;
    }
    if (!targetOk) continue;
    SDL_Rect clip;
    if (!d.Clip(item, clip)) continue;
    SDL_RenderSetClipRect(d.renderer, item.masks.empty() ? nullptr : &clip);
    d.DrawItem(item);
  }
  // The target goes back before the clip, so that the clip applies to it.
  SDL_SetRenderTarget(d.renderer, screen);
  SDL_RenderSetClipRect(d.renderer, wasClipped ? &previousClip : nullptr);
  d.targetHeight = 0;
}

}  // namespace zolt::desktop
