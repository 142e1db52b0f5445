/*
 * Holds the size and settings of textures and checks them on the way in. Constructors throw on bad
 * arguments, and loading a Texture2D applies the same size rule to the stored fields. A
 * RenderTexture can be resized until Create succeeds, after which SetSize refuses.
 */
#include "engine/render/texture.hpp"

#include "../core/engine_internal.hpp"
#include "asset_body.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

Vec2 Texture::texelSize() const {
  // A 256x0 texture gives {0.00390625, 0}: an empty side yields 0 instead of dividing by zero.
  return {width_ > 0 ? 1.0f / static_cast<float>(width_) : 0.0f,
          height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f};
}

Texture2D::Texture2D(int width, int height) {
  // Zero is accepted here; only negative sizes are rejected.
  if (width < 0 || height < 0)
    throw std::runtime_error(text::Format("Texture2D size {0}x{1} is negative", width, height));
  width_ = width;
  height_ = height;
}

void Texture2D::WriteFields(json& out, WriteContext& ctx) const {
  Texture::WriteFields(out, ctx);
  WriteField(out, "width", width_, ctx);
  WriteField(out, "height", height_, ctx);
  WriteField(out, "bmp", bmp_, ctx);
}

void Texture2D::ReadFields(const json& in, ReadContext& ctx) {
  Texture::ReadFields(in, ctx);
  ReadField(in, "width", width_, ctx);
  ReadField(in, "height", height_, ctx);
  ReadField(in, "bmp", bmp_, ctx);
  // Reading writes straight to the members and bypasses the constructor, so its size rule is
  // repeated here. The members already hold the bad values when this throws.
  if (width_ < 0 || height_ < 0) {
    ctx.path = "width";
    throw SerializationError(text::Format("texture size {0}x{1} is negative", width_, height_));
  }
}

void Texture2D::LoadDocument(const json& doc, ReadContext& ctx) { ReadFields(render_detail::AssetBody(doc), ctx); }

RenderTexture::RenderTexture(int width, int height, int depthBits, int antiAliasing) {
  if (width < 0 || height < 0)
    throw std::runtime_error(text::Format("RenderTexture size {0}x{1} is negative", width, height));
  if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32)
    throw std::runtime_error(text::Format("RenderTexture depth must be 0, 16, 24 or 32 bits, not {0}", depthBits));
  if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
    throw std::runtime_error(text::Format("RenderTexture anti-aliasing must be 1, 2, 4 or 8, not {0}", antiAliasing));
  width_ = width;
  height_ = height;
  depth_ = depthBits;
  antiAliasing_ = antiAliasing;
  SetName(text::Format("RenderTexture {0}x{1}", width, height));
}

RenderTexture* RenderTexture::New(int width, int height, int depthBits, int antiAliasing) {
  auto owned = std::make_unique<RenderTexture>(width, height, depthBits, antiAliasing);
  // Taken before the move, which leaves owned empty; the pointer is both the map key and the
  // result.
  RenderTexture* raw = owned.get();
  // The current engine's looseObjects owns the texture, so callers must not delete the pointer
  // they get.
  Engine::Current().impl().looseObjects.emplace(raw, std::move(owned));
  return raw;
}

void RenderTexture::SetSize(int width, int height) {
  // This test comes first, so on a created texture even a negative size is only logged and does
  // not throw.
  if (created_) {
    Log::Error("Setting the size of an already created render texture is not supported; Release it first.");
    return;
  }
  if (width < 0 || height < 0)
    throw std::runtime_error(text::Format("RenderTexture size {0}x{1} is negative", width, height));
  width_ = width;
  height_ = height;
}

bool RenderTexture::Create() {
  if (created_) return true;
  // The constructor and SetSize let a zero size through, so this is where it is caught. The
  // failure is logged and returned, and created_ stays false, so Create can be tried again after
  // SetSize.
  if (width_ <= 0 || height_ <= 0) {
    Log::Error(
        text::Format("RenderTexture.Create failed: width and height must be larger than 0 ({0}x{1})", width_, height_));
    return false;
  }
  created_ = true;
  return true;
}

}  // namespace engine
