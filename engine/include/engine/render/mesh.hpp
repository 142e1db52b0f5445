#pragma once
// Mesh and sprite assets. No geometry is kept: a mesh is its authored bounds (which give the renderers' bounds and
// the sizes game code reads), its blend shape names and the schematic shape the desktop draws; a sprite is its size,
// pivot, colour and optional image.
//
// Mesh JSON:   {"format":"zolt-asset/1","type":"engine.Mesh","bounds":{"center":[0,1,0],"size":[1,2,0.5]},
//               "blendShapes":["Open"],"shape":"capsule"}          shape: "box" (default), "capsule", "sphere" or 0..2
// Sprite JSON: {"format":"zolt-asset/1","type":"engine.Sprite","size":[128,64],"pixelsPerUnit":100,
//               "pivot":[0.5,0.5],"color":[1,1,1,1],"bmp":"sprites/coin.bmp","texture":{"$asset":"textures/atlas"}}
// Members may also sit under "fields".
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"

namespace engine {

class Texture2D;

enum class MeshShape { Box = 0, Capsule = 1, Sphere = 2 };

class Mesh : public Asset {
  ENGINE_TYPE(Mesh, Asset, "engine.Mesh")
 public:
  Bounds bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // Throws std::runtime_error for an index out of range.
  const std::string& GetBlendShapeName(int index) const;
  int GetBlendShapeIndex(std::string_view name) const;  // -1 when missing
  void SetBlendShapeNames(std::vector<std::string> names) { blendShapes_ = std::move(names); }
  MeshShape shape() const { return shape_; }
  void SetShape(MeshShape s) { shape_ = s; }

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;
  void LoadDocument(const json& doc, ReadContext& ctx) override;

 private:
  Bounds bounds_;
  std::vector<std::string> blendShapes_;
  MeshShape shape_ = MeshShape::Box;
};

class Sprite : public Asset {
  ENGINE_TYPE(Sprite, Asset, "engine.Sprite")
 public:
  Vec2 size() const { return size_; }  // pixels
  Rect rect() const { return {0, 0, size_.x, size_.y}; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  Vec2 pivot() const { return pivot_; }  // normalised, (0.5, 0.5) is the centre
  Color color() const { return color_; }
  const std::string& bmp() const { return bmp_; }
  Texture2D* texture() const { return texture_; }
  // In the sprite's own units: size / pixelsPerUnit, placed so that the pivot is the origin.
  Bounds bounds() const;

  void SetSize(Vec2 pixels) { size_ = pixels; }
  void SetColor(Color c) { color_ = c; }

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;
  void LoadDocument(const json& doc, ReadContext& ctx) override;

 private:
  Vec2 size_{100, 100};
  float pixelsPerUnit_ = 100;
  Vec2 pivot_{0.5f, 0.5f};
  Color color_ = Color::White();
  std::string bmp_;
  Texture2D* texture_ = nullptr;
};

}  // namespace engine
