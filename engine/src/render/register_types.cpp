/*
 * Adds the render module's assets and components to the type registry in one pass, with Renderer
 * ahead of the mesh and sprite renderers; a new type of this module needs its own Register line to
 * join them.
 */
#include "engine/core/type_info.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/video.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_render_Types(TypeRegistry& r) {
  r.Register<Material>();
  r.Register<Texture>();
  r.Register<Texture2D>();
  r.Register<RenderTexture>();
  r.Register<Mesh>();
  r.Register<Sprite>();
  r.Register<Renderer>();
  r.Register<MeshFilter>();
  r.Register<MeshRenderer>();
  r.Register<SkinnedMeshRenderer>();
  r.Register<SpriteRenderer>();
  r.Register<Camera>();
  r.Register<VideoClip>();
  r.Register<VideoPlayer>();
}

}  // namespace engine
