/*
 * Stores shader property values by id, fills them from JSON documents and makes copies for
 * renderers. LoadDocument takes the shader name first, then passes each property to ReadProperty,
 * which picks the value's type from the form of the JSON and records the id as declared. Failures
 * throw with ctx.path naming the faulty entry; the path is cleared once the properties have been
 * read. Values the document does not mention are left as they were.
 */
#include "engine/render/material.hpp"

#include <algorithm>

#include "engine/render/texture.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

int Material::ColorId() {
  // The static makes the name lookup happen once, on the first call.
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

// Looks at the declared ids, not at stored values: SetTextureOffset and SetTextureScale store a
// value without declaring its id.
bool Material::HasProperty(int id) const {
  return std::find(declared_.begin(), declared_.end(), id) != declared_.end();
}

void Material::SetTextureOffset(int id, Vec2 offset) { values_.Slot(id, ShaderPropertyType::Texture).offset = offset; }
void Material::SetTextureScale(int id, Vec2 scale) { values_.Slot(id, ShaderPropertyType::Texture).scale = scale; }

Vec2 Material::GetTextureOffset(int id) const {
  const ShaderValue* v = values_.Find(id);
  // The type check keeps a number or vector stored under the same id from being read as a texture.
  // The fallbacks, offset 0 and scale 1, leave texture coordinates unchanged.
  return v && v->type == ShaderPropertyType::Texture ? v->offset : Vec2(0);
}

Vec2 Material::GetTextureScale(int id) const {
  const ShaderValue* v = values_.Find(id);
  return v && v->type == ShaderPropertyType::Texture ? v->scale : Vec2(1);
}

// The owner id is not carried over; MakeRendererCopy sets it separately.
std::unique_ptr<Material> Material::Copy() const {
  auto m = std::make_unique<Material>(shader);
  m->SetName(Name());
  m->declared_ = declared_;
  m->values_ = values_;
  return m;
}

std::shared_ptr<Material> Material::MakeRendererCopy(const Material& source, int ownerInstanceId) {
  // Shared ownership is needed because Renderer::HoldCopies later finds the owner again through
  // weak_from_this.
  std::shared_ptr<Material> m(source.Copy().release());
  std::string name = source.Name();
  // a copy of a copy keeps one suffix
  static constexpr std::string_view kSuffix = " (Instance)";
  if (!(name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0))
    name += kSuffix;
  m->SetName(std::move(name));
  // Renderer::material() compares this id with its own to decide whether it can reuse the copy or
  // must make another.
  m->copyOwner_ = ownerInstanceId;
  return m;
}

void Material::ReadProperty(const std::string& name, const json& v, ReadContext& ctx) {
  int id = Shader::PropertyToID(name);
  // the asset database names the file and ctx.path in the error
  auto fail = [&](const std::string& why) {
    ctx.path = "properties." + name;
    throw SerializationError(why);
  };
  if (v.is_number()) {
    values_.SetFloat(id, v.get<float>());
  } else if (v.is_boolean()) {
    values_.SetFloat(id, v.get<bool>() ? 1.0f : 0.0f);
  } else if (v.is_array()) {
    if (v.size() < 2 || v.size() > 4) fail("a vector needs 2 to 4 numbers, found " + std::to_string(v.size()));
    // Missing items stay 0, so [0.5, 2] becomes (0.5, 2, 0, 0).
    Vec4 out(0);
    if (v.size() == 3) out.w = 1;  // [r, g, b] is an opaque colour
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) fail("vector items must be numbers");
      out[static_cast<int>(i)] = v[i].get<float>();
    }
    values_.SetVector(id, out);
  } else if (v.is_null() || v.is_object()) {
    // Three forms arrive here: null, a direct {"$asset": path}, or an object with optional
    // "texture", "offset" and "scale". The slot is taken before the texture is looked at, so null
    // or an object without a texture still makes this a texture property.
    ShaderValue& slot = values_.Slot(id, ShaderPropertyType::Texture);
    const json* tex = &v;
    if (v.is_object() && !v.contains("$asset")) {
      tex = v.contains("texture") ? &v["texture"] : nullptr;
      ctx.path = "properties." + name;
      if (v.contains("offset")) ReadField(v, "offset", slot.offset, ctx);
      if (v.contains("scale")) ReadField(v, "scale", slot.scale, ctx);
    }
    if (tex && !tex->is_null()) {
      if (!tex->is_object() || !tex->contains("$asset")) fail("a texture is {\"$asset\": path} or null");
      std::string path = (*tex)["$asset"].get<std::string>();
      Object* loaded = ctx.LoadAsset(path);
      // The cast of a null result is null as well, so loaded is what tells a missing asset from
      // one of the wrong type.
      auto* t = dynamic_cast<Texture*>(loaded);
      if (!t) fail(loaded ? "asset " + path + " is not a texture" : "texture " + path + " not found");
      slot.texture = Ref<Texture>(t);
    }
  } else {
    fail("expected a number, a vector, a texture or a flag");
  }
  // Reached only after the value was accepted, so a rejected property is not declared; the check
  // keeps a second load from listing the id twice.
  if (!HasProperty(id)) declared_.push_back(id);
}

void Material::LoadDocument(const json& doc, ReadContext& ctx) {
  if (doc.contains("shader")) {
    if (!doc["shader"].is_string()) {
      ctx.path = "shader";
      throw SerializationError("expected the shader's name");
    }
    shader = doc["shader"].get<std::string>();
  }
  // A document may name just a shader; existing property values then stay.
  if (!doc.contains("properties")) return;
  const json& props = doc["properties"];
  if (!props.is_object()) {
    ctx.path = "properties";
    throw SerializationError("expected an object");
  }
  for (auto it = props.begin(); it != props.end(); ++it) ReadProperty(it.key(), it.value(), ctx);
  ctx.path.clear();
}

}  // namespace engine
