/*
 * Paints each enabled camera's view of the world with flat SDL shapes and no depth buffer, so
 * drawing order alone decides what covers what. Draw picks a target per camera and wraps the pixel
 * mapping in a View; DrawCamera then clears the viewport, collects and sorts the renderers, and
 * paints them from far to near. Colours pass through DrawnColor, then Fogged, and are clamped to
 * bytes last. Triangles gather in a batch that must be flushed before anything is drawn directly
 * or the blend mode changes. The renderer's target, clip and blend mode are shared state, put back
 * after use.
 */
#include "render/world_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "render/render_targets.hpp"

namespace zolt::desktop {

using engine::Color;
using engine::Vec3;

namespace {

// The ids are looked up once, on the first call. The channel indexes the array unchecked, so it
// must be 0, 1 or 2.
int ShadeId(int channel) {
  static const int ids[3] = {engine::Shader::PropertyToID("_GlobalShadeValueR"),
                             engine::Shader::PropertyToID("_GlobalShadeValueG"),
                             engine::Shader::PropertyToID("_GlobalShadeValueB")};
  return ids[channel];
}

int DissolveId() {
  static const int id = engine::Shader::PropertyToID("_DissolveValue");
  return id;
}

SDL_Color ToSdl(const Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Null for a renderer of neither kind, which DrawCamera then treats as a box.
const engine::Mesh* MeshOf(const engine::Renderer& r) {
  if (auto* m = dynamic_cast<const engine::MeshRenderer*>(&r)) return m->mesh();
  if (auto* s = dynamic_cast<const engine::SkinnedMeshRenderer*>(&r)) return s->sharedMesh;
  return nullptr;
}

}  // namespace

// Each property is resolved on its own, so a missing one leaves its neutral factor in place. A
// dissolve of 0.25 keeps three quarters of the alpha. The shades touch only red, green and blue,
// and the result may exceed 1 until ToSdl clamps it.
Color DrawnColor(const engine::Renderer& renderer, Color tint) {
  using engine::DrawnValues;
  using engine::ShaderPropertyType;
  const engine::MaterialPropertyBlock* block = &renderer.propertyBlock();
  const engine::Material* material = renderer.sharedMaterial();
  Color c = Color::White();
  if (const auto* v = DrawnValues::Resolve(block, material, engine::Material::ColorId(), ShaderPropertyType::Vector))
    c = engine::ToColor(v->v);
  c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  if (const auto* v = DrawnValues::Resolve(block, material, DissolveId(), ShaderPropertyType::Float))
    c.a *= std::clamp(1.0f - v->f, 0.0f, 1.0f);
  float shade[3] = {1, 1, 1};
  for (int i = 0; i < 3; ++i)
    if (const auto* v = DrawnValues::Resolve(block, material, ShadeId(i), ShaderPropertyType::Float)) shade[i] = v->f;
  return {c.r * shade[0], c.g * shade[1], c.b * shade[2], c.a};
}

Color Fogged(Color c, float distance) {
  if (!engine::RenderSettings::fog) return c;
  const float f = std::clamp(engine::RenderSettings::FogFactor(distance), 0.0f, 1.0f);
  const Color& fog = engine::RenderSettings::fogColor;
  return {fog.r + (c.r - fog.r) * f, fog.g + (c.g - fog.g) * f, fog.b + (c.b - fog.b) * f, c.a};
}

// Where one camera's screen pixels land in the SDL target being drawn.
struct WorldRenderer::View {
  bool toTexture = false;
  // Read only when toTexture is set; the box serves the other case.
  int textureHeight = 0;
  Letterbox box;
  SDL_FPoint ToPixel(Vec3 screen) const {
    // Camera pixels count up from the bottom while SDL rows count down from the top: in a texture
    // 256 high, y 200 lands on row 56.
    if (toTexture) return {screen.x, float(textureHeight) - screen.y};
    return box.ToWindow(screen.x, screen.y);
  }
  float Scale() const { return toTexture ? 1.0f : box.scale; }
};

void WorldRenderer::Draw(const Letterbox& box) {
  engine::RenderWorld* world = engine::RenderWorld::Find();
  if (!world) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const engine::Camera* camera : world->CamerasByDepth()) {
    if (!camera->isActiveAndEnabled()) continue;
    View view;
    view.box = box;
    if (engine::RenderTexture* target = camera->targetTexture.Get()) {
      SDL_Texture* texture = targets_.Get(target);
      // Without a texture the camera is skipped; it must not fall through and paint over the
      // window.
      if (!texture) continue;
      SDL_SetRenderTarget(renderer_, texture);
      view.toTexture = true;
      view.textureHeight = target->height();
      DrawCamera(*camera, view);
      // Back to the window at once, or the next camera without a target would draw into this
      // texture.
      SDL_SetRenderTarget(renderer_, nullptr);
    } else {
      DrawCamera(*camera, view);
    }
  }
  // The last camera's clip would otherwise cut off whatever is drawn to the window next.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void WorldRenderer::DrawCamera(const engine::Camera& camera, const View& view) {
  const engine::Rect px = camera.pixelRect();
  // The rect's y is its bottom edge, so its top left corner in SDL terms is at y + height.
  const SDL_FPoint topLeft = view.ToPixel(Vec3(px.x, px.y + px.height, 0));
  const SDL_Rect clip{int(std::floor(topLeft.x)), int(std::floor(topLeft.y)), int(std::ceil(px.width * view.Scale())),
                      int(std::ceil(px.height * view.Scale()))};
  SDL_RenderSetClipRect(renderer_, &clip);
  // With the other clear flags, what earlier cameras painted stays underneath. A skybox is reduced
  // to the plain background colour.
  if (camera.clearFlags == engine::CameraClearFlags::SolidColor ||
      camera.clearFlags == engine::CameraClearFlags::Skybox) {
    Color bg = camera.backgroundColor;
    bg.a = 1;
    const SDL_Color c = ToSdl(bg);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
  }

