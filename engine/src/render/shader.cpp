/*
 * Keeps shader property values in small tables keyed by integer id and works out which value a
 * draw uses. Names become ids through one registry shared by the whole process, while the global
 * values come from a service of the current engine. A draw looks in its property block first, then
 * its material, then the globals. Reads are typed: a value stored under another type counts as
 * absent.
 */
#include "engine/render/shader.hpp"

#include <unordered_map>

#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

namespace engine {

namespace {
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  // Ids index this vector, so each new name must be added to both containers together.
  std::vector<std::string> names{std::string()};  // id 0 is never handed out
};
PropertyNames& Names() {
  static PropertyNames n;
  return n;
}
ShaderValueTable& GlobalTable() { return Engine::Current().Service<ShaderGlobals>().values; }
}  // namespace

// ---------------------------------------------------------------- table

const ShaderValue* ShaderValueTable::Find(int id) const {
  // A linear scan. The result points at the stored value itself, so a later Slot or Erase on the
  // table can change what it refers to.
  for (const auto& [k, v] : entries_)
    if (k == id) return &v;
  return nullptr;
}

ShaderValue& ShaderValueTable::Slot(int id, ShaderPropertyType type) {
  for (auto& [k, v] : entries_) {
    if (k != id) continue;
    if (v.type != type) {
      // A type change resets the value so nothing of the old type lingers, but scale and offset
      // are carried over. A float slot that becomes a texture keeps the scale and offset set
      // earlier.
      Vec2 scale = v.scale, offset = v.offset;
      v = ShaderValue{};
      v.type = type;
      v.scale = scale;
      v.offset = offset;
    }
    return v;
  }
  ShaderValue fresh;
  fresh.type = type;
  entries_.emplace_back(id, std::move(fresh));
  return entries_.back().second;
}

bool ShaderValueTable::Erase(int id) {
  // Slot adds an entry only when the id is missing, so at most one goes; the result tells whether
  // it existed.
  return std::erase_if(entries_, [id](const auto& e) { return e.first == id; }) > 0;
}

void ShaderValueTable::SetTexture(int id, Texture* t) {
  // A null t still leaves a Texture entry, so in a property block it hides the material's texture
  // instead of falling through to it.
  Slot(id, ShaderPropertyType::Texture).texture = Ref<Texture>(t);
}

float ShaderValueTable::GetFloat(int id) const {
  const ShaderValue* v = Find(id);
  return v && v->type == ShaderPropertyType::Float ? v->f : 0.0f;
}

Vec4 ShaderValueTable::GetVector(int id) const {
  const ShaderValue* v = Find(id);
  return v && v->type == ShaderPropertyType::Vector ? v->v : Vec4(0);
}

Texture* ShaderValueTable::GetTexture(int id) const {
  const ShaderValue* v = Find(id);
  return v && v->type == ShaderPropertyType::Texture ? v->texture.Get() : nullptr;
}

// ---------------------------------------------------------------- Shader

int Shader::PropertyToID(std::string_view name) {
  auto& n = Names();
  std::string key(name);
  if (auto it = n.ids.find(key); it != n.ids.end()) return it->second;
  // The next id is the current size: with only the reserved entry present, the first name gets 1
  // and the second 2.
  int id = static_cast<int>(n.names.size());
  n.names.push_back(key);
  n.ids.emplace(std::move(key), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  auto& n = Names();
  // Ids that were not handed out, 0 and negatives included, give the reserved entry rather than an
  // error.
  if (id <= 0 || id >= static_cast<int>(n.names.size())) return n.names[0];
  return n.names[static_cast<size_t>(id)];
}

void Shader::SetGlobalFloat(int id, float v) { GlobalTable().SetFloat(id, v); }
float Shader::GetGlobalFloat(int id) { return GlobalTable().GetFloat(id); }
void Shader::SetGlobalVector(int id, Vec4 v) { GlobalTable().SetVector(id, v); }
Vec4 Shader::GetGlobalVector(int id) { return GlobalTable().GetVector(id); }
void Shader::SetGlobalTexture(int id, Texture* t) { GlobalTable().SetTexture(id, t); }
Texture* Shader::GetGlobalTexture(int id) { return GlobalTable().GetTexture(id); }
const ShaderValueTable& Shader::Globals() { return GlobalTable(); }

// ---------------------------------------------------------------- drawn values

const ShaderValue* DrawnValues::Resolve(const MaterialPropertyBlock* block, const Material* material, int id,
                                        ShaderPropertyType type) {
  // The type is checked at each layer, so a block holding a Vector under this id does not stop a
  // Float lookup from reaching the material.
  if (block)
    if (const ShaderValue* v = block->Values().Find(id); v && v->type == type) return v;
  if (material)
    if (const ShaderValue* v = material->Find(id); v && v->type == type) return v;
  if (const ShaderValue* v = Shader::Globals().Find(id); v && v->type == type) return v;
  return nullptr;
}

float DrawnValues::Float(const MaterialPropertyBlock* block, const Material* material, int id) {
  const ShaderValue* v = Resolve(block, material, id, ShaderPropertyType::Float);
  return v ? v->f : 0.0f;
}

Vec4 DrawnValues::Vector(const MaterialPropertyBlock* block, const Material* material, int id) {
  const ShaderValue* v = Resolve(block, material, id, ShaderPropertyType::Vector);
  return v ? v->v : Vec4(0);
}

Texture* DrawnValues::TextureOf(const MaterialPropertyBlock* block, const Material* material, int id) {
  const ShaderValue* v = Resolve(block, material, id, ShaderPropertyType::Texture);
  return v ? v->texture.Get() : nullptr;
}

}  // namespace engine
