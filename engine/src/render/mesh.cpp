/*
 * Loads and saves mesh and sprite assets, and answers blend shape lookups and sprite bounds.
 * LoadDocument picks the object that holds the members and hands it to ReadFields, which lets the
 * Asset base read first and then its own fields. Invalid values throw with ctx.path set to the
 * offending member. A mesh stores its bounds, while a sprite works them out from its size, pivot
 * and pixels per unit.
 */
#include "engine/render/mesh.hpp"

#include "asset_body.hpp"
#include "engine/render/texture.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// The stored form of bounds: centre and full size, where Bounds itself works with half extents.
// ReadFields and WriteFields convert between the two.
struct BoundsRecord {
  Vec3 center{0};
  Vec3 size{0};
  ENGINE_STRUCT_FIELDS(center, size)
};

MeshShape ReadShape(const json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "box") return MeshShape::Box;
    if (s == "capsule") return MeshShape::Capsule;
    if (s == "sphere") return MeshShape::Sphere;
    ctx.path = "shape";
    throw SerializationError("unknown mesh shape \"" + s + "\" (box, capsule or sphere)");
  }
  // Whole numbers from 0 to 2 are cast straight to the enum, so reordering MeshShape would change
  // the meaning of saved documents. A float such as 1.0 is refused.
  if (j.is_number_integer()) {
    int v = j.get<int>();
    if (v >= 0 && v <= 2) return static_cast<MeshShape>(v);
  }
  ctx.path = "shape";
  throw SerializationError("mesh shape must be \"box\", \"capsule\", \"sphere\" or 0..2, not " + j.dump());
}
}  // namespace

// ---------------------------------------------------------------- Mesh

const std::string& Mesh::GetBlendShapeName(int index) const {
  // Checked while the index is still signed; the cast below would turn -1 into a huge position.
  if (index < 0 || index >= blendShapeCount())
    throw std::runtime_error(text::Format("blend shape index {0} is out of range for mesh {1} ({2} shapes)", index,
                                          Name(), blendShapeCount()));
  return blendShapes_[static_cast<size_t>(index)];
}

int Mesh::GetBlendShapeIndex(std::string_view name) const {
  // The first of several equal names wins, and -1 means not found. The comparison is
  // case-sensitive.
  for (size_t i = 0; i < blendShapes_.size(); ++i)
    if (blendShapes_[i] == name) return static_cast<int>(i);
  return -1;
}

void Mesh::WriteFields(json& out, WriteContext& ctx) const {
  Asset::WriteFields(out, ctx);
  BoundsRecord b{bounds_.center, bounds_.size()};
  WriteField(out, "bounds", b, ctx);
  WriteField(out, "blendShapes", blendShapes_, ctx);
  WriteField(out, "shape", shape_, ctx);
}

void Mesh::ReadFields(const json& in, ReadContext& ctx) {
  Asset::ReadFields(in, ctx);
  // Starts from the current bounds, so writing the record back changes nothing unless ReadField
  // put new values in it.
  BoundsRecord b{bounds_.center, bounds_.size()};
  ReadField(in, "bounds", b, ctx);
  // Tested before bounds_ is assigned, so a refused size leaves the old bounds in place.
  if (b.size.x < 0 || b.size.y < 0 || b.size.z < 0) {
    ctx.path = "bounds.size";
    throw SerializationError("a mesh's bounds size cannot be negative");
  }
  bounds_ = Bounds(b.center, b.size);
  ReadField(in, "blendShapes", blendShapes_, ctx);
  // Shape goes through ReadShape because it may be a name or a number; without the key the current
  // shape stays.
  if (auto it = in.find("shape"); it != in.end()) shape_ = ReadShape(*it, ctx);
}

void Mesh::LoadDocument(const json& doc, ReadContext& ctx) { ReadFields(render_detail::AssetBody(doc), ctx); }

// ---------------------------------------------------------------- Sprite

Bounds Sprite::bounds() const {
  // The fallback keeps a zero or negative scale from breaking the division below.
  float ppu = pixelsPerUnit_ > 0 ? pixelsPerUnit_ : 100.0f;
  Vec3 size(size_.x / ppu, size_.y / ppu, 0);
  // The pivot is the local origin, so the box shifts the opposite way. A 200 by 100 sprite at 100
  // pixels per unit measures 2 by 1; pivot (0, 0) puts its centre at (1, 0.5), pivot (0.5, 0.5) at
  // the origin.
  Vec3 center((0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y, 0);
  return Bounds(center, size);
}

void Sprite::WriteFields(json& out, WriteContext& ctx) const {
  Asset::WriteFields(out, ctx);
  WriteField(out, "size", size_, ctx);
  WriteField(out, "pixelsPerUnit", pixelsPerUnit_, ctx);
  WriteField(out, "pivot", pivot_, ctx);
  WriteField(out, "color", color_, ctx);
  WriteField(out, "bmp", bmp_, ctx);
  WriteField(out, "texture", texture_, ctx);
}

void Sprite::ReadFields(const json& in, ReadContext& ctx) {
  Asset::ReadFields(in, ctx);
  ReadField(in, "size", size_, ctx);
  ReadField(in, "pixelsPerUnit", pixelsPerUnit_, ctx);
  ReadField(in, "pivot", pivot_, ctx);
  ReadField(in, "color", color_, ctx);
  ReadField(in, "bmp", bmp_, ctx);
  ReadField(in, "texture", texture_, ctx);
  if (pixelsPerUnit_ <= 0) {
    ctx.path = "pixelsPerUnit";
    throw SerializationError("pixelsPerUnit must be positive");
  }
}

void Sprite::LoadDocument(const json& doc, ReadContext& ctx) { ReadFields(render_detail::AssetBody(doc), ctx); }

}  // namespace engine