  const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(camera);
  const Vec3 eye = camera.transform().position();
  const Vec3 forward = camera.transform().forward();
  // Points at or behind the eye have no usable projection, so perspective cameras reject depths up
  // to half the near distance, for example 0.15 for a near plane at 0.3. The orthographic limit is
  // so low that in practice nothing is rejected.
  const float nearZ = camera.orthographic ? -1e30f : camera.nearClipPlane * 0.5f;
  // World units to pixels at a depth, for dots and line widths.
  auto pixelsPerUnit = [&](float depth) {
    // The depth floor keeps the visible height from shrinking to nothing. With 10 units visible
    // over 1000 camera pixels at scale 1, one unit is 100 pixels.
    const float h = camera.FrustumHeightAtDistance(std::max(depth, 0.01f));
    return h > 0 ? float(camera.pixelHeight()) * view.Scale() / h : 0.0f;
  };

  struct Item {
    float depth;
    int order;
    const engine::Renderer* renderer;
  };
  std::vector<Item> items;
  for (const engine::Renderer* r : engine::RenderWorld::Get().renderers()) {
    if (!r->isActiveAndEnabled() || !camera.DrawsLayer(r->layer())) continue;
    const engine::Bounds b = r->bounds();
    const bool point =
        dynamic_cast<const engine::ParticleSystemRenderer*>(r) || dynamic_cast<const engine::TrailRenderer*>(r);
    // Particles and trails skip this test and are kept whatever their bounds say; the clip rect
    // cuts what falls outside.
    if (!point && !engine::GeometryUtility::TestPlanesAABB(planes, b)) continue;
    // By the farthest corner: the ground and walls are large boxes that reach towards the camera, and what stands
    // on them must still be drawn after them.
    float depth = camera.WorldToScreenPoint(b.center).z;
    if (!point) {
      const Vec3 mn = b.min(), mx = b.max();
      // The bits of i pick the corner: bit 0 is x, bit 1 is y, bit 2 is z, so 5 means max x, min
      // y, max z.
      for (int i = 0; i < 8; ++i)
        depth = std::max(
            depth, camera.WorldToScreenPoint(Vec3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z)).z);
    }
    items.push_back({depth, r->sortingOrder, r});
  }
  // Larger depth first. The sorting order only settles exactly equal depths, and the stable sort
  // leaves remaining ties in the world's own order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });

