#pragma once
// Textures: authored images (Texture2D assets: size and an optional BMP for the desktop) and run-time render textures
// that preview cameras and video players draw into. Headless, a texture is its description; nothing is rasterised.
//
// Texture2D JSON: {"format":"zolt-asset/1","type":"engine.Texture2D","width":256,"height":64,"bmp":"textures/x.bmp"}
// (members may also sit under "fields").
#include <string>

#include "engine/assets/assets.hpp"

namespace engine {

class Texture : public Asset {
  ENGINE_TYPE(Texture, Asset, "engine.Texture")
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 texelSize() const;  // (1/width, 1/height), zero for an empty size

 protected:
  int width_ = 0;
  int height_ = 0;
};

class Texture2D : public Texture {
  ENGINE_TYPE(Texture2D, Texture, "engine.Texture2D")
 public:
  Texture2D() = default;
  Texture2D(int width, int height);
  // Image file for the desktop front end, relative to the assets folder; empty when the texture is only a size.
  const std::string& bmp() const { return bmp_; }

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;
  void LoadDocument(const json& doc, ReadContext& ctx) override;

 private:
  std::string bmp_;
};

// A target for cameras and video players. Made at run time; New() hands one to the engine, so Object::Destroy
// frees it and references to it (Ref) turn absent.
class RenderTexture : public Texture {
  ENGINE_TYPE(RenderTexture, Texture, "engine.RenderTexture")
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depthBits, int antiAliasing = 1);
  static RenderTexture* New(int width, int height, int depthBits, int antiAliasing = 1);

  int depth() const { return depth_; }  // depth-buffer bits: 0, 16 or 24
  int antiAliasing() const { return antiAliasing_; }
  // Size and format can change only while released.
  void SetSize(int width, int height);
  bool Create();
  void Release() { created_ = false; }
  bool IsCreated() const { return created_; }

 private:
  int depth_ = 0;
  int antiAliasing_ = 1;
  bool created_ = false;
};

}  // namespace engine