  // Shapes from consecutive items share this batch, with indices counted from its start.
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  auto vertex = [](SDL_FPoint p, Color c) { return SDL_Vertex{p, ToSdl(c), {0, 0}}; };
  auto flush = [&] {
    if (!indices.empty())
      SDL_RenderGeometry(renderer_, nullptr, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
    verts.clear();
    indices.clear();
  };
  // Opaque shapes skip blending, which the software renderer pays for on every pixel of the ground and walls.
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  // Waiting triangles are drawn with the mode set at flush time, so they must go out before it
  // changes. The tracked mode starts as blending, which matches the renderer because Draw sets it
  // and DrawCamera restores it at its end.
  auto blendFor = [&](float alpha) {
    const SDL_BlendMode want = alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (want == blend) return;
    flush();
    blend = want;
    SDL_SetRenderDrawBlendMode(renderer_, blend);
  };
  // A fan around a centre: the rim darker than the middle, so round shapes read as round.
  auto fan = [&](SDL_FPoint centre, const std::vector<SDL_FPoint>& rim, Color c) {
    const int base = int(verts.size());
    verts.push_back(vertex(centre, Scaled(c, 1.1f)));
    for (const SDL_FPoint& p : rim) verts.push_back(vertex(p, Scaled(c, 0.7f)));
    const int n = int(rim.size());
    // The modulo closes the ring: with 24 rim points, the last triangle joins point 23 back to
    // point 0.
    for (int i = 0; i < n; ++i) indices.insert(indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
  };

  for (const Item& item : items) {
    const engine::Renderer& r = *item.renderer;
    if (dynamic_cast<const engine::ParticleSystemRenderer*>(&r)) {
      const auto* system = r.gameObject().GetComponent<engine::ParticleSystem>();
      if (!system) continue;
      // Alpha varies from dot to dot, so 0 simply forces blending on. The separate flush is still
      // needed, since blendFor does nothing when the mode already fits, and earlier shapes must
      // land beneath the dots.
      blendFor(0);
      flush();
      const Color base = DrawnColor(r);
      for (const engine::Particle& p : system->particles()) {
        const Vec3 world = system->WorldPosition(p);
        const Vec3 s = camera.WorldToScreenPoint(world);
        if (s.z <= nearZ) continue;
        const Color pc = system->CurrentColor(p);
        const Color c = Fogged({base.r * pc.r, base.g * pc.g, base.b * pc.b, base.a * pc.a}, glm::distance(world, eye));
        const SDL_Color sc = ToSdl(c);
        // Distant particles stay at least 2 pixels wide: 0.05 units at 20 pixels per unit would be
        // 1.
        const float size = std::max(2.0f, p.startSize * pixelsPerUnit(s.z));
        const SDL_FPoint at = view.ToPixel(s);
        const SDL_FRect dot{at.x - size / 2, at.y - size / 2, size, size};
        SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
        SDL_RenderFillRectF(renderer_, &dot);
      }
      continue;
    }
    if (auto* trail = dynamic_cast<const engine::TrailRenderer*>(&r)) {
      const std::vector<Vec3> points = trail->GetPositions();
      if (points.size() < 2) continue;
      std::vector<SDL_FPoint> line;
      float depth = 0;
      for (const Vec3& p : points) {
        const Vec3 s = camera.WorldToScreenPoint(p);
        // A dropped point leaves its neighbours joined directly. The depth of the last kept point
        // sets the width of the whole line.
        if (s.z <= nearZ) continue;
        line.push_back(view.ToPixel(s));
        depth = s.z;
      }
      if (line.size() < 2) continue;
      blendFor(0);
      flush();
      // One colour serves the whole trail, fogged by the distance to its last point.
      const SDL_Color sc = ToSdl(Fogged(DrawnColor(r), glm::distance(points.back(), eye)));
      SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
      const float width = trail->startWidth * trail->widthMultiplier * pixelsPerUnit(depth);
      const int strokes = std::clamp(int(std::lround(width)), 1, 6);
      for (int k = 0; k < strokes; ++k) {
        std::vector<SDL_FPoint> shifted = line;
        // Strokes are spread evenly about the true line: 3 of them sit at -1, 0 and 1, and 4 at
        // -1.5, -0.5, 0.5 and 1.5.
        for (auto& p : shifted) p.y += float(k) - float(strokes - 1) / 2;
        SDL_RenderDrawLinesF(renderer_, shifted.data(), int(shifted.size()));
      }
      continue;
    }

    const engine::Bounds b = r.bounds();
    const Vec3 mn = b.min(), mx = b.max();
    std::array<Vec3, 8> world;
    std::array<SDL_FPoint, 8> pixel;
    bool behind = false;
    for (int i = 0; i < 8; ++i) {
      world[i] = Vec3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
      const Vec3 s = camera.WorldToScreenPoint(world[i]);
      behind = behind || s.z <= nearZ;
      pixel[i] = view.ToPixel(s);
    }
    // A single corner too near drops the whole shape, because its outline would be built from an
    // unusable projection.
    if (behind) continue;
    Color tint = Color::White();
    if (auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(&r)) {
      tint = sprite->color;
      if (sprite->sprite) {
        const Color sc = sprite->sprite->color();
        tint = {tint.r * sc.r, tint.g * sc.g, tint.b * sc.b, tint.a * sc.a};
      }
    }
    const Color c = Fogged(DrawnColor(r, tint), glm::distance(b.center, eye));
    // Fully dissolved or transparent shapes leave before they can disturb the batch or the blend
    // mode.
    if (c.a <= 0) continue;
    // The screen rectangle around all eight corners: sprites fill it and round shapes are fitted
    // into it, while boxes use the corners themselves.
    float x0 = pixel[0].x, x1 = x0, y0 = pixel[0].y, y1 = y0;
    for (const SDL_FPoint& p : pixel) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const engine::Mesh* mesh = MeshOf(r);
    const engine::MeshShape shape = mesh ? mesh->shape() : engine::MeshShape::Box;
    blendFor(c.a);
    if (dynamic_cast<const engine::SpriteRenderer*>(&r)) {
      // The rectangle is drawn immediately, so farther shapes still in the batch must be painted
      // first.
      flush();
      const SDL_Color sc = ToSdl(c);
      const SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
      SDL_RenderFillRectF(renderer_, &rect);
    } else if (shape == engine::MeshShape::Box) {
      // The faces turned to the camera, each lit by where it faces: tops bright, bottoms dark.
      struct Face {
        // Corner numbers follow the bit scheme of the world and pixel arrays, and run around the
        // face's edge so that two triangles from the first corner fill it.
        std::array<int, 4> corners;
        Vec3 normal;
        float light;
      };
      static const std::array<Face, 6> faces{{{{0, 2, 6, 4}, {-1, 0, 0}, 0.75f},
                                              {{1, 5, 7, 3}, {1, 0, 0}, 0.7f},
                                              {{0, 4, 5, 1}, {0, -1, 0}, 0.5f},
                                              {{2, 3, 7, 6}, {0, 1, 0}, 1.0f},
                                              {{0, 1, 3, 2}, {0, 0, -1}, 0.88f},
                                              {{4, 6, 7, 5}, {0, 0, 1}, 0.6f}}};
      for (const Face& f : faces) {
        Vec3 centre(0);
        for (int i : f.corners) centre += world[i] * 0.25f;
        const Vec3 toFace = camera.orthographic ? forward : centre - eye;
        // Zero or more means the face is edge-on or turned away. From an eye at height 5, a top at
        // height 1 gives -4 and is drawn, while a bottom at 0 gives 5 and is skipped. The faces
        // left on a box do not overlap, so they need no sorting.
        if (glm::dot(f.normal, toFace) >= 0) continue;
        const int base = int(verts.size());
        for (int i : f.corners) verts.push_back(vertex(pixel[i], Scaled(c, f.light)));
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    } else {
      // Capsules stand along the longer side of their outline; spheres fill it as an ellipse.
      const float w = x1 - x0, h = y1 - y0;
      const SDL_FPoint centre{(x0 + x1) / 2, (y0 + y1) / 2};
      std::vector<SDL_FPoint> rim;
      constexpr int kSteps = 12;
      constexpr float kPi = 3.14159265f;
      if (shape == engine::MeshShape::Sphere) {
        // The end angle is left out, as fan closes the ring itself.
        for (int i = 0; i < 2 * kSteps; ++i) {
          const float a = kPi * float(i) / kSteps;
          rim.push_back({centre.x + w / 2 * std::cos(a), centre.y + h / 2 * std::sin(a)});
        }
      } else if (h >= w) {
        // Each cap is a half circle of 13 points, and the straight sides come from joining the
        // caps. With a width of 20 and y0 at 100, the radius is 10 and the top arc rises from 110
        // to 100. Equal width and height give a circle.
        const float radius = w / 2;
        for (int i = 0; i <= kSteps; ++i) {  // top cap, right to left
          const float a = kPi * float(i) / kSteps;
          rim.push_back({centre.x + radius * std::cos(a), y0 + radius - radius * std::sin(a)});
        }
        for (int i = 0; i <= kSteps; ++i) {  // bottom cap, left to right
          const float a = kPi + kPi * float(i) / kSteps;
          rim.push_back({centre.x + radius * std::cos(a), y1 - radius - radius * std::sin(a)});
        }
      } else {
        const float radius = h / 2;
        for (int i = 0; i <= kSteps; ++i) {  // right cap, bottom to top
          const float a = -kPi / 2 + kPi * float(i) / kSteps;
          rim.push_back({x1 - radius + radius * std::cos(a), centre.y - radius * std::sin(a)});
        }
        for (int i = 0; i <= kSteps; ++i) {  // left cap, top to bottom
          const float a = kPi / 2 + kPi * float(i) / kSteps;
          rim.push_back({x0 + radius + radius * std::cos(a), centre.y - radius * std::sin(a)});
        }
      }
      fan(centre, rim, c);
    }
  }
  // The batch is local, so whatever still waits would be lost without this.
  flush();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

}  // namespace zolt::desktop
